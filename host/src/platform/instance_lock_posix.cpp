#include "platform/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace vexal {

InstanceLock::Outcome InstanceLock::acquire(const QString& path,
                                            std::unique_ptr<InstanceLock>& lock, QString& error) {
    // Close-on-exec: the page renderers started by the process must not keep the lock alive.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = QStringLiteral("cannot open %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return Outcome::HeldElsewhere;
        error = QStringLiteral("cannot lock %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(code)));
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

QString instanceChannelName(const QString& dataDir) {
    // A socket in the data folder itself is private to the user; its path must fit the
    // system's limit on socket addresses (108 bytes on Linux, 104 on others).
    const QString inFolder = QDir(dataDir).filePath(QStringLiteral(".instance.sock"));
    if (QFile::encodeName(inFolder).size() < 100) return inFolder;
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(QDir(dataDir).absolutePath()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty() ? QDir::tempPath() : runtime;
    return QDir(folder).filePath(
        QStringLiteral("vexal-%1-%2.sock").arg(::getuid()).arg(QString::fromLatin1(hash)));
}

}  // namespace vexal
