#pragma once
// Building blocks of the window and web view commands: finding the window a command acts on,
// and the JSON shapes of sizes and points.
#include "contract/invocation.h"
#include "shell/command_table.h"

#include <QJsonObject>
#include <QPoint>
#include <QSize>

#include <functional>

namespace vexal::shell {

class ShellWindow;
class WindowRegistry;

QJsonObject sizeJson(QSize s);
QJsonObject pointJson(QPoint p);
QSize scaled(QSize s, double dpr);

// What a command does to the window it names: asks about it, or acts on it (closes, arranges,
// changes a setting). A window other than the main window acts only on itself.
enum class Reach { Ask, Act };

// The window a command is about: the "label" argument (a string), else the calling window.
// When the label is not a string, names a window the caller may not act on, or names no open
// window, the call is rejected and the answer is nullptr.
ShellWindow* targetWindow(const WindowRegistry& windows, const Invocation& inv, Reach reach);

// A command acting on one window of `windows`.
CommandTable::Run onWindow(const WindowRegistry& windows,
                           std::function<void(ShellWindow&, const Invocation&)> run);

// A question about one window of `windows`, answered with what `get` reads from it.
CommandTable::Run query(const WindowRegistry& windows, std::function<QJsonValue(ShellWindow&)> get);

}  // namespace vexal::shell
