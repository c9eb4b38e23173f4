#include "request_scan.h"

#include <optional>

#include "http_head.h"

namespace vexal::gs {

namespace {

RequestScan refused(int status) { return {RequestScan::Kind::Refused, 0, status}; }

// The end of a chunked body that starts at `pos`: each chunk a size in hex (no extensions),
// CRLF, the data, CRLF; then "0", CRLF and CRLF (no trailers).
RequestScan scan_chunked(std::string_view in, std::size_t pos, const RequestLimits& limits) {
    constexpr std::size_t kMaxSizeLine = 16;
    std::size_t body = 0;
    while (true) {
        const std::size_t eol = in.find("\r\n", pos);
        if (eol == std::string_view::npos)
            return in.size() - pos > kMaxSizeLine ? refused(400) : RequestScan{};
        const std::string_view size_text = in.substr(pos, eol - pos);
        if (size_text.empty() || size_text.size() > 8) return refused(400);
        std::size_t size = 0;
        for (char c : size_text) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return refused(400);
            size = size * 16 + static_cast<std::size_t>(digit);
        }
        body += size;
        if (body > limits.max_body_bytes) return refused(413);
        pos = eol + 2;
        if (in.size() < pos + size + 2) {
            // Not all in yet; what is in must still be the data and then its CRLF.
            if (in.size() > pos + size && in[pos + size] != '\r') return refused(400);
            return {};
        }
        if (in.substr(pos + size, 2) != "\r\n") return refused(400);
        pos += size + 2;
        if (size == 0) return {RequestScan::Kind::Complete, pos, 0};
    }
}

// The line that starts at `pos`: where it ends (its CR, or the end of the bytes so far) and
// whether its CRLF is in; checks every byte on the way. `refusal` is 400 for a NUL, or for a LF
// or CR without the other.
struct LineEnd {
    std::size_t end = 0;
    bool done = false;
    int refusal = 0;
};

LineEnd find_line_end(std::string_view in, std::size_t pos) {
    std::size_t end = pos;
    while (end < in.size()) {
        const char c = in[end];
        if (c == '\0' || c == '\n') return {end, false, 400};  // a NUL, or a LF without its CR
        if (c == '\r') {
            if (end + 1 < in.size() && in[end + 1] != '\n') return {end, false, 400};
            break;  // its LF is next, or may still come
        }
        ++end;
    }
    return {end, end + 1 < in.size() && in[end] == '\r', 0};
}

// The headers that frame the body.
struct BodyFraming {
    std::optional<std::size_t> content_length;
    std::optional<std::string_view> transfer_encoding;
    bool bad_length = false;  // unreadable, or two different Content-Lengths

    void note(std::string_view header_line) {
        const auto colon = header_line.find(':');
        if (colon == std::string_view::npos) return;
        const std::string_view name = header_line.substr(0, colon);
        const std::string_view value = trim(header_line.substr(colon + 1));
        if (same_name(name, "Transfer-Encoding"))
            transfer_encoding = transfer_encoding ? std::string_view("repeated") : value;
        if (same_name(name, "Content-Length")) {
            const auto n = parse_length(value);
            if (!n || (content_length && *content_length != *n)) bad_length = true;
            if (n) content_length = n;
        }
    }
};

// The body that starts at `pos`, after the whole head.
RequestScan scan_body(std::string_view in, std::size_t pos, const BodyFraming& framing,
                      const RequestLimits& limits) {
    if (framing.transfer_encoding) {
        // Chunked alone; with a Content-Length too the framing would be ambiguous.
        if (!same_name(*framing.transfer_encoding, "chunked") || framing.content_length ||
            framing.bad_length)
            return refused(400);
        return scan_chunked(in, pos, limits);
    }
    if (framing.bad_length) return refused(400);
    const std::size_t body = framing.content_length.value_or(0);
    if (body > limits.max_body_bytes) return refused(413);
    if (in.size() - pos < body) return {RequestScan::Kind::Incomplete, pos + body, 0};
    return {RequestScan::Kind::Complete, pos + body, 0};
}

}  // namespace

RequestScan scan_request(std::string_view in, const RequestLimits& limits) {
    std::size_t pos = 0;
    std::size_t lines = 0;  // complete lines so far, the request line included
    BodyFraming framing;
    while (true) {
        const std::size_t line_limit = lines == 0 ? limits.max_request_line : limits.max_head_bytes;
        const LineEnd line_end = find_line_end(in, pos);
        if (line_end.refusal) return refused(line_end.refusal);
        const std::size_t end = line_end.end;
        if (end - pos > line_limit) return refused(lines == 0 ? 414 : 431);
        if (end > limits.max_head_bytes) return refused(lines == 0 ? 414 : 431);
        if (!line_end.done) return {};

        const std::string_view line = in.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty()) {
            if (lines == 0) return refused(400);  // no request line
            return scan_body(in, pos, framing, limits);
        }
        if (lines > limits.max_header_count) return refused(431);
        if (pos > limits.max_head_bytes) return refused(431);
        if (lines > 0) framing.note(line);
        ++lines;
    }
}

std::size_t max_request_bytes(const RequestLimits& limits) {
    return limits.max_head_bytes + limits.max_body_bytes;
}

RequestDecision decide(std::string_view bytes, RequestProgress progress,
                       const RequestLimits& limits) {
    const auto wait = [&](std::size_t needed) {
        // Framing overhead (chunk sizes) can fill the buffer before the body reaches its limit:
        // a request that cannot be whole within what a connection may hold is too large.
        if (bytes.size() >= max_request_bytes(limits))
            return RequestDecision{RequestDecision::Kind::Refuse, 0, 413, {}};
        return RequestDecision{RequestDecision::Kind::Wait, 0, 0, {bytes.size(), needed}};
    };
    if (progress.needed > 0 && bytes.size() < progress.needed) return wait(progress.needed);
    // Scanning again only pays when the new bytes can change the answer: the head's end came,
    // the request line or the head grew past its limit, or a body known to be whole came.
    const std::size_t from = progress.looked_at < 3 ? 0 : progress.looked_at - 3;
    const bool worth =
        progress.needed > 0 || bytes.find("\r\n\r\n", from) != std::string_view::npos ||
        (progress.looked_at <= limits.max_request_line && bytes.size() > limits.max_request_line) ||
        bytes.size() > limits.max_head_bytes;
    if (!worth) return wait(0);
    const RequestScan scan = scan_request(bytes, limits);
    switch (scan.kind) {
    case RequestScan::Kind::Refused:
        return {RequestDecision::Kind::Refuse, 0, scan.status, {}};
    case RequestScan::Kind::Complete:
        return {RequestDecision::Kind::Whole, scan.length, 0, {}};
    case RequestScan::Kind::Incomplete:
        break;
    }
    return wait(scan.length);
}

}  // namespace vexal::gs
