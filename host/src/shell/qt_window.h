#pragma once
// One shell window: a top-level web view under a label, composed of its page (ShellPage: stays
// on the application's origin, opens no windows), the page's bridge (PageBridge), a navigation
// guard (NavigationGuard), crash and hang recovery (RendererWatchdog) and the capture of dropped
// files (DropCapture).
#include "shell/shell_setup.h"

#include <QJsonObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

class QScreen;
class QWebEngineProfile;

namespace vexal::shell {

class PageBridge;
class RendererWatchdog;
class ResizeBorder;

class ShellWindow : public QWebEngineView {
    Q_OBJECT

public:
    // `sink` receives the page's invocations with the document generation they came from.
    using InvokeSink = std::function<void(ShellWindow* window, quint64 generation,
                                          const QString& command, const QString& argsJson, int id)>;

    // The window's page stays on `origin` (navigation_policy.h).
    ShellWindow(const WindowOptions& spec, QWebEngineProfile* profile, const QString& channelScript,
                const RecoverySettings& recovery, const config::PageOrigin& origin,
                InvokeSink sink);

    QString label() const { return label_; }
    // The number of the document the page is showing, from a counter of the whole process
    // (never reused, not by another window either); an answer meant for an older document is
    // dropped (the page that asked is gone).
    quint64 generation() const { return generation_; }

    void answer(quint64 generation, int id, bool ok, const QString& valueJson);
    // An event for the page's listener `handlerId`, sent by window `sender` (empty: the host).
    void deliverEvent(int handlerId, const QString& event, const QString& payloadJson,
                      const QString& sender);

    // Puts the window at `logical` on `screen` and shows it (full screen when asked).
    void showPlaced(QScreen* screen, const QRect& logical, bool fullscreen, bool maximized,
                    bool visible, bool focus);
    void setFullscreen(bool on);
    void toggleMaximized();
    // A resizable window takes any size; otherwise it keeps the size it has now.
    void setResizable(bool on);
    // Sets or clears one window flag, showing the window again if it was shown (Qt hides a
    // window whose flags change).
    void setWindowTypeFlag(Qt::WindowType flag, bool on);

    // While its monitor is missing a window is parked: hidden, its page still running, and
    // nothing shows it until it is brought back on a monitor.
    void park();
    bool isParked() const { return parked_; }
    // A new window that starts parked: never shown until it is brought back on a monitor, then
    // full screen or maximized as asked.
    void parkUnshown(bool fullscreen, bool maximized);
    // Brings a parked window back on `screen`, filling it when the window was full screen.
    void unparkOn(QScreen* screen);
    // A full-screen window that no longer covers `screen` exactly (the monitor changed size)
    // is placed on it again.
    void refitTo(QScreen* screen);
    void setVisible(bool visible) override;

Q_SIGNALS:
    // The window accepted a close; it is deleted on a later turn of the event loop.
    void closed(const QString& label);
    // The page began loading document `generation`: the old document's listeners are gone.
    void documentStarted(const QString& label, quint64 generation);
    // The page's renderer ended: document `generation`, the current one, is gone (a reload
    // may follow).
    void rendererGone(const QString& label, quint64 generation);
    // Files were dropped on the window; `payload` as fileDropPayload gives it.
    void filesDropped(const QString& label, const QJsonObject& payload);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Numbers each new document of `page`, and checks its bridge once it has loaded.
    void followDocuments(QWebEnginePage* page);
    // Reports the files dropped on the window.
    void captureDrops();
    // Puts the resize border on the current native window (a new one after a change of flags).
    void watchBorder();

    QString label_;
    PageBridge* bridge_ = nullptr;
    RendererWatchdog* watchdog_ = nullptr;
    quint64 generation_ = 0;
    bool closed_ = false;
    bool resizable_ = true;
    bool parked_ = false;
    QPointer<ResizeBorder> border_;
};

}  // namespace vexal::shell
