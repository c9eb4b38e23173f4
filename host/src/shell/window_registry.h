#pragma once
// The open shell windows by label, as the command modules and the monitor watcher see them.
#include "shell/window_options.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace vexal::shell {

class ShellWindow;

class WindowRegistry {
public:
    // The open window called `label`; nullptr when none is.
    virtual ShellWindow* find(const QString& label) const = 0;
    // The labels of the open windows, in opening order.
    virtual QStringList labels() const = 0;
    // Opens a window, placed on its monitor and announced (window:created) on a later turn; the
    // error text when it cannot (label in use, no screen).
    virtual std::variant<ShellWindow*, QString> open(const WindowOptions& spec) = 0;

protected:
    ~WindowRegistry() = default;
};

}  // namespace vexal::shell
