/*
 * Answers the tests' questions through Win32 calls; a failed name lookup gives an empty string,
 * while the file calls report an error code.
 */
#include "system_calls.h"

#include "platform/text_win.h"

namespace vexal::test {

std::size_t currentThreadStackSize() {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    // The limits are the reserved range, not the part committed so far, so the difference compares
    // with the size asked for.
    GetCurrentThreadStackLimits(&low, &high);
    return std::size_t(high - low);
}

std::string currentThreadName() {
    // Looked up as the application looks up SetThreadDescription.
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto getDescription = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR description = nullptr;
    // On success the system allocates the description, which LocalFree releases once narrow has
    // copied it.
    if (!getDescription || FAILED(getDescription(GetCurrentThread(), &description))) return {};
    std::string name = core::narrow(description);
    LocalFree(description);
    return name;
}

std::error_code makeSymbolicLink(const std::filesystem::path& target,
                                 const std::filesystem::path& link) {
    // Without administrator rights only where developer mode is on.
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), kUnprivileged)) return {};
    return std::error_code(int(GetLastError()), std::system_category());
}

std::error_code makeNamedPipe(const std::filesystem::path&) {
    // Windows pipes live in a namespace of their own, not at a file path.
    return std::make_error_code(std::errc::not_supported);
}

}  // namespace vexal::test
