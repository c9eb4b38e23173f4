// The round logic with a controlled clock: no waiting.
#include <set>

#include <gtest/gtest.h>

#include "rounds.h"
#include "schedule.h"
#include "seed.h"
#include "test_support.h"

using namespace vexal::gs;
using vexal::gs::testing::TempDir;

namespace {

// Tests step time by whole rounds of this length. The same value goes into RoundSettings, so due
// times can be worked out by hand.
constexpr Millis kRound = 60000;
constexpr Millis kStart = 1797339840000;  // on the 60 s grid

// Members are built in this order and destroyed in reverse: the store needs the directory for its
// file, and the round service needs the store. The win roll is fixed at 0.0, so the chance passed
// in decides random wins: 0 gives none, 1 gives one as soon as the jackpot allows it.
struct Fixture {
    TempDir dir;
    Store store{dir.path() / "s.sqlite3"};
    RoundService rounds;
    explicit Fixture(double chance = 0.0)
        : rounds(store, RoundSettings{kRound, chance, 2500}, crypto_uniform_source(),
                 [] { return 0.0; }) {
        // Seeding runs before any test body, because club() takes the front of the club list and
        // needs at least one row.
        seed_store(store, std::nullopt);
    }
    Club club() {
        return store.read([](Tx& tx) { return tx.clubs().front(); });
    }
    std::vector<Game> drawn(int n = 100) {
        return store.read([&](Tx& tx) { return tx.drawn_games(n); });
    }
};

}  // namespace

// One millisecond past a slot, the first draw falls on the next one: kStart + 60000, with the
// start one round earlier at kStart. The second call comes at a later time and must still return
// the same id.
TEST(GameServerRounds, AFreshStoreGetsOnePendingGameOnTheGrid) {
    Fixture f;
    const Game g = f.rounds.ensure_pending(kStart + 1);
    EXPECT_EQ(g.status, "PENDING");
    EXPECT_TRUE(g.balls.empty());
    EXPECT_EQ(g.round, 1);
    EXPECT_EQ(g.ended_at, first_due(kStart + 1, kRound));
    EXPECT_EQ(g.started_at, g.ended_at - kRound);
    EXPECT_EQ(f.rounds.ensure_pending(kStart + 2).id, g.id) << "never a second pending game";
}

TEST(GameServerRounds, NothingIsDrawnBeforeTheDueTime) {
    Fixture f;
    const Game g = f.rounds.ensure_pending(kStart);
    EXPECT_FALSE(f.rounds.draw_if_due(g.ended_at - 1));
    EXPECT_TRUE(f.drawn().empty());
}

TEST(GameServerRounds, ADueGameIsDrawnAndTheNextCreated) {
    Fixture f;
    const Game g = f.rounds.ensure_pending(kStart);
    const auto r = f.rounds.draw_if_due(g.ended_at);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->drawn.id, g.id);
    EXPECT_EQ(r->drawn.status, "FINISHED");
    EXPECT_EQ(r->drawn.ended_at, g.ended_at);
    // A set drops repeats, so a size of 20 shows that 20 different numbers were drawn.
    EXPECT_EQ(std::set<int>(r->drawn.balls.begin(), r->drawn.balls.end()).size(), 20u);
    EXPECT_EQ(r->next.round, 2);
    EXPECT_EQ(r->next.ended_at, g.ended_at + kRound);
    EXPECT_EQ(r->next.status, "PENDING");
    EXPECT_EQ(r->skipped_slots, 0);
    EXPECT_EQ(f.rounds.pending_due(), g.ended_at + kRound);
    // Reading the game back from the store shows that the draw was saved, and comparing the lists
    // unsorted shows that the order survived.
    const auto stored = f.store.read([&](Tx& tx) { return tx.game_by_id(g.id); });
    EXPECT_EQ(stored->balls, r->drawn.balls) << "list order is draw order";
}

TEST(GameServerRounds, CatchUpAfterDowntimeDrawsTheLateGameAndSkipsMissedSlots) {
    Fixture f;
    const Game g = f.rounds.ensure_pending(kStart);
    // The draw was due at slot 0. Slots 1 to 5 pass during the downtime and are skipped, so the
    // next game lands on slot 6, 58766 ms after the restart.
    const Millis back_up = g.ended_at + 5 * kRound + 1234;  // down for five rounds and a bit
    const auto r = f.rounds.draw_if_due(back_up);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->drawn.id, g.id);
    EXPECT_EQ(r->drawn.ended_at, g.ended_at) << "the late game keeps its draw time";
    EXPECT_EQ(r->skipped_slots, 5);
    EXPECT_EQ(r->next.round, g.round + 1) << "rounds count on by one";
    EXPECT_EQ(r->next.ended_at, g.ended_at + 6 * kRound);
    EXPECT_GT(r->next.ended_at, back_up) << "never pending in the past";
    EXPECT_FALSE(f.rounds.draw_if_due(back_up)) << "one draw catches up";
    EXPECT_EQ(f.drawn().size(), 1u);
}

TEST(GameServerRounds, HistoryIsMostRecentFirst) {
    Fixture f;
    Millis now = kStart;
    // A pending game has to exist before the loop, which dereferences pending_due(). Each draw
    // then leaves the following game pending.
    f.rounds.ensure_pending(now);
    for (int i = 0; i < 9; ++i) {
        now = *f.rounds.pending_due();
        ASSERT_TRUE(f.rounds.draw_if_due(now));
    }
    // Nine draws finish rounds 1 to 9 and leave round 10 pending. Asking for seven gives rounds 9
    // down to 3, without the pending one.
    const auto games = f.drawn(7);
    ASSERT_EQ(games.size(), 7u);
    for (std::size_t i = 0; i < games.size(); ++i) {
        EXPECT_EQ(games[i].round, 9 - static_cast<std::int64_t>(i));
        if (i) {
            EXPECT_LT(games[i].ended_at, games[i - 1].ended_at);
        }
    }
}

TEST(GameServerRounds, JackpotGrowsEachRoundAndAForcedWinResetsIt) {
    Fixture f;
    f.rounds.ensure_pending(kStart);
    const std::int64_t initial = f.club().configuration.value_initial;
    EXPECT_EQ(f.club().jackpot_value, initial);
    // Each draw without a win adds 2500, the last value in RoundSettings: from 500 the jackpot
    // goes to 3000, 5500 and 8000.
    for (int i = 1; i <= 3; ++i) {
        const auto r = f.rounds.draw_if_due(*f.rounds.pending_due());
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->awards.empty());
        EXPECT_EQ(f.club().jackpot_value, initial + i * 2500);
    }
    // A forced win ignores both the zero chance and the minimum that random wins need. The growth
    // of the winning round is added before the payout, so the award holds four steps: 500 + 4 *
    // 2500 = 10500.
    f.rounds.force_jackpot_next_draw();
    const auto won = f.rounds.draw_if_due(*f.rounds.pending_due());
    ASSERT_TRUE(won);
    ASSERT_EQ(won->awards.size(), 1u);
    EXPECT_EQ(won->awards[0].amount, initial + 4 * 2500);
    EXPECT_EQ(won->awards[0].game_id, won->drawn.id);
    EXPECT_FALSE(won->awards[0].ticket_id.empty());
    EXPECT_FALSE(won->awards[0].cupon.empty());
    EXPECT_EQ(f.club().jackpot_value, initial);
    EXPECT_FALSE(f.rounds.jackpot_forced()) << "forcing lasts one draw";
    const auto after = f.rounds.draw_if_due(*f.rounds.pending_due());
    EXPECT_TRUE(after->awards.empty());
}

TEST(GameServerRounds, RandomWinsNeedTheJackpotAtItsMin) {
    Fixture f(1.0);  // chance 1, roll 0: wins as soon as allowed
    f.rounds.ensure_pending(kStart);
    int rounds_to_win = 0;
    std::optional<DrawReport> r;
    // The cap of 100 draws ends the loop if no win comes. After 19 draws the jackpot is 48000,
    // still under the minimum; the 20th brings it to 50500 and wins in that same draw.
    do {
        r = f.rounds.draw_if_due(*f.rounds.pending_due());
        ++rounds_to_win;
    } while (r->awards.empty() && rounds_to_win < 100);
    EXPECT_EQ(rounds_to_win, 20);  // 500 + 20 * 2500 = 50500 >= 50000
    EXPECT_EQ(r->awards[0].amount, 50500);
}

TEST(GameServerRounds, MovingTheDrawTimeKeepsTheGame) {
    Fixture f;
    const Game g = f.rounds.ensure_pending(kStart);
    // The new time is one second after kStart, off the 60 s grid, and it is taken as given. The
    // game keeps its id and can be drawn at exactly that moment.
    const auto moved = f.rounds.set_pending_due(kStart + 1000);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, g.id);
    EXPECT_EQ(f.rounds.pending_due(), kStart + 1000);
    EXPECT_LE(moved->started_at, moved->ended_at);
    EXPECT_TRUE(f.rounds.draw_if_due(kStart + 1000));
}

TEST(GameServerRounds, AShorterRoundLengthPullsAFarPendingGameIn) {
    TempDir dir;
    Store store(dir.path() / "s.sqlite3");
    seed_store(store, std::nullopt);
    // The three services share one store, as restarts with changed settings would. The pending
    // game passes from one to the next through the store.
    RoundService slow(store, RoundSettings{240000, 0.0, 2500}, crypto_uniform_source(),
                      [] { return 0.0; });
    const Game far = slow.ensure_pending(kStart);
    RoundService fast(store, RoundSettings{2000, 0.0, 2500}, crypto_uniform_source(),
                      [] { return 0.0; });
    // The first service left the game due at kStart + 240000. With 2 s rounds it is pulled in to
    // kStart + 2000, and its start is set again to one round before that.
    const Game near = fast.ensure_pending(kStart);
    EXPECT_EQ(near.id, far.id);
    EXPECT_EQ(near.ended_at, first_due(kStart, 2000));
    EXPECT_EQ(near.started_at, near.ended_at - 2000);
    EXPECT_EQ(store.read([](Tx& tx) { return tx.pending_game(); })->ended_at, near.ended_at);
    RoundService slow_again(store, RoundSettings{240000, 0.0, 2500}, crypto_uniform_source(),
                            [] { return 0.0; });
    EXPECT_EQ(slow_again.ensure_pending(kStart).ended_at, near.ended_at)
        << "a longer round length moves nothing";
}
