// Draw times: where the first round falls and where the next one falls, after a draw on
// time or after downtime (catch-up). Draw times sit on a grid of round-length slots.
#pragma once

#include "time_util.h"

namespace vexal::gs {

// The first pending game's draw time on a fresh store: the first multiple of round_ms
// (counted from the epoch) at least half a round after now.
Millis first_due(Millis now, Millis round_ms);

// The next draw time after a draw that was due at last_due and ran at `now`:
// last_due + k * round_ms for the smallest k >= 1 that lies after now. Normally k = 1;
// after downtime the slots already in the past are skipped (no games are made for them).
Millis next_due_after(Millis last_due, Millis now, Millis round_ms);

// How many whole slots next_due_after() skipped between last_due and next_due.
std::int64_t skipped_slots(Millis last_due, Millis next_due, Millis round_ms);

}  // namespace vexal::gs
