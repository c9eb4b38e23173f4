/*
 * Opens, connects and inspects TCP sockets, handing descriptors back as UniqueFd so that each
 * early return drops a half-made one. Failures come back as an empty descriptor, -1, false or
 * unchanged outputs, not as socket exceptions. Deadlines given to send_all are points on the
 * steady_ms clock, so a caller adds its allowance to steady_ms() first.
 */
#include "socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace vexal::gs {

Millis steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

UniqueFd open_listener(const std::string& host, int port, int backlog, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = ::gai_strerror(rc);
        return {};
    }
    // Stays the message when no candidate gets as far as bind. It is set on success too, so
    // callers must test the returned descriptor and not the text.
    error = "no address";
    UniqueFd result;
    for (addrinfo* a = found; a && !result; a = a->ai_next) {
        UniqueFd fd(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) continue;
        int yes = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (a->ai_family == AF_INET6) {  // "::" takes IPv4 clients too
            int no = 0;
            ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        }
        // The first address that both binds and listens wins. A failed one leaves its errno text
        // behind and the loop tries the next, so the caller sees the last such failure.
        if (::bind(fd.get(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd.get(), backlog) != 0) {
            error = std::strerror(errno);
            continue;
        }
        result = std::move(fd);
    }
    ::freeaddrinfo(found);
    return result;
}

int bound_port(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return -1;
    if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    return -1;
}

UniqueFd connect_loopback(int port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {};
    int yes = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

// When getpeername fails, both outputs keep what the caller put in them. For a family other than
// IPv4 or IPv6, ip becomes empty and port is unchanged.
void peer_address(int fd, std::string& ip, int& port) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return;
    char buf[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        ::inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
        port = ntohs(a->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
        ::inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
        port = ntohs(a->sin6_port);
    }
    ip = buf;
}

bool send_all(int fd, const char* data, std::size_t size, Millis deadline) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full send buffer is the one error that goes on to wait below; other errors end the
        // write, possibly after part of the data has gone out.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const Millis left = deadline - steady_ms();
        if (left <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        // Waits for room in slices of at most 1000 ms, which also keeps the value within int. With
        // 2500 ms left it polls for up to 1000, tries send again, then works out the remaining
        // time afresh. A signal just leads to another round.
        if (::poll(&p, 1, static_cast<int>(std::min<Millis>(left, 1000))) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

bool peer_finished(int fd) {
    char byte;
    // Only an orderly shutdown gives 0. Waiting data gives 1 and stays queued because of MSG_PEEK;
    // an idle open connection or a socket error gives -1, so both count as not finished.
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace vexal::gs
