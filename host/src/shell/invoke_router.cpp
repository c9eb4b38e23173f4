/*
 * Takes a page's call through the permission check and then to one of three receivers: the
 * application's handler, a family served by the shell, or a plugin. The grants found by the check
 * travel along and are handed only to plugins. Refusals, unknown names and exceptions thrown by a
 * receiver all end as a rejection on the call's responder.
 */
#include "shell/invoke_router.h"

#include <exception>

namespace vexal::shell {

namespace {
const QString kPrefix = QStringLiteral("plugin:");
}

bool isServiceCommand(const QString& name) { return name.startsWith(kPrefix); }

std::optional<ServiceCommand> parseServiceCommand(const QString& name) {
    if (!isServiceCommand(name)) return std::nullopt;
    const QString rest = name.mid(kPrefix.size());
    const qsizetype bar = rest.indexOf(u'|');
    // Both parts must be non-empty: "plugin:window|close" leaves "window|close" with the bar at 6,
    // while "plugin:window" (-1), "plugin:|close" (0) and "plugin:window|" (last place) are
    // refused. The split is at the first bar; later ones stay in the command.
    if (bar <= 0 || bar == rest.size() - 1) return std::nullopt;
    return ServiceCommand{rest.left(bar), rest.mid(bar + 1)};
}

QString commandNotFound(const QString& name) {
    return QStringLiteral("command %1 not found").arg(name);
}

void InvokeRouter::addFamily(const QString& family, FamilyHandler handler) {
    families_.insert(family, std::move(handler));
}

void InvokeRouter::addPlugin(Plugin* plugin) {
    const QString family = plugin->family();
    // The first plugin of a family stays, whereas addFamily replaces an earlier handler.
    if (!plugins_.contains(family)) plugins_.insert(family, plugin);
}

void InvokeRouter::route(const Invocation& inv, bool pageIsLocalOrigin) const {
    // The window is the web view: one web view per window, both under the window's label.
    const permissions::CheckResult verdict = permissions::check(
        table_, inv.command, inv.windowLabel, inv.windowLabel, pageIsLocalOrigin);
    if (!verdict.allowed) {
        inv.responder->reject(verdict.error);
        return;
    }
    // A command's failure is an answer to the page, never the end of the process.
    try {
        dispatch(inv, verdict.grants);
    } catch (const std::exception& e) {
        inv.responder->reject(QString::fromUtf8(e.what()));
    } catch (...) {
        inv.responder->reject(QStringLiteral("command %1 failed").arg(inv.command));
    }
}

void InvokeRouter::dispatch(const Invocation& inv,
                            const std::vector<const permissions::Grant*>& grants) const {
    if (!isServiceCommand(inv.command)) {
        if (!app_ || !app_(inv)) inv.responder->reject(commandNotFound(inv.command));
        return;
    }
    const auto service = parseServiceCommand(inv.command);
    if (!service) {
        inv.responder->reject(commandNotFound(inv.command));
        return;
    }
    // The shell's families come first, so a plugin of the same family name is never reached, even
    // for commands the shell's handler does not know.
    if (const auto family = families_.find(service->family); family != families_.end()) {
        if (!(*family)(service->command, inv)) inv.responder->reject(commandNotFound(inv.command));
        return;
    }
    if (Plugin* plugin = plugins_.value(service->family)) {
        plugin->handle(service->command, inv, grants);
        return;
    }
    inv.responder->reject(commandNotFound(inv.command));
}

}  // namespace vexal::shell
