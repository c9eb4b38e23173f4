// The sign-in rate per address and the bound on password checks at once.
#include <atomic>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "rate_limit.h"
#include "sign_in_gate.h"

using namespace vexal::gs;

// An IPv4 address mapped into IPv6 must share the key of its plain form, or one host would get two
// buckets. Other IPv6 addresses share one key per /64, since a single host can usually pick any
// address within its network. Text that does not parse is its own key.
TEST(GameServerSignInRate, KeysAddressesByHostOrIpv6Network) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"192.168.1.20", "192.168.1.20"},
        {"::ffff:192.168.1.20", "192.168.1.20"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (const auto& [in, key] : cases) EXPECT_EQ(address_key(in), key) << in;
}

TEST(GameServerSignInRate, ABurstThenTheRate) {
    // The rule is the burst, then the takes per minute: 60000 / 6 gives one token every 10000 ms.
    AddressRateLimiter rate({3, 6});  // 3 at once, then one every 10 s
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rate.try_take("10.0.0.1", 1000)) << i;
    EXPECT_FALSE(rate.try_take("10.0.0.1", 1000));
    EXPECT_EQ(rate.wait_ms("10.0.0.1", 1000), 10000);
    EXPECT_TRUE(rate.try_take("10.0.0.2", 1000)) << "another address has its own bucket";
    // After 9999 ms the bucket holds just under one token, which is not enough. The refusal costs
    // nothing, so one millisecond later the token is whole.
    EXPECT_FALSE(rate.try_take("10.0.0.1", 10999));
    EXPECT_TRUE(rate.try_take("10.0.0.1", 11000));
    EXPECT_FALSE(rate.try_take("10.0.0.1", 11000));
    // The long gap would earn about 98 tokens, but the bucket stops at 3: three takes pass and the
    // fourth fails.
    EXPECT_TRUE(rate.try_take("10.0.0.1", 1000000)) << "refilled, to the burst at most";
    EXPECT_TRUE(rate.try_take("10.0.0.1", 1000000));
    EXPECT_TRUE(rate.try_take("10.0.0.1", 1000000));
    EXPECT_FALSE(rate.try_take("10.0.0.1", 1000000));
    EXPECT_TRUE(rate.try_take("10.0.0.1", 999000 + 20000)) << "a clock step back takes nothing";
}

TEST(GameServerSignInRate, TheTableStaysBounded) {
    // The loop counter is also the clock, so 10000 different addresses arrive within 10 s. At one
    // token a minute no used bucket is full again by then, so the table has to drop partly used
    // ones to stay at 100.
    AddressRateLimiter rate({2, 1}, 100);
    for (int i = 0; i < 10000; ++i) {
        rate.try_take("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), i);
        ASSERT_LE(rate.size(), 100u);
    }
}

// Seeded simulation on a fake clock: honest clients keep to the rate, attackers hammer from a
// pool of addresses larger than the table. Every step: the table stays within its bound, an
// honest client is never refused, and an attacker address that was never dropped from the
// table got no more than burst + rate × time. SIGNIN_SEED=n replays one seed.
TEST(GameServerSignInRate, SimulationHonestClientsAreNeverRefused) {
    const char* only = std::getenv("SIGNIN_SEED");
    const int first = only ? std::atoi(only) : 1;
    const int last = only ? first : 300;
    for (int seed = first; seed <= last; ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        // Braces evaluate left to right, and mt19937 gives the same sequence everywhere, so a seed
        // always yields the same rule: a burst of 1 to 10 and a rate of 1 to 30 a minute.
        const RateRule rule{static_cast<double>(1 + rng() % 10),
                            static_cast<double>(1 + rng() % 30)};
        const std::size_t table = 8 + rng() % 64;
        AddressRateLimiter rate(rule, table);
        const double gap_ms = 60000.0 / rule.per_minute;  // an honest client's spacing
        struct Honest {
            std::string key;
            Millis next = 0;
        };
        std::vector<Honest> honest;
        for (int i = 0; i < 3; ++i) honest.push_back({"192.168.0." + std::to_string(i), 0});
        std::map<std::string, std::pair<Millis, int>> since;  // attacker: first take, count
        Millis now = 0;
        for (int step = 0; step < 2000; ++step) {
            now += static_cast<Millis>(rng() % 2000);
            for (auto& h : honest) {
                if (now < h.next) continue;
                // An honest client also re-enters the table after being dropped: that only
                // gives it a full bucket.
                ASSERT_TRUE(rate.try_take(h.key, now)) << "seed " << seed << " step " << step;
                // The cast cuts off the fraction and the added 1 makes up for it, so a whole token
                // is back even with a burst of 1. At 7 a minute the gap is 8571.4 ms and the
                // client waits 8572.
                h.next = now + static_cast<Millis>(gap_ms) + 1;
            }
            const int bursts = static_cast<int>(rng() % 20);
            for (int k = 0; k < bursts; ++k) {
                // The pool is twice the table size, so addresses keep pushing each other out and
                // coming back.
                const std::string a = "10.9.0." + std::to_string(rng() % (table * 2));
                // This has to be asked before try_take, which may enter the address in the table.
                // An address that was dropped comes back with a full bucket, so its old count no
                // longer applies and is erased.
                const bool tracked = rate.tracks(a);
                if (!tracked) since.erase(a);
                const bool took = rate.try_take(a, now);
                // try_emplace keeps an existing entry and otherwise starts one at now with a count
                // of 0.
                auto& [t0, n] = since.try_emplace(a, now, 0).first->second;
                if (took) ++n;
                // With a burst of 3 and 6 a minute, 20 s after the first take the limit is 3 + 2 =
                // 5. The 1e-9 below absorbs floating-point rounding.
                const double allowed = rule.burst + (now - t0) * rule.per_minute / 60000.0;
                ASSERT_LE(n, allowed + 1e-9) << "seed " << seed << " step " << step << " " << a;
            }
            ASSERT_LE(rate.size(), table) << "seed " << seed;
        }
    }
}

TEST(GameServerSignInGate, NoMoreChecksAtOnceThanSlotsAndOneForEachAddress) {
    SignInGate gate(2, 8, std::chrono::milliseconds(5000));
    std::mutex m;
    std::map<std::string, int> inside;
    int total = 0;
    int most = 0;
    int most_per_address = 0;
    std::atomic<int> turned_away{0};
    std::vector<std::thread> threads;
    // Sixteen threads share four addresses, four threads each, so both the slot limit and the
    // limit per address come under pressure.
    for (int i = 0; i < 16; ++i) {
        const std::string address = "10.0.0." + std::to_string(i % 4);
        threads.emplace_back([&, address] {
            auto pass = gate.enter(address);
            if (!pass) {
                ++turned_away;
                return;
            }
            {
                std::lock_guard lock(m);
                most = std::max(most, ++total);
                most_per_address = std::max(most_per_address, ++inside[address]);
            }
            // The sleep is outside the lock. Holding the mutex here would let only one thread
            // count itself at a time and hide any overlap.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // The counts go down before the slot is given back: the lock is destroyed first and
            // the pass last. The other way round, the next thread could count itself in while this
            // one was still counted, and the total would read 3.
            std::lock_guard lock(m);
            --total;
            --inside[address];
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_LE(most, 2);
    EXPECT_EQ(most_per_address, 1);
    EXPECT_GE(turned_away.load(), 1) << "a waiting line of 8, 2 per address, cannot hold 14";
    EXPECT_EQ(gate.in_flight(), 0);
    EXPECT_EQ(gate.waiting(), 0);
    EXPECT_TRUE(gate.enter("10.0.0.1").has_value()) << "every slot came back";
}

TEST(GameServerSignInGate, OneAddressCannotTakeEverySlot) {
    // The arguments are the slots, the places in the waiting line, the longest wait, and the
    // places in that line for one address.
    SignInGate gate(2, 8, std::chrono::milliseconds(100), 1);
    auto first = gate.enter("attacker");
    ASSERT_TRUE(first);
    // It starts as true, so a false at the end can only come from the waiter's own result.
    std::atomic<bool> second{true};
    std::thread waiter([&] { second = gate.enter("attacker").has_value(); });
    // This gives the waiter time to take its place in line, and stays well under the 100 ms after
    // which it would leave again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(gate.enter("attacker")) << "its share of the waiting line (1) is full";
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(gate.enter("cashier")) << "the other slot is there for another address";
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
    // The first pass is still held here, so no slot for this address comes free while the waiter
    // waits.
    waiter.join();
    EXPECT_FALSE(second.load()) << "the attacker's second check waited out its 100 ms";
}

TEST(GameServerSignInGate, AWaitRunsOutAndAFreedSlotIsTaken) {
    SignInGate gate(1, 1, std::chrono::milliseconds(100));
    auto held = gate.enter("a");
    ASSERT_TRUE(held);
    EXPECT_FALSE(gate.enter("b")) << "the only slot is held for longer than the wait";
    std::atomic<bool> later{false};
    std::thread t([&] { later = gate.enter("b").has_value(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(gate.enter("c")) << "the waiting line (1) is full";
    // The release comes about 20 ms into the waiter's 100 ms, so the waiter can still get the
    // slot.
    held.reset();
    t.join();
    EXPECT_TRUE(later.load()) << "the waiter got the freed slot";
}
