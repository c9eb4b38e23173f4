#pragma once
// Giving freed heap memory back to the system while the application runs all day.
//
// glibc's allocator only returns memory at the very top of its heaps on its own; pages freed
// in the middle stay with the process. The host's main thread (which is also the browser's
// UI thread) allocates and frees in small pieces all day, so without a trim its heap only ever
// grows to its highest mark and stays there. Other platforms' allocators decommit on their own:
// there the trim does nothing.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vexal {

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
