/*
 * Fills one table family by family; the webview handlers keep a reference to the window registry,
 * so the registry must outlive the table.
 */
#include "shell/qt_shell_commands.h"

#include "shell/event_commands.h"
#include "shell/qt_window_commands.h"

namespace vexal::shell {

CommandTable shellCommands(ShellCommandParts parts) {
    CommandTable table;
    addWindowCommands(table, parts.windows);
    addWebviewCommands(table, parts.windows, std::move(parts.webview));
    addEventCommands(table, parts.listeners, parts.events);
    addAppCommands(table, parts.app);
    return table;
}

}  // namespace vexal::shell
