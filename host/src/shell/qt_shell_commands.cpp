// The shell's own command families: "window", "webview", "event" and "app".
#include "contract/args.h"
#include "shell/json_text.h"
#include "shell/qt_shell.h"
#include "shell/qt_window.h"
#include "shell/window_request.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject sizeJson(QSize s) {
    return {{QStringLiteral("width"), s.width()}, {QStringLiteral("height"), s.height()}};
}
QJsonObject pointJson(QPoint p) { return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}}; }

QSize scaled(QSize s, double dpr) {
    return {int(std::lround(s.width() * dpr)), int(std::lround(s.height() * dpr))};
}

QString windowNotFound(const QString& label) {
    return QStringLiteral("window `%1` not found").arg(label);
}

}  // namespace

ShellWindow* QtShell::targetWindow(const Invocation& inv) const {
    return window(stringArg(inv.args, "label"_L1).value_or(inv.windowLabel));
}

bool QtShell::windowCommand(const QString& command, const Invocation& inv) {
    const auto& r = inv.responder;

    // Questions that need no window.
    if (command == QLatin1String("get_all_windows")) {
        r->resolve(QJsonArray::fromStringList(labels()));
        return true;
    }
    if (command == QLatin1String("available_monitors")) {
        QJsonArray list;
        for (const ScreenInfo& s : screens()) list.append(monitorRecord(s));
        r->resolve(list);
        return true;
    }
    if (command == QLatin1String("primary_monitor")) {
        const auto all = screens();
        r->resolve(all.empty() ? QJsonValue() : QJsonValue(monitorRecord(all[primaryScreen()])));
        return true;
    }
    if (command == QLatin1String("monitor_from_point")) {
        const auto x = numberArg(inv.args, "x"_L1);
        const auto y = numberArg(inv.args, "y"_L1);
        if (!x || !y) {
            r->reject(argumentError(inv.command, QLatin1StringView(x ? "y" : "x"), u"expected a number"_s));
            return true;
        }
        const auto all = screens();
        const auto i = screenAt(all, QPoint(int(std::lround(*x)), int(std::lround(*y))));
        r->resolve(i ? QJsonValue(monitorRecord(all[*i])) : QJsonValue());
        return true;
    }
    if (command == QLatin1String("cursor_position")) {
        const QPoint logical = QCursor::pos();
        const auto all = screens();
        std::size_t at = primaryScreen();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].geometry.contains(logical)) at = i;
        r->resolve(all.empty() ? pointJson(logical) : pointJson(toPhysical(all[at], logical)));
        return true;
    }

    static const QStringList knownWindowCommands = {
        QStringLiteral("close"), QStringLiteral("minimize"), QStringLiteral("start_dragging"),
        QStringLiteral("internal_toggle_maximize"), QStringLiteral("set_fullscreen"),
        QStringLiteral("current_monitor"), QStringLiteral("scale_factor"), QStringLiteral("inner_position"),
        QStringLiteral("outer_position"), QStringLiteral("inner_size"), QStringLiteral("outer_size"),
        QStringLiteral("title"), QStringLiteral("is_fullscreen"), QStringLiteral("is_minimized"),
        QStringLiteral("is_maximized"), QStringLiteral("is_focused"), QStringLiteral("is_decorated"),
        QStringLiteral("is_resizable"), QStringLiteral("is_maximizable"), QStringLiteral("is_minimizable"),
        QStringLiteral("is_closable"), QStringLiteral("is_visible"), QStringLiteral("is_enabled"),
        QStringLiteral("is_always_on_top"),
    };
    if (!knownWindowCommands.contains(command)) return false;

    ShellWindow* w = targetWindow(inv);
    if (!w) {
        r->reject(windowNotFound(stringArg(inv.args, "label"_L1).value_or(inv.windowLabel)));
        return true;
    }

    if (command == QLatin1String("close")) {
        // Answer first: the caller may be the window that closes.
        r->resolve(QJsonValue());
        QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    } else if (command == QLatin1String("minimize")) {
        w->showMinimized();
        r->resolve(QJsonValue());
    } else if (command == QLatin1String("start_dragging")) {
        QWindow* handle = w->windowHandle();
        if (handle && handle->startSystemMove())
            r->resolve(QJsonValue());
        else
            r->reject(QStringLiteral("the window system cannot move window `%1`").arg(w->label()));
    } else if (command == QLatin1String("internal_toggle_maximize")) {
        w->toggleMaximized();
        r->resolve(QJsonValue());
    } else if (command == QLatin1String("set_fullscreen")) {
        const auto value = boolArg(inv.args, "value"_L1);
        if (!value) {
            r->reject(argumentError(inv.command, "value"_L1, u"expected a boolean"_s));
            return true;
        }
        w->setFullscreen(*value);
        r->resolve(QJsonValue());
    } else if (command == QLatin1String("current_monitor")) {
        r->resolve(monitorRecord(screenOf(w)));
    } else if (command == QLatin1String("scale_factor")) {
        r->resolve(w->devicePixelRatioF());
    } else if (command == QLatin1String("inner_position")) {
        r->resolve(pointJson(toPhysical(screenOf(w), w->mapToGlobal(QPoint(0, 0)))));
    } else if (command == QLatin1String("outer_position")) {
        r->resolve(pointJson(toPhysical(screenOf(w), w->frameGeometry().topLeft())));
    } else if (command == QLatin1String("inner_size")) {
        r->resolve(sizeJson(scaled(w->size(), w->devicePixelRatioF())));
    } else if (command == QLatin1String("outer_size")) {
        r->resolve(sizeJson(scaled(w->frameGeometry().size(), w->devicePixelRatioF())));
    } else if (command == QLatin1String("title")) {
        r->resolve(w->windowTitle());
    } else if (command == QLatin1String("is_fullscreen")) {
        r->resolve(w->isFullScreen());
    } else if (command == QLatin1String("is_minimized")) {
        r->resolve(w->isMinimized());
    } else if (command == QLatin1String("is_maximized")) {
        r->resolve(w->isMaximized());
    } else if (command == QLatin1String("is_focused")) {
        r->resolve(w->isActiveWindow());
    } else if (command == QLatin1String("is_decorated")) {
        r->resolve(!w->windowFlags().testFlag(Qt::FramelessWindowHint));
    } else if (command == QLatin1String("is_resizable")) {
        r->resolve(w->minimumSize() != w->maximumSize());
    } else if (command == QLatin1String("is_visible")) {
        r->resolve(w->isVisible());
    } else if (command == QLatin1String("is_always_on_top")) {
        r->resolve(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    } else {
        // is_maximizable, is_minimizable, is_closable, is_enabled: every shell window is.
        r->resolve(true);
    }
    return true;
}

bool QtShell::webviewCommand(const QString& command, const Invocation& inv) {
    if (command == QLatin1String("create_webview_window")) {
        createWebviewWindow(inv);
        return true;
    }
    if (command == QLatin1String("get_all_webviews")) {
        inv.responder->resolve(QJsonArray::fromStringList(labels()));
        return true;
    }
    if (command == QLatin1String("webview_size") || command == QLatin1String("webview_position")) {
        ShellWindow* w = targetWindow(inv);
        if (!w) {
            inv.responder->reject(windowNotFound(stringArg(inv.args, "label"_L1).value_or(inv.windowLabel)));
            return true;
        }
        // One web view fills each window.
        if (command == QLatin1String("webview_size"))
            inv.responder->resolve(sizeJson(scaled(w->size(), w->devicePixelRatioF())));
        else
            inv.responder->resolve(pointJson(QPoint(0, 0)));
        return true;
    }
    return false;
}

void QtShell::createWebviewWindow(const Invocation& inv) {
    auto parsed = parseWindowRequest(inv.command, inv.args, setup_.origin, setup_.productName);
    if (auto* error = std::get_if<QString>(&parsed)) {
        inv.responder->reject(*error);
        return;
    }
    const WindowRequest& req = std::get<WindowRequest>(parsed);
    WindowSpec spec;
    spec.label = req.label;
    spec.url = req.url;
    spec.title = req.title;
    spec.physicalPosition = req.position;
    spec.physicalSize = req.size;
    spec.decorations = req.decorations;
    spec.fullscreen = req.fullscreen;
    spec.focus = req.focus;
    spec.alwaysOnTop = req.alwaysOnTop;
    spec.background = Background::Black;
    auto opened = openWindow(spec);
    if (auto* error = std::get_if<QString>(&opened))
        inv.responder->reject(*error);
    else
        inv.responder->resolve(QJsonValue());
}

bool QtShell::eventCommand(const QString& command, const Invocation& inv) {
    const auto& r = inv.responder;
    const auto event = stringArg(inv.args, "event"_L1);
    const auto needEvent = [&] {
        if (event && !event->isEmpty()) return true;
        r->reject(argumentError(inv.command, "event"_L1, u"expected a non-empty string"_s));
        return false;
    };

    if (command == QLatin1String("listen")) {
        if (!needEvent()) return true;
        const QJsonValue target = inv.args.value(QStringLiteral("target"));
        const QJsonValue handler = inv.args.value(QStringLiteral("handler"));
        if (!target.isNull() && !target.isUndefined() && !target.isString()) {
            r->reject(argumentError(inv.command, "target"_L1, u"expected a string or null"_s));
            return true;
        }
        if (!handler.isDouble()) {
            r->reject(argumentError(inv.command, "handler"_L1, u"expected a number"_s));
            return true;
        }
        std::optional<QString> t;
        if (target.isString()) t = target.toString();
        events_.listen(inv.windowLabel, *event, t, handler.toInt());
        r->resolve(handler.toInt());
        return true;
    }
    if (command == QLatin1String("unlisten")) {
        const QJsonValue id = inv.args.value(QStringLiteral("eventId"));
        if (!id.isDouble()) {
            r->reject(argumentError(inv.command, "eventId"_L1, u"expected a number"_s));
            return true;
        }
        events_.unlisten(inv.windowLabel, id.toInt());
        r->resolve(QJsonValue());
        return true;
    }
    if (command == QLatin1String("emit")) {
        if (!needEvent()) return true;
        // Answer first, so the caller's promise settles even if a listener closes it.
        r->resolve(QJsonValue());
        emitEvent(*event, inv.args.value(QStringLiteral("payload")));
        return true;
    }
    if (command == QLatin1String("emit_to")) {
        if (!needEvent()) return true;
        const auto target = stringArg(inv.args, "target"_L1);
        if (!target) {
            r->reject(argumentError(inv.command, "target"_L1, u"expected a string"_s));
            return true;
        }
        r->resolve(QJsonValue());
        deliver(events_.emitTo(*target, *event), *event, inv.args.value(QStringLiteral("payload")));
        return true;
    }
    return false;
}

bool QtShell::appCommand(const QString& command, const Invocation& inv) {
    if (command == QLatin1String("version"))
        inv.responder->resolve(setup_.version);
    else if (command == QLatin1String("name"))
        inv.responder->resolve(setup_.productName);
    else if (command == QLatin1String("identifier"))
        inv.responder->resolve(setup_.identifier);
    else if (command == QLatin1String("shell_version"))
        inv.responder->resolve(QString::fromLatin1(qVersion()));
    else
        return false;
    return true;
}

}  // namespace vexal::shell
