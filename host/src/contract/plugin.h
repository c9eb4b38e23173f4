#pragma once
// A shell plugin: a family of commands named "plugin:<family>|<command>".
#include "contract/invocation.h"

#include <QString>
#include <vector>

namespace vexal {

struct AppContext;
class ShellServices;  // see contract/services.h
namespace permissions {
struct Grant;
}

class Plugin {
public:
    virtual ~Plugin() = default;
    // The family name in command names: "updater", "store", "http".
    virtual QString family() const = 0;
    // Called once, in registration order, after the context is known and before any window opens.
    virtual void setup(const AppContext& context, ShellServices& services) = 0;
    // Runs an allowed command of this family. `grants` are the grants that allowed the call
    // (the HTTP client checks its scope against them). `command` is the part after "|".
    virtual void handle(const QString& command, const Invocation& inv,
                        const std::vector<const permissions::Grant*>& grants) = 0;
};

}  // namespace vexal
