#include "platform/instance_lock_core.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace vexal::core {

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& path,
                                            std::unique_ptr<InstanceLock>& lock,
                                            std::string& error) {
    // Close-on-exec: the page renderers started by the process must not keep the lock alive.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return Outcome::HeldElsewhere;
        error = "cannot lock " + path.string() + ": " + std::strerror(code);
        return Outcome::Failed;
    }
    lock.reset(new InstanceLock(fd));
    return Outcome::Acquired;
}

InstanceLock::~InstanceLock() {
    // The file stays: removing it could let a process that opened it meanwhile lock a name
    // that is no longer the one every copy uses.
    ::close(int(m_handle));
}

}  // namespace vexal::core
