// What the routes accept from a request before using it: ids in paths and the sign-in fields.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexal::gs {

inline constexpr std::size_t kMaxIdBytes = 64;
inline constexpr std::size_t kMaxUsernameBytes = 128;
inline constexpr std::size_t kMaxPasswordBytes = 1024;

// A game or club id: 1..64 of A-Z, a-z, 0-9, '-' and '_' (the server's ids are hex).
bool is_valid_id(std::string_view id);

// A user name: at most 128 bytes of valid UTF-8 without control characters (empty is allowed:
// it is simply not a known user).
bool is_valid_username(std::string_view name);

// A password: at most 1024 bytes of valid UTF-8 without NUL.
bool is_valid_password(std::string_view password);

// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace vexal::gs
