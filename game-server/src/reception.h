// The reception: one thread that accepts the clients' connections and reads them without
// blocking (epoll). It holds each connection while its next request arrives, within the caps on
// connections and the idle and request deadlines, refuses what is past a limit itself, and
// hands only whole requests to the workers (through the Handoff), taking the connection back
// after the answer.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "client_connection.h"
#include "connection_book.h"
#include "connection_limits.h"
#include "handoff.h"
#include "unique_fd.h"

namespace vexal::gs {

class Reception {
public:
    // `listener`: a non-blocking listening socket. Throws std::runtime_error without epoll.
    Reception(const ConnectionLimits& limits, UniqueFd listener, Handoff& handoff);
    Reception(const Reception&) = delete;
    Reception& operator=(const Reception&) = delete;

    // Serves until the handoff stops; then every connection it holds is closed.
    void run();

private:
    using Conn = ClientConnection;

    void watch(int fd, std::uint64_t id, std::uint32_t events);
    void unwatch(int fd);
    int wait_ms(Millis now) const;
    void accept_all(Millis now);
    void admit(std::unique_ptr<Conn> c, Millis now);
    void take_back(std::unique_ptr<Conn> c, Millis now);
    void hold(std::unique_ptr<Conn> c, Millis now);
    void receive(Conn& c, Millis now);
    void evaluate(Conn& c, Millis now);
    void hand_over(Conn& c, std::size_t length);
    void refuse(Conn& c, int status);
    void drop(std::uint64_t id);
    void expire(Millis now);

    const ConnectionLimits& limits_;
    UniqueFd listener_;
    UniqueFd epoll_;
    Handoff& handoff_;
    ConnectionBook book_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Conn>> held_;
    std::uint64_t next_id_;
    Millis accept_paused_until_ = 0;  // after running out of descriptors
};

}  // namespace vexal::gs
