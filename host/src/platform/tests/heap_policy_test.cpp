#include "platform/heap_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <unistd.h>
#endif

using namespace vexal;
using namespace std::chrono_literals;

namespace {

// Keeps the compiler from dropping an allocation whose contents are never read.
char* volatile g_sink = nullptr;

#if defined(__GLIBC__)
// Resident set of this process in KiB, from /proc/self/statm.
long residentKiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}
#endif

}  // namespace

// The case the host meets all day: most of the heap freed, one live block above it, so the
// allocator cannot shrink the heap from the top and keeps the freed pages resident.
TEST(HeapPolicy, ReturnsPagesFreedBelowALiveBlock) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc keeps freed pages below the top of its heap";
#else
    constexpr std::size_t kBlock = 4000;        // well under the size that gets its own mapping
    constexpr std::size_t kBlocks = 16 * 1024;  // about 64 MiB
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        std::memset(blocks.back(), 0x5a, kBlock);
    }
    char* top = static_cast<char*>(std::malloc(kBlock));
    std::memset(top, 0x5a, kBlock);
    for (char* b : blocks) std::free(b);
    blocks.clear();

    const long before = residentKiB();
    ASSERT_GT(before, 0);
    EXPECT_TRUE(trimFreedMemory());
    const long after = residentKiB();
    EXPECT_LT(after, before - 32 * 1024)
        << "before " << before << " KiB, after " << after << " KiB";
    std::free(top);
#endif
}

// A frame-sized buffer allocated, freed and allocated again (what a display's animation does
// many times a second) must leave nothing resident once freed.
TEST(HeapPolicy, LargeBlocksLeaveNothingBehindWhenFreed) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc moves large blocks into its heap after a free";
#else
    ASSERT_TRUE(mapLargeBlocksApart(256 * 1024));
    constexpr std::size_t kFrame = 1920 * 1080 * 4;
    const long before = residentKiB();
    for (int i = 0; i < 4; ++i) {
        char* frame = static_cast<char*>(std::malloc(kFrame));
        std::memset(frame, 0x5a, kFrame);
        g_sink = frame;
        std::free(g_sink);
    }
    const long after = residentKiB();
    EXPECT_LT(after - before, 2 * 1024) << "before " << before << " KiB, after " << after << " KiB";
#endif
}

TEST(HeapPolicy, TrimmerRunsOnItsIntervalAndStopsAtOnce) {
    {
        MemoryTrimmer trimmer(10ms);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (trimmer.trims() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_GE(trimmer.trims(), 2);
    }
    // A long interval must not hold up the end of the application.
    const auto start = std::chrono::steady_clock::now();
    {
        MemoryTrimmer trimmer(1h);
        EXPECT_EQ(trimmer.trims(), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}
