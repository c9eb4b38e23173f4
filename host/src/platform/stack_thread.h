#pragma once
// Running a task on a dedicated thread with a chosen stack size, and waiting for it. Qt's face
// of stack_thread_core.h.
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace vexal {

// Creates a thread named `name` with a stack of `stackSize` bytes, runs `task` on it and joins
// it. Returns the system's reason when the thread cannot be created (the task has not run).
std::optional<QString> runOnDedicatedThread(const QString& name, std::size_t stackSize,
                                            const std::function<void()>& task);

}  // namespace vexal
