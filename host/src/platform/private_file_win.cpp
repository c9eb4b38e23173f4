#include "platform/private_file_core.h"

#include "platform/text_win.h"

#include <algorithm>

namespace vexal::core {
namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

FileRead failed(const std::filesystem::path& path, const char* what, DWORD code) {
    return {FileRead::Kind::Failed,
            {},
            std::string(what) + " " + narrow(path.native()) + ": " + systemMessage(code)};
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::int64_t maxBytes) {
    const std::filesystem::path native = std::filesystem::path(path).make_preferred();
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself; FILE_FLAG_BACKUP_SEMANTICS lets a
    // folder open, so that its kind is read from the handle like any other.
    Handle file(CreateFileW(native.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return {FileRead::Kind::Missing, {}, {}};
        return failed(native, "cannot open", code);
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return {FileRead::Kind::NotRegular, {}, {}};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag))
        return failed(native, "cannot inspect", GetLastError());
    if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return {FileRead::Kind::SymbolicLink, {}, {}};
    if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {FileRead::Kind::Directory, {}, {}};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return failed(native, "cannot inspect", GetLastError());
    if (size.QuadPart > maxBytes) return {FileRead::Kind::TooLarge, {}, {}};

    FileRead out{FileRead::Kind::Read, {}, {}};
    // Up to one byte past the limit: a file that grew since its size was read is still caught.
    const std::size_t limit = std::size_t(maxBytes) + 1;
    out.bytes.resize(std::min<std::size_t>(limit, std::size_t(size.QuadPart) + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == out.bytes.size()) {
            if (got >= limit) break;
            out.bytes.resize(std::min(limit, got * 2 + 4096));
        }
        const DWORD want = DWORD(std::min<std::size_t>(out.bytes.size() - got, 1u << 20));
        DWORD n = 0;
        if (!ReadFile(file.get(), out.bytes.data() + got, want, &n, nullptr))
            return failed(native, "cannot read", GetLastError());
        if (n == 0) break;
        got += n;
    }
    if (got > std::size_t(maxBytes)) return {FileRead::Kind::TooLarge, {}, {}};
    out.bytes.resize(got);
    return out;
}

std::string syncFolder(const std::filesystem::path&) {
    // NTFS journals a rename as it makes it, and Windows has no call that flushes a folder's
    // entries alone.
    return {};
}

}  // namespace vexal::core
