#pragma once
// Paces the reloads that recover a window whose page renderer died: the first reload comes at
// once, later ones no sooner than `minInterval` after the previous one, so a page that keeps
// crashing reloads at most once per interval instead of spinning.
#include <cstdint>
#include <optional>

namespace vexal::shell {

class ReloadThrottle {
public:
    explicit ReloadThrottle(std::int64_t minIntervalMs = 5000) : interval_(minIntervalMs) {}

    // A renderer failure at `nowMs`: the delay after which to reload, or nullopt when a reload
    // is already planned for later (the failure is covered by it).
    std::optional<std::int64_t> plan(std::int64_t nowMs);

private:
    std::int64_t interval_;
    std::optional<std::int64_t> lastReloadAt_;  // time of the last planned reload
};

}  // namespace vexal::shell
