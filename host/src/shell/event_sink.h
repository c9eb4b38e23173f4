#pragma once
// Where events go out to the pages: the shell delivers them to the listeners the event router
// picks, in the windows that registered them.
#include <QJsonValue>
#include <QString>

namespace vexal::shell {

class EventSink {
public:
    // To every listener of `event`, in every window, whatever its target.
    virtual void broadcast(const QString& event, const QJsonValue& payload) = 0;
    // To the listeners of `event` registered with `target`.
    virtual void sendTo(const QString& target, const QString& event, const QJsonValue& payload) = 0;

protected:
    ~EventSink() = default;
};

}  // namespace vexal::shell
