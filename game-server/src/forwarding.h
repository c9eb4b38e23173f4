// A worker's part: one whole request of a client's connection sent on to the routes and their
// answer written back to the client, with the guard's word on keeping the connection.
#pragma once

#include <string>

#include "client_connection.h"
#include "proxy_answer.h"
#include "upstream.h"

namespace vexal::gs {

struct ForwardSettings {
    std::string token;             // the guard's token for the routes' server
    std::size_t max_requests = 0;  // per client connection
    Millis write_ms = 0;           // to write one answer to the client
    Millis answer_ms = 0;          // for the routes to answer (then 502)
    KeepAliveNotice notice;        // what kept-alive answers announce
};

// Answers the request of `c.request_length` bytes at the start of `c.buf` and takes it out of
// the buffer. Returns whether the connection stays open for a next request: not when the client
// asked to close or will send no more, at the connection's last request, when the routes gave
// no usable answer (the client gets 502) or closed, or when the answer could not be written.
bool serve_request(ClientConnection& c, Upstream& upstream, const ForwardSettings& s);

}  // namespace vexal::gs
