/*
 * Checks that draw_balls yields distinct numbers in draw order, taking its randomness from a
 * function passed in. Fixed functions make the outcome predictable at the edges, while the crypto
 * source is tested by validity and by statistics. The default draw is 20 balls out of 80.
 */
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "draw.h"

using namespace vexal::gs;

namespace {
// The size ASSERT leaves only this helper, so the calling test carries on after a failure.
void expect_valid_draw(const std::vector<int>& balls) {
    ASSERT_EQ(balls.size(), 20u);
    EXPECT_EQ(std::set<int>(balls.begin(), balls.end()).size(), 20u) << "numbers repeat";
    for (int b : balls) {
        EXPECT_GE(b, 1);
        EXPECT_LE(b, 80);
    }
}
}  // namespace

TEST(GameServerDraw, CryptoDrawsAreTwentyDistinctNumbersFrom1To80) {
    const UniformSource source = crypto_uniform_source();
    for (int i = 0; i < 200; ++i) expect_valid_draw(draw_balls(source));
}

TEST(GameServerDraw, AlwaysPickingTheFirstGivesOneToTwentyInOrder) {
    const auto balls = draw_balls([](std::uint32_t) { return 0u; });
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i + 1;
    EXPECT_EQ(balls, expected);
}

TEST(GameServerDraw, AlwaysPickingTheLastDrawsFromTheTop) {
    // The largest allowed pick must reach ball 80 first; an off-by-one in the range would miss it.
    // Later balls are only checked for validity.
    const auto balls = draw_balls([](std::uint32_t upper) { return upper - 1; });
    expect_valid_draw(balls);
    EXPECT_EQ(balls.front(), 80);
}

TEST(GameServerDraw, ListOrderIsDrawOrderNotSorted) {
    const UniformSource source = crypto_uniform_source();
    int unsorted = 0;
    for (int i = 0; i < 20; ++i) {
        const auto balls = draw_balls(source);
        if (!std::is_sorted(balls.begin(), balls.end())) ++unsorted;
    }
    // Twenty random balls come out sorted about once in 20! draws, so 15 is a very loose bound.
    EXPECT_GT(unsorted, 15);
}

TEST(GameServerDraw, ASourceOutOfRangeIsClamped) {
    expect_valid_draw(draw_balls([](std::uint32_t) { return 1000u; }));
}

TEST(GameServerDraw, EveryNumberTurnsUpRoughlyEvenly) {
    const UniformSource source = crypto_uniform_source();
    // Slot 0 stays unused so that a ball's number is its index.
    std::vector<int> hits(81, 0);
    constexpr int kDraws = 2000;  // 40000 numbers: 500 expected per number
    for (int i = 0; i < kDraws; ++i)
        for (int b : draw_balls(source)) ++hits[b];
    for (int n = 1; n <= 80; ++n) {
        // A ball is in a quarter of the draws, giving a standard deviation of about 19 over 2000.
        // The bounds lie 120 from the mean, some six deviations, so chance failures are very rare.
        EXPECT_GT(hits[n], 380) << n;
        EXPECT_LT(hits[n], 620) << n;
    }
}

TEST(GameServerDraw, RejectsImpossibleCounts) {
    EXPECT_THROW(draw_balls(crypto_uniform_source(), 81, 80), std::invalid_argument);
    EXPECT_THROW(draw_balls(crypto_uniform_source(), -1, 80), std::invalid_argument);
}
