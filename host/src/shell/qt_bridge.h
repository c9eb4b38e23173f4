#pragma once
// The one host object a page sees, registered as "bridge" on its window's web channel.
// Everything public in the meta-object is visible to the page: keep it to the protocol.
#include <QObject>
#include <QString>
#include <functional>

namespace vexal::shell {

class Bridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    // Frames a second the page's own tweens keep to, as the windows are drawn; 0: no ceiling.
    Q_PROPERTY(int frameCeiling READ frameCeiling CONSTANT)

public:
    using InvokeSink = std::function<void(const QString& command, const QString& argsJson, int id)>;

    Bridge(QString label, int frameCeiling, InvokeSink sink, QObject* parent = nullptr);

    QString label() const { return label_; }
    int frameCeiling() const { return frameCeiling_; }

    // A page's call of a host command; the answer comes as response(id, …).
    Q_INVOKABLE void invoke(const QString& command, const QString& argsJson, int id);

Q_SIGNALS:
    // ok = true resolves the call, false rejects it; the value is JSON text.
    void response(int id, bool ok, const QString& valueJson);
    // A cross-window event for the page's listener `handlerId`; the payload is JSON text. The
    // sender is the label of the window whose page sent it, as the host knows it; empty for
    // the host's own notifications.
    void event(int handlerId, const QString& eventName, const QString& payloadJson,
               const QString& sender);

private:
    QString label_;
    int frameCeiling_;
    InvokeSink sink_;
};

}  // namespace vexal::shell
