// The shell's own commands: one table of the "window", "webview", "event" and "app" families.
#include "contract/args.h"
#include "shell/dimension_arg.h"
#include "shell/qt_command_kit.h"
#include "shell/qt_shell.h"
#include "shell/qt_window.h"
#include "shell/window_options.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QScreen>
#include <QWindow>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

// Every shell window is maximizable, minimizable, closable and enabled.
QJsonValue always(QtShell&, ShellWindow&) { return true; }

QString commandKey(const QString& family, const QString& name) { return family + u'|' + name; }

}  // namespace

const std::vector<QtShell::Command>& QtShell::commands() {
    const QString window = QStringLiteral("window");
    const QString webview = QStringLiteral("webview");
    const QString event = QStringLiteral("event");
    const QString app = QStringLiteral("app");

    static const std::vector<Command> table = [&] {
        std::vector<Command> all = {
            // ---- window: questions that need no window ----
            {window, u"get_all_windows"_s,
             [](QtShell& s, const Invocation& inv) {
                 inv.responder->resolve(QJsonArray::fromStringList(s.labels()));
             }},
            {window, u"available_monitors"_s,
             [](QtShell& s, const Invocation& inv) {
                 QJsonArray list;
                 for (const ScreenInfo& screen : s.screens()) list.append(monitorRecord(screen));
                 inv.responder->resolve(list);
             }},
            {window, u"primary_monitor"_s,
             [](QtShell& s, const Invocation& inv) {
                 const auto all = s.screens();
                 inv.responder->resolve(all.empty()
                                            ? QJsonValue()
                                            : QJsonValue(monitorRecord(all[s.primaryScreen()])));
             }},
            {window, u"monitor_from_point"_s,
             [](QtShell& s, const Invocation& inv) {
                 // A point of the monitor records: whole physical pixels.
                 const auto x = physicalPixel(inv.args.value("x"_L1));
                 const auto y = physicalPixel(inv.args.value("y"_L1));
                 if (!x || !y) {
                     inv.responder->reject(argumentError(inv.command,
                                                         QLatin1StringView(x ? "y" : "x"),
                                                         u"expected a whole number of pixels"_s));
                     return;
                 }
                 const auto all = s.screens();
                 const auto i = screenAt(all, QPoint(*x, *y));
                 inv.responder->resolve(i ? QJsonValue(monitorRecord(all[*i])) : QJsonValue());
             }},
            {window, u"cursor_position"_s,
             [](QtShell& s, const Invocation& inv) {
                 const QPoint logical = QCursor::pos();
                 const auto all = s.screens();
                 std::size_t at = s.primaryScreen();
                 for (std::size_t i = 0; i < all.size(); ++i)
                     if (all[i].geometry.contains(logical)) at = i;
                 inv.responder->resolve(all.empty() ? pointJson(logical)
                                                    : pointJson(toPhysical(all[at], logical)));
             }},

            // ---- window: acting on a window ----
            {window, u"close"_s, onWindow([](QtShell&, ShellWindow& w, const Invocation& inv) {
                 // Answer first: the caller may be the window that closes.
                 inv.responder->resolve(QJsonValue());
                 QMetaObject::invokeMethod(&w, &QWidget::close, Qt::QueuedConnection);
             })},
            {window, u"minimize"_s, onWindow([](QtShell&, ShellWindow& w, const Invocation& inv) {
                 w.showMinimized();
                 inv.responder->resolve(QJsonValue());
             })},
            {window, u"start_dragging"_s,
             onWindow([](QtShell&, ShellWindow& w, const Invocation& inv) {
                 QWindow* handle = w.windowHandle();
                 if (handle && handle->startSystemMove())
                     inv.responder->resolve(QJsonValue());
                 else
                     inv.responder->reject(
                         QStringLiteral("the window system cannot move window `%1`")
                             .arg(w.label()));
             })},
            {window, u"internal_toggle_maximize"_s,
             onWindow([](QtShell&, ShellWindow& w, const Invocation& inv) {
                 w.toggleMaximized();
                 inv.responder->resolve(QJsonValue());
             })},

            // ---- window: questions about a window ----
            {window, u"current_monitor"_s, query([](QtShell& s, ShellWindow& w) -> QJsonValue {
                 // A parked window is on no monitor (its own is away).
                 if (w.isParked()) return QJsonValue::Null;
                 return monitorRecord(s.screenOf(&w));
             })},
            {window, u"scale_factor"_s,
             query([](QtShell&, ShellWindow& w) -> QJsonValue { return w.devicePixelRatioF(); })},
            {window, u"inner_position"_s, query([](QtShell& s, ShellWindow& w) -> QJsonValue {
                 return pointJson(toPhysical(s.screenOf(&w), w.mapToGlobal(QPoint(0, 0))));
             })},
            {window, u"outer_position"_s, query([](QtShell& s, ShellWindow& w) -> QJsonValue {
                 return pointJson(toPhysical(s.screenOf(&w), w.frameGeometry().topLeft()));
             })},
            {window, u"inner_size"_s, query([](QtShell&, ShellWindow& w) -> QJsonValue {
                 return sizeJson(scaled(w.size(), w.devicePixelRatioF()));
             })},
            {window, u"outer_size"_s, query([](QtShell&, ShellWindow& w) -> QJsonValue {
                 return sizeJson(scaled(w.frameGeometry().size(), w.devicePixelRatioF()));
             })},
            {window, u"title"_s,
             query([](QtShell&, ShellWindow& w) -> QJsonValue { return w.windowTitle(); })},
            {window, u"is_fullscreen"_s,
             query([](QtShell&, ShellWindow& w) -> QJsonValue { return w.isFullScreen(); })},
            {window, u"is_minimized"_s,
             query([](QtShell&, ShellWindow& w) -> QJsonValue { return w.isMinimized(); })},
            {window, u"is_maximized"_s,
             query([](QtShell&, ShellWindow& w) -> QJsonValue { return w.isMaximized(); })},
            {window, u"is_focused"_s,
             query([](QtShell&, ShellWindow& w) -> QJsonValue { return w.isActiveWindow(); })},
            {window, u"is_decorated"_s, query([](QtShell&, ShellWindow& w) -> QJsonValue {
                 return !w.windowFlags().testFlag(Qt::FramelessWindowHint);
             })},
            {window, u"is_resizable"_s, query([](QtShell&, ShellWindow& w) -> QJsonValue {
                 return w.minimumSize() != w.maximumSize();
             })},
            {window, u"is_visible"_s,
             query([](QtShell&, ShellWindow& w) -> QJsonValue { return w.isVisible(); })},
            {window, u"is_always_on_top"_s, query([](QtShell&, ShellWindow& w) -> QJsonValue {
                 return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
             })},
            {window, u"is_maximizable"_s, query(&always)},
            {window, u"is_minimizable"_s, query(&always)},
            {window, u"is_closable"_s, query(&always)},
            {window, u"is_enabled"_s, query(&always)},

            // ---- webview: one web view fills each window, under the window's label ----
            {webview, u"create_webview_window"_s,
             [](QtShell& s, const Invocation& inv) { s.createWebviewWindow(inv); }},
            {webview, u"get_all_webviews"_s,
             [](QtShell& s, const Invocation& inv) {
                 inv.responder->resolve(QJsonArray::fromStringList(s.labels()));
             }},
            {webview, u"webview_size"_s, query([](QtShell&, ShellWindow& w) -> QJsonValue {
                 return sizeJson(scaled(w.size(), w.devicePixelRatioF()));
             })},
            {webview, u"webview_position"_s,
             query([](QtShell&, ShellWindow&) -> QJsonValue { return pointJson(QPoint(0, 0)); })},

            // ---- event: cross-window events ----
            {event, u"listen"_s,
             [](QtShell& s, const Invocation& inv) {
                 const auto name = eventArg(inv, EventUse::Listen);
                 if (!name) return;
                 const QJsonValue target = inv.args.value("target"_L1);
                 const QJsonValue handler = inv.args.value("handler"_L1);
                 if (!target.isNull() && !target.isUndefined() && !target.isString()) {
                     inv.responder->reject(
                         argumentError(inv.command, "target"_L1, u"expected a string or null"_s));
                     return;
                 }
                 if (!handler.isDouble()) {
                     inv.responder->reject(
                         argumentError(inv.command, "handler"_L1, u"expected a number"_s));
                     return;
                 }
                 std::optional<QString> t;
                 if (target.isString()) t = target.toString();
                 s.events_.listen(inv.windowLabel, *name, t, handler.toInt());
                 inv.responder->resolve(handler.toInt());
             }},
            {event, u"unlisten"_s,
             [](QtShell& s, const Invocation& inv) {
                 const QJsonValue id = inv.args.value("eventId"_L1);
                 if (!id.isDouble()) {
                     inv.responder->reject(
                         argumentError(inv.command, "eventId"_L1, u"expected a number"_s));
                     return;
                 }
                 s.events_.unlisten(inv.windowLabel, id.toInt());
                 inv.responder->resolve(QJsonValue());
             }},
            {event, u"emit"_s,
             [](QtShell& s, const Invocation& inv) {
                 const auto name = eventArg(inv, EventUse::Send);
                 if (!name) return;
                 // Answer first, so the caller's promise settles even if a listener closes it.
                 inv.responder->resolve(QJsonValue());
                 s.emitEvent(*name, inv.args.value("payload"_L1));
             }},
            {event, u"emit_to"_s,
             [](QtShell& s, const Invocation& inv) {
                 const auto name = eventArg(inv, EventUse::Send);
                 if (!name) return;
                 const auto target = stringArg(inv.args, "target"_L1);
                 if (!target) {
                     inv.responder->reject(
                         argumentError(inv.command, "target"_L1, u"expected a string"_s));
                     return;
                 }
                 inv.responder->resolve(QJsonValue());
                 s.deliver(s.events_.emitTo(*target, *name), *name, inv.args.value("payload"_L1));
             }},

            // ---- app: the application's identity ----
            {app, u"version"_s,
             [](QtShell& s, const Invocation& inv) { inv.responder->resolve(s.setup_.version); }},
            {app, u"name"_s,
             [](QtShell& s, const Invocation& inv) {
                 inv.responder->resolve(s.setup_.productName);
             }},
            {app, u"identifier"_s,
             [](QtShell& s, const Invocation& inv) {
                 inv.responder->resolve(s.setup_.identifier);
             }},
            {app, u"shell_version"_s,
             [](QtShell&, const Invocation& inv) {
                 inv.responder->resolve(QString::fromLatin1(qVersion()));
             }},
        };
        for (Command& c : windowCommands()) all.push_back(std::move(c));
        return all;
    }();
    return table;
}

std::optional<QString> QtShell::eventArg(const Invocation& inv, EventUse use) {
    const auto name = stringArg(inv.args, "event"_L1);
    if (!name || name->isEmpty()) {
        inv.responder->reject(
            argumentError(inv.command, "event"_L1, u"expected a non-empty string"_s));
        return std::nullopt;
    }
    if (use == EventUse::Send && isHostEvent(*name)) {
        inv.responder->reject(argumentError(
            inv.command, "event"_L1, QStringLiteral("`%1` is sent by the host only").arg(*name)));
        return std::nullopt;
    }
    return name;
}

QStringList QtShell::commandFamilies() {
    QStringList out;
    for (const Command& c : commands())
        if (!out.contains(c.family)) out << c.family;
    return out;
}

QStringList QtShell::providedCommands(const QString& family) {
    QStringList out;
    for (const Command& c : commands())
        if (c.family == family) out << c.name;
    return out;
}

bool QtShell::runCommand(const QString& family, const QString& name, const Invocation& inv) {
    static const QHash<QString, const Command*> byName = [] {
        QHash<QString, const Command*> out;
        for (const Command& c : commands()) out.insert(commandKey(c.family, c.name), &c);
        return out;
    }();
    const Command* command = byName.value(commandKey(family, name));
    if (!command) return false;
    command->run(*this, inv);
    return true;
}

void QtShell::createWebviewWindow(const Invocation& inv) {
    const auto requested =
        requestedWindow(inv.command, inv.args, setup_.origin, setup_.productName);
    if (const auto* error = std::get_if<QString>(&requested)) {
        inv.responder->reject(*error);
        return;
    }
    const auto opened = openWindow(std::get<WindowOptions>(requested));
    if (const auto* error = std::get_if<QString>(&opened))
        inv.responder->reject(*error);
    else
        inv.responder->resolve(QJsonValue());
}

}  // namespace vexal::shell
