// Random identifiers and secrets from libsodium's cryptographic generator.
#pragma once

#include <string>

namespace vexal::gs {

// Calls sodium_init() once; throws when libsodium cannot start.
void ensure_sodium();

// `bytes` random bytes as lower-case hex (default 12 bytes: a 24-character id).
std::string random_hex_id(std::size_t bytes = 12);

// `count` random decimal digits, e.g. a coupon number.
std::string random_digits(std::size_t count);

// A uniform double in [0, 1).
double random_unit();

}  // namespace vexal::gs
