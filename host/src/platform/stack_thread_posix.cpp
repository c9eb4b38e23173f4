#include "platform/stack_thread.h"

#include <QtGlobal>

#include <pthread.h>

#include <cstring>

namespace vexal {

namespace {

struct Job {
    const std::function<void()>* task;
    QByteArray name;
};

void* threadMain(void* arg) {
    auto* job = static_cast<Job*>(arg);
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), job->name.left(15).constData());  // kernel limit: 15 bytes
#elif defined(Q_OS_MACOS)
    pthread_setname_np(job->name.constData());
#endif
    (*job->task)();
    return nullptr;
}

}  // namespace

std::optional<QString> runOnDedicatedThread(const QString& name, std::size_t stackSize,
                                            const std::function<void()>& task) {
    Job job{&task, name.toUtf8()};
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0) return QString::fromLocal8Bit(std::strerror(rc));
    rc = pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attr, &threadMain, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return QString::fromLocal8Bit(std::strerror(rc));
    pthread_join(thread, nullptr);
    return std::nullopt;
}

}  // namespace vexal
