#pragma once
// Where a page's invocation goes. Every call is checked against the permission table for the
// calling window; a refused call is rejected with the check's error text. Application
// commands (no "plugin:" prefix) go to the application's command handler; service commands
// ("plugin:<family>|<command>") go to the shell's own families or to the plugin of that family.
// Anything nobody knows is rejected with the not-found text.
#include "contract/invocation.h"
#include "contract/plugin.h"
#include "permissions/permissions.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace vexal::shell {

struct ServiceCommand {
    QString family;   // "window"
    QString command;  // "close"
};

// Splits "plugin:<family>|<command>"; nullopt for an application command or a malformed name.
std::optional<ServiceCommand> parseServiceCommand(const QString& name);
bool isServiceCommand(const QString& name);

// "command <name> not found"
QString commandNotFound(const QString& name);

class InvokeRouter {
public:
    // A family served by the shell itself; returns false for a command it does not know.
    using FamilyHandler = std::function<bool(const QString& command, const Invocation& inv)>;

    explicit InvokeRouter(const permissions::PermissionTable& table) : table_(table) {}

    void setAppHandler(CommandHandler handler) { app_ = std::move(handler); }
    void addFamily(const QString& family, FamilyHandler handler);
    void addPlugin(Plugin* plugin);  // not owned; must outlive the router

    // Checks and runs `inv` (from window inv.windowLabel, whose page is or is not of the host's
    // own origin). The answer always goes through inv.responder.
    void route(const Invocation& inv, bool pageIsLocalOrigin) const;

private:
    void dispatch(const Invocation& inv,
                  const std::vector<const permissions::Grant*>& grants) const;

    const permissions::PermissionTable& table_;
    CommandHandler app_;
    QHash<QString, FamilyHandler> families_;
    QHash<QString, Plugin*> plugins_;
};

}  // namespace vexal::shell
