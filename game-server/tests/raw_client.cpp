/*
 * Opens plain blocking sockets to the local machine, writes the given bytes unchanged and collects
 * what comes back until a condition, a close or a deadline ends the wait. raw_exchange strings
 * these steps together on one connection, and raw_status and raw_body pick the resulting text
 * apart. Failures show as -1, false, 0 or an empty or partial string, not as exceptions from the
 * socket calls.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexal::gs::testing {

int raw_connect(int port, const std::string& source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (!source.empty()) {
        sockaddr_in src{};
        // The port stays 0, so the system picks a free one and only the source address is fixed.
        src.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &src.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool raw_send(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take fewer bytes than offered, so the loop goes on from the offset reached.
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test program.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// The expected total length once the head is in, or npos.
std::size_t answer_length(const std::string& a) {
    const auto end = a.find("\r\n\r\n");
    if (end == std::string::npos) return std::string::npos;
    std::size_t length = 0;
    const auto at = a.find("Content-Length: ");
    // The match must lie before the blank line, so the same words in a body are not read as a
    // header. 16 is the length of "Content-Length: ". With no match the body counts as empty.
    if (at != std::string::npos && at < end) length = std::stoul(a.substr(at + 16));
    return end + 4 + length;
}

}  // namespace

namespace {

// Reads from `fd` while `more(what was read so far)` holds, until the peer closes or `timeout`.
template <typename More>
std::string read_while(int fd, std::chrono::milliseconds timeout, More more) {
    std::string out;
    const auto until = std::chrono::steady_clock::now() + timeout;
    char buf[16384];
    while (more(out)) {
        // The time left is worked out anew on each pass, so a peer sending byte by byte cannot
        // stretch the total wait past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

std::string raw_read_answer(int fd, std::chrono::milliseconds timeout) {
    // Until the head is in, answer_length gives npos, the largest size, so the comparison holds
    // and reading goes on.
    return read_while(fd, timeout,
                      [](const std::string& out) { return out.size() < answer_length(out); });
}

std::string raw_read_until(int fd, const std::string& needle, std::chrono::milliseconds timeout) {
    return read_while(fd, timeout, [&needle](const std::string& out) {
        return out.find(needle) == std::string::npos;
    });
}

bool raw_closed_by_peer(int fd, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Data still arriving is thrown away; 0 means an orderly close, and a reset counts as
        // closed too.
        if (n <= 0) return true;
    }
}

std::string raw_exchange(int port, const std::string& bytes, std::chrono::milliseconds timeout,
                         const std::string& source) {
    const int fd = raw_connect(port, source);
    if (fd < 0) return "";
    // A failed send does not end the exchange: an answer that is already waiting is still read.
    raw_send(fd, bytes);
    std::string answer = raw_read_answer(fd, timeout);
    ::close(fd);
    return answer;
}

int raw_status(const std::string& a) {
    // "HTTP/1.1 " takes 9 characters and the code 3 more, hence at least 12.
    if (a.rfind("HTTP/1.1 ", 0) != 0 || a.size() < 12) return 0;
    return std::atoi(a.substr(9, 3).c_str());
}

std::string raw_body(const std::string& a) {
    const auto end = a.find("\r\n\r\n");
    return end == std::string::npos ? "" : a.substr(end + 4);
}

}  // namespace vexal::gs::testing
