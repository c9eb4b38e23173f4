/*
 * Finds where an answer ends in the bytes received so far, rewrites its head for the client, and
 * composes refusals. frame_answer works on the whole buffer each time and keeps nothing between
 * calls, so it can be called again as bytes arrive. Its head_length marks the part that
 * answer_head_for_client expects; that function copies no body. refusal_answer stands alone and
 * takes its text from default_error_message.
 */
#include "proxy_answer.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "http_head.h"
#include "http_util.h"

namespace vexal::gs {

namespace {

AnswerFrame unusable() { return {AnswerFrame::Kind::Unusable}; }

// "HTTP/1.x NNN reason": the status, 0 when the line is not one.
int status_of(std::string_view line) {
    // "HTTP/1.1 200" is the shortest form, 12 characters; a thirteenth must be a space, so
    // "HTTP/1.1 2000" gives 0.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ' ||
        (line.size() > 12 && line[12] != ' '))
        return 0;
    int status = 0;
    for (char c : line.substr(9, 3)) {
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

const char* reason_phrase(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 502:
        return "Bad Gateway";
    default:
        return "Error";
    }
}

}  // namespace

AnswerFrame frame_answer(std::string_view in, bool head_request) {
    const std::size_t blank = in.find("\r\n\r\n");
    if (blank == std::string_view::npos)
        return in.size() > kMaxAnswerHead ? unusable() : AnswerFrame{};
    const std::size_t head_length = blank + 4;
    if (head_length > kMaxAnswerHead) return unusable();
    const std::string_view head = in.substr(0, head_length);
    const int status = status_of(head.substr(0, head.find("\r\n")));
    // Catches interim answers and also the 0 that status_of gives for an unreadable line.
    if (status < 200) return unusable();

    bool close = false;
    bool transfer_encoding = false;
    bool bad_length = false;
    std::optional<std::size_t> content_length;
    for_each_header(head, [&](const HeaderLine& h) {
        if (same_name(h.name, "Connection")) close = close || has_token(h.value, "close");
        if (same_name(h.name, "Transfer-Encoding")) transfer_encoding = true;
        if (same_name(h.name, "Content-Length")) {
            const auto n = parse_length(h.value);
            // Equal repeats pass; 5 followed by 6, or a value that is not digits, spoils the
            // framing.
            if (!n || (content_length && *content_length != *n)) bad_length = true;
            if (n) content_length = n;
        }
    });
    std::size_t body = 0;
    // These answers have no body even when they state a Content-Length, so the header is not
    // consulted and body stays 0.
    if (!head_request && status != 204 && status != 304) {
        if (transfer_encoding || bad_length || !content_length) return unusable();
        if (*content_length > kMaxAnswerBody) return unusable();
        body = *content_length;
    }
    if (in.size() < head_length + body) return {};
    // A 100-byte head with Content-Length 20 gives length 120; bytes past that are left to the
    // caller.
    return {AnswerFrame::Kind::Complete, head_length, head_length + body, status, close};
}

std::string answer_head_for_client(std::string_view head, bool close,
                                   const KeepAliveNotice& notice) {
    std::string out(head.substr(0, head.find("\r\n") + 2));
    for_each_header(head, [&](const HeaderLine& h) {
        if (same_name(h.name, "Connection") || same_name(h.name, "Keep-Alive")) return;
        out.append(h.line).append("\r\n");
    });
    if (close)
        out += "Connection: close\r\n";
    else
        out += "Keep-Alive: timeout=" + std::to_string(notice.timeout_s) +
               ", max=" + std::to_string(notice.max) + "\r\n";
    // The last CRLF is the blank line that ends the head; for_each_header stops before the one in
    // the input.
    return out + "\r\n";
}

std::string refusal_answer(int status) {
    const std::string body =
        nlohmann::json{{"message", default_error_message(status)}, {"statusCode", status}}.dump();
    // Content-Length is counted in bytes, as body.size() gives it, since an accented letter takes
    // two in UTF-8.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
           "\r\nContent-Type: " + kJsonContentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

}  // namespace vexal::gs
