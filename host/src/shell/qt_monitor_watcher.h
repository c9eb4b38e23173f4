#pragma once
// Monitors that go and come back: a window opened on a monitor is parked while the monitor is
// missing and put back on it when it returns, full-screen windows are refitted to their monitor,
// and the pages hear of every change of the monitor set (norvik:monitors-changed, once a burst of
// changes has settled).
#include "shell/event_sink.h"
#include "shell/monitor_homes.h"
#include "shell/window_registry.h"

#include <QObject>

class QScreen;
class QTimer;

namespace vexal::shell {

class MonitorWatcher : public QObject {
    Q_OBJECT

public:
    MonitorWatcher(const WindowRegistry& windows, EventSink& events, QObject* parent = nullptr);

    // Starts following the screens.
    void watch();
    // Puts a new window on the monitor `spec` asks for and shows it, or parks it when no
    // monitor is at that place now.
    void place(ShellWindow& window, const WindowOptions& spec);
    // The window closed: it has no monitor any more.
    void forget(const QString& label);

private:
    void watchScreen(QScreen* screen);
    void onScreensChanged();
    void refitAll();

    const WindowRegistry& windows_;
    EventSink& events_;
    MonitorHomes homes_;         // the monitor of each page-placed window
    QTimer* settled_ = nullptr;  // gathers a burst of changes into one event
    QTimer* refit_ = nullptr;    // a second look once the window system settled
};

}  // namespace vexal::shell
