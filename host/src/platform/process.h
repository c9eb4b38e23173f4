#pragma once
// Ending another process of the application at once, without giving it a chance to clean up:
// the shell uses it on a page renderer that stopped answering.
#include <cstdint>

namespace vexal {

// Kills the process `pid` (SIGKILL on POSIX systems, TerminateProcess with exit code 1 on
// Windows). False when `pid` is not a running process (one that ended and was waited for) or
// the system refused.
bool killProcess(std::int64_t pid);

}  // namespace vexal
