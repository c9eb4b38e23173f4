/*
 * Pins down the conversion between epoch milliseconds and ISO 8601 text in both directions,
 * including which texts must be refused.
 */
#include <gtest/gtest.h>

#include "time_util.h"

using namespace vexal::gs;

TEST(GameServerTime, FormatsUtcWithMillisecondsAndZone) {
    EXPECT_EQ(format_iso8601(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(format_iso8601(1797339840000), "2026-12-15T13:04:00.000Z");
    EXPECT_EQ(format_iso8601(1797339840123), "2026-12-15T13:04:00.123Z");
    EXPECT_EQ(format_iso8601(951782400000), "2000-02-29T00:00:00.000Z");  // leap day
    // Times before the epoch round down to the earlier second: -1 is second -1 plus 999 ms.
    EXPECT_EQ(format_iso8601(-1), "1969-12-31T23:59:59.999Z");
}

TEST(GameServerTime, ParsesWhatItFormats) {
    for (Millis ms :
         {Millis{0}, Millis{1797339840000}, Millis{1797339840123}, Millis{4102444799999}})
        EXPECT_EQ(parse_iso8601(format_iso8601(ms)), ms);
}

TEST(GameServerTime, ParsesOffsetsAndFractions) {
    // The offset is subtracted to get UTC: 08:04 at -05:00 is 13:04, and so is 14:04 at +0100.
    EXPECT_EQ(parse_iso8601("2026-12-15T08:04:00-05:00"), 1797339840000);
    EXPECT_EQ(parse_iso8601("2026-12-15T14:04:00+0100"), 1797339840000);
    EXPECT_EQ(parse_iso8601("2026-12-15T13:04:00.5Z"), 1797339840500);
    // Digits past the milliseconds are dropped, so .123456 gives 123, while .5 above means 500 ms.
    EXPECT_EQ(parse_iso8601("2026-12-15T13:04:00.123456Z"), 1797339840123);
}

// Covers a missing zone, dates that do not exist, hour 24, a point without digits and trailing
// text.
TEST(GameServerTime, RejectsMalformedText) {
    for (const char* bad : {"", "2026-12-15", "2026-12-15T13:04:00", "2026-13-15T13:04:00Z",
                            "2026-02-30T00:00:00Z", "2026-12-15T24:00:00Z", "2026-12-15T13:04:00.Z",
                            "2026-12-15T13:04:00Zjunk", "not a date"})
        EXPECT_FALSE(parse_iso8601(bad).has_value()) << bad;
}

TEST(GameServerTime, NowIsNearTheSystemClock) {
    const Millis a = now_ms();
    EXPECT_GT(a, 1700000000000);  // after 2023
    EXPECT_GE(now_ms(), a);
}
