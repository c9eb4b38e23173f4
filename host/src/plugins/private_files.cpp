#include "plugins/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace vexal::plugins {
namespace {

constexpr QFileDevice::Permissions kOwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

PathEntryKind pathEntryKind(const QString& path) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(nativePath(path), error);
    switch (status.type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
        return PathEntryKind::Missing;
    case std::filesystem::file_type::regular:
        return PathEntryKind::RegularFile;
    case std::filesystem::file_type::directory:
        return PathEntryKind::Directory;
    case std::filesystem::file_type::symlink:
        return PathEntryKind::SymbolicLink;
    default:
        return PathEntryKind::Other;
    }
}

core::FileRead readPrivateFile(const QString& path, qint64 maxBytes) {
    return core::readRegularFile(nativePath(path), maxBytes);
}

bool pathEntryExists(const QString& path) { return pathEntryKind(path) != PathEntryKind::Missing; }

QString renamePathEntry(const QString& from, const QString& to) {
    if (pathEntryExists(to)) return QStringLiteral("%1 exists").arg(to);
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error) return QString::fromStdString(error.message());
    return {};
}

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
    // The save file would follow the link and replace whatever it points to.
    if (pathEntryKind(path) == PathEntryKind::SymbolicLink)
        return QStringLiteral("cannot write %1: it is a symbolic link").arg(path);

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
    // The rename itself is an entry of the folder: until the folder reaches the disk, a power
    // cut can bring the old file back.
    if (const std::string error = core::syncFolder(nativePath(QFileInfo(path).absolutePath()));
        !error.empty())
        return QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(error));
    return {};
}

}  // namespace vexal::plugins
