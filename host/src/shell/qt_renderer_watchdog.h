#pragma once
// Crash recovery of one window's page: a renderer that died is replaced by reloading the page
// (paced by ReloadThrottle), and a renderer that stopped answering (HangWatch) is ended so that
// the same recovery applies.
#include "shell/hang_watch.h"
#include "shell/reload_throttle.h"
#include "shell/shell_setup.h"

#include <QElapsedTimer>
#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace vexal::shell {

class RendererWatchdog : public QObject {
    Q_OBJECT

public:
    // Watches `page`, first loaded from `firstPage`; does nothing more once `isOpen` says the
    // window closed.
    RendererWatchdog(QWebEnginePage* page, const RecoverySettings& recovery, QUrl firstPage,
                     std::function<bool()> isOpen, QObject* parent);

    // Ends the page's renderer; the recovery reloads the page in a fresh one.
    void endRenderer();

Q_SIGNALS:
    // The page's renderer ended: the current document is gone (a reload may follow).
    void rendererGone();

private:
    void onTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void planReload();
    void probe();

    QWebEnginePage* page_;
    QUrl firstPage_;
    std::function<bool()> isOpen_;
    ReloadThrottle reloads_;
    HangWatch hang_;
    bool watching_ = false;  // a document is loaded and its renderer should answer
    QElapsedTimer clock_;
};

}  // namespace vexal::shell
