#pragma once
// Building blocks of the shell's command table: finding the window a command acts on, and the
// JSON shapes of sizes and points.
#include "contract/invocation.h"

#include <QJsonObject>
#include <QPoint>
#include <QSize>

#include <functional>

namespace vexal::shell {

class QtShell;
class ShellWindow;

using CommandRun = std::function<void(QtShell& shell, const Invocation& inv)>;

QJsonObject sizeJson(QSize s);
QJsonObject pointJson(QPoint p);
QSize scaled(QSize s, double dpr);

// What a command does to the window it names: asks about it, or acts on it (closes, arranges,
// changes a setting). A window other than the main window acts only on itself.
enum class Reach { Ask, Act };

// The window a command is about: the "label" argument (a string), else the calling window.
// When the label is not a string, names a window the caller may not act on, or names no open
// window, the call is rejected and the answer is nullptr.
ShellWindow* targetWindow(const QtShell& shell, const Invocation& inv, Reach reach);

// A command acting on one window.
CommandRun onWindow(void (*run)(QtShell&, ShellWindow&, const Invocation&));

// A question about one window, answered with what `get` reads from it.
CommandRun query(QJsonValue (*get)(QtShell&, ShellWindow&));

}  // namespace vexal::shell
