#pragma once
// The one-copy lock of a data folder in the system's own terms (no Qt): a file opened so that
// nobody else can hold it at the same time. The system releases it when the holding process
// ends, however it ends, so a crash never leaves the folder locked. instance_lock.h is the face
// the application uses.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vexal::core {

class InstanceLock {
public:
    enum class Outcome { Acquired, HeldElsewhere, Failed };

    // Takes the lock on the file `path` (created owner-only when missing; a symbolic link there
    // is not followed). `lock` is set when acquired; `error` (UTF-8) on failure. Processes this
    // one starts never inherit the lock.
    static Outcome acquire(const std::filesystem::path& path, std::unique_ptr<InstanceLock>& lock,
                           std::string& error);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(std::intptr_t handle) : m_handle(handle) {}
    std::intptr_t m_handle;
};

#if defined(_WIN32)
// The pipe name for the folder whose key is `folderKey` (UTF-8): "vexal-instance-" and the first
// 24 hexadecimal digits of the key's SHA-256 (empty if the system cannot hash). The same key
// always gives the same name, so copies of different versions of the application find each
// other.
std::string instancePipeName(std::string_view folderKey);
#endif

}  // namespace vexal::core
