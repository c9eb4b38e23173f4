#pragma once
// Which monitor each page-opened window belongs to, and what to do when monitors come and go.
//
// A window opened on a monitor belongs to it for life. While that monitor is missing from the
// desktop the window is parked (hidden, still running) so that it never covers another
// monitor; when a monitor of the same name is present again the window is put back on it.
// The decision depends only on which monitors are present now, not on the order in which the
// window system reported them, so a burst of removals and additions in any order ends in the
// same place.
//
// A page may ask for a window at the place of a monitor that has just gone (a reload from the
// console racing the monitor's removal). Such a window starts parked, homed at that place: the
// first monitor present there becomes its home. It is never shown on another monitor.
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vexal::shell {

class MonitorHomes {
public:
    struct Step {
        enum Kind { Park, Restore };
        Kind kind;
        QString label;
        QString monitor;  // the window's home monitor
        bool operator==(const Step&) const = default;
    };

    // The present monitor at a physical position, if any.
    using Locate = std::function<std::optional<QString>(QPoint)>;

    // Records that `label` was opened on `monitor` (showing, since the monitor is present).
    void add(const QString& label, const QString& monitor);
    // Records that `label` was asked at `position`, where no monitor is now: parked from the
    // start, its home the first monitor `reconcile` finds at that place.
    void addAway(const QString& label, QPoint position);
    void remove(const QString& label);

    // What to do now that the desktop has exactly the monitors `present`: park every window
    // whose home is missing and is not parked yet, restore every parked window whose home is
    // back, and give a window waiting for a monitor at its place the one `locate` finds there
    // (restoring it onto it). Marks the windows accordingly. Steps come in the order the
    // windows were added.
    std::vector<Step> reconcile(const QStringList& present, const Locate& locate = {});

    bool isParked(const QString& label) const;
    // The window's home monitor; empty when the window has none (configured windows) or
    // waits for a monitor at its place.
    QString homeOf(const QString& label) const;

private:
    struct Home {
        QString monitor;              // empty while waiting for a monitor at `place`
        std::optional<QPoint> place;  // set while waiting
        bool parked = false;
        quint64 order = 0;
    };
    std::map<QString, Home> homes_;
    quint64 next_ = 0;
};

}  // namespace vexal::shell
