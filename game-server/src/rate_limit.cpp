/*
 * Counts attempts in one token bucket per key, in a table guarded by a mutex. No timer runs:
 * try_take and wait_ms work out the refill from the time since the bucket was last updated. A key
 * without an entry counts as a full bucket, which is what lets make_room throw full ones away.
 */
#include "rate_limit.h"

#include <algorithm>
#include <cmath>

#include <arpa/inet.h>

namespace vexal::gs {

std::string address_key(std::string_view remote_addr) {
    const std::string text(remote_addr);
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
    char out[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        inet_ntop(AF_INET, &v6.s6_addr[12], out, sizeof out);
        return out;
    }
    // Clearing the last 8 bytes gives one key to a whole network: 2001:db8:1:2:3:4:5:6 becomes
    // "2001:db8:1:2::/64".
    std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
    inet_ntop(AF_INET6, &v6, out, sizeof out);
    return std::string(out) + "/64";
}

AddressRateLimiter::AddressRateLimiter(RateRule rule, std::size_t max_entries)
    : rule_(rule), max_entries_(std::max<std::size_t>(max_entries, 1)) {}

double AddressRateLimiter::refilled(const Bucket& b, Millis now) const {
    // A `now` before the last update counts as no time passed. At 10 per minute, 6000 ms give back
    // one token.
    const double elapsed = static_cast<double>(std::max<Millis>(now - b.updated, 0));
    return std::min(rule_.burst, b.tokens + elapsed * rule_.per_minute / 60000.0);
}

void AddressRateLimiter::make_room(Millis now) {
    if (table_.size() < max_entries_) return;
    // A full bucket is the same as no entry: drop those first.
    std::erase_if(table_, [&](const auto& e) { return refilled(e.second, now) >= rule_.burst; });
    // Still full, so the longest untouched bucket goes, and its address starts afresh with a full
    // burst.
    if (table_.size() < max_entries_) return;
    auto oldest = std::min_element(table_.begin(), table_.end(), [](const auto& a, const auto& b) {
        return a.second.updated < b.second.updated;
    });
    table_.erase(oldest);
}

bool AddressRateLimiter::try_take(std::string_view key, Millis now) {
    std::lock_guard lock(mutex_);
    auto it = table_.find(std::string(key));
    if (it == table_.end()) {
        make_room(now);
        it = table_.emplace(std::string(key), Bucket{rule_.burst, now}).first;
    }
    Bucket& b = it->second;
    b.tokens = refilled(b, now);
    // Keeps the later time, so an earlier `now` can't make the same interval refill twice.
    b.updated = std::max(b.updated, now);
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

Millis AddressRateLimiter::wait_ms(std::string_view key, Millis now) {
    std::lock_guard lock(mutex_);
    const auto it = table_.find(std::string(key));
    if (it == table_.end()) return 0;
    const double tokens = refilled(it->second, now);
    if (tokens >= 1.0 || rule_.per_minute <= 0) return tokens >= 1.0 ? 0 : 60000;
    // Rounded up so the attempt is there once the wait is over: 0.25 tokens at 10 per minute give
    // 4500 ms.
    return static_cast<Millis>(std::ceil((1.0 - tokens) * 60000.0 / rule_.per_minute));
}

std::size_t AddressRateLimiter::size() const {
    std::lock_guard lock(mutex_);
    return table_.size();
}

bool AddressRateLimiter::tracks(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return table_.count(std::string(key)) > 0;
}

}  // namespace vexal::gs
