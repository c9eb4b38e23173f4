#pragma once
// Reading a private file without being led elsewhere, and making a rename durable, in the
// system's own terms (no Qt). The settings store (plugins/private_files.h) reads and writes its
// files through these.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vexal::core {

struct FileRead {
    enum class Kind {
        Read,          // `bytes` holds the whole file
        Missing,       // nothing at the path
        TooLarge,      // a regular file larger than the limit (its bytes are not kept)
        SymbolicLink,  // the path is a symbolic link (never followed)
        Directory,     // the path is a folder
        NotRegular,    // a pipe, a socket, a device: nothing a store file can be
        Failed,        // the system refused (`error` says why)
    };
    Kind kind = Kind::Failed;
    std::string bytes;
    std::string error;  // UTF-8, for Failed
};

// Reads the file at `path` when it is a regular file of at most `maxBytes` bytes. The file is
// opened first, without following a symbolic link and without waiting on a pipe, and its kind
// is taken from the open descriptor, so a file swapped between a check and the open cannot
// lead the read elsewhere.
FileRead readRegularFile(const std::filesystem::path& path, std::int64_t maxBytes);

// Makes the entries of `folder` (a file just renamed into it) reach the disk. Empty on success,
// else the reason (UTF-8). Where the system journals renames itself it does nothing.
std::string syncFolder(const std::filesystem::path& folder);

}  // namespace vexal::core
