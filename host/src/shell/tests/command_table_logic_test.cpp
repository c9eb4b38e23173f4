// The command table: runs a command by family and name, lists families and names in order.
#include "shell/command_table.h"
#include "test_support/recording_responder.h"

#include <gtest/gtest.h>

using namespace vexal;
using namespace vexal::shell;

TEST(CommandTable, RunsByFamilyAndNameAndKnowsWhatItHolds) {
    CommandTable table;
    QStringList ran;
    // `ran` thus shows which handlers were called, and in what order.
    const auto record = [&ran](const char* what) {
        return [&ran, what](const Invocation&) { ran << what; };
    };
    table.add("window", "close", record("window|close"));
    table.add("app", "name", record("app|name"));
    table.add("window", "name", record("window|name"));

    // The same invocation serves all the calls, so only the family and name passed to run() can
    // select the handler.
    const Invocation inv{
        "x", {}, "main", std::make_shared<vexal::testing::RecordingResponder>(), 1};
    EXPECT_TRUE(table.run("window", "name", inv));
    EXPECT_TRUE(table.run("app", "name", inv));
    EXPECT_FALSE(table.run("app", "close", inv));
    // Catches a table that joins family and name into one key: the joined text is not a family.
    EXPECT_FALSE(table.run("window|close", "", inv));
    EXPECT_EQ(ran, QStringList({"window|name", "app|name"}));

    // Order of first appearance: adding to "window" again after "app" does not move it.
    EXPECT_EQ(table.families(), QStringList({"window", "app"}));
    EXPECT_EQ(table.names("window"), QStringList({"close", "name"}));
    EXPECT_TRUE(table.names("event").isEmpty());
}
