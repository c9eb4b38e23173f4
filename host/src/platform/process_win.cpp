#include "platform/process.h"

#include <windows.h>

namespace vexal {

bool killProcess(std::int64_t pid) {
    if (pid <= 0) return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) return false;
    // A process that already ended stays known by its id while anyone holds a handle to it;
    // there is nothing left to end.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    const bool ended = running && TerminateProcess(process, 1) != 0;
    CloseHandle(process);
    return ended;
}

}  // namespace vexal
