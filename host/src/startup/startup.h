#pragma once
// The start-up sequence after the builder exists: plugins in order, the command dispatcher, the
// application context built on its own thread with an 8 MiB stack, then the run.
#include "contract/app_builder.h"
#include "contract/app_context.h"
#include "contract/invocation.h"
#include "contract/plugin.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace vexal {

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
inline constexpr int kExitFatal = 101;

struct Startup {
    std::vector<std::unique_ptr<Plugin>> plugins;  // registered in this order
    CommandHandler commands;
    std::function<AppContext()> buildContext;  // may throw: a fatal start-up failure
    std::size_t contextStackSize = kContextStackSize;
};

// Runs the sequence on `builder` and returns the process exit status: 0 when the application
// ended normally, 101 after a fatal failure, reported as one line on `err`.
int runStartup(AppBuilder& builder, Startup startup, std::FILE* err);

}  // namespace vexal
