#pragma once
// The page's one way to the host: the bridge object on the page's web channel, with the channel
// script put into every document before the page's own scripts run, and the repair of a
// document that came up without it.
#include "shell/qt_bridge.h"

#include <QObject>
#include <QString>

#include <functional>

class QWebEnginePage;

namespace vexal::shell {

class PageBridge : public QObject {
public:
    PageBridge(QWebEnginePage* page, const QString& label, QString channelScript,
               Bridge::InvokeSink sink, QObject* parent);

    // The answer of the page's call `id` (JSON text).
    void answer(int id, bool ok, const QString& valueJson);
    // An event for the page's listener `handlerId` (JSON text) from window `sender` (empty:
    // the host).
    void deliver(int handlerId, const QString& event, const QString& payloadJson,
                 const QString& sender);

    // Checks the document that just loaded for the channel and gives it the channel when it
    // has none; when even that fails, calls `restart` to end its renderer. Stops as soon as
    // `current` says that document is gone.
    void check(std::function<bool()> current, std::function<void()> restart);

private:
    QWebEnginePage* page_;
    QString label_;
    QString channelScript_;
    Bridge* bridge_;
};

}  // namespace vexal::shell
