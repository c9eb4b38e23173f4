/*
 * Limits saves by stored time: credit grows with the clock up to a capacity, and a granted save
 * spends one interval of it.
 */
#include "plugins/save_rate.h"

#include <algorithm>

namespace vexal::plugins {

// Values below 1 count as 1, which also avoids dividing by zero; perSecond 2 gives an interval of
// 500 ms.
SaveRate::SaveRate(int perSecond, int burst, Clock::time_point now)
    : m_interval(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
                 std::max(perSecond, 1)),
      m_capacity(m_interval * std::max(burst, 1)),
      m_credit(m_capacity),
      m_last(now) {}

SaveRate::Clock::duration SaveRate::creditAt(Clock::time_point now) const {
    // A clock read earlier than the last one adds nothing (never takes credit away).
    const Clock::duration passed = std::max(now - m_last, Clock::duration::zero());
    return std::min(m_capacity, m_credit + passed);
}

bool SaveRate::take(Clock::time_point now) {
    const Clock::duration credit = creditAt(now);
    // Credit is banked even on a refusal, because m_last moves on and the time passed would
    // otherwise be lost.
    m_credit = credit;
    m_last = std::max(now, m_last);
    if (credit < m_interval) return false;
    m_credit -= m_interval;
    return true;
}

SaveRate::Clock::duration SaveRate::untilNext(Clock::time_point now) const {
    return std::max(m_interval - creditAt(now), Clock::duration::zero());
}

}  // namespace vexal::plugins
