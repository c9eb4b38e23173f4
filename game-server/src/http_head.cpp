/*
 * Small helpers for reading header text; the views they return point into the caller's buffer.
 */
#include "http_head.h"

#include <cctype>

namespace vexal::gs {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower() is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

bool has_token(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Whole elements are compared: "keep-alive, Close" has the token "close", but "closed"
        // does not. Without a comma, substr() takes the rest.
        if (same_name(trim(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::optional<std::size_t> parse_length(std::string_view v) {
    // Eighteen digits stay below 10^18, so a 64-bit sum cannot overflow. Signs and spaces are
    // refused below.
    if (v.empty() || v.size() > 18) return std::nullopt;
    std::size_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

}  // namespace vexal::gs
