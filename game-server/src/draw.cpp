/*
 * Shuffles only the first `count` places of a pool holding 1..highest, so no number can repeat and
 * no draw is retried.
 */
#include "draw.h"

#include <numeric>
#include <stdexcept>
#include <utility>

#include <sodium.h>

namespace vexal::gs {

UniformSource crypto_uniform_source() {
    return [](std::uint32_t upper_bound) { return randombytes_uniform(upper_bound); };
}

std::vector<int> draw_balls(const UniformSource& uniform, int count, int highest) {
    if (count < 0 || highest < 1 || count > highest)
        throw std::invalid_argument("draw_balls: bad count");
    std::vector<int> pool(static_cast<std::size_t>(highest));
    std::iota(pool.begin(), pool.end(), 1);
    // With highest 5 and picks 3 then 2, the pool 1 2 3 4 5 becomes 4 2 3 1 5, then 4 1 3 2 5: the
    // draw is 4, 1.
    for (int i = 0; i < count; ++i) {
        const auto remaining = static_cast<std::uint32_t>(highest - i);
        std::uint32_t pick = uniform(remaining);
        if (pick >= remaining) pick = remaining - 1;  // guard against a misbehaving source
        std::swap(pool[static_cast<std::size_t>(i)], pool[static_cast<std::size_t>(i) + pick]);
    }
    pool.resize(static_cast<std::size_t>(count));
    return pool;
}

}  // namespace vexal::gs
