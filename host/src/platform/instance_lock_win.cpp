#include "platform/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>

#include <windows.h>

#include <string>

namespace vexal {

InstanceLock::Outcome InstanceLock::acquire(const QString& path,
                                            std::unique_ptr<InstanceLock>& lock, QString& error) {
    // Opened without sharing: a second open fails with a sharing violation until this handle
    // closes, which the system does when the process ends. Not inherited by child processes.
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    HANDLE handle =
        CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION) return Outcome::HeldElsewhere;
        error = QStringLiteral("cannot lock %1: system error %2").arg(path).arg(code);
        return Outcome::Failed;
    }
    lock.reset(new InstanceLock(reinterpret_cast<qintptr>(handle)));
    return Outcome::Acquired;
}

InstanceLock::~InstanceLock() { CloseHandle(reinterpret_cast<HANDLE>(m_handle)); }

QString instanceChannelName(const QString& dataDir) {
    // A pipe name; the local server restricts it to the user (QLocalServer::UserAccessOption).
    const QByteArray hash =
        QCryptographicHash::hash(QDir(dataDir).absolutePath().toLower().toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QStringLiteral("vexal-instance-%1").arg(QString::fromLatin1(hash));
}

}  // namespace vexal
