/*
 * Checks how ConnectionBook enforces an overall cap and a per-address cap by evicting waiting
 * connections and refusing newcomers when that is impossible. Two hand-written sequences pin down
 * which connection gives way, and a randomised run then compares the book with a plain map after
 * every step. Callers supply both ids and times, so no test sleeps or depends on the clock. A
 * connection is admitted as waiting, may alternate between busy and waiting, and leaves by
 * eviction or removal.
 */
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "connection_book.h"

using namespace vexal::gs;

TEST(GameServerConnectionBook, PastTheCapTheLongestWaitingGivesWay) {
    // Four connections overall and two per address. Admitting 3 from "a" exceeds only the address
    // cap, so 1, waiting since 10, goes although the book has room overall.
    ConnectionBook book(4, 2);
    EXPECT_TRUE(book.admit(1, "a", 10).admitted);
    EXPECT_TRUE(book.admit(2, "a", 20).admitted);
    const auto third = book.admit(3, "a", 30);
    EXPECT_TRUE(third.admitted);
    EXPECT_EQ(third.evicted, std::vector<std::uint64_t>{1}) << "the per-address cap";
    EXPECT_TRUE(book.admit(4, "b", 40).admitted);
    EXPECT_TRUE(book.admit(5, "c", 50).admitted);
    // Connection 2 has waited since 20, longer than 3, so marking it busy is what moves the
    // eviction on to 3. Address "d" has no connections yet, so only the overall cap can force this
    // one.
    book.set_busy(2);
    const auto sixth = book.admit(6, "d", 60);
    EXPECT_TRUE(sixth.admitted);
    EXPECT_EQ(sixth.evicted, std::vector<std::uint64_t>{3}) << "the overall cap; 2 is at work";
    EXPECT_FALSE(book.holds(3));
    EXPECT_EQ(book.total(), 4u);
}

TEST(GameServerConnectionBook, ConnectionsAtWorkNeverGiveWay) {
    ConnectionBook book(2, 2);
    ASSERT_TRUE(book.admit(1, "a", 0).admitted);
    ASSERT_TRUE(book.admit(2, "a", 0).admitted);
    book.set_busy(1);
    book.set_busy(2);
    // Both caps are full and neither connection is waiting, so the newcomer is turned away and
    // nothing is evicted. The attempt from "b" that follows meets only the overall cap.
    const auto refused = book.admit(3, "a", 5);
    EXPECT_FALSE(refused.admitted);
    EXPECT_TRUE(refused.evicted.empty());
    EXPECT_FALSE(book.admit(4, "b", 5).admitted);
    book.set_waiting(1, 10);
    EXPECT_TRUE(book.admit(5, "b", 11).admitted) << "1 waits again and gives way";
    EXPECT_FALSE(book.holds(1));
    book.remove(2);
    book.remove(5);
    EXPECT_EQ(book.total(), 0u);
    EXPECT_EQ(book.of("a"), 0u);
}

// Seeded simulation of the reception's bookkeeping: connections from many addresses come, go to
// a worker, come back, close; an attacker address opens connections that only ever wait.
// Every step: the caps hold, counts agree with a model, a busy connection is never evicted and a
// newcomer is refused only when every connection in its way is busy. BOOK_SEED=n replays one.
TEST(GameServerConnectionBook, SimulationCapsHoldAndBusyConnectionsStay) {
    // Without the variable, seeds 1 to 300 run; with it, only the given one. The seed fixes the
    // caps as well as the actions, so a replay repeats the whole run.
    const char* only = std::getenv("BOOK_SEED");
    const int first = only ? std::atoi(only) : 1;
    const int last = only ? first : 300;
    for (int seed = first; seed <= last; ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        const std::size_t max_total = 4 + rng() % 40;
        // Between 1 and max_total, so the address cap can equal the overall one and either may be
        // the first to bind.
        const std::size_t max_per = 1 + rng() % max_total;
        ConnectionBook book(max_total, max_per);
        struct Model {
            std::string key;
            bool busy = false;
        };
        std::map<std::uint64_t, Model> open;
        std::uint64_t next = 1;
        Millis now = 0;
        auto count_of = [&](const std::string& k) {
            std::size_t n = 0;
            for (const auto& [id, m] : open) n += m.key == k;
            return n;
        };
        for (int step = 0; step < 2000; ++step) {
            // The step may be 0, so several connections can share the same waiting time.
            now += static_cast<Millis>(rng() % 50);
            const int action = static_cast<int>(rng() % 10);
            // Four actions in ten open a connection, three toggle busy and three remove. An empty
            // model forces an opening, which keeps the modulo by open.size() below from dividing
            // by zero.
            if (action < 4 || open.empty()) {
                const std::string key = rng() % 3 ? "attacker" : "host" + std::to_string(rng() % 6);
                // Taken before admit, because the evictions it reports are erased from the model
                // and would change the answer.
                const bool blocked_per = count_of(key) >= max_per;
                bool per_has_waiting = false;
                for (const auto& [id, m] : open) per_has_waiting |= m.key == key && !m.busy;
                const auto r = book.admit(next, key, now);
                for (auto v : r.evicted) {
                    // Must come before open[v], which would insert an idle entry for an unknown id
                    // and hide the mistake.
                    ASSERT_TRUE(open.count(v)) << "seed " << seed;
                    ASSERT_FALSE(open[v].busy) << "seed " << seed << ": a busy one was evicted";
                    open.erase(v);
                }
                if (!r.admitted) {
                    const bool blocked_total = open.size() >= max_total;
                    bool any_waiting = false;
                    for (const auto& [id, m] : open) any_waiting |= !m.busy;
                    ASSERT_TRUE((blocked_per && !per_has_waiting) ||
                                (blocked_total && !any_waiting))
                        << "seed " << seed << " step " << step << ": refused with room to make";
                } else {
                    open[next] = {key, false};
                }
                // Refused ids are used up too, so an id is not offered twice within a seed.
                ++next;
            } else {
                auto it = open.begin();
                std::advance(it, static_cast<long>(rng() % open.size()));
                if (action < 7) {
                    it->second.busy = !it->second.busy;
                    if (it->second.busy)
                        book.set_busy(it->first);
                    else
                        book.set_waiting(it->first, now);
                } else {
                    book.remove(it->first);
                    open.erase(it);
                }
            }
            ASSERT_EQ(book.total(), open.size()) << "seed " << seed << " step " << step;
            ASSERT_LE(book.total(), max_total) << "seed " << seed;
            std::set<std::string> keys;
            for (const auto& [id, m] : open) keys.insert(m.key);
            for (const auto& k : keys) {
                ASSERT_EQ(book.of(k), count_of(k)) << "seed " << seed;
                ASSERT_LE(book.of(k), max_per) << "seed " << seed;
            }
            for (const auto& [id, m] : open) ASSERT_EQ(book.is_waiting(id), !m.busy);
        }
    }
}
