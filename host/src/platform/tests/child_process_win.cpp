#include "child_process.h"

#include "platform/text_win.h"

#include <shellapi.h>

namespace vexal::test {

const int ChildProcess::kKilledStatus = 1;  // the exit code killProcess gives TerminateProcess

namespace {

// One argument of a command line; the tests' arguments hold no quote and end in no backslash.
std::wstring quoted(const std::wstring& arg) { return L"\"" + arg + L"\""; }

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& args,
                                                  std::string& firstLine) {
    std::wstring exe(32768, L'\0');
    exe.resize(GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size())));
    std::wstring commandLine = quoted(exe) + L" --child";
    for (const auto& a : args) commandLine += L" " + quoted(core::widen(a));

    // The pipe's write end is inherited as the child's standard output; the read end stays here.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return nullptr;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION info{};
    // Handles inherited as a parent that starts helpers does (the application's renderers).
    const BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &info);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return nullptr;
    }
    CloseHandle(info.hThread);
    firstLine.clear();
    char c = 0;
    DWORD got = 0;
    while (ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n')
        if (c != '\r') firstLine += c;
    CloseHandle(readEnd);
    return std::unique_ptr<ChildProcess>(
        new ChildProcess(info.dwProcessId, reinterpret_cast<std::intptr_t>(info.hProcess)));
}

int ChildProcess::wait(int timeoutMs) {
    const HANDLE process = reinterpret_cast<HANDLE>(m_handle);
    if (WaitForSingleObject(process, DWORD(timeoutMs)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    m_ended = true;
    return int(code);
}

ChildProcess::~ChildProcess() {
    const HANDLE process = reinterpret_cast<HANDLE>(m_handle);
    if (!m_ended) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
}

std::vector<std::string> childArguments(int, char**) {
    // The wide command line: arguments in any language, whatever the ANSI code page.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide && count >= 2 && std::wstring(wide[1]) == L"--child")
        for (int i = 2; i < count; ++i) args.push_back(core::narrow(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace vexal::test
