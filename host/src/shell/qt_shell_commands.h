#pragma once
// The shell's own command families, each given only what it acts on.
#include "shell/app_commands.h"
#include "shell/command_table.h"
#include "shell/event_router.h"
#include "shell/event_sink.h"
#include "shell/qt_webview_commands.h"
#include "shell/window_registry.h"

namespace vexal::shell {

struct ShellCommandParts {
    WindowRegistry& windows;
    EventRouter& listeners;
    EventSink& events;
    AppIdentity app;
    WebviewRules webview;
};

// The "window", "webview", "event" and "app" families.
CommandTable shellCommands(ShellCommandParts parts);

}  // namespace vexal::shell
