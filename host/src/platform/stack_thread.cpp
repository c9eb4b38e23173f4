/*
 * Converts the name and any error between Qt and standard strings around the core call.
 */
#include "platform/stack_thread.h"

#include "platform/stack_thread_core.h"

namespace vexal {

std::optional<QString> runOnDedicatedThread(const QString& name, std::size_t stackSize,
                                            const std::function<void()>& task) {
    // A string here is the failure reason; no value means success.
    if (auto error = core::runOnDedicatedThread(name.toStdString(), stackSize, task))
        return QString::fromStdString(*error);
    return std::nullopt;
}

}  // namespace vexal
