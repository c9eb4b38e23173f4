/*
 * Runs one task to completion on a new POSIX thread whose stack size the caller picks. The Job
 * lives in the caller's frame and the thread reads it by pointer; the join keeps that frame alive
 * until the thread is done. A non-zero pthread code becomes the returned text.
 */
#include "platform/stack_thread_core.h"

#include <pthread.h>

#include <cstring>

namespace vexal::core {

namespace {

struct Job {
    const std::function<void()>* task;
    std::string name;
};

void* threadMain(void* arg) {
    auto* job = static_cast<Job*>(arg);
#if defined(__linux__)
    pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());  // kernel limit
#elif defined(__APPLE__)
    pthread_setname_np(job->name.c_str());
#endif
    (*job->task)();
    return nullptr;
}

}  // namespace

std::optional<std::string> runOnDedicatedThread(std::string_view name, std::size_t stackSize,
                                                const std::function<void()>& task) {
    Job job{&task, std::string(name)};
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) return std::string(std::strerror(rc));
    rc = pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread{};
    // A refused stack size skips creation, so rc keeps that first error and the attributes are
    // still destroyed.
    if (rc == 0) rc = pthread_create(&thread, &attr, &threadMain, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return std::string(std::strerror(rc));
    pthread_join(thread, nullptr);
    return std::nullopt;
}

}  // namespace vexal::core
