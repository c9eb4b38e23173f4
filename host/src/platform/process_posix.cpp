/*
 * Sends SIGKILL to a single process and reports whether the system accepted it.
 */
#include "platform/process.h"

#include <sys/types.h>
#include <csignal>

namespace vexal {

bool killProcess(std::int64_t pid) {
    // kill takes zero and negative ids as groups of processes.
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

}  // namespace vexal
