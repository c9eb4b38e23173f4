/*
 * Runs the epoll loop that carries a connection from accept to a whole request. A new connection
 * goes through admit to hold; receive fills its buffer and evaluate decides whether to wait,
 * refuse or hand over. While held it belongs to held_; hand_over moves it to the handoff, and
 * take_back brings it in again through hold. The book keeps its entry while a worker has the
 * connection. Held connections and the book are touched by the run thread alone, so they need no
 * lock.
 */
#include "reception.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "proxy_answer.h"
#include "rate_limit.h"
#include "socket_io.h"

namespace vexal::gs {

namespace {

constexpr std::uint64_t kWakeId = 0;
constexpr std::uint64_t kListenerId = 1;
constexpr std::uint64_t kFirstConnectionId = 2;
constexpr Millis kRefusalWriteMs = 200;
constexpr Millis kAcceptPauseMs = 50;  // out of descriptors: let some close first

}  // namespace

Reception::Reception(const ConnectionLimits& limits, UniqueFd listener, Handoff& handoff)
    : limits_(limits),
      listener_(std::move(listener)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      handoff_(handoff),
      book_(limits.max_connections, limits.max_per_address),
      next_id_(kFirstConnectionId) {
    if (!epoll_) throw std::runtime_error("cannot set up the reception");
    watch(handoff_.wake_fd(), kWakeId, EPOLLIN);
    watch(listener_.get(), kListenerId, EPOLLIN);
}

void Reception::watch(int fd, std::uint64_t id, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &ev);
}

void Reception::unwatch(int fd) { ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr); }

// Sleeps until the nearest deadline or the end of an accept pause, at most 1000 ms; a time already
// past gives 0, so epoll_wait returns at once.
int Reception::wait_ms(Millis now) const {
    Millis next = now + 1000;
    for (const auto& [id, c] : held_) next = std::min(next, c->deadline);
    if (accept_paused_until_ > 0) next = std::min(next, accept_paused_until_);
    return static_cast<int>(std::clamp<Millis>(next - now, 0, 1000));
}

void Reception::run() {
    std::array<epoll_event, 64> events{};
    while (true) {
        const int n = ::epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()),
                                   wait_ms(steady_ms()));
        const Millis now = steady_ms();
        Handoff::Collected collected = handoff_.collect();
        if (collected.stopping) break;
        // Closed connections leave the book before accept_all runs, so new clients are not weighed
        // against connections that are already gone.
        for (auto id : collected.closed) book_.remove(id);
        bool accepting = false;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == kListenerId) accepting = true;
            if (id < kFirstConnectionId) continue;
            if (auto it = held_.find(id); it != held_.end()) receive(*it->second, now);
        }
        for (auto& c : collected.back) take_back(std::move(c), now);
        // The listener is off epoll during the pause, so no event would end it; wait_ms wakes the
        // loop in time for this check.
        if (accept_paused_until_ > 0 && now >= accept_paused_until_) {
            accept_paused_until_ = 0;
            watch(listener_.get(), kListenerId, EPOLLIN);
            accepting = true;
        }
        if (accepting) accept_all(now);
        expire(now);
    }
    held_.clear();
}

void Reception::accept_all(Millis now) {
    while (true) {
        UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // epoll is level-triggered here: with clients still queued, a watched listener
                // would wake the loop again and again without a descriptor to accept them.
                unwatch(listener_.get());
                accept_paused_until_ = now + kAcceptPauseMs;
            }
            return;
        }
        int yes = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_unique<Conn>();
        c->fd = std::move(fd);
        peer_address(c->fd.get(), c->remote_ip, c->remote_port);
        c->key = address_key(c->remote_ip);
        admit(std::move(c), now);
    }
}

void Reception::admit(std::unique_ptr<Conn> c, Millis now) {
    // Ids count up and are not reused, unlike descriptor numbers, so an id can't come to mean
    // another connection.
    c->id = next_id_++;
    const auto admission = book_.admit(c->id, c->key, now);
    for (auto victim : admission.evicted) drop(victim);
    // When not admitted, `c` is destroyed on return, before it was ever watched or held.
    if (admission.admitted) hold(std::move(c), now);
}

void Reception::take_back(std::unique_ptr<Conn> c, Millis now) {
    book_.set_waiting(c->id, now);
    hold(std::move(c), now);
}

void Reception::hold(std::unique_ptr<Conn> c, Millis now) {
    c->deadline = now + limits_.idle_ms;
    Conn& ref = *c;
    held_.emplace(c->id, std::move(c));
    if (!ref.peer_done) watch(ref.fd.get(), ref.id, EPOLLIN | EPOLLRDHUP);
    // epoll reports just what is still in the socket, so bytes already in the buffer must be
    // looked at here. `ref` may be gone after this call.
    evaluate(ref, now);  // bytes of a next request may be in already
}

void Reception::receive(Conn& c, Millis now) {
    const std::size_t max_buffer = max_request_bytes(limits_.request);
    std::array<char, 16384> chunk{};
    // Reading stops at the most one request may take, 81920 bytes with the default limits; the
    // rest stays in the socket.
    while (c.buf.size() < max_buffer) {
        const std::size_t want = std::min(chunk.size(), max_buffer - c.buf.size());
        const ssize_t n = ::recv(c.fd.get(), chunk.data(), want, MSG_DONTWAIT);
        if (n > 0) {
            c.buf.append(chunk.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) c.peer_done = true;
        break;
    }
    // An ended stream stays readable, so leaving it watched would wake the loop without pause.
    // What was received is still evaluated: a client may send a whole request and then shut its
    // sending side.
    if (c.peer_done) unwatch(c.fd.get());
    evaluate(c, now);
}

// May destroy `c`: drop, refuse and hand_over each take it out of held_, so callers must not use
// it afterwards.
void Reception::evaluate(Conn& c, Millis now) {
    if (c.buf.empty()) {
        if (c.peer_done) drop(c.id);
        return;
    }
    if (!c.started) {
        // The idle deadline gives way to the request deadline once, at the first bytes; later
        // bytes don't extend it.
        c.started = true;
        c.deadline = now + limits_.request_ms;
    }
    const RequestDecision d = decide(c.buf, c.progress, limits_.request);
    switch (d.kind) {
    case RequestDecision::Kind::Wait:
        c.progress = d.progress;
        if (c.peer_done) drop(c.id);  // it can never be whole
        return;
    case RequestDecision::Kind::Refuse:
        refuse(c, d.status);
        return;
    case RequestDecision::Kind::Whole:
        hand_over(c, d.length);
        return;
    }
}

void Reception::hand_over(Conn& c, std::size_t length) {
    // From here a worker uses the socket, so epoll must stop reporting it. Everything that needs
    // `c` comes before push_job, which gives up ownership.
    if (!c.peer_done) unwatch(c.fd.get());
    book_.set_busy(c.id);
    c.request_length = length;
    const auto it = held_.find(c.id);
    std::unique_ptr<Conn> owned = std::move(it->second);
    held_.erase(it);
    handoff_.push_job(std::move(owned));
}

// The send gets a deadline of 200 ms because this thread serves the other clients too; its result
// doesn't matter, as the connection closes either way.
void Reception::refuse(Conn& c, int status) {
    (void)send_all(c.fd.get(), refusal_answer(status), steady_ms() + kRefusalWriteMs);
    drop(c.id);
}

// Ignores an id that is not held. The id is taken by value because callers pass `c.id`, and
// erasing the entry destroys `c` before the book is told.
void Reception::drop(std::uint64_t id) {
    const auto it = held_.find(id);
    if (it == held_.end()) return;
    if (!it->second->peer_done) unwatch(it->second->fd.get());
    held_.erase(it);
    book_.remove(id);
}

void Reception::expire(Millis now) {
    // Collected first, since refuse and drop erase from held_ and would invalidate the loop's
    // iterator.
    std::vector<std::uint64_t> late;
    for (const auto& [id, c] : held_)
        if (c->deadline <= now) late.push_back(id);
    for (auto id : late) {
        Conn& c = *held_.at(id);
        if (c.started)
            refuse(c, 408);
        else
            drop(id);
    }
}

}  // namespace vexal::gs
