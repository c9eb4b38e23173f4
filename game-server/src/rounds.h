// The rounds: exactly one pending game at a time; at its draw time it is drawn (20 distinct
// numbers), every club's jackpot is settled, and the next pending game is created.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "common/facts.h"
#include "draw.h"
#include "records.h"
#include "store.h"

namespace vexal::gs {

struct RoundSettings {
    Millis round_ms = static_cast<Millis>(facts::kRoundSeconds) * 1000;
    double jackpot_chance = 0.05;
    std::int64_t jackpot_step = 2500;
};

struct DrawReport {
    Game drawn;                        // the game just drawn (its endedAt is its due time)
    Game next;                         // the new pending game
    std::int64_t skipped_slots = 0;    // round slots passed over during downtime
    std::vector<JackpotAward> awards;  // jackpot winners of this draw, one per winning club
};

class RoundService {
public:
    RoundService(Store& store, RoundSettings settings, UniformSource uniform,
                 std::function<double()> unit_random);

    // Creates the first pending game on a fresh store; returns the pending game. A pending
    // game more than one round ahead (the round length was shortened since it was made) is
    // moved to the first slot of the current round length.
    Game ensure_pending(Millis now);

    // When the pending game is due (its draw time <= now), draws it and creates the next
    // pending game on the first round slot after now (catch-up after downtime: the late game
    // is drawn, the slots missed meanwhile are skipped). Otherwise nothing.
    std::optional<DrawReport> draw_if_due(Millis now);

    std::optional<Millis> pending_due();

    // Test control: the next draw awards the jackpot at every club.
    void force_jackpot_next_draw() { forced_draws_.store(1); }
    bool jackpot_forced() const { return forced_draws_.load() > 0; }

    // Test control: moves the pending game's draw time (its startedAt stays at or before it).
    // Returns the updated game.
    std::optional<Game> set_pending_due(Millis due);

    const RoundSettings& settings() const { return settings_; }

private:
    Game make_pending(std::int64_t round, Millis due) const;

    Store& store_;
    RoundSettings settings_;
    UniformSource uniform_;
    std::function<double()> unit_random_;
    std::atomic<int> forced_draws_{0};
};

}  // namespace vexal::gs
