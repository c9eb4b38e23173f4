/*
 * Computes draw times with whole-number arithmetic and no state; each function raises a round
 * length below 1 to 1, so none divides by zero.
 */
#include "schedule.h"

#include <algorithm>

namespace vexal::gs {

namespace {
Millis floor_div(Millis a, Millis b) {
    // C++ division rounds toward zero: -1 / 1000 is 0, so one is taken off to give -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
}  // namespace

Millis first_due(Millis now, Millis round_ms) {
    round_ms = std::max<Millis>(round_ms, 1);
    // With now 1200 and rounds of 1000, earliest is 1700 and the result 2000.
    const Millis earliest = now + round_ms / 2;
    const Millis slot = floor_div(earliest + round_ms - 1, round_ms);  // ceil
    return slot * round_ms;
}

Millis next_due_after(Millis last_due, Millis now, Millis round_ms) {
    round_ms = std::max<Millis>(round_ms, 1);
    if (now < last_due) return last_due + round_ms;
    // Due at 1000, now 3500, rounds of 1000: k = 2 + 1, giving 4000. When now falls exactly on a
    // slot, the following one is taken.
    const Millis k = floor_div(now - last_due, round_ms) + 1;
    return last_due + k * round_ms;
}

std::int64_t skipped_slots(Millis last_due, Millis next_due, Millis round_ms) {
    round_ms = std::max<Millis>(round_ms, 1);
    return std::max<Millis>(0, (next_due - last_due) / round_ms - 1);
}

}  // namespace vexal::gs
