#pragma once
// How the host's heap gives memory back to the system while the application runs all day.
//
// With glibc, a freed block that had a mapping of its own raises the size from which blocks get
// one, so blocks of the same size come from the heap from then on. The host's main thread (also
// the browser's UI thread) allocates frame-sized buffers many times a second while a display
// animates; once they live in the heap they fragment it, and glibc only returns memory at the
// very top of a heap on its own: the heap grew by hundreds of MiB over an afternoon of rounds.
// So large blocks keep their own mappings (returned at once when freed), and what small blocks
// free below a live one is returned now and then. Other platforms' allocators decommit on their
// own: there both calls do nothing.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace vexal {

// Blocks of `bytes` or more always get a mapping of their own, whatever was freed before.
// Call first thing in main(), before any thread starts. False where not applicable.
bool mapLargeBlocksApart(std::size_t bytes);

// Returns the free pages of every heap to the system now. True when something was returned;
// always false where the allocator needs no such call.
bool trimFreedMemory();

// Calls trimFreedMemory() every `interval` on a thread of its own, until destroyed.
class MemoryTrimmer {
public:
    explicit MemoryTrimmer(std::chrono::milliseconds interval);
    ~MemoryTrimmer();
    MemoryTrimmer(const MemoryTrimmer&) = delete;
    MemoryTrimmer& operator=(const MemoryTrimmer&) = delete;

    // How many trims have run so far.
    int trims() const;

private:
    void loop(std::chrono::milliseconds interval);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_trims = 0;
    std::thread m_thread;
};

}  // namespace vexal
