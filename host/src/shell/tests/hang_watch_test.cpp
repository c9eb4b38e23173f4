/*
 * Feeds `HangWatch` hand-written millisecond times and checks the step each `tick` returns, so no
 * real clock is needed. A tick sends a probe when none is out, waits while one is unanswered, and
 * reports a hang once the limit has passed; `answered` and `reset` both clear the probe.
 */
#include "shell/hang_watch.h"

#include <gtest/gtest.h>

using vexal::shell::HangWatch;
using Step = HangWatch::Step;

TEST(HangWatch, OnlyAProbeUnansweredForTheLimitCountsAsHung) {
    struct Tick {
        std::int64_t at;
        // The answer arrives before the tick at `at`, so that tick already probes again.
        bool answeredBefore;
        Step step;
    };
    const struct {
        const char* name;
        std::vector<Tick> ticks;
    } cases[] = {
        {"answered probes never hang",
         {{0, false, Step::Probe}, {5000, true, Step::Probe}, {10000, true, Step::Probe}}},
        {"a slow answer within the limit is fine",
         {{0, false, Step::Probe},
          {5000, false, Step::Wait},
          {25000, false, Step::Wait},
          {29000, true, Step::Probe}}},
        {"no answer for the limit is a hang",
         {{0, false, Step::Probe},
          {5000, false, Step::Wait},
          {29999, false, Step::Wait},
          {30000, false, Step::Hung}}},
        {"after a hang the next tick probes afresh",
         {{0, false, Step::Probe}, {30000, false, Step::Hung}, {35000, false, Step::Probe}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HangWatch watch(30000);
        for (const Tick& t : c.ticks) {
            SCOPED_TRACE(t.at);
            if (t.answeredBefore) watch.answered();
            EXPECT_EQ(watch.tick(t.at), t.step);
        }
    }
}

TEST(HangWatch, ANewDocumentForgetsTheProbeOut) {
    HangWatch watch(30000);
    EXPECT_EQ(watch.tick(0), Step::Probe);
    watch.reset();  // the page reloaded: its old probe will never be answered
    EXPECT_EQ(watch.tick(29000), Step::Probe);
    // The new probe went out at 29000 and is 11000 old here. Counted from the forgotten probe at
    // 0, this tick would be past the 30000 limit and report a hang.
    EXPECT_EQ(watch.tick(40000), Step::Wait);
}
