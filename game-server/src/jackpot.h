// The club's progressive jackpot: growth per drawn round, the hit decision, the reset.
#pragma once

#include <cstdint>
#include <optional>

namespace vexal::gs {

struct JackpotRule {
    std::int64_t initial = 500;  // configuration.valueInitial: the value after a reset
    std::int64_t min = 50000;    // jackpot.min: a random hit is possible only from here on
    std::int64_t max = 250000;   // jackpot.max: growth stops here
    std::int64_t step = 2500;    // growth per drawn round
};

// The value after one more drawn round: value + step, capped at max (never below initial).
std::int64_t grow_jackpot(std::int64_t value, const JackpotRule& rule);

// Whether a round whose grown value is `value` awards the jackpot: always when forced;
// otherwise only when value >= rule.min and roll (uniform in [0,1)) < chance.
bool jackpot_hits(std::int64_t value, const JackpotRule& rule, double chance, bool forced,
                  double roll);

struct RoundJackpot {
    std::int64_t value_after = 0;         // the club's jackpot value once the round is settled
    std::optional<std::int64_t> awarded;  // the amount won, when the round hit
};

// One drawn round: grow, then, when it hits, award the grown value and reset to initial.
RoundJackpot settle_round(std::int64_t value, const JackpotRule& rule, bool hit);

}  // namespace vexal::gs
