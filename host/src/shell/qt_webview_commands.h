#pragma once
// The "webview" family: one web view fills each window, under the window's label; a page opens
// a window with create_webview_window.
#include "config/page_origin.h"
#include "shell/command_table.h"
#include "shell/window_registry.h"

namespace vexal::shell {

struct WebviewRules {
    config::PageOrigin origin;  // a page-opened window's address must be of this origin
    QString defaultTitle;       // the title of a window opened without one
};

void addWebviewCommands(CommandTable& table, WindowRegistry& windows, WebviewRules rules);

}  // namespace vexal::shell
