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

// The most a connection holds of one request: a head and a body at their limits.
std::size_t max_request_bytes(const RequestLimits& limits);

// How far the bytes of the next request on a connection have been looked at, so that each read
// does not scan everything received again.
struct RequestProgress {
    std::size_t looked_at = 0;  // bytes received when last decided
    std::size_t needed = 0;     // whole length, once the head is in (0: not known yet)
};

struct RequestDecision {
    enum class Kind {
        Wait,    // more bytes are needed; keep `progress` for the next call
        Refuse,  // answer `status` and close the connection
        Whole,   // `length` bytes make one whole request
    };
    Kind kind = Kind::Wait;
    std::size_t length = 0;
    int status = 0;
    RequestProgress progress;
};

// What the bytes received so far make of the next request: scan_request's answer, asked again
// only when the bytes that came since `progress` can change it. A request still not whole once
// max_request_bytes are in is refused (413).
RequestDecision decide(std::string_view bytes, RequestProgress progress,
                       const RequestLimits& limits);

}  // namespace vexal::gs
