/*
 * Rewrites a request's head for the routes and answers two questions about it: whether the
 * connection closes afterwards and whether the answer has a body. The functions keep no state and
 * read the head on each call.
 */
#include "proxy_request.h"

#include "client_address.h"
#include "http_head.h"

namespace vexal::gs {

std::string forwarded_request_head(std::string_view head, std::string_view client_value,
                                   std::string_view token) {
    const std::size_t line_end = head.find("\r\n");
    std::string out(head.substr(0, line_end + 2));
    out.append(kClientHeader).append(": ").append(client_value).append("\r\n");
    out.append(kGuardTokenHeader).append(": ").append(token).append("\r\n");
    for_each_header(head, [&](const HeaderLine& h) {
        // Left out because the guard's own values are already written above; a second copy from
        // the client would leave two under one name.
        if (same_name(h.name, kClientHeader) || same_name(h.name, kGuardTokenHeader) ||
            same_name(h.name, "Expect"))
            return;
        out.append(h.line).append("\r\n");
    });
    return out + "\r\n";
}

bool request_wants_close(std::string_view head) {
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const bool http10 = line.size() >= 8 && line.substr(line.size() - 8) == "HTTP/1.0";
    bool close = false;
    bool keep_alive = false;
    for_each_header(head, [&](const HeaderLine& h) {
        if (!same_name(h.name, "Connection")) return;
        close = close || has_token(h.value, "close");
        keep_alive = keep_alive || has_token(h.value, "keep-alive");
    });
    // "close" wins over "keep-alive"; HTTP/1.0 with no Connection header closes, while a later
    // version stays open.
    return close || (http10 && !keep_alive);
}

bool is_head_request(std::string_view head) { return head.substr(0, 5) == "HEAD "; }

}  // namespace vexal::gs
