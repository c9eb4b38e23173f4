#include "plugins/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vexal::plugins {
namespace {

constexpr QFileDevice::Permissions kOwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

QString ensurePrivateDir(const QString& dir) {
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 exists and is not a folder").arg(dir);
    if (!info.exists() && !QDir().mkpath(dir))
        return QStringLiteral("cannot create folder %1").arg(dir);
    // Only the leaf is ours; parents such as the user's data folder keep their permissions.
    // Best effort: the files themselves are owner-only, and a folder whose permissions cannot
    // be changed (a file system without them) must not stop the saving.
    (void)QFile::setPermissions(dir, kOwnerOnlyDir);
    return {};
}

QString writePrivateFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folderError = ensurePrivateDir(QFileInfo(path).absolutePath());
    if (!folderError.isEmpty()) return folderError;

    QSaveFile file(path);
    // Never fall back to writing the target in place: that is what could leave it half-written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    // The temporary file becomes the target on commit, so it carries the final permissions.
    if (!file.setPermissions(kOwnerOnlyFile)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot restrict the permissions of %1: %2").arg(path, reason);
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, reason);
    }
    // commit() flushes, syncs to disk and renames over the target; on failure it removes the
    // temporary file and leaves the target untouched.
    if (!file.commit()) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

}  // namespace vexal::plugins
