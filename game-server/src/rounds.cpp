/*
 * Keeps the chain of rounds going: one pending game waits for its due time, is drawn, and is
 * followed by the next. ensure_pending supplies the pending game when there is none, and
 * draw_if_due then finishes it, settles each club's jackpot and inserts its successor in a single
 * store write. Times are passed in by the caller, and randomness comes from the sources given at
 * construction.
 */
#include "rounds.h"

#include <algorithm>

#include "ids.h"
#include "jackpot.h"
#include "schedule.h"

namespace vexal::gs {

RoundService::RoundService(Store& store, RoundSettings settings, UniformSource uniform,
                           std::function<double()> unit_random)
    : store_(store),
      settings_(settings),
      uniform_(std::move(uniform)),
      unit_random_(std::move(unit_random)) {}

Game RoundService::make_pending(std::int64_t round, Millis due) const {
    Game g;
    g.id = random_hex_id();
    g.name = kGameName;
    g.status = kStatusPending;
    g.round = round;
    g.started_at = due - settings_.round_ms;
    g.ended_at = due;
    return g;
}

Game RoundService::ensure_pending(Millis now) {
    return store_.write([&](Tx& tx) {
        if (auto p = tx.pending_game()) {
            // A due time more than one round ahead, as after the clock was set back, would stall
            // the draws, so it is planned anew. An overdue game is left as it is for draw_if_due.
            if (p->ended_at - now > settings_.round_ms) {
                p->ended_at = first_due(now, settings_.round_ms);
                p->started_at = p->ended_at - settings_.round_ms;
                tx.set_game_times(p->id, p->started_at, p->ended_at);
            }
            return *p;
        }
        // Numbering goes on from the last drawn game, or starts at 1 when there is none.
        const auto last = tx.drawn_games(1);
        Game g = last.empty()
                     ? make_pending(1, first_due(now, settings_.round_ms))
                     : make_pending(last.front().round + 1,
                                    next_due_after(last.front().ended_at, now, settings_.round_ms));
        tx.insert_game(g);
        return g;
    });
}

std::optional<DrawReport> RoundService::draw_if_due(Millis now) {
    // Read once before the write, so the same answer holds for every club in this draw.
    const bool forced = forced_draws_.load() > 0;
    auto report = store_.write([&](Tx& tx) -> std::optional<DrawReport> {
        auto pending = tx.pending_game();
        if (!pending || pending->ended_at > now) return std::nullopt;

        DrawReport r;
        r.drawn = *pending;
        r.drawn.status = kStatusFinished;
        r.drawn.balls = draw_balls(uniform_);
        tx.finish_game(r.drawn.id, r.drawn.status, r.drawn.balls);

        for (const Club& club : tx.clubs()) {
            const JackpotRule rule{club.configuration.value_initial, club.jackpot_min,
                                   club.jackpot_max, settings_.jackpot_step};
            // The chance is judged on the grown jackpot, while settle_round below is given the
            // stored value. One random number is taken per club, even when the hit is forced.
            const bool hit = jackpot_hits(grow_jackpot(club.jackpot_value, rule), rule,
                                          settings_.jackpot_chance, forced, unit_random_());
            const RoundJackpot settled = settle_round(club.jackpot_value, rule, hit);
            tx.set_jackpot_value(club.id, settled.value_after);
            if (settled.awarded) {
                JackpotAward a;
                a.id = random_hex_id();
                a.game_id = r.drawn.id;
                a.game = r.drawn.name;
                a.club_id = club.id;
                a.amount = *settled.awarded;
                a.cupon = random_digits(6);
                a.ticket_id = random_hex_id();
                // The draw's due time, not `now`, so a late draw still dates its awards to its own
                // slot.
                a.created_at = r.drawn.ended_at;
                tx.insert_award(a);
                r.awards.push_back(std::move(a));
            }
        }

        // Counted from the drawn game's due time, so lateness doesn't shift the schedule. Skipped
        // slots are reported but use up no round numbers: the next game is always one higher.
        const Millis next_due = next_due_after(r.drawn.ended_at, now, settings_.round_ms);
        r.skipped_slots = skipped_slots(r.drawn.ended_at, next_due, settings_.round_ms);
        r.next = make_pending(r.drawn.round + 1, next_due);
        tx.insert_game(r.next);
        return r;
    });
    // Cleared only after a draw went through; a call that finds nothing due leaves the request
    // standing. Several requests are used up by one draw.
    if (report && forced) forced_draws_.store(0);
    return report;
}

std::optional<Millis> RoundService::pending_due() {
    return store_.read([](Tx& tx) -> std::optional<Millis> {
        if (auto p = tx.pending_game()) return p->ended_at;
        return std::nullopt;
    });
}

std::optional<Game> RoundService::set_pending_due(Millis due) {
    return store_.write([&](Tx& tx) -> std::optional<Game> {
        auto p = tx.pending_game();
        if (!p) return std::nullopt;
        p->ended_at = due;
        // Keeps the start from falling after the end: a game from 100 to 400 moved to due 50 also
        // starts at 50.
        p->started_at = std::min(p->started_at, due);
        tx.set_game_times(p->id, p->started_at, p->ended_at);
        return p;
    });
}

}  // namespace vexal::gs
