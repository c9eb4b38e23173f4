#include "platform/private_file_core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vexal::core {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

FileRead failed(const std::filesystem::path& path, const char* what, int code) {
    return {FileRead::Kind::Failed,
            {},
            std::string(what) + " " + path.string() + ": " + std::strerror(code)};
}

FileRead::Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileRead::Kind::Read;
    if (S_ISDIR(mode)) return FileRead::Kind::Directory;
    if (S_ISLNK(mode)) return FileRead::Kind::SymbolicLink;
    return FileRead::Kind::NotRegular;
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::int64_t maxBytes) {
    // O_NONBLOCK: opening a pipe with no writer returns at once instead of waiting for one.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int code = errno;
        // ENOTDIR: a file stands where a folder of the path should be, so nothing is there.
        if (code == ENOENT || code == ENOTDIR) return {FileRead::Kind::Missing, {}, {}};
        // O_NOFOLLOW on a link fails with ELOOP.
        if (code == ELOOP) return {FileRead::Kind::SymbolicLink, {}, {}};
        // A device or socket that cannot be opened at all is still nothing to read.
        if (code == ENXIO || code == ENODEV) return {FileRead::Kind::NotRegular, {}, {}};
        return failed(path, "cannot open", code);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(path, "cannot inspect", errno);
    if (const FileRead::Kind kind = kindOf(st.st_mode); kind != FileRead::Kind::Read)
        return {kind, {}, {}};
    if (st.st_size > maxBytes) return {FileRead::Kind::TooLarge, {}, {}};

    FileRead out{FileRead::Kind::Read, {}, {}};
    // Read up to one byte past the limit: a file that grew since the fstat is still caught.
    const std::size_t limit = std::size_t(maxBytes) + 1;
    out.bytes.resize(std::min<std::size_t>(limit, std::size_t(st.st_size) + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == out.bytes.size()) {
            if (got >= limit) break;
            out.bytes.resize(std::min(limit, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd.get(), out.bytes.data() + got, out.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(path, "cannot read", errno);
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    if (got > std::size_t(maxBytes)) return {FileRead::Kind::TooLarge, {}, {}};
    out.bytes.resize(got);
    return out;
}

std::string syncFolder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return "cannot open the folder " + folder.string() + ": " + std::strerror(errno);
    if (::fsync(fd.get()) != 0) {
        const int code = errno;
        // Some file systems cannot sync a folder at all; nothing more can be done there.
        if (code == EINVAL || code == ENOTSUP) return {};
        return "cannot sync the folder " + folder.string() + ": " + std::strerror(code);
    }
    return {};
}

}  // namespace vexal::core
