/*
 * Books each reload by its due time: 5000 ms apart, failures at 0, 1000 and 2000 give 0, 4000 and
 * nullopt.
 */
#include "shell/reload_throttle.h"

#include <algorithm>

namespace vexal::shell {

std::optional<std::int64_t> ReloadThrottle::plan(std::int64_t nowMs) {
    if (lastReloadAt_ && *lastReloadAt_ > nowMs) return std::nullopt;
    const std::int64_t due = lastReloadAt_ ? std::max(nowMs, *lastReloadAt_ + interval_) : nowMs;
    lastReloadAt_ = due;
    return due - nowMs;
}

}  // namespace vexal::shell
