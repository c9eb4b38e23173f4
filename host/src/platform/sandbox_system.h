#pragma once
// What the system offers the page renderers' sandbox. On Linux, Chromium's sandbox puts each
// renderer in user, PID and network namespaces of its own and refuses to start for root; where
// an ordinary user may not create those namespaces (a kernel without them, or AppArmor's
// restriction on Ubuntu 24.04 and later without a profile that allows them) no renderer starts.
// Windows' sandbox needs neither.

namespace vexal {

struct SandboxSystem {
    bool runningAsRoot = false;
    bool userNamespaces = true;  // this process may create user, PID and network namespaces
};

// Reads the effective user and, on Linux, tries the namespaces in a short-lived child process.
SandboxSystem probeSandboxSystem();

}  // namespace vexal
