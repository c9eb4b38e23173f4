#include "platform/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

namespace vexal {

InstanceLock::InstanceLock(std::unique_ptr<core::InstanceLock> held) : m_held(std::move(held)) {}

InstanceLock::~InstanceLock() = default;

InstanceLock::Outcome InstanceLock::acquire(const QString& path,
                                            std::unique_ptr<InstanceLock>& lock, QString& error) {
    std::unique_ptr<core::InstanceLock> held;
    std::string reason;
    // UTF-16 to the system's path encoding (UTF-16 on Windows, UTF-8 elsewhere, as QFile).
    const Outcome outcome =
        core::InstanceLock::acquire(std::filesystem::path(path.toStdU16String()), held, reason);
    if (outcome == Outcome::Acquired) lock.reset(new InstanceLock(std::move(held)));
    if (outcome == Outcome::Failed) error = QString::fromStdString(reason);
    return outcome;
}

QString instanceChannelName(const QString& dataDir) {
#if defined(Q_OS_WIN)
    // A pipe name; the local server restricts it to the user (QLocalServer::UserAccessOption).
    // The folder as Qt writes it, lower-cased: Windows' file names ignore case.
    const QByteArray key = QDir(dataDir).absolutePath().toLower().toUtf8();
    return QString::fromStdString(core::instancePipeName(key.toStdString()));
#else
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
#endif
}

}  // namespace vexal
