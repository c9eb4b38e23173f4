/*
 * Pins the jackpot arithmetic: the value grows by a step per round between an initial value and a
 * maximum, and can be won at random from a minimum upwards. The chance and the roll are passed in
 * as plain numbers, so each outcome is fixed without a random source. settle_round joins growth
 * and award.
 */
#include <gtest/gtest.h>

#include "jackpot.h"

using namespace vexal::gs;

namespace {
const JackpotRule kRule{500, 50000, 250000, 2500};
}

TEST(GameServerJackpotRule, GrowsByTheStepEachRound) {
    EXPECT_EQ(grow_jackpot(500, kRule), 3000);
    EXPECT_EQ(grow_jackpot(3000, kRule), 5500);
}

TEST(GameServerJackpotRule, StopsGrowingAtMax) {
    EXPECT_EQ(grow_jackpot(249000, kRule), 250000);
    EXPECT_EQ(grow_jackpot(250000, kRule), 250000);
    // A value already past the maximum is brought down to it.
    EXPECT_EQ(grow_jackpot(999999, kRule), 250000);
}

TEST(GameServerJackpotRule, NeverBelowTheInitialValue) {
    // 0 is first lifted to 500 and then grown by 2500; growing first would give 2500.
    EXPECT_EQ(grow_jackpot(0, kRule), 3000);
    EXPECT_EQ(grow_jackpot(0, JackpotRule{500, 50000, 250000, 0}), 500);
}

TEST(GameServerJackpotRule, FromInitialToMaxInAFixedNumberOfRounds) {
    std::int64_t v = kRule.initial;
    int rounds = 0;
    while (v < kRule.max) {
        v = grow_jackpot(v, kRule);
        ++rounds;
    }
    EXPECT_EQ(rounds, 100);  // ceil((250000 - 500) / 2500)
}

TEST(GameServerJackpotRule, RandomHitsOnlyFromMinAndWithinTheChance) {
    EXPECT_FALSE(jackpot_hits(49999, kRule, 1.0, false, 0.0));
    // The roll must be strictly below the chance, so 0.5 against 0.5 misses, and a chance of 0
    // misses even with a roll of 0.
    EXPECT_TRUE(jackpot_hits(50000, kRule, 0.5, false, 0.49));
    EXPECT_FALSE(jackpot_hits(50000, kRule, 0.5, false, 0.5));
    EXPECT_FALSE(jackpot_hits(250000, kRule, 0.0, false, 0.0));
}

TEST(GameServerJackpotRule, AForcedHitAlwaysHits) {
    EXPECT_TRUE(jackpot_hits(500, kRule, 0.0, true, 0.99));
}

TEST(GameServerJackpotRule, AHitAwardsTheGrownValueAndResets) {
    const RoundJackpot won = settle_round(60000, kRule, true);
    ASSERT_TRUE(won.awarded.has_value());
    // Growth comes before the award: 60000 + 2500 is paid out, and the next value is the plain
    // 500.
    EXPECT_EQ(*won.awarded, 62500);
    EXPECT_EQ(won.value_after, 500);

    const RoundJackpot none = settle_round(60000, kRule, false);
    EXPECT_FALSE(none.awarded.has_value());
    EXPECT_EQ(none.value_after, 62500);
}
