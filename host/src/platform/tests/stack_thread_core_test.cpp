// A task on a thread of its own whose stack is the size asked for: the application builds its
// context on one that needs more than a default thread's stack.
#include "platform/stack_thread_core.h"

#include "system_calls.h"

#include <gtest/gtest.h>

#include <limits>

namespace vexal::core {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
// Systems round a stack to their page or allocation granularity (64 KiB on Windows).
constexpr std::size_t kRounding = 64 * 1024;

constexpr std::size_t kFrame = 64 * 1024;

// Uses `bytes` of the stack, one frame of kFrame bytes per call; returns the calls made.
std::size_t descend(std::size_t bytes) {
    volatile char frame[kFrame];
    frame[0] = 1;
    frame[kFrame - 1] = 1;
    if (bytes <= kFrame) return frame[0];
    return descend(bytes - kFrame) + frame[kFrame - 1];
}

TEST(DedicatedThread, TheStackIsTheSizeAskedFor) {
    // Below and well above the systems' defaults (1 or 2 MiB on Windows, 8 MiB on Linux).
    for (const std::size_t size : {1 * kMiB, 8 * kMiB, 8 * kMiB + 1, 64 * kMiB}) {
        SCOPED_TRACE(size);
        std::size_t seen = 0;
        bool ran = false;
        const auto error = runOnDedicatedThread("sized", size, [&] {
            seen = test::currentThreadStackSize();
            ran = true;
        });
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(ran);
        EXPECT_GT(seen + kRounding, size);
        EXPECT_LT(seen, size + kRounding);
    }
}

TEST(DedicatedThread, ATaskCanUseNearlyAllOfIt) {
    // Twice the largest default: on a thread of default size this overflows.
    constexpr std::size_t kSize = 32 * kMiB;
    constexpr std::size_t kUse = kSize - 1 * kMiB;
    std::size_t calls = 0;
    const auto error = runOnDedicatedThread("deep", kSize, [&] { calls = descend(kUse); });
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(calls, kUse / kFrame);
}

TEST(DedicatedThread, CarriesItsName) {
    const struct {
        const char* name;
        const char* seen;  // Linux keeps the first 15 bytes
    } cases[] = {
        {"ctx", "ctx"},
#if defined(_WIN32)
        {"generated-context", "generated-context"},
        {"contexto-ni\xc3\xb1o", "contexto-ni\xc3\xb1o"},
#else
        {"generated-context", "generated-conte"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string seen;
        ASSERT_FALSE(runOnDedicatedThread(c.name, kMiB, [&] { seen = test::currentThreadName(); }));
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(DedicatedThread, AStackTheSystemCannotGiveIsReportedAndTheTaskDoesNotRun) {
    bool ran = false;
    const auto error = runOnDedicatedThread("huge", std::numeric_limits<std::size_t>::max() / 2,
                                            [&] { ran = true; });
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vexal::core
