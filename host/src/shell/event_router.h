#pragma once
// Cross-window event routing: who listens to which event, and who gets a delivery.
//
// A listener belongs to the window whose page registered it and is known there by the page's
// handler number. Without a target it hears broadcasts; with a target label it also hears
// events sent to that label (including the shell's window notifications for that label).
// A window holds at most budget::kListenersPerWindow listeners.
#include "common/facts.h"

#include <QHash>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace vexal::shell {

// The notifications the shell sends on its own. Pages may listen to them; no page may send
// them ("plugin:event|emit" and "emit_to" refuse these names).
// The names are the shared facts' (common/facts.json), as QStrings.
namespace host_event {
// To the listeners targeting the window's label, payload {label}.
inline const QString kWindowCreated = QString::fromUtf8(facts::event::kWindowCreated);
inline const QString kWindowDestroyed = QString::fromUtf8(facts::event::kWindowDestroyed);
// Files dropped on a window, to the listeners targeting its label (see file_drop.h).
inline const QString kFileDrop = QString::fromUtf8(facts::event::kFileDrop);
// Broadcast without payload once a burst of monitor changes has settled.
inline const QString kMonitorsChanged = QString::fromUtf8(facts::event::kMonitorsChanged);
}  // namespace host_event

// Whether `event` is one of the shell's own notification names (compared exactly, as event
// names are delivered).
bool isHostEvent(const QString& event);

struct Delivery {
    QString window;  // the window whose page gets the event
    int handler;     // the page's handler number
    bool operator==(const Delivery&) const = default;
};

// Listeners are kept by event (in registration order) and by window (by handler number), so
// registering, removing and picking cost a lookup, not a walk over every window's listeners.
class EventRouter {
public:
    // Registers (or replaces) the listener `handler` of `window`. False, with nothing changed,
    // when `window` already holds budget::kListenersPerWindow listeners and `handler` is not
    // one of them. A replaced listener counts as registered now.
    bool listen(const QString& window, const QString& event, std::optional<QString> target,
                int handler);
    // Removes the listener `handler` of `window`; false when there was none.
    bool unlisten(const QString& window, int handler);
    // Forgets every listener of `window` (closed, or its page replaced by a new document).
    void dropWindow(const QString& window);

    // Broadcast: every listener of `event`, in every window, whatever its target.
    std::vector<Delivery> emitAll(const QString& event) const;
    // Targeted: the listeners of `event` registered with `target`.
    std::vector<Delivery> emitTo(const QString& target, const QString& event) const;

    std::size_t size() const { return size_; }
    // The listeners `window` holds.
    int count(const QString& window) const;

private:
    struct Listener {
        QString window;
        std::optional<QString> target;
        int handler;
    };
    struct Place {
        QString event;
        quint64 order;
    };
    void remove(const Place& place);

    // event → its listeners by registration order
    QHash<QString, std::map<quint64, Listener>> byEvent_;
    // window → handler number → where its listener is
    QHash<QString, QHash<int, Place>> byWindow_;
    quint64 nextOrder_ = 0;
    std::size_t size_ = 0;
};

}  // namespace vexal::shell
