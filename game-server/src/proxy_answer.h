// The answers as the client receives them: where an answer from the routes ends, its head with
// the guard's own word on keeping the connection, and the answers the guard gives itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexal::gs {

struct AnswerFrame {
    enum class Kind {
        Incomplete,  // more bytes are needed
        Complete,    // `length` bytes make the answer, its head the first `head_length`
        Unusable,    // not an answer the guard passes on (see frame_answer)
    };
    Kind kind = Kind::Incomplete;
    std::size_t head_length = 0;
    std::size_t length = 0;
    int status = 0;
    bool close = false;  // the answer says "Connection: close"
};

inline constexpr std::size_t kMaxAnswerHead = 64 * 1024;
inline constexpr std::size_t kMaxAnswerBody = 16 * 1024 * 1024;

// Frames the answer received so far to a request (a HEAD request when `head_request`). Bodies
// come with a Content-Length, or none (HEAD, 204, 304). Unusable: a status line that is not
// HTTP/1.x with three digits, an interim (1xx) answer, Transfer-Encoding (no route streams), no
// Content-Length (a body up to the close), an unreadable or repeated differing one, a head or
// body past the sizes above.
AnswerFrame frame_answer(std::string_view received, bool head_request);

// What the client is told about the connection.
struct KeepAliveNotice {
    long timeout_s = 3;
    std::size_t max = 1000;
};

// The answer's head as sent to the client: its Connection and Keep-Alive headers replaced with
// "Connection: close", or with "Keep-Alive: timeout=…, max=…" when the connection stays open.
std::string answer_head_for_client(std::string_view head, bool close,
                                   const KeepAliveNotice& notice);

// A whole answer the guard gives itself, then closing the connection: the status and the JSON
// message the routes give for it.
std::string refusal_answer(int status);

}  // namespace vexal::gs
