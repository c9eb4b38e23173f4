#include "platform/stack_thread_core.h"

#include "platform/text_win.h"

namespace vexal::core {

namespace {

struct Job {
    const std::function<void()>* task;
    std::wstring name;
};

// SetThreadDescription arrived with Windows 10 1607: looked up, so the executable still starts
// on a system without it (the thread then goes unnamed).
void nameThisThread(const std::wstring& name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto setDescription = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (setDescription) setDescription(GetCurrentThread(), name.c_str());
}

DWORD WINAPI threadMain(LPVOID arg) {
    auto* job = static_cast<Job*>(arg);
    nameThisThread(job->name);
    (*job->task)();
    return 0;
}

}  // namespace

std::optional<std::string> runOnDedicatedThread(std::string_view name, std::size_t stackSize,
                                                const std::function<void()>& task) {
    Job job{&task, widen(name)};
    // The size reserves the stack's address range (rounded up to the allocation granularity,
    // 64 KiB); pages are committed as the stack grows.
    HANDLE thread = CreateThread(nullptr, stackSize, &threadMain, &job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return systemMessage(GetLastError());
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return std::nullopt;
}

}  // namespace vexal::core
