/*
 * Checks cashier passwords against stored hashes and issues tokens that reach the store only as
 * digests. login finds the user, verifies the password, stores the digest of a new token with its
 * expiry and hands the plain token to the caller; authenticate digests the token it is given and
 * looks that digest up. Both depend on token_digest giving the same result, so changing it would
 * orphan the tokens already stored. The free functions each call ensure_sodium before using
 * libsodium.
 */
#include "auth.h"

#include <array>
#include <stdexcept>

#include <sodium.h>

#include "ids.h"

namespace vexal::gs {

std::string hash_password(std::string_view password) {
    ensure_sodium();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing failed (out of memory)");
    // The text ends at its first zero byte and carries the salt and the limits, so verify_password
    // needs nothing besides it.
    return out.data();
}

bool verify_password(const std::string& hash, std::string_view password) {
    ensure_sodium();
    // An empty stored hash matches no password, not even an empty one.
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string new_token() {
    ensure_sodium();
    std::array<unsigned char, 32> raw{};
    randombytes_buf(raw.data(), raw.size());
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length includes a terminating zero: 32 bytes need 43 characters and 44 bytes of
    // room. The resize below cuts the string at that zero.
    std::string out(sodium_base64_ENCODED_LEN(raw.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), variant);
    out.resize(out.find('\0'));
    return out;
}

std::string token_digest(std::string_view token) {
    ensure_sodium();
    std::array<unsigned char, 32> digest{};
    // No key is passed, so equal tokens give equal digests and can be looked up by them.
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    // Two digits for each of the 32 bytes and the zero sodium_bin2hex writes make 65; pop_back
    // leaves 64.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

std::optional<std::string> AuthService::login(const std::string& username,
                                              std::string_view password, Millis now) {
    // Look the user up under the store lock, verify outside it: the hash is deliberately slow.
    auto stored = store_.read([&](Tx& tx) { return tx.user_by_name(username); });
    if (!stored) {
        // Spend the same time as for a known user, so that user names cannot be told by timing.
        auto any = store_.read([](Tx& tx) { return tx.first_cashier(); });
        if (any) (void)verify_password(any->password_hash, password);
        return std::nullopt;
    }
    if (!verify_password(stored->password_hash, password)) return std::nullopt;

    std::string token = new_token();
    const std::string digest = token_digest(token);
    // Token and digest are made beforehand, so the write covers only the clearing of expired
    // tokens and the insert.
    store_.write([&](Tx& tx) {
        tx.delete_expired_tokens(now);
        tx.insert_token(digest, stored->user.id, now, now + ttl_ms_);
    });
    return token;
}

std::optional<User> AuthService::authenticate(std::string_view token, Millis now) {
    if (token.empty()) return std::nullopt;
    const std::string digest = token_digest(token);
    return store_.read([&](Tx& tx) -> std::optional<User> {
        const auto user_id = tx.token_user(digest, now);
        if (!user_id) return std::nullopt;
        return tx.user_by_id(*user_id);
    });
}

int AuthService::expire_all(Millis now) {
    return store_.write([&](Tx& tx) { return tx.expire_all_tokens(now); });
}

}  // namespace vexal::gs
