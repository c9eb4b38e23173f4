/*
 * Tracks one outstanding probe by its send time; once overdue it is forgotten, so the next tick
 * probes again.
 */
#include "shell/hang_watch.h"

namespace vexal::shell {

HangWatch::Step HangWatch::tick(std::int64_t nowMs) {
    if (!outSince_) {
        outSince_ = nowMs;
        return Step::Probe;
    }
    if (nowMs - *outSince_ < limit_) return Step::Wait;
    outSince_.reset();
    return Step::Hung;
}

}  // namespace vexal::shell
