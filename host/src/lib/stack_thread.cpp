/*
 * Runs a task to its end on a named thread with a chosen stack size, while the caller blocks.
 * There is one implementation for Windows and one for pthreads; both return nullopt after the task
 * has run, or the system's error text when the thread could not be started.
 */
#include "lib/stack_thread.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pthread.h>

#include <cstring>
#endif

namespace vexal {

namespace {

// Lives on the caller's stack and borrows the task by pointer, which holds only because the caller
// waits for the thread before returning.
struct Job {
    const std::function<void()>* task;
    QByteArray name;
};

}  // namespace

#ifdef Q_OS_WIN

static DWORD WINAPI threadMain(LPVOID arg) {
    auto* job = static_cast<Job*>(arg);
    const std::wstring wname = QString::fromUtf8(job->name).toStdWString();
    SetThreadDescription(GetCurrentThread(), wname.c_str());
    (*job->task)();
    return 0;
}

std::optional<QString> runOnDedicatedThread(const QString& name, std::size_t stackSize,
                                            const std::function<void()>& task) {
    Job job{&task, name.toUtf8()};
    // With this flag stackSize is the address space reserved; without it, it would be the amount
    // committed at the start.
    HANDLE thread = CreateThread(nullptr, stackSize, &threadMain, &job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return qt_error_string(int(GetLastError()));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return std::nullopt;
}

#else

static void* threadMain(void* arg) {
    auto* job = static_cast<Job*>(arg);
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), job->name.left(15).constData());  // kernel limit: 15 bytes
#elif defined(Q_OS_MACOS)
    pthread_setname_np(job->name.constData());
#endif
    (*job->task)();
    return nullptr;
}

std::optional<QString> runOnDedicatedThread(const QString& name, std::size_t stackSize,
                                            const std::function<void()>& task) {
    Job job{&task, name.toUtf8()};
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) return QString::fromLocal8Bit(std::strerror(rc));
    rc = pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread{};
    // Created only if the stack size was accepted, so a refused size is reported and the task
    // never runs on a default stack.
    if (rc == 0) rc = pthread_create(&thread, &attr, &threadMain, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return QString::fromLocal8Bit(std::strerror(rc));
    pthread_join(thread, nullptr);
    return std::nullopt;
}

#endif

}  // namespace vexal
