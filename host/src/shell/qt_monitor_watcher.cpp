#include "shell/qt_monitor_watcher.h"

#include "shell/event_router.h"
#include "shell/placement.h"
#include "shell/qt_screens.h"
#include "shell/qt_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace vexal::shell {

namespace {

constexpr int kSettleMs = 200;
// Window managers place a window that is shown again on their own turn; a second look then
// puts a full-screen window that landed elsewhere back on its monitor.
constexpr int kRefitMs = 1000;

}  // namespace

MonitorWatcher::MonitorWatcher(const WindowRegistry& windows, EventSink& events, QObject* parent)
    : QObject(parent), windows_(windows), events_(events) {}

void MonitorWatcher::watch() {
    settled_ = new QTimer(this);
    settled_->setSingleShot(true);
    settled_->setInterval(kSettleMs);
    connect(settled_, &QTimer::timeout, this,
            [this] { events_.broadcast(host_event::kMonitorsChanged, QJsonValue(), kHostSender); });
    refit_ = new QTimer(this);
    refit_->setSingleShot(true);
    refit_->setInterval(kRefitMs);
    connect(refit_, &QTimer::timeout, this, &MonitorWatcher::refitAll);

    // Connected directly: a window must be parked inside screenRemoved, before Qt moves the
    // windows of the missing monitor onto another one.
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        onScreensChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { onScreensChanged(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this,
            [this](QScreen*) { onScreensChanged(); });
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
}

void MonitorWatcher::place(ShellWindow& window, const WindowOptions& spec) {
    const std::vector<ScreenInfo> all = currentScreens();
    const Placement place = placeWindow(all, primaryScreenIndex(), spec.physicalPosition,
                                        spec.physicalSize, spec.defaultLogicalSize);
    if (spec.physicalPosition && !screenAt(all, *spec.physicalPosition)) {
        // Asked where no monitor is now (its monitor went while the page decided): parked until
        // a monitor is at that place, never shown on another.
        homes_.addAway(spec.label, *spec.physicalPosition);
        window.parkUnshown(spec.fullscreen, spec.maximized);
        return;
    }
    // A window a page placed on a monitor belongs to that monitor.
    if (spec.physicalPosition) homes_.add(spec.label, all[place.screen].name);
    window.showPlaced(QGuiApplication::screens().value(qsizetype(place.screen)), place.logical,
                      spec.fullscreen, spec.maximized, spec.visible, spec.focus);
}

void MonitorWatcher::forget(const QString& label) { homes_.remove(label); }

void MonitorWatcher::watchScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { onScreensChanged(); });
}

void MonitorWatcher::onScreensChanged() {
    QStringList present;
    for (QScreen* screen : QGuiApplication::screens()) present << screen->name();
    const std::vector<ScreenInfo> all = currentScreens();
    const auto locate = [&all](QPoint physical) -> std::optional<QString> {
        const auto i = screenAt(all, physical);
        return i ? std::optional<QString>(all[*i].name) : std::nullopt;
    };
    for (const MonitorHomes::Step& step : homes_.reconcile(present, locate)) {
        ShellWindow* w = windows_.find(step.label);
        if (!w) continue;
        if (step.kind == MonitorHomes::Step::Park)
            w->park();
        else if (QScreen* screen = screenNamed(step.monitor))
            w->unparkOn(screen);
    }
    refitAll();
    refit_->start();
    settled_->start();
}

void MonitorWatcher::refitAll() {
    for (const QString& label : windows_.labels()) {
        const QString home = homes_.homeOf(label);
        if (home.isEmpty()) continue;
        ShellWindow* w = windows_.find(label);
        if (QScreen* screen = screenNamed(home); w && screen) w->refitTo(screen);
    }
}

}  // namespace vexal::shell
