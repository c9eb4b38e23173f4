#include "platform/sandbox_system.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vexal {

namespace {

#if defined(__linux__)
// The namespaces Chromium's zygote is started in, tried in a child that only calls unshare and
// exits (both safe after fork in a process with threads). An AppArmor restriction lets the user
// namespace be made but not the others inside it, so all three are asked at once, as Chromium
// asks them.
bool canCreateNamespaces() {
    const pid_t child = ::fork();
    if (child < 0) return true;  // cannot tell: let Chromium decide
    if (child == 0) _exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child) return true;  // cannot tell
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#else
bool canCreateNamespaces() { return true; }
#endif

}  // namespace

SandboxSystem probeSandboxSystem() {
    SandboxSystem s;
    s.runningAsRoot = ::geteuid() == 0;
    // Root's sandbox never starts, whatever the namespaces: no need to try them.
    if (!s.runningAsRoot) s.userNamespaces = canCreateNamespaces();
    return s;
}

}  // namespace vexal
