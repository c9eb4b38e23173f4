/*
 * Turns libsodium's random bytes into ids, digits and fractions; each generator calls
 * ensure_sodium() first, because the library must be initialised before use.
 */
#include "ids.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <sodium.h>

namespace vexal::gs {

void ensure_sodium() {
    static const int rc = sodium_init();  // thread-safe, once
    if (rc < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string random_hex_id(std::size_t bytes) {
    ensure_sodium();
    std::vector<unsigned char> buf(bytes);
    randombytes_buf(buf.data(), buf.size());
    // One extra character for the NUL that sodium_bin2hex writes: 12 bytes need 25, and pop_back()
    // leaves 24.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), buf.data(), buf.size());
    hex.pop_back();
    return hex;
}

std::string random_digits(std::size_t count) {
    ensure_sodium();
    std::string out(count, '0');
    for (auto& c : out) c = static_cast<char>('0' + randombytes_uniform(10));
    return out;
}

double random_unit() {
    ensure_sodium();
    std::uint64_t bits = 0;
    randombytes_buf(&bits, sizeof bits);
    // Dropping 11 of 64 bits leaves an integer below 2^53, so the product is exact and stays under
    // 1.
    return static_cast<double>(bits >> 11) * (1.0 / 9007199254740992.0);  // 53 bits
}

}  // namespace vexal::gs
