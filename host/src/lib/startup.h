#pragma once
// The start-up sequence after the builder exists: plugins in order, the command dispatcher, the
// application context built on its own thread with an 8 MiB stack, then the run.
#include "lib/app_context.h"
#include "lib/invocation.h"
#include "shell/plugin.h"
#include "shell/shell.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace vexal {

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;
inline constexpr int kExitFatal = 101;

struct Startup {
    std::vector<std::unique_ptr<shell::Plugin>> plugins;  // registered in this order
    CommandHandler commands;
    std::function<AppContext()> buildContext;           // may throw: a fatal start-up failure
    std::size_t contextStackSize = kContextStackSize;
};

// Runs the sequence on `builder` and returns the process exit status: 0 when the application
// ended normally, 101 after a fatal failure, reported as one line on `err`.
int runStartup(shell::AppBuilder& builder, Startup startup, std::FILE* err);

}  // namespace vexal
