#pragma once
// Events out to the pages: the listeners the event router picks, reached through their windows'
// bridges.
#include "shell/event_router.h"
#include "shell/event_sink.h"
#include "shell/window_registry.h"

namespace vexal::shell {

class EventDelivery final : public EventSink {
public:
    EventDelivery(const EventRouter& listeners, const WindowRegistry& windows)
        : listeners_(listeners), windows_(windows) {}

    void broadcast(const QString& event, const QJsonValue& payload, const QString& sender) override;
    void sendTo(const QString& target, const QString& event, const QJsonValue& payload,
                const QString& sender) override;

private:
    void deliver(const std::vector<Delivery>& to, const QString& event, const QJsonValue& payload,
                 const QString& sender);

    const EventRouter& listeners_;
    const WindowRegistry& windows_;
};

}  // namespace vexal::shell
