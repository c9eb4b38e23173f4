// The keno draw: distinct numbers picked uniformly from 1..max, in draw order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vexal::gs {

inline constexpr int kBallsPerDraw = 20;
inline constexpr int kHighestNumber = 80;

// Returns a uniformly distributed integer in [0, upper_bound); upper_bound >= 1.
using UniformSource = std::function<std::uint32_t(std::uint32_t upper_bound)>;

// A uniform source backed by libsodium's cryptographic generator (randombytes_uniform).
UniformSource crypto_uniform_source();

// Draws `count` distinct numbers from 1..highest (a partial Fisher–Yates shuffle); the list
// order is the draw order. Requires 0 <= count <= highest.
std::vector<int> draw_balls(const UniformSource& uniform, int count = kBallsPerDraw,
                            int highest = kHighestNumber);

}  // namespace vexal::gs
