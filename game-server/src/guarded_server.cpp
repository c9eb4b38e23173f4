#include "guarded_server.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>
#include <unordered_map>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "connection_book.h"
#include "http_util.h"
#include "rate_limit.h"

namespace vexal::gs {

namespace {

constexpr std::uint64_t kWakeId = 0;

Millis steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* reason_phrase(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

void address_of(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len)
                        : getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    if (rc != 0) return;
    char buf[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
        port = ntohs(a->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
        inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
        port = ntohs(a->sin6_port);
    }
    ip = buf;
}

// Writes all of `data` before `deadline` (steady ms); false on failure or time-out.
bool send_all(int fd, const char* data, std::size_t size, Millis deadline) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const Millis left = deadline - steady_ms();
        if (left <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<Millis>(left, 1000))) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

void close_socket(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace

struct GuardedServer::Conn {
    int fd = -1;
    std::uint64_t id = 0;
    std::string remote_ip;
    int remote_port = 0;
    std::string local_ip;
    int local_port = 0;
    std::string key;                 // the address the caps count by
    std::string buf;                 // bytes received and not yet served
    std::size_t needed = 0;          // whole-request length once the head is in (0: not known yet)
    std::size_t request_length = 0;  // set when handed to a worker
    std::size_t served = 0;
    bool started = false;    // bytes of the next request have arrived
    bool peer_done = false;  // the client will send no more
    Millis deadline = 0;
};

namespace {

// The stream that the HTTP library reads one whole request from and writes its answer to.
class RequestStream : public httplib::Stream {
public:
    RequestStream(GuardedServer::Conn& c, Millis write_ms) : c_(c), write_ms_(write_ms) {}

    bool is_readable() const override { return pos_ < c_.request_length; }
    bool is_writable() const override {
        pollfd p{c_.fd, POLLOUT, 0};
        return ::poll(&p, 1, 0) >= 0;
    }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, c_.request_length - pos_);
        std::copy_n(c_.buf.data() + pos_, n, ptr);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (failed_) return -1;
        if (!deadline_) deadline_ = steady_ms() + write_ms_;
        if (!send_all(c_.fd, ptr, size, deadline_)) {
            failed_ = true;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.remote_ip;
        port = c_.remote_port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.local_ip;
        port = c_.local_port;
    }
    socket_t socket() const override { return c_.fd; }

    bool failed() const { return failed_; }

private:
    GuardedServer::Conn& c_;
    Millis write_ms_;
    std::size_t pos_ = 0;
    Millis deadline_ = 0;
    bool failed_ = false;
};

// The answer the reception gives itself to a request it will not pass on; then it closes.
void refuse(const GuardedServer::Conn& c, int status) {
    const std::string body =
        nlohmann::json{{"message", default_error_message(status)}, {"statusCode", status}}.dump();
    const std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                             "\r\nContent-Type: " + kJsonContentType +
                             "\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n";
    const std::string answer = head + body;
    (void)send_all(c.fd, answer.data(), answer.size(), steady_ms() + 200);
}

}  // namespace

GuardedServer::GuardedServer(ConnectionLimits limits, int workers)
    : limits_(limits), workers_count_(std::max(workers, 1)) {
    // The listener hands each socket over at once (process_and_close_socket below).
    struct Inline : httplib::TaskQueue {
        void enqueue(std::function<void()> fn) override { fn(); }
        void shutdown() override {}
    };
    new_task_queue = [] { return new Inline; };
}

GuardedServer::~GuardedServer() { stop_serving(); }

void GuardedServer::start_serving() {
    std::lock_guard lock(mutex_);
    if (started_) return;
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_fd_ < 0 || wake_fd_ < 0) throw std::runtime_error("cannot set up the reception");
    // What the answers' Keep-Alive header announces.
    set_keep_alive_timeout(
        static_cast<time_t>(std::max<Millis>(1, (limits_.idle_ms + 999) / 1000)));
    set_keep_alive_max_count(limits_.max_requests);
    if (const socket_t listening = svr_sock_; listening != INVALID_SOCKET)
        ::listen(listening, limits_.listen_backlog);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeId;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
    started_ = true;
    reception_ = std::thread([this] { reception_loop(); });
    for (int i = 0; i < workers_count_; ++i) workers_.emplace_back([this] { worker_loop(); });
}

void GuardedServer::stop_serving() {
    {
        std::lock_guard lock(mutex_);
        if (!started_ || stopping_) return;
        stopping_ = true;
    }
    wake();
    job_ready_.notify_all();
    if (reception_.joinable()) reception_.join();
    for (auto& t : workers_)
        if (t.joinable()) t.join();
    std::lock_guard lock(mutex_);
    for (auto& c : inbox_) close_socket(c->fd);
    for (auto& c : jobs_) close_socket(c->fd);
    inbox_.clear();
    jobs_.clear();
    ::close(epoll_fd_);
    ::close(wake_fd_);
}

void GuardedServer::wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_fd_, &one, sizeof one);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    auto c = std::make_unique<Conn>();
    c->fd = sock;
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    address_of(sock, true, c->remote_ip, c->remote_port);
    address_of(sock, false, c->local_ip, c->local_port);
    c->key = address_key(c->remote_ip);
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || !started_) {
            close_socket(sock);
            return false;
        }
        inbox_.push_back(std::move(c));
    }
    wake();
    return true;
}

void GuardedServer::post(std::unique_ptr<Conn> conn, bool closed) {
    {
        std::lock_guard lock(mutex_);
        if (closed || stopping_) {
            close_socket(conn->fd);
            closed_.push_back(conn->id);
        } else {
            inbox_.push_back(std::move(conn));
        }
    }
    wake();
}

void GuardedServer::worker_loop() {
    while (true) {
        std::unique_ptr<Conn> c;
        {
            std::unique_lock lock(mutex_);
            job_ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            c = std::move(jobs_.front());
            jobs_.pop_front();
        }
        bool close_connection = c->peer_done || c->served + 1 >= limits_.max_requests;
        bool connection_closed = false;
        bool ok = false;
        {
            RequestStream stream(*c, limits_.write_ms);
            ok = process_request(stream, close_connection, connection_closed, nullptr);
            ok = ok && !stream.failed();
        }
        ++c->served;
        c->buf.erase(0, c->request_length);
        c->request_length = 0;
        c->needed = 0;
        c->started = false;
        post(std::move(c), !ok || close_connection || connection_closed);
    }
}

void GuardedServer::reception_loop() {
    ConnectionBook book(limits_.max_connections, limits_.max_per_address);
    std::unordered_map<std::uint64_t, std::unique_ptr<Conn>> held;
    const RequestLimits& rl = limits_.request;
    const std::size_t max_buffer = rl.max_head_bytes + rl.max_body_bytes;
    std::uint64_t next_id = 1;  // 0 marks a connection not yet numbered

    auto drop = [&](std::uint64_t id) {
        const auto it = held.find(id);
        if (it == held.end()) return;
        ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second->fd, nullptr);
        close_socket(it->second->fd);
        held.erase(it);
        book.remove(id);
    };

    // Decides what the bytes received so far make of the next request.
    auto evaluate = [&](Conn& c, std::size_t old_size, Millis now) {
        if (c.buf.empty()) {
            if (c.peer_done) drop(c.id);
            return;
        }
        if (!c.started) {
            c.started = true;
            c.deadline = now + limits_.request_ms;
        }
        if (c.needed > 0 && c.buf.size() < c.needed) return;
        const std::size_t from = old_size < 3 ? 0 : old_size - 3;
        const bool worth =
            c.needed > 0 || c.buf.find("\r\n\r\n", from) != std::string::npos ||
            (old_size <= rl.max_request_line && c.buf.size() > rl.max_request_line) ||
            c.buf.size() > rl.max_head_bytes;
        if (!worth) {
            if (c.peer_done) drop(c.id);
            return;
        }
        const RequestScan scan = scan_request(c.buf, rl);
        switch (scan.kind) {
        case RequestScan::Kind::Refused:
            refuse(c, scan.status);
            drop(c.id);
            return;
        case RequestScan::Kind::Incomplete:
            c.needed = scan.length;
            if (c.peer_done) drop(c.id);
            return;
        case RequestScan::Kind::Complete:
            break;
        }
        ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, c.fd, nullptr);
        book.set_busy(c.id);
        c.request_length = scan.length;
        auto it = held.find(c.id);
        std::unique_ptr<Conn> owned = std::move(it->second);
        held.erase(it);
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(owned));
        }
        job_ready_.notify_one();
    };

    auto receive = [&](Conn& c, Millis now) {
        const std::size_t old_size = c.buf.size();
        std::array<char, 16384> chunk{};
        while (c.buf.size() < max_buffer) {
            const std::size_t want = std::min(chunk.size(), max_buffer - c.buf.size());
            const ssize_t n = ::recv(c.fd, chunk.data(), want, MSG_DONTWAIT);
            if (n > 0) {
                c.buf.append(chunk.data(), static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) c.peer_done = true;
            break;
        }
        if (c.peer_done) ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, c.fd, nullptr);
        evaluate(c, old_size, now);
    };

    auto take_in = [&](std::unique_ptr<Conn> c, Millis now) {
        if (c->id == 0) {
            c->id = next_id++;
            const auto admission = book.admit(c->id, c->key, now);
            for (auto victim : admission.evicted) drop(victim);
            if (!admission.admitted) {
                close_socket(c->fd);
                return;
            }
        } else {
            book.set_waiting(c->id, now);
        }
        c->deadline = now + limits_.idle_ms;
        Conn& ref = *c;
        held.emplace(c->id, std::move(c));
        if (!ref.peer_done) {
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.u64 = ref.id;
            ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, ref.fd, &ev);
        }
        evaluate(ref, 0, now);  // bytes of a next request may already be in
    };

    std::array<epoll_event, 64> events{};
    while (true) {
        Millis now = steady_ms();
        Millis next = now + 1000;
        for (const auto& [id, c] : held) next = std::min(next, c->deadline);
        const int timeout = static_cast<int>(std::clamp<Millis>(next - now, 0, 1000));
        const int n =
            ::epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), timeout);
        now = steady_ms();

        std::vector<std::unique_ptr<Conn>> incoming;
        std::vector<std::uint64_t> closed;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            incoming.swap(inbox_);
            closed.swap(closed_);
        }
        for (auto id : closed) book.remove(id);
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == kWakeId) {
                std::uint64_t count = 0;
                (void)!::read(wake_fd_, &count, sizeof count);
                continue;
            }
            if (auto it = held.find(id); it != held.end()) receive(*it->second, now);
        }
        for (auto& c : incoming) take_in(std::move(c), now);

        std::vector<std::uint64_t> late;
        for (const auto& [id, c] : held)
            if (c->deadline <= now) late.push_back(id);
        for (auto id : late) {
            const auto it = held.find(id);
            if (it->second->started) refuse(*it->second, 408);
            drop(id);
        }
    }
    for (auto& [id, c] : held) close_socket(c->fd);
}

}  // namespace vexal::gs
