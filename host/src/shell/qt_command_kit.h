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

// The window a command acts on: the "label" argument, else the calling window. When no such
// window is open the call is rejected and the answer is nullptr.
ShellWindow* targetWindow(const QtShell& shell, const Invocation& inv);

// A command on one window.
CommandRun onWindow(void (*run)(QtShell&, ShellWindow&, const Invocation&));

// A question about one window, answered with what `get` reads from it.
CommandRun query(QJsonValue (*get)(QtShell&, ShellWindow&));

}  // namespace vexal::shell
