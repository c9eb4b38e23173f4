// Cashier authentication: slow password hashes (Argon2id via libsodium crypto_pwhash_str) and
// random bearer tokens with a lifetime, kept in the store as digests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records.h"
#include "store.h"

namespace vexal::gs {

// crypto_pwhash_str with the "interactive" limits.
std::string hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);

// 32 random bytes, URL-safe base64 without padding (43 characters).
std::string new_token();
// The hex BLAKE2b-256 digest under which a token is stored.
std::string token_digest(std::string_view token);

class AuthService {
public:
    AuthService(Store& store, Millis token_ttl_ms) : store_(store), ttl_ms_(token_ttl_ms) {}

    // A fresh token for good credentials, nothing otherwise (unknown user or wrong password).
    std::optional<std::string> login(const std::string& username, std::string_view password,
                                     Millis now);

    // The user behind a valid, unexpired token.
    std::optional<User> authenticate(std::string_view token, Millis now);

    // Ends every token's life now; returns how many were live.
    int expire_all(Millis now);

    Millis token_ttl_ms() const { return ttl_ms_; }

private:
    Store& store_;
    Millis ttl_ms_;
};

}  // namespace vexal::gs
