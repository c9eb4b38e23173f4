/*
 * Starts this same executable again as a child with its standard output on a pipe, and later
 * collects its exit status. start() blocks until the child has written a line or closed the pipe,
 * so the caller knows how the child stands before going on. wait() polls and notes in m_ended that
 * the child was reaped, which tells the destructor whether a process is left to kill.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include <chrono>
#include <thread>

namespace vexal::test {

const int ChildProcess::kKilledStatus = 128 + SIGKILL;

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& args,
                                                  std::string& firstLine) {
    // Everything exec needs is made before fork: the child of a threaded process may only
    // make async-signal-safe calls.
    std::vector<std::string> all{"/proc/self/exe", "--child"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    // Both ends close on exec; dup2 clears that flag on the copy made as standard output, so the
    // child still has somewhere to write.
    if (::pipe2(out, O_CLOEXEC) != 0) return nullptr;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end has to be closed by now, or read would never see the end of the pipe
    // when a child ends without a line.
    firstLine.clear();
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') firstLine += c;
    ::close(out[0]);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, 0));
}

int ChildProcess::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid_t(m_pid), &status, WNOHANG);
        if (done == pid_t(m_pid)) {
            // Once reaped, the pid may be given to another process, so the destructor must not
            // signal it.
            m_ended = true;
            // Exit code 7 gives 7; SIGKILL (9) gives 128 + 9 = 137, which is kKilledStatus.
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        }
        if (done < 0 && errno != EINTR) return -1;
        // Checked after waitpid, so a timeout of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ChildProcess::~ChildProcess() {
    if (m_ended) return;
    ::kill(pid_t(m_pid), SIGKILL);
    ::waitpid(pid_t(m_pid), nullptr, 0);
}

std::vector<std::string> childArguments(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "--child") return {};
    return std::vector<std::string>(argv + 2, argv + argc);
}

}  // namespace vexal::test
