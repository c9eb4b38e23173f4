#pragma once
// Running a task on a dedicated thread with a chosen stack size, and waiting for it, in the
// system's own terms (no Qt). stack_thread.h is the face the application uses.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexal::core {

// Creates a thread named `name` (UTF-8; Linux keeps its first 15 bytes) with a stack of
// `stackSize` bytes, runs `task` on it and joins it. Returns the system's reason (UTF-8) when
// the thread cannot be created (the task has not run).
std::optional<std::string> runOnDedicatedThread(std::string_view name, std::size_t stackSize,
                                                const std::function<void()>& task);

}  // namespace vexal::core
