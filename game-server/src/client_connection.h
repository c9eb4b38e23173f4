// One client's connection, held by the reception while its next request arrives and by a
// worker while that request is answered; never by both.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "request_scan.h"
#include "time_util.h"
#include "unique_fd.h"

namespace vexal::gs {

struct ClientConnection {
    ClientConnection() = default;
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;
    ~ClientConnection() {
        if (fd) ::shutdown(fd.get(), SHUT_RDWR);
    }

    UniqueFd fd;
    std::uint64_t id = 0;
    std::string remote_ip;
    int remote_port = 0;
    std::string key;                 // the address the caps count by
    std::string buf;                 // bytes received and not yet served
    RequestProgress progress;        // of the next request in `buf`
    std::size_t request_length = 0;  // set when handed to a worker
    std::size_t served = 0;
    bool started = false;    // bytes of the next request have arrived
    bool peer_done = false;  // the client will send no more
    Millis deadline = 0;
};

}  // namespace vexal::gs
