/*
 * Sends an event to the listeners the router picks, with broadcast and sendTo differing only in
 * how they pick them.
 */
#include "shell/qt_event_delivery.h"

#include "shell/json_text.h"
#include "shell/qt_window.h"

namespace vexal::shell {

void EventDelivery::broadcast(const QString& event, const QJsonValue& payload,
                              const QString& sender) {
    deliver(listeners_.emitAll(event), event, payload, sender);
}

void EventDelivery::sendTo(const QString& target, const QString& event, const QJsonValue& payload,
                           const QString& sender) {
    deliver(listeners_.emitTo(target, event), event, payload, sender);
}

void EventDelivery::deliver(const std::vector<Delivery>& to, const QString& event,
                            const QJsonValue& payload, const QString& sender) {
    if (to.empty()) return;
    // Serialised once, after the empty check, and shared by all the deliveries.
    const QString text = toJsonText(payload);
    // A listener whose window is no longer registered is skipped and the rest still get the event.
    for (const Delivery& d : to)
        if (ShellWindow* w = windows_.find(d.window))
            w->deliverEvent(d.handler, event, text, sender);
}

}  // namespace vexal::shell
