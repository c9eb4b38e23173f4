/*
 * Answers the tests' questions through pthread and POSIX calls, each acting on the calling thread
 * or on the path given.
 */
#include "system_calls.h"

#include <pthread.h>
#include <sys/stat.h>
#include <cerrno>

namespace vexal::test {

std::size_t currentThreadStackSize() {
    pthread_attr_t attr;
    // Zero stands for a failed query. On success attr may own memory, hence the destroy below.
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* base = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    return size;
}

std::string currentThreadName() {
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

std::error_code makeSymbolicLink(const std::filesystem::path& target,
                                 const std::filesystem::path& link) {
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return error;
}

std::error_code makeNamedPipe(const std::filesystem::path& path) {
    // mkfifo also fails when the path already exists; errno is read before another call can change
    // it.
    if (::mkfifo(path.c_str(), 0600) != 0) return std::error_code(errno, std::generic_category());
    return {};
}

}  // namespace vexal::test
