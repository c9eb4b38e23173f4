/*
 * Works out the jackpot as pure arithmetic on the values passed in, with settle_round building on
 * grow_jackpot.
 */
#include "jackpot.h"

#include <algorithm>

namespace vexal::gs {

std::int64_t grow_jackpot(std::int64_t value, const JackpotRule& rule) {
    const std::int64_t grown = std::max(value, rule.initial) + std::max<std::int64_t>(rule.step, 0);
    // With the default rule 249000 grows to 251500 and is cut to 250000; an initial above max wins
    // over max.
    return std::max(rule.initial, std::min(grown, std::max(rule.max, rule.initial)));
}

bool jackpot_hits(std::int64_t value, const JackpotRule& rule, double chance, bool forced,
                  double roll) {
    if (forced) return true;
    return value >= rule.min && roll < chance;
}

RoundJackpot settle_round(std::int64_t value, const JackpotRule& rule, bool hit) {
    const std::int64_t grown = grow_jackpot(value, rule);
    if (hit) return {rule.initial, grown};
    return {grown, std::nullopt};
}

}  // namespace vexal::gs
