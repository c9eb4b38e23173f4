#include "shell/reload_throttle.h"

#include <gtest/gtest.h>

using vexal::shell::ReloadThrottle;

TEST(ReloadThrottle, PacesReloadsToOncePerInterval) {
    struct Step {
        std::int64_t crashAt;
        std::optional<std::int64_t> delay;  // nullopt: covered by the reload already planned
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"first crash reloads at once", {{1000, 0}}},
        {"crash soon after a reload waits out the interval", {{0, 0}, {1000, 4000}}},
        {"crashes while a reload is planned are covered by it",
         {{0, 0}, {1000, 4000}, {2000, std::nullopt}, {4999, std::nullopt}}},
        {"a crash at the planned moment plans the next one", {{0, 0}, {1000, 4000}, {5000, 5000}}},
        {"a crash loop reloads every five seconds",
         {{0, 0}, {100, 4900}, {5100, 4900}, {10100, 4900}}},
        {"crashes far apart reload at once", {{0, 0}, {5000, 0}, {60000, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadThrottle throttle(5000);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.crashAt);
            EXPECT_EQ(throttle.plan(s.crashAt), s.delay);
        }
    }
}
