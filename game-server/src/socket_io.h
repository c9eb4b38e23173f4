// The socket calls the guard makes: a listening socket of its own, a connection to the loopback,
// the peer's address, and writes bounded by a deadline.
#pragma once

#include <cstddef>
#include <string>

#include "time_util.h"
#include "unique_fd.h"

namespace vexal::gs {

// Milliseconds of a clock that never jumps.
Millis steady_ms();

// A non-blocking socket listening on host:port (port 0: any free port) with the given backlog.
// SO_REUSEADDR only (a quick restart), never SO_REUSEPORT, so a taken port is an error: then
// the result is empty and `error` tells why.
UniqueFd open_listener(const std::string& host, int port, int backlog, std::string& error);
// The port a socket is bound to (-1 when unknown).
int bound_port(int fd);

// A blocking connection to 127.0.0.1:port with TCP_NODELAY; empty on failure.
UniqueFd connect_loopback(int port);

// The numeric address and port of the socket's peer.
void peer_address(int fd, std::string& ip, int& port);

// True when the peer has closed its sending side and nothing of it is left to read (checked
// without reading or waiting).
bool peer_finished(int fd);

// Writes all of `data` before `deadline` (steady_ms); false on failure or time-out.
bool send_all(int fd, const char* data, std::size_t size, Millis deadline);
inline bool send_all(int fd, const std::string& data, Millis deadline) {
    return send_all(fd, data.data(), data.size(), deadline);
}

}  // namespace vexal::gs
