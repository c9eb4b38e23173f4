/*
 * Writes a client's address and port as one header value and reads such a value back.
 * client_header_value and parse_client_header have to agree on the form: an address with colons
 * stands in brackets, so that the port's colon can be told apart. client_address uses the header
 * only when it occurs exactly once and parses, and otherwise the connection's own address.
 */
#include "client_address.h"

#include <charconv>

namespace vexal::gs {

std::string client_header_value(std::string_view address, int port) {
    const bool v6 = address.find(':') != std::string_view::npos;
    std::string v;
    if (v6) v += '[';
    v += address;
    if (v6) v += ']';
    return v + ":" + std::to_string(port);
}

std::optional<ClientEndpoint> parse_client_header(std::string_view value) {
    std::string_view address;
    std::string_view port_text;
    if (!value.empty() && value.front() == '[') {
        // In "[::1]:8080" close is 4, so the address is "::1" and the port text starts at 6.
        const std::size_t close = value.find("]:");
        if (close == std::string_view::npos) return std::nullopt;
        address = value.substr(1, close - 1);
        port_text = value.substr(close + 2);
    } else {
        const std::size_t colon = value.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        address = value.substr(0, colon);
        port_text = value.substr(colon + 1);
        // A second colon means an IPv6 address without brackets, as in "::1:80", where the port
        // cannot be told from the address.
        if (address.find(':') != std::string_view::npos) return std::nullopt;
    }
    int port = -1;
    const auto [ptr, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // from_chars stops at the first character that is no digit, so ptr must have reached the end:
    // "80a" is refused.
    if (address.empty() || ec != std::errc{} || ptr != port_text.data() + port_text.size() ||
        port < 0 || port > 65535)
        return std::nullopt;
    return ClientEndpoint{std::string(address), port};
}

std::string client_address(const httplib::Request& req) {
    const std::string name(kClientHeader);
    if (req.get_header_value_count(name) == 1)
        if (auto client = parse_client_header(req.get_header_value(name))) return client->address;
    return req.remote_addr;
}

}  // namespace vexal::gs
