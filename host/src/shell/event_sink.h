#pragma once
// Where events go out to the pages: the shell delivers them to the listeners the event router
// picks, in the windows that registered them.
//
// Every event carries its sender: the label of the window whose page sent it, stamped by the
// shell from the calling window (a page cannot name it). The shell's own notifications and a
// plugin's events come from no window; their sender is the empty label, kHostSender, which no
// window has. The page sees it as `sender: null`.
#include <QJsonValue>
#include <QString>

namespace vexal::shell {

// The sender of the events the host sends on its own.
inline const QString kHostSender = QStringLiteral("");

class EventSink {
public:
    // To every listener of `event`, in every window, whatever its target.
    virtual void broadcast(const QString& event, const QJsonValue& payload,
                           const QString& sender) = 0;
    // To the listeners of `event` registered with `target`.
    virtual void sendTo(const QString& target, const QString& event, const QJsonValue& payload,
                        const QString& sender) = 0;

protected:
    ~EventSink() = default;
};

}  // namespace vexal::shell
