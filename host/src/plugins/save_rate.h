#pragma once
// How often one window's saves may write: a token bucket of `burst` saves that refills at
// `perSecond`. Plain class over the time it is given, so that it is tested without sleeping.
#include <chrono>

namespace vexal::plugins {

class SaveRate {
public:
    using Clock = std::chrono::steady_clock;

    SaveRate(int perSecond, int burst, Clock::time_point now);

    // Takes one save when there is one; false (nothing taken) when the bucket is empty.
    bool take(Clock::time_point now);
    // How long from `now` until take() succeeds (zero when it would now).
    Clock::duration untilNext(Clock::time_point now) const;

private:
    Clock::duration creditAt(Clock::time_point now) const;

    // The bucket holds time: one save costs `m_interval`, and it holds at most `m_capacity`.
    Clock::duration m_interval;
    Clock::duration m_capacity;
    Clock::duration m_credit;
    Clock::time_point m_last;
};

}  // namespace vexal::plugins
