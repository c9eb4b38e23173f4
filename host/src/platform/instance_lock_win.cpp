/*
 * Holds the one-copy lock as an exclusively opened file handle, and derives a pipe name from a
 * folder key. acquire moves the handle into an InstanceLock whose destructor closes it, so the
 * lock lasts as long as that object. instancePipeName shares no state with the lock and can be
 * called without it.
 */
#include "platform/instance_lock_core.h"

#include "platform/text_win.h"

#include <bcrypt.h>

#include <array>

namespace vexal::core {

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& path,
                                            std::unique_ptr<InstanceLock>& lock,
                                            std::string& error) {
    // Opened without sharing: a second open fails with a sharing violation until this handle
    // closes, which the system does when the process ends. Not inheritable, so processes this
    // one starts never hold it.
    const std::filesystem::path native = std::filesystem::path(path).make_preferred();
    HANDLE handle =
        CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read at once, before another system call can replace the code.
        const DWORD code = GetLastError();
        // Another holder is an expected outcome, so error is left untouched.
        if (code == ERROR_SHARING_VIOLATION) return Outcome::HeldElsewhere;
        error = "cannot lock " + narrow(native.native()) + ": " + systemMessage(code);
        return Outcome::Failed;
    }
    lock.reset(new InstanceLock(reinterpret_cast<std::intptr_t>(handle)));
    return Outcome::Acquired;
}

InstanceLock::~InstanceLock() { CloseHandle(reinterpret_cast<HANDLE>(m_handle)); }

std::string instancePipeName(std::string_view folderKey) {
    std::array<unsigned char, 32> digest{};
    BCRYPT_ALG_HANDLE sha256 = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha256, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    const NTSTATUS hashed = BCryptHash(
        sha256, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(folderKey.data())),
        ULONG(folderKey.size()), digest.data(), ULONG(digest.size()));
    // Closed before the result is checked, so a failed hash does not leak the provider.
    BCryptCloseAlgorithmProvider(sha256, 0);
    if (!BCRYPT_SUCCESS(hashed)) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "vexal-instance-";
    // Twelve bytes at two digits each give the 24 digits, high half first: 0xa7 becomes "a7".
    for (std::size_t i = 0; i < 12; ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 0xf];
    }
    return name;
}

}  // namespace vexal::core
