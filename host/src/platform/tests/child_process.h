#pragma once
// A second process for the tests: this test program started again with `--child` and a role
// (core_test_main.cpp runs the roles). The child says on its standard output, in one line, how
// it stands once it is ready.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexal::test {

class ChildProcess {
public:
    // Starts this program with `--child` followed by `args`, and reads the first line the child
    // writes (`firstLine`, without the line break; empty when it wrote none before ending).
    // Null when it cannot be started.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args,
                                               std::string& firstLine);

    // Ends a child still running and waits for it: no test leaves one behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    std::int64_t pid() const { return m_pid; }

    // Waits up to `timeoutMs` for the child to end. Its exit code, or 128 + the signal that
    // ended it on POSIX systems; -1 while it is still running.
    int wait(int timeoutMs);

    // What wait() gives for a process that vexal::killProcess ended.
    static const int kKilledStatus;

private:
    ChildProcess(std::int64_t pid, std::intptr_t handle) : m_pid(pid), m_handle(handle) {}
    std::int64_t m_pid;
    std::intptr_t m_handle;  // the process handle on Windows
    bool m_ended = false;
};

// The arguments after `--child` (UTF-8) when this program was started as a child, else none.
std::vector<std::string> childArguments(int argc, char** argv);

}  // namespace vexal::test
