#include "shell/qt_renderer_watchdog.h"

#include "platform/process.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>

namespace vexal::shell {

RendererWatchdog::RendererWatchdog(QWebEnginePage* page, const RecoverySettings& recovery,
                                   QUrl firstPage, std::function<bool()> isOpen, QObject* parent)
    : QObject(parent),
      page_(page),
      firstPage_(std::move(firstPage)),
      isOpen_(std::move(isOpen)),
      reloads_(recovery.minReloadIntervalMs),
      hang_(recovery.hangLimitMs) {
    // Fired for a new document only, not for in-page navigation.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        watching_ = false;
        hang_.reset();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this] { watching_ = true; });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                onTerminated(status);
            });

    auto* probeTimer = new QTimer(this);
    probeTimer->setInterval(recovery.probeIntervalMs);
    connect(probeTimer, &QTimer::timeout, this, &RendererWatchdog::probe);
    probeTimer->start();
    clock_.start();
}

void RendererWatchdog::endRenderer() {
    // The termination comes back as renderProcessTerminated, whose recovery reloads the page.
    killProcess(page_->renderProcessPid());
}

void RendererWatchdog::onTerminated(QWebEnginePage::RenderProcessTerminationStatus status) {
    watching_ = false;
    hang_.reset();
    emit rendererGone();
    if (status == QWebEnginePage::NormalTerminationStatus || !isOpen_()) return;
    // A dead renderer leaves the window blank; nobody may be watching the screen to notice.
    planReload();
}

void RendererWatchdog::planReload() {
    const auto delay = reloads_.plan(clock_.elapsed());
    if (!delay) return;
    QTimer::singleShot(int(*delay), this, [this] {
        if (!isOpen_()) return;
        if (page_->url().isEmpty())
            page_->load(firstPage_);
        else
            page_->triggerAction(QWebEnginePage::Reload);
    });
}

void RendererWatchdog::probe() {
    if (!isOpen_() || !watching_) return;
    switch (hang_.tick(clock_.elapsed())) {
    case HangWatch::Step::Probe: {
        const QPointer<RendererWatchdog> self(this);
        // Runs in an isolated world: the page's own scripts cannot see or answer it.
        page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                             [self](const QVariant&) {
                                 if (self) self->hang_.answered();
                             });
        break;
    }
    case HangWatch::Step::Wait:
        break;
    case HangWatch::Step::Hung:
        endRenderer();
        break;
    }
}

}  // namespace vexal::shell
