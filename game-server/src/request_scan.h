// Framing of one HTTP/1.1 request read off a connection, before any worker sees it: where the
// request ends (head plus Content-Length body) and whether it stays within the limits.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexal::gs {

struct RequestLimits {
    std::size_t max_request_line = 8192;  // 414 past it
    std::size_t max_head_bytes = 16384;   // request line, headers and the blank line; 431 past it
    std::size_t max_header_count = 64;    // 431 past it
    std::size_t max_body_bytes = 64 * 1024;  // 413 past it
};

struct RequestScan {
    enum class Kind {
        Incomplete,  // more bytes are needed
        Complete,    // `length` bytes make one whole request
        Refused,     // answer `status` and close the connection
    };
    Kind kind = Kind::Incomplete;
    // Complete: the bytes of the whole request. Incomplete: the same once the head is whole
    // (so the caller need not scan again until that many bytes are in), 0 before.
    std::size_t length = 0;
    int status = 0;
};

// Looks at the bytes received so far for the next request. Lines must end in CRLF; a bare CR or
// LF or a NUL byte in the head is refused (400), so that this framing and the HTTP library's
// can never disagree. A body comes with Content-Length or chunked (without chunk extensions or
// trailers); other transfer codings, both at once, an unreadable or repeated differing
// Content-Length are refused (400), a body past the limit 413 (chunked: as soon as the chunk
// sizes add up past it).
RequestScan scan_request(std::string_view received, const RequestLimits& limits);

}  // namespace vexal::gs
