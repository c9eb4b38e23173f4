#pragma once
// What the tests ask of the system directly.
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace vexal::test {

// The size of the address range reserved for the calling thread's stack.
std::size_t currentThreadStackSize();

// The calling thread's name (UTF-8) as the system keeps it.
std::string currentThreadName();

// Makes `link` a symbolic link to the file `target` (which need not exist).
std::error_code makeSymbolicLink(const std::filesystem::path& target,
                                 const std::filesystem::path& link);

// Makes `path` a named pipe (a FIFO); an error where the system has none in its file system.
std::error_code makeNamedPipe(const std::filesystem::path& path);

}  // namespace vexal::test
