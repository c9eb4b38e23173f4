// The game server API that the pages use: sign-in, games, club and jackpot.
#pragma once

#include <functional>

#include <httplib.h>

#include "auth.h"
#include "rate_limit.h"
#include "rounds.h"
#include "sign_in_gate.h"
#include "store.h"

namespace vexal::gs {

struct ApiContext {
    Store& store;
    AuthService& auth;
    RoundService& rounds;
    std::function<Millis()> clock;
    AddressRateLimiter& sign_in_rate;      // attempts per client address
    SignInGate& sign_in_gate;              // password checks at once
    std::function<Millis()> steady_clock;  // for the rate: never jumps
};

// POST /auth/login, GET /auth/me, GET /games/get_game_pending, GET /games,
// GET /games/get_game_by_id/<id>, GET /club/find-club-by-cashier,
// GET /api/jackpot/<gameId>/<clubId>. All but the login need a valid bearer token. Ids in
// paths must pass is_valid_id (400 otherwise); the jackpot of a club other than the caller's
// is 404, as for a club that does not exist. Sign-ins past the address's rate, or finding no
// free password check, get 429 with Retry-After.
void register_api_routes(httplib::Server& server, ApiContext& ctx);

}  // namespace vexal::gs
