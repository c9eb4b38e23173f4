/*
 * Keeps two indexes in step: by event, an ordered map from a running number to the listener, and
 * by window, the handler number with its place in the first index. Registering writes both,
 * removing goes from the window index to the event index, and the emit methods only read the event
 * index and return the deliveries for the caller to send.
 */
#include "shell/event_router.h"

#include "contract/budgets.h"

namespace vexal::shell {

bool isHostEvent(const QString& event) {
    return event == host_event::kWindowCreated || event == host_event::kWindowDestroyed ||
           event == host_event::kFileDrop || event == host_event::kMonitorsChanged;
}

bool EventRouter::listen(const QString& window, const QString& event, std::optional<QString> target,
                         int handler) {
    QHash<int, Place>& held = byWindow_[window];
    const auto existing = held.constFind(handler);
    if (existing != held.cend()) {
        // A known handler skips the limit check because the window's count does not grow. Only the
        // event entry is removed here; the insert below overwrites the place. Replacing order 3
        // when the next is 12 moves the listener behind those registered in between.
        remove(*existing);
        --size_;
    } else if (held.size() >= budget::kListenersPerWindow) {
        // The lookup above may have just created this entry, and a refusal must leave no empty one
        // behind.
        if (held.isEmpty()) byWindow_.remove(window);
        return false;
    }
    const quint64 order = nextOrder_++;
    byEvent_[event].emplace(order, Listener{window, std::move(target), handler});
    held.insert(handler, Place{event, order});
    ++size_;
    return true;
}

void EventRouter::remove(const Place& place) {
    const auto listeners = byEvent_.find(place.event);
    if (listeners == byEvent_.end()) return;
    listeners->erase(place.order);
    // Without this, each event name ever listened to would keep an empty map.
    if (listeners->empty()) byEvent_.erase(listeners);
}

bool EventRouter::unlisten(const QString& window, int handler) {
    const auto held = byWindow_.find(window);
    if (held == byWindow_.end()) return false;
    const auto place = held->constFind(handler);
    if (place == held->cend()) return false;
    remove(*place);
    held->erase(place);
    if (held->isEmpty()) byWindow_.erase(held);
    --size_;
    return true;
}

void EventRouter::dropWindow(const QString& window) {
    const auto held = byWindow_.find(window);
    if (held == byWindow_.end()) return;
    for (const Place& place : std::as_const(*held)) remove(place);
    size_ -= std::size_t(held->size());
    byWindow_.erase(held);
}

int EventRouter::count(const QString& window) const {
    const auto held = byWindow_.constFind(window);
    return held == byWindow_.cend() ? 0 : int(held->size());
}

std::vector<Delivery> EventRouter::emitAll(const QString& event) const {
    std::vector<Delivery> out;
    const auto listeners = byEvent_.constFind(event);
    if (listeners == byEvent_.cend()) return out;
    for (const auto& entry : *listeners) out.push_back({entry.second.window, entry.second.handler});
    return out;
}

std::vector<Delivery> EventRouter::emitTo(const QString& target, const QString& event) const {
    std::vector<Delivery> out;
    const auto listeners = byEvent_.constFind(event);
    if (listeners == byEvent_.cend()) return out;
    // A listener without a target holds nullopt, which equals no label, not even an empty one.
    for (const auto& entry : *listeners)
        if (const Listener& l = entry.second; l.target == target)
            out.push_back({l.window, l.handler});
    return out;
}

}  // namespace vexal::shell
