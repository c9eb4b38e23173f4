// Small HTTP helpers shared by the route files: JSON answers, the bearer token, loopback test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace vexal::gs {

inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

void send_json(httplib::Response& res, int status, const nlohmann::ordered_json& body);
// {"message": message, "statusCode": status}
void send_error(httplib::Response& res, int status, std::string_view message);

// The token of an "Authorization: Bearer <token>" header (scheme case-insensitive).
std::optional<std::string> bearer_token(std::string_view header_value);

// Whether a remote address is on the loopback (127.0.0.0/8, ::1, ::ffff:127.x.x.x).
bool is_loopback_address(std::string_view address);

// The Spanish message for an error status the routes did not answer themselves.
std::string default_error_message(int status);

}  // namespace vexal::gs
