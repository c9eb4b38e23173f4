#include "shell/qt_window.h"

#include "shell/qt_resize_border.h"

#include "platform/process.h"
#include "shell/navigation_policy.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include <utility>

namespace vexal::shell {

namespace {

// The page of a shell window: its main frame stays on the application's origin and it opens
// no windows of its own (window.open, target=_blank, middle-click); windows are opened through
// the host's commands only.
class ShellPage : public QWebEnginePage {
public:
    ShellPage(QWebEngineProfile* profile, const config::PageOrigin& origin, QObject* parent)
        : QWebEnginePage(profile, parent), origin_(origin) {
        // A dropped link or file never replaces the page.
        settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return mayNavigate(origin_, url, isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    config::PageOrigin origin_;
};

bool isFileDrag(const QMimeData* data) {
    return data && data->hasUrls() && fileDropPayload(data->urls(), QPoint()).has_value();
}

// Document numbers of the whole process (touched on the event-loop thread only).
quint64 nextDocument() {
    static quint64 last = 0;
    return ++last;
}

}  // namespace

ShellWindow::ShellWindow(const WindowOptions& spec, QWebEngineProfile* profile,
                         const QString& channelScript, const RecoverySettings& recovery,
                         const config::PageOrigin& origin, InvokeSink sink)
    : label_(spec.label),
      initialUrl_(spec.url),
      channelScript_(channelScript),
      reloads_(recovery.minReloadIntervalMs),
      hang_(recovery.hangLimitMs) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(spec.title);
    setWindowFlag(Qt::FramelessWindowHint, !spec.decorations);
    setWindowFlag(Qt::WindowStaysOnTopHint, spec.alwaysOnTop);
    resizable_ = spec.resizable;

    auto* page = new ShellPage(profile, origin, this);
    switch (spec.background) {
    case Background::Transparent:
        setAttribute(Qt::WA_TranslucentBackground);
        page->setBackgroundColor(Qt::transparent);
        break;
    case Background::Black: {
        // Until the page paints, a display shows black rather than a white flash.
        page->setBackgroundColor(Qt::black);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
        setAutoFillBackground(true);
        break;
    }
    case Background::Default:
        break;
    }
    setPage(page);

    // The bridge is the page's only way to the host. The channel script goes into every
    // document before the page's own scripts run.
    bridge_ = new Bridge(
        label_,
        [this, sink = std::move(sink)](const QString& command, const QString& argsJson, int id) {
            sink(this, generation_, command, argsJson, id);
        },
        this);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), bridge_);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("vexal-channel"));
    script.setSourceCode(channelScript);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);

    // Fired for a new document only, not for in-page navigation (history.pushState, anchors).
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        generation_ = nextDocument();
        watching_ = false;
        hang_.reset();
        emit documentStarted(label_, generation_);
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        watching_ = true;
        if (ok) checkBridge();
    });
    // Some navigations never ask acceptNavigationRequest (a script's about:blank): a main frame
    // that shows anything but the application's pages goes back to its last page of them.
    lastPage_ = spec.url;
    connect(page, &QWebEnginePage::urlChanged, this, [this, origin](const QUrl& url) {
        if (url.isEmpty()) return;
        if (mayNavigate(origin, url, true)) {
            lastPage_ = url;
            return;
        }
        QTimer::singleShot(0, this, [this] {
            if (!closed_) this->page()->load(lastPage_);
        });
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                onRendererGone(status);
            });

    auto* probe = new QTimer(this);
    probe->setInterval(recovery.probeIntervalMs);
    connect(probe, &QTimer::timeout, this, &ShellWindow::probeRenderer);
    probe->start();

    clock_.start();
    page->load(spec.url);
}

void ShellWindow::answer(quint64 generation, int id, bool ok, const QString& valueJson) {
    if (generation != generation_ || closed_) return;
    emit bridge_->response(id, ok, valueJson);
}

void ShellWindow::deliverEvent(int handlerId, const QString& event, const QString& payloadJson) {
    if (closed_) return;
    emit bridge_->event(handlerId, event, payloadJson);
}

void ShellWindow::showPlaced(QScreen* screen, const QRect& logical, bool fullscreen, bool maximized,
                             bool visible, bool focus) {
    if (!focus) setAttribute(Qt::WA_ShowWithoutActivating);
    // The native window must exist to be put on a screen before it is shown.
    winId();
    watchBorder();
    if (QWindow* handle = windowHandle(); handle && screen) handle->setScreen(screen);
    setGeometry(logical);
    if (!resizable_) setFixedSize(logical.size());
    if (!visible) return;
    if (fullscreen)
        showFullScreen();
    else if (maximized)
        showMaximized();
    else
        show();
    if (focus) {
        raise();
        activateWindow();
    }
}

void ShellWindow::setFullscreen(bool on) {
    if (on == isFullScreen()) return;
    if (on)
        showFullScreen();
    else
        showNormal();
}

void ShellWindow::toggleMaximized() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void ShellWindow::setResizable(bool on) {
    resizable_ = on;
    if (on) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void ShellWindow::setWindowTypeFlag(Qt::WindowType flag, bool on) {
    if (windowFlags().testFlag(flag) == on) return;
    const bool wasVisible = isVisible();
    setWindowFlag(flag, on);
    if (wasVisible) show();
}

void ShellWindow::park() {
    parked_ = true;
    hide();
}

void ShellWindow::parkUnshown(bool fullscreen, bool maximized) {
    parked_ = true;
    // No native window yet: unparkOn makes it on its monitor, as for a window opened there (one
    // made now, on another monitor, would leave the page with that monitor's position).
    // unparkOn shows the window in the state it keeps.
    if (fullscreen)
        setWindowState(Qt::WindowFullScreen);
    else if (maximized)
        setWindowState(Qt::WindowMaximized);
}

void ShellWindow::setVisible(bool visible) {
    if (visible && parked_) return;
    QWebEngineView::setVisible(visible);
}

void ShellWindow::unparkOn(QScreen* screen) {
    if (!parked_) return;
    parked_ = false;
    const Qt::WindowStates state = windowState();
    // Placed like a new window: on the screen first, then shown in its state.
    setWindowState(state & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    showPlaced(screen, screen->geometry(), state.testFlag(Qt::WindowFullScreen),
               state.testFlag(Qt::WindowMaximized), true, false);
}

void ShellWindow::refitTo(QScreen* screen) {
    if (parked_ || !isFullScreen() || !screen || geometry() == screen->geometry()) return;
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    showPlaced(screen, screen->geometry(), true, false, true, false);
}

void ShellWindow::closeEvent(QCloseEvent* event) {
    QWebEngineView::closeEvent(event);
    if (!event->isAccepted() || closed_) return;
    closed_ = true;
    emit closed(label_);
}

bool ShellWindow::event(QEvent* event) {
    if (event->type() == QEvent::WinIdChange) watchBorder();
    return takeFileDrag(this, event) || QWebEngineView::event(event);
}

void ShellWindow::watchBorder() {
    QWindow* handle = windowHandle();
    if (!handle || (border_ && border_->parent() == handle)) return;
    // A frameless window has no border of the window manager's to resize it by: it gets its own.
    border_ = new ResizeBorder(handle, [this] {
        return windowFlags().testFlag(Qt::FramelessWindowHint) && resizable_ && !isMaximized() &&
               !isFullScreen() && !isMinimized();
    });
}

bool ShellWindow::eventFilter(QObject* watched, QEvent* event) {
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && takeFileDrag(widget, event))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

void ShellWindow::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    // The widget that draws the page takes the drops aimed at it; the window looks first.
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

bool ShellWindow::takeFileDrag(QWidget* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        fileDrag_ = isFileDrag(enter->mimeData());
        if (!fileDrag_) return false;
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        if (!fileDrag_) return false;
        auto* move = static_cast<QDragMoveEvent*>(event);
        move->setDropAction(Qt::CopyAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        if (!std::exchange(fileDrag_, false)) return false;
        event->accept();
        return true;
    case QEvent::Drop: {
        if (!std::exchange(fileDrag_, false)) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const QPointF at =
            QPointF(receiver->mapTo(this, drop->position().toPoint())) * devicePixelRatioF();
        const auto payload =
            fileDropPayload(drop->mimeData()->urls(), QPoint(qRound(at.x()), qRound(at.y())));
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (payload && !closed_) emit filesDropped(label_, *payload);
        return true;
    }
    default:
        return false;
    }
}

void ShellWindow::onRendererGone(QWebEnginePage::RenderProcessTerminationStatus status) {
    watching_ = false;
    hang_.reset();
    emit rendererGone(label_, generation_);
    if (status == QWebEnginePage::NormalTerminationStatus || closed_) return;
    // A dead renderer leaves the window blank; nobody may be watching the screen to notice.
    planReload();
}

void ShellWindow::checkBridge() {
    // When several renderers die together, Chromium sometimes starts a recovered document
    // without the scripts inserted for every document, and a reload in the same renderer comes
    // up without them again. The page then has no way to the host.
    // A document that loaded without the channel gets it now; the page's transport waits for the
    // "vexal:channel" event when it started without one. If even that fails, the renderer is
    // ended and the crash recovery reloads the page in a fresh one.
    const QPointer<ShellWindow> self(this);
    const quint64 generation = generation_;
    const auto current = [self, generation] {
        return self && !self->closed_ && self->generation_ == generation;
    };
    page()->runJavaScript(
        QStringLiteral("typeof QWebChannel"), QWebEngineScript::MainWorld,
        [self, current](const QVariant& type) {
            if (!current() || type.toString() == QLatin1String("function")) return;
            qWarning("window %s: page loaded without its host bridge; giving it the channel now",
                     qPrintable(self->label_));
            self->page()->runJavaScript(
                self->channelScript_ +
                    QStringLiteral("\n;window.dispatchEvent(new Event('vexal:channel'));"
                                   "typeof QWebChannel"),
                QWebEngineScript::MainWorld, [self, current](const QVariant& after) {
                    if (!current() || after.toString() == QLatin1String("function")) return;
                    qWarning(
                        "window %s: no host bridge after giving the channel; restarting "
                        "its renderer",
                        qPrintable(self->label_));
                    self->endRenderer();
                });
        });
}

void ShellWindow::planReload() {
    const auto delay = reloads_.plan(clock_.elapsed());
    if (!delay) return;
    QTimer::singleShot(int(*delay), this, [this] {
        if (closed_) return;
        if (page()->url().isEmpty())
            page()->load(initialUrl_);
        else
            page()->triggerAction(QWebEnginePage::Reload);
    });
}

void ShellWindow::probeRenderer() {
    if (closed_ || !watching_) return;
    switch (hang_.tick(clock_.elapsed())) {
    case HangWatch::Step::Probe: {
        const QPointer<ShellWindow> self(this);
        // Runs in an isolated world: the page's own scripts cannot see or answer it.
        page()->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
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

void ShellWindow::endRenderer() {
    // The termination comes back as renderProcessTerminated, whose recovery reloads the page.
    killProcess(page()->renderProcessPid());
}

}  // namespace vexal::shell
