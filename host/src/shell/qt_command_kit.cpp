/*
 * Turns functions that work on one window into command handlers. Both wrappers resolve the window
 * through targetWindow at each call, so a window closed since registration is noticed. When
 * targetWindow returns null it has already rejected the call, and the wrappers add no answer of
 * their own.
 */
#include "shell/qt_command_kit.h"

#include "contract/args.h"
#include "permissions/permissions.h"
#include "shell/qt_window.h"
#include "shell/window_registry.h"

#include <cmath>

namespace vexal::shell {

using namespace Qt::Literals::StringLiterals;

QJsonObject sizeJson(QSize s) {
    return {{QStringLiteral("width"), s.width()}, {QStringLiteral("height"), s.height()}};
}
QJsonObject pointJson(QPoint p) {
    return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

// Each side is rounded on its own, halves away from zero: 101x51 at 1.5 gives 152x77.
QSize scaled(QSize s, double dpr) {
    return {int(std::lround(s.width() * dpr)), int(std::lround(s.height() * dpr))};
}

ShellWindow* targetWindow(const WindowRegistry& windows, const Invocation& inv, Reach reach) {
    const QJsonValue given = inv.args.value("label"_L1);
    // A missing or null label means the calling window; any other non-string is refused, not
    // treated as missing.
    if (!given.isUndefined() && !given.isNull() && !given.isString()) {
        inv.responder->reject(argumentError(inv.command, "label"_L1, u"expected a string"_s));
        return nullptr;
    }
    const QString label = given.isString() ? given.toString() : inv.windowLabel;
    // Checked before the lookup, so a caller without the right gets the same rejection whether or
    // not that window exists.
    if (reach == Reach::Act && !permissions::mayActOn(inv.windowLabel, label)) {
        inv.responder->reject(argumentError(
            inv.command, "label"_L1,
            QStringLiteral("window `%1` may act only on itself").arg(inv.windowLabel)));
        return nullptr;
    }
    ShellWindow* w = windows.find(label);
    if (!w) inv.responder->reject(QStringLiteral("window `%1` not found").arg(label));
    return w;
}

CommandTable::Run onWindow(const WindowRegistry& windows,
                           std::function<void(ShellWindow&, const Invocation&)> run) {
    // The registry is captured by reference and must outlive the handler.
    return [&windows, run = std::move(run)](const Invocation& inv) {
        // Nothing is resolved after run, so run has to answer the call itself; query answers for
        // its function.
        if (ShellWindow* w = targetWindow(windows, inv, Reach::Act)) run(*w, inv);
    };
}

CommandTable::Run query(const WindowRegistry& windows,
                        std::function<QJsonValue(ShellWindow&)> get) {
    return [&windows, get = std::move(get)](const Invocation& inv) {
        if (ShellWindow* w = targetWindow(windows, inv, Reach::Ask))
            inv.responder->resolve(get(*w));
    };
}

}  // namespace vexal::shell
