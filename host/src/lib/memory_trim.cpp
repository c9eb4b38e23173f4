/*
 * Runs malloc_trim at intervals on a background thread that sleeps on a condition variable, so
 * destruction ends the wait early.
 */
#include "lib/memory_trim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vexal {

bool trimFreedMemory()
{
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

MemoryTrimmer::MemoryTrimmer(std::chrono::milliseconds interval)
    : m_thread([this, interval] { loop(interval); })
{
}

MemoryTrimmer::~MemoryTrimmer()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the loop's test
        // and its sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

int MemoryTrimmer::trims() const
{
    std::lock_guard lock(m_mutex);
    return m_trims;
}

void MemoryTrimmer::loop(std::chrono::milliseconds interval)
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, interval, [this] { return m_stop; })) {
        // Trimming without the lock keeps trims() from blocking meanwhile.
        lock.unlock();
        trimFreedMemory();
        lock.lock();
        ++m_trims;
    }
}

}  // namespace vexal
