#include "shell/qt_window.h"

#include "shell/qt_drop_capture.h"
#include "shell/qt_navigation_guard.h"
#include "shell/qt_page_bridge.h"
#include "shell/qt_renderer_watchdog.h"
#include "shell/qt_resize_border.h"
#include "shell/qt_shell_page.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace vexal::shell {

namespace {

// Document numbers of the whole process (touched on the event-loop thread only).
quint64 nextDocument() {
    static quint64 last = 0;
    return ++last;
}

// What the window shows where the page has not painted.
void paintBackground(QWidget& window, QWebEnginePage& page, Background background) {
    switch (background) {
    case Background::Transparent:
        window.setAttribute(Qt::WA_TranslucentBackground);
        page.setBackgroundColor(Qt::transparent);
        break;
    case Background::Black: {
        // Until the page paints, a display shows black rather than a white flash.
        page.setBackgroundColor(Qt::black);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, Qt::black);
        window.setPalette(p);
        window.setAutoFillBackground(true);
        break;
    }
    case Background::Default:
        break;
    }
}

}  // namespace

ShellWindow::ShellWindow(const WindowOptions& spec, QWebEngineProfile* profile,
                         const QString& channelScript, const RecoverySettings& recovery,
                         const config::PageOrigin& origin, InvokeSink sink)
    : label_(spec.label), resizable_(spec.resizable) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(spec.title);
    setWindowFlag(Qt::FramelessWindowHint, !spec.decorations);
    setWindowFlag(Qt::WindowStaysOnTopHint, spec.alwaysOnTop);
    captureDrops();

    auto* page = new ShellPage(profile, origin, this);
    paintBackground(*this, *page, spec.background);
    setPage(page);

    const auto isOpen = [this] { return !closed_; };
    bridge_ = new PageBridge(
        page, label_, channelScript,
        [this, sink = std::move(sink)](const QString& command, const QString& argsJson, int id) {
            sink(this, generation_, command, argsJson, id);
        },
        this);
    watchdog_ = new RendererWatchdog(page, recovery, spec.url, isOpen, this);
    connect(watchdog_, &RendererWatchdog::rendererGone, this,
            [this] { emit rendererGone(label_, generation_); });
    new NavigationGuard(page, origin, spec.url, isOpen);
    followDocuments(page);
    page->load(spec.url);
}

void ShellWindow::followDocuments(QWebEnginePage* page) {
    // Fired for a new document only, not for in-page navigation (history.pushState, anchors).
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        generation_ = nextDocument();
        emit documentStarted(label_, generation_);
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) return;
        const QPointer<ShellWindow> self(this);
        const quint64 document = generation_;
        bridge_->check(
            [self, document] { return self && !self->closed_ && self->generation_ == document; },
            [self] {
                if (self) self->watchdog_->endRenderer();
            });
    });
}

void ShellWindow::captureDrops() {
    auto* drops = new DropCapture(this);
    connect(drops, &DropCapture::filesDropped, this, [this](const QJsonObject& payload) {
        if (!closed_) emit filesDropped(label_, payload);
    });
}

void ShellWindow::answer(quint64 generation, int id, bool ok, const QString& valueJson) {
    if (generation != generation_ || closed_) return;
    bridge_->answer(id, ok, valueJson);
}

void ShellWindow::deliverEvent(int handlerId, const QString& event, const QString& payloadJson,
                               const QString& sender) {
    if (closed_) return;
    bridge_->deliver(handlerId, event, payloadJson, sender);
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
    return QWebEngineView::event(event);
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

}  // namespace vexal::shell
