// Ending a process at once: the shell's last resort for a page renderer that stopped answering.
#include "platform/process.h"

#include "child_process.h"

#include <gtest/gtest.h>

namespace vexal {
namespace {

using test::ChildProcess;

constexpr int kWaitMs = 10000;

TEST(KillProcess, EndsARunningProcessAndItsEndIsSeen) {
    std::string line;
    auto child = ChildProcess::start({"idle"}, line);
    ASSERT_TRUE(child);
    ASSERT_EQ(line, "ready");
    EXPECT_EQ(child->wait(0), -1);
    ASSERT_TRUE(killProcess(child->pid()));
    EXPECT_EQ(child->wait(kWaitMs), ChildProcess::kKilledStatus);
}

TEST(KillProcess, RefusesWhatIsNotARunningProcess) {
    // A process that ended by itself: its own exit code is seen, and once it is gone (waited
    // for, its handle closed) there is nothing to end.
    std::string line;
    auto ended = ChildProcess::start({"exit", "7"}, line);
    ASSERT_TRUE(ended);
    ASSERT_EQ(ended->wait(kWaitMs), 7);
    const std::int64_t gone = ended->pid();
    ended.reset();
    const struct {
        const char* what;
        std::int64_t pid;
    } cases[] = {
        {"zero", 0},
        {"negative", -1},
        {"a process that ended", gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(killProcess(c.pid));
    }
}

}  // namespace
}  // namespace vexal
