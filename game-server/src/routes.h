// The game server API that the pages use: sign-in, games, club and jackpot.
#pragma once

#include <functional>

#include <httplib.h>

#include "auth.h"
#include "rounds.h"
#include "store.h"

namespace vexal::gs {

struct ApiContext {
    Store& store;
    AuthService& auth;
    RoundService& rounds;
    std::function<Millis()> clock;
};

// POST /auth/login, GET /auth/me, GET /games/get_game_pending, GET /games,
// GET /games/get_game_by_id/<id>, GET /club/find-club-by-cashier,
// GET /api/jackpot/<gameId>/<clubId>. All but the login need a valid bearer token.
void register_api_routes(httplib::Server& server, ApiContext& ctx);

}  // namespace vexal::gs
