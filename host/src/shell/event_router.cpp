#include "shell/event_router.h"

#include <algorithm>

namespace vexal::shell {

bool isHostEvent(const QString& event) {
    return event == host_event::kWindowCreated || event == host_event::kWindowDestroyed ||
           event == host_event::kFileDrop || event == host_event::kMonitorsChanged;
}

void EventRouter::listen(const QString& window, const QString& event, std::optional<QString> target,
                         int handler) {
    unlisten(window, handler);
    listeners_.push_back({window, event, std::move(target), handler});
}

bool EventRouter::unlisten(const QString& window, int handler) {
    const auto n = std::erase_if(
        listeners_, [&](const Listener& l) { return l.window == window && l.handler == handler; });
    return n > 0;
}

void EventRouter::dropWindow(const QString& window) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.window == window; });
}

std::vector<Delivery> EventRouter::emitAll(const QString& event) const {
    std::vector<Delivery> out;
    for (const auto& l : listeners_)
        if (l.event == event) out.push_back({l.window, l.handler});
    return out;
}

std::vector<Delivery> EventRouter::emitTo(const QString& target, const QString& event) const {
    std::vector<Delivery> out;
    for (const auto& l : listeners_)
        if (l.event == event && l.target == target) out.push_back({l.window, l.handler});
    return out;
}

}  // namespace vexal::shell
