#pragma once
// Files that only the current user may read: the settings store files (they hold the access
// token) and the cookie file. Folders are created 0700, files written 0600, and every write
// replaces the file atomically (temporary file in the same folder, flushed to disk, renamed
// over the old one), so a reader never sees a half-written file and a failed write leaves the
// old file as it was.
#include "platform/private_file_core.h"

#include <QByteArray>
#include <QString>

namespace vexal::plugins {

// Creates `dir` (and missing parents) when needed and restricts it to its owner where the file
// system allows. Returns an empty string when the folder exists, else the reason.
QString ensurePrivateDir(const QString& dir);

// Writes `bytes` to `path` atomically with owner-only permissions, creating the folder with
// ensurePrivateDir(), and makes the rename reach the disk (the folder is synced after it).
// Returns an empty string on success, else the reason; on failure the file at `path` is
// unchanged (or, when only the folder's sync failed, already replaced). A `path` that is a
// symbolic link is refused: writing would replace the file it points to.
QString writePrivateFileAtomically(const QString& path, const QByteArray& bytes);

// Reads the file at `path` when it is a regular file of at most `maxBytes` (see
// core::readRegularFile: no link is followed, a pipe never blocks, the kind is the opened
// file's own).
core::FileRead readPrivateFile(const QString& path, qint64 maxBytes);

// What a path names, without following a symbolic link.
enum class PathEntryKind { Missing, RegularFile, Directory, SymbolicLink, Other };
PathEntryKind pathEntryKind(const QString& path);
// True for anything at `path`, a dangling symbolic link included.
bool pathEntryExists(const QString& path);
// Renames the entry at `from` itself (a symbolic link, not its target) to `to`, which must not
// exist. Empty on success, else the reason.
QString renamePathEntry(const QString& from, const QString& to);

}  // namespace vexal::plugins
