#pragma once
// The "app" family: the application's identity.
#include "shell/command_table.h"

#include <QString>

namespace vexal::shell {

struct AppIdentity {
    QString version;
    QString productName;
    QString identifier;
};

void addAppCommands(CommandTable& table, const AppIdentity& app);

}  // namespace vexal::shell
