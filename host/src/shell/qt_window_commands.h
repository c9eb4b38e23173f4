#pragma once
// The "window" family, in parts: questions about the monitors, questions about a window,
// arranging a window, its settings, and a small picture of its content.
#include "shell/command_table.h"
#include "shell/window_registry.h"

namespace vexal::shell {

void addWindowCommands(CommandTable& table, const WindowRegistry& windows);

// The parts (qt_window_commands.cpp, qt_window_actions.cpp, qt_window_preview.cpp).
void addMonitorQuestions(CommandTable& table, const WindowRegistry& windows);
void addWindowQuestions(CommandTable& table, const WindowRegistry& windows);
void addWindowActions(CommandTable& table, const WindowRegistry& windows);
void addWindowSettings(CommandTable& table, const WindowRegistry& windows);
void addWindowPreview(CommandTable& table, const WindowRegistry& windows);

}  // namespace vexal::shell
