#pragma once
// One SNTP exchange over UDP. Blocking: call it off the event-loop thread.
#include "sntp/sntp_packet.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <variant>

namespace vexal::sntp {

struct Server {
    QString host;  // resolved on every exchange
    std::uint16_t port = 123;
    std::chrono::milliseconds timeout{3000};  // longest wait for the reply once sent
};

// Resolves the host, sends one request from a new socket (any local address, system-chosen
// port), waits for a valid reply from the server's address (awaitReply: invalid and foreign
// datagrams do not end the wait before the time-out) and returns θ (server clock minus local
// clock). No retry; nothing survives the call.
std::variant<Nanos, Failure> exchange(const Server& server);

// The local clock, as an instant.
Nanos now();

}  // namespace vexal::sntp
