// The client's address as the routes see it. The guard in front of the routes reads the client's
// connection and forwards each request to them over the loopback, naming the client in a header
// of its own (with a token that only the guard knows, so that no other local caller can claim an
// address). Routes ask client_address(), never the request's remote_addr (the guard's own).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>

namespace vexal::gs {

inline constexpr std::string_view kClientHeader = "X-Vexal-Client";
inline constexpr std::string_view kGuardTokenHeader = "X-Vexal-Guard";

struct ClientEndpoint {
    std::string address;
    int port = 0;
};

// "203.0.113.7:51000", "[2001:db8::1]:51000".
std::string client_header_value(std::string_view address, int port);
std::optional<ClientEndpoint> parse_client_header(std::string_view value);

// The address of the client the request came from (the request's remote_addr when it came with
// no client header, which the guard's own check never lets reach a route).
std::string client_address(const httplib::Request& req);

}  // namespace vexal::gs
