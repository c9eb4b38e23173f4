// The limits the guard holds every client connection to.
#pragma once

#include <cstddef>

#include "request_scan.h"
#include "time_util.h"

namespace vexal::gs {

struct ConnectionLimits {
    RequestLimits request;
    std::size_t max_connections = 512;  // held at once, all addresses
    std::size_t max_per_address = 64;   // held at once, one client address
    Millis idle_ms = 3000;              // waiting for the first byte of a request
    Millis request_ms = 10000;          // from its first byte until the request is whole
    Millis write_ms = 10000;            // to write one answer
    std::size_t max_requests = 1000;    // per connection
    int listen_backlog = 511;           // connections waiting to be accepted
};

}  // namespace vexal::gs
