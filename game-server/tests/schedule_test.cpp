/*
 * Checks the pure time arithmetic behind the draws, with fixed times and no store. One function
 * picks the first draw on the grid, another the slot that follows a draw, and a third counts the
 * slots jumped between the two. Fixed cases pin the edges, and sweeps check the bounds in between.
 */
#include <gtest/gtest.h>

#include "schedule.h"

using namespace vexal::gs;

namespace {
constexpr Millis kRound = 240000;
constexpr Millis kT = 1797339840000;  // 2026-12-15T13:04:00Z, a multiple of 240 s
}  // namespace

TEST(GameServerSchedule, FirstDrawSitsOnTheGridAtLeastHalfARoundAhead) {
    EXPECT_EQ(kT % kRound, 0);
    EXPECT_EQ(first_due(kT, kRound), kT + kRound);      // exactly on a slot: the next one
    EXPECT_EQ(first_due(kT - 1, kRound), kT + kRound);  // 1 ms before a slot: too close
    EXPECT_EQ(first_due(kT - kRound / 2, kRound), kT);  // exactly half a round before
    EXPECT_EQ(first_due(kT - kRound / 2 - 1, kRound), kT);
    // The step of 7919 ms does not divide the round, so the samples fall at changing offsets
    // within it.
    for (Millis now = kT; now < kT + 3 * kRound; now += 7919) {
        const Millis due = first_due(now, kRound);
        EXPECT_EQ(due % kRound, 0);
        EXPECT_GE(due - now, kRound / 2);
        EXPECT_LT(due - now, kRound + kRound / 2);
    }
}

TEST(GameServerSchedule, OnTimeDrawSchedulesTheNextSlot) {
    EXPECT_EQ(next_due_after(kT, kT, kRound), kT + kRound);
    EXPECT_EQ(next_due_after(kT, kT + 3, kRound), kT + kRound);
    EXPECT_EQ(next_due_after(kT, kT + kRound - 1, kRound), kT + kRound);
    EXPECT_EQ(skipped_slots(kT, kT + kRound, kRound), 0);
}

TEST(GameServerSchedule, CatchUpSkipsTheSlotsMissedDuringDowntime) {
    // Down for 10 minutes 30 seconds after the draw due at kT.
    const Millis now = kT + 630000;
    // 630000 ms is 2.625 rounds: slots 1 and 2 have passed, so slot 3 is next and two were
    // skipped.
    const Millis next = next_due_after(kT, now, kRound);
    EXPECT_EQ(next, kT + 3 * kRound);  // 13:16:00, the first slot after 13:14:30
    EXPECT_GT(next, now);
    EXPECT_EQ(skipped_slots(kT, next, kRound), 2);
}

TEST(GameServerSchedule, ANowExactlyOnASlotMovesPastIt) {
    EXPECT_EQ(next_due_after(kT, kT + kRound, kRound), kT + 2 * kRound);
}

TEST(GameServerSchedule, ADrawBeforeItsDueTimeStillMovesOneRound) {
    EXPECT_EQ(next_due_after(kT, kT - 5000, kRound), kT + kRound);
}

TEST(GameServerSchedule, NextDrawIsAlwaysInTheFuture) {
    for (Millis late = 0; late < 20 * kRound; late += 12345) {
        const Millis next = next_due_after(kT, kT + late, kRound);
        EXPECT_GT(next, kT + late);
        // Together with the check above, this pins the result to the first slot after now. With no
        // delay it is exactly one round away, hence LE.
        EXPECT_LE(next, kT + late + kRound);
        EXPECT_EQ((next - kT) % kRound, 0);
    }
}
