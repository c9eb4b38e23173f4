// Reading the head of an HTTP message that has been framed already (lines end in CRLF): header
// names compared without case, values trimmed, comma-separated tokens.
#pragma once

#include <optional>

#include <string_view>

namespace vexal::gs {

bool same_name(std::string_view a, std::string_view b);
// A length field: decimal digits only, at most 18 of them (no sign, no overflow).
std::optional<std::size_t> parse_length(std::string_view v);
std::string_view trim(std::string_view v);
// Whether a comma-separated header value holds `token` (compared without case).
bool has_token(std::string_view list, std::string_view token);

struct HeaderLine {
    std::string_view line;  // without its CRLF
    std::string_view name;  // empty when the line has no colon
    std::string_view value;
};

// Calls `f` with each header line of `head` (the lines after the first, up to the blank line).
template <class F>
void for_each_header(std::string_view head, F&& f) {
    std::size_t pos = head.find("\r\n");
    while (pos != std::string_view::npos) {
        pos += 2;
        const std::size_t end = head.find("\r\n", pos);
        if (end == std::string_view::npos || end == pos) return;
        const std::string_view line = head.substr(pos, end - pos);
        const std::size_t colon = line.find(':');
        HeaderLine h{line, {}, {}};
        if (colon != std::string_view::npos) {
            h.name = line.substr(0, colon);
            h.value = trim(line.substr(colon + 1));
        }
        f(h);
        pos = end;
    }
}

}  // namespace vexal::gs
