/*
 * Wraps two glibc heap controls in calls that report false elsewhere, and repeats the trim on a
 * thread that shares a mutex-guarded stop flag and counter with its owner.
 */
#include "platform/heap_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexal {

bool mapLargeBlocksApart(std::size_t bytes) {
#if defined(__GLIBC__)
    // Setting the threshold also turns off its adjustment on free.
    return mallopt(M_MMAP_THRESHOLD, int(bytes)) == 1;
#else
    (void)bytes;
    return false;
#endif
}

bool trimFreedMemory() {
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

// m_thread is declared last, so the mutex, flag and counter exist before loop uses them.
MemoryTrimmer::MemoryTrimmer(std::chrono::milliseconds interval)
    : m_thread([this, interval] { loop(interval); }) {}

MemoryTrimmer::~MemoryTrimmer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

int MemoryTrimmer::trims() const {
    std::lock_guard lock(m_mutex);
    return m_trims;
}

void MemoryTrimmer::loop(std::chrono::milliseconds interval) {
    std::unique_lock lock(m_mutex);
    // False means the interval passed without a stop, so the first trim comes one interval after
    // the start.
    while (!m_wake.wait_for(lock, interval, [this] { return m_stop; })) {
        // Unlocked during the trim so that trims() and the destructor can take the mutex
        // meanwhile.
        lock.unlock();
        trimFreedMemory();
        lock.lock();
        ++m_trims;
    }
}

}  // namespace vexal
