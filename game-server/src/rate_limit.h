// Sign-in attempts per client address: a token bucket per address, in a table of bounded size.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "time_util.h"

namespace vexal::gs {

struct RateRule {
    double burst = 10;       // attempts allowed at once
    double per_minute = 10;  // attempts regained per minute
};

// The key under which an address is counted: an IPv4 address as it is (also when written as
// IPv4-mapped IPv6), an IPv6 address by its /64 network, anything unreadable as it is.
std::string address_key(std::string_view remote_addr);

class AddressRateLimiter {
public:
    explicit AddressRateLimiter(RateRule rule, std::size_t max_entries = 4096);

    // Takes one attempt for the address at `now`; false when none is left.
    bool try_take(std::string_view key, Millis now);
    // Milliseconds until the address has an attempt again (0 when it has one now).
    Millis wait_ms(std::string_view key, Millis now);

    std::size_t size() const;
    bool tracks(std::string_view key) const;
    const RateRule& rule() const { return rule_; }

private:
    struct Bucket {
        double tokens = 0;
        Millis updated = 0;
    };
    double refilled(const Bucket& b, Millis now) const;
    void make_room(Millis now);

    RateRule rule_;
    std::size_t max_entries_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> table_;
};

}  // namespace vexal::gs
