// The save rate's bucket on a clock the test moves.
#include "plugins/save_rate.h"

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;
using Clock = SaveRate::Clock;

TEST(SaveRate, ABurstThenOneSavePerIntervalAndNeverMoreThanTheBurstSaved) {
    Clock::time_point t(1h);
    SaveRate rate(10, 3, t);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rate.take(t)) << i;
    EXPECT_FALSE(rate.take(t));
    EXPECT_EQ(rate.untilNext(t), 100ms);
    // A refused take costs nothing: the wait does not grow.
    EXPECT_FALSE(rate.take(t + 99ms));
    EXPECT_EQ(rate.untilNext(t + 99ms), 1ms);
    EXPECT_TRUE(rate.take(t + 100ms));
    EXPECT_FALSE(rate.take(t + 100ms));

    // A long quiet time fills the bucket to its burst, no further.
    t += 1h;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rate.take(t)) << i;
    EXPECT_FALSE(rate.take(t));

    // A clock that reads earlier than before gives nothing back.
    EXPECT_FALSE(rate.take(t - 10s));
    EXPECT_EQ(rate.untilNext(t - 10s), 100ms);

    // Sustained: over 10 s at a steady 50 tries a second, 10 a second pass, plus nothing saved.
    SaveRate steady(10, 1, t);
    int passed = 0;
    for (int i = 1; i <= 500; ++i) passed += steady.take(t + i * 20ms) ? 1 : 0;
    EXPECT_EQ(passed, 100);
}

}  // namespace
}  // namespace vexal::plugins
