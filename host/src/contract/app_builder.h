#pragma once
// The window shell, seen from the start-up code: a builder that takes plugins and the command
// dispatcher and runs the application with its context. The Qt WebEngine backend implements it
// (shell/qt_app_builder.cpp); another web-view backend could replace it behind this interface.
#include "contract/app_context.h"
#include "contract/invocation.h"
#include "contract/plugin.h"

#include <QString>
#include <memory>
#include <optional>

namespace vexal {

class AppBuilder {
public:
    virtual ~AppBuilder() = default;
    // Plugins are initialised in registration order.
    virtual void registerPlugin(std::unique_ptr<Plugin> plugin) = 0;
    // Replaces the default handler, which knows no command.
    virtual void setInvokeHandler(CommandHandler handler) = 0;
    // Creates the configured windows, serves the pages, delivers invocations, and returns when
    // the application has ended (nullopt) or when running failed (the error text).
    virtual std::optional<QString> run(AppContext context) = 0;
};

}  // namespace vexal
