/*
 * Runs `withEngineSwitches` over a table of switch strings and compares each result, byte for
 * byte, with the expected text. In these cases `--process-per-site` is appended last unless the
 * input already holds a switch that settles the process model.
 */
#include "shell/engine_switches.h"

#include <gtest/gtest.h>

using vexal::shell::withEngineSwitches;

TEST(EngineSwitches, TheProcessModelIsAddedUnlessTheEnvironmentChoseOne) {
    const struct {
        const char* name;
        const char* given;
        // The match is exact, so spacing counts too: the double space in one case comes out
        // single, and an input of spaces gives no leading blank.
        const char* expected;
    } cases[] = {
        {"unset", "", "--process-per-site"},
        {"only spaces", "   ", "--process-per-site"},
        {"other switches are kept, in order", "--enable-logging  --v=1",
         "--enable-logging --v=1 --process-per-site"},
        {"already there", "--process-per-site", "--process-per-site"},
        {"one renderer per window asked for", "--process-per-tab", "--process-per-tab"},
        {"a renderer limit", "--enable-logging --renderer-process-limit=2",
         "--enable-logging --renderer-process-limit=2"},
        {"strict site isolation", "--site-per-process", "--site-per-process"},
        {"single process", "--single-process", "--single-process"},
        {"a longer switch of the same start is not a choice", "--process-per-site-x",
         "--process-per-site-x --process-per-site"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withEngineSwitches(c.given), QByteArray(c.expected));
    }
}
