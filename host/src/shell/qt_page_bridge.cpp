#include "shell/qt_page_bridge.h"

#include "shell/qt_render_path.h"

#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace vexal::shell {

PageBridge::PageBridge(QWebEnginePage* page, const QString& label, QString channelScript,
                       Bridge::InvokeSink sink, QObject* parent)
    : QObject(parent),
      page_(page),
      label_(label),
      channelScript_(std::move(channelScript)),
      bridge_(new Bridge(label, tweenFrameCeilingForThisMachine(), std::move(sink), this)) {
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), bridge_);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("vexal-channel"));
    script.setSourceCode(channelScript_);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
}

void PageBridge::answer(int id, bool ok, const QString& valueJson) {
    emit bridge_->response(id, ok, valueJson);
}

void PageBridge::deliver(int handlerId, const QString& event, const QString& payloadJson,
                         const QString& sender) {
    emit bridge_->event(handlerId, event, payloadJson, sender);
}

void PageBridge::check(std::function<bool()> current, std::function<void()> restart) {
    // When several renderers die together, Chromium sometimes starts a recovered document
    // without the scripts inserted for every document, and a reload in the same renderer comes
    // up without them again. The page then has no way to the host.
    // A document that loaded without the channel gets it now; the page's transport waits for the
    // "vexal:channel" event when it started without one. If even that fails, the renderer is
    // ended and the crash recovery reloads the page in a fresh one.
    const QPointer<PageBridge> self(this);
    page_->runJavaScript(
        QStringLiteral("typeof QWebChannel"), QWebEngineScript::MainWorld,
        [self, current, restart](const QVariant& type) {
            if (!self || !current() || type.toString() == QLatin1String("function")) return;
            qWarning("window %s: page loaded without its host bridge; giving it the channel now",
                     qPrintable(self->label_));
            self->page_->runJavaScript(
                self->channelScript_ +
                    QStringLiteral("\n;window.dispatchEvent(new Event('vexal:channel'));"
                                   "typeof QWebChannel"),
                QWebEngineScript::MainWorld, [self, current, restart](const QVariant& after) {
                    if (!self || !current() || after.toString() == QLatin1String("function"))
                        return;
                    qWarning(
                        "window %s: no host bridge after giving the channel; restarting "
                        "its renderer",
                        qPrintable(self->label_));
                    restart();
                });
        });
}

}  // namespace vexal::shell
