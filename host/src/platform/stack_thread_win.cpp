#include "platform/stack_thread.h"

#include <QtGlobal>

#include <windows.h>

#include <string>

namespace vexal {

namespace {

struct Job {
    const std::function<void()>* task;
    QByteArray name;
};

DWORD WINAPI threadMain(LPVOID arg) {
    auto* job = static_cast<Job*>(arg);
    const std::wstring wname = QString::fromUtf8(job->name).toStdWString();
    SetThreadDescription(GetCurrentThread(), wname.c_str());
    (*job->task)();
    return 0;
}

}  // namespace

std::optional<QString> runOnDedicatedThread(const QString& name, std::size_t stackSize,
                                            const std::function<void()>& task) {
    Job job{&task, name.toUtf8()};
    HANDLE thread = CreateThread(nullptr, stackSize, &threadMain, &job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return qt_error_string(int(GetLastError()));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return std::nullopt;
}

}  // namespace vexal
