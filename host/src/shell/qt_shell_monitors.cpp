// Monitors that go and come back: a window opened on a monitor is parked while the monitor is
// missing and put back on it when it returns; pages hear of every change of the monitor set.
#include "shell/placement.h"
#include "shell/qt_shell.h"
#include "shell/qt_window.h"

#include <QGuiApplication>
#include <QScreen>

namespace vexal::shell {

namespace {

constexpr int kSettleMs = 200;
// Window managers place a window that is shown again on their own turn; a second look then
// puts a full-screen window that landed elsewhere back on its monitor.
constexpr int kRefitMs = 1000;

}  // namespace

void QtShell::watchMonitors() {
    monitorsChanged_ = new QTimer(this);
    monitorsChanged_->setSingleShot(true);
    monitorsChanged_->setInterval(kSettleMs);
    connect(monitorsChanged_, &QTimer::timeout, this,
            [this] { emitEvent(host_event::kMonitorsChanged, QJsonValue()); });
    refit_ = new QTimer(this);
    refit_->setSingleShot(true);
    refit_->setInterval(kRefitMs);
    connect(refit_, &QTimer::timeout, this, &QtShell::refitAll);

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

void QtShell::watchScreen(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { onScreensChanged(); });
}

QScreen* QtShell::screenNamed(const QString& name) const {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

void QtShell::onScreensChanged() {
    QStringList present;
    for (QScreen* screen : QGuiApplication::screens()) present << screen->name();
    const std::vector<ScreenInfo> all = screens();
    const auto locate = [&all](QPoint physical) -> std::optional<QString> {
        const auto i = screenAt(all, physical);
        return i ? std::optional<QString>(all[*i].name) : std::nullopt;
    };
    for (const MonitorHomes::Step& step : homes_.reconcile(present, locate)) {
        ShellWindow* w = window(step.label);
        if (!w) continue;
        if (step.kind == MonitorHomes::Step::Park)
            w->park();
        else if (QScreen* screen = screenNamed(step.monitor))
            w->unparkOn(screen);
    }
    refitAll();
    refit_->start();
    monitorsChanged_->start();
}

void QtShell::refitAll() {
    for (const auto& w : windows_) {
        if (!w) continue;
        const QString home = homes_.homeOf(w->label());
        if (home.isEmpty()) continue;
        if (QScreen* screen = screenNamed(home)) w->refitTo(screen);
    }
}

}  // namespace vexal::shell
