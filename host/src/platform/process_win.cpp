#include "platform/process.h"

#include <windows.h>

namespace vexal {

bool killProcess(qint64 pid) {
    if (pid <= 0) return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process) return false;
    const bool ended = TerminateProcess(process, 1) != 0;
    CloseHandle(process);
    return ended;
}

}  // namespace vexal
