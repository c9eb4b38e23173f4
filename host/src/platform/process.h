#pragma once
// Ending another process of the application at once, without giving it a chance to clean up:
// the shell uses it on a page renderer that stopped answering.
#include <QtGlobal>

namespace vexal {

// Kills the process `pid` (SIGKILL on POSIX systems, TerminateProcess on Windows). False when
// `pid` is not a process id or the system refused.
bool killProcess(qint64 pid);

}  // namespace vexal
