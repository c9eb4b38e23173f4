#include "platform/process.h"

#include <csignal>
#include <sys/types.h>

namespace vexal {

bool killProcess(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

}  // namespace vexal
