// What the guard learns from a whole request's head and what it sends on to the routes.
#pragma once

#include <string>
#include <string_view>

namespace vexal::gs {

// The head (request line to blank line, CRLF lines) as sent to the routes: any client header
// and guard token the client sent itself and its Expect (the body is already whole, so a
// "100 Continue" would only come late) taken out; the guard's client header and token added.
std::string forwarded_request_head(std::string_view head, std::string_view client_value,
                                   std::string_view token);

// Whether the client asked to close the connection after this request's answer: a Connection
// header with "close", or HTTP/1.0 without "keep-alive".
bool request_wants_close(std::string_view head);

// A HEAD request, whose answer has no body whatever its Content-Length says.
bool is_head_request(std::string_view head);

}  // namespace vexal::gs
