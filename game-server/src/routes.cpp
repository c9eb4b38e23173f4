/*
 * Answers the API requests as JSON: a handler reads the store, or goes through the auth or rounds
 * service, then sends the record's JSON or an error. register_api_routes binds the handlers to
 * their paths, and every one but login is wrapped by authed, which turns the bearer token into a
 * User first. The handlers keep no state of their own. They share one ApiContext by reference, so
 * it must outlive the server's routes. Login runs in a fixed order: body check, address rate,
 * gate, then the password check.
 */
#include "routes.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "client_address.h"
#include "http_util.h"
#include "json_mapping.h"
#include "request_checks.h"

namespace vexal::gs {

using json = nlohmann::ordered_json;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

constexpr int kDefaultGamesLimit = 10;
constexpr int kMaxGamesLimit = 100;

// A route's handler, for a signed-in user.
using AuthedHandler = void (*)(ApiContext& ctx, const Req& req, Res& res, const User& user);

// Wraps a handler so that it runs only for a valid bearer token; 401 otherwise.
httplib::Server::Handler authed(ApiContext& ctx, AuthedHandler handler) {
    // The token is checked again on each request, against the current clock. The handler gets the
    // user by reference, valid only during the call.
    return [&ctx, handler](const Req& req, Res& res) {
        const auto token = bearer_token(req.get_header_value("Authorization"));
        if (!token) {
            send_error(res, 401, "Falta el token de acceso");
            return;
        }
        const auto user = ctx.auth.authenticate(*token, ctx.clock());
        if (!user) {
            send_error(res, 401, "Sesión expirada o token inválido");
            return;
        }
        handler(ctx, req, res, *user);
    };
}

void too_many(Res& res, Millis wait_ms) {
    // Rounds the wait up to whole seconds, so that a client is not told to return too early: 1500
    // ms gives (1500 + 999) / 1000 = 2. A wait of 0 still gives 1.
    res.set_header("Retry-After", std::to_string(std::max<Millis>(1, (wait_ms + 999) / 1000)));
    send_error(res, 429, default_error_message(429));
}

void login(ApiContext& ctx, const Req& req, Res& res) {
    // With exceptions off, malformed JSON comes back as a discarded value and gets the 400 below;
    // a throw would end in the server's general 500 answer.
    const json body = json::parse(req.body, nullptr, false);
    // The order of the tests matters: body is const, so reading a missing key is undefined, and
    // get_ref throws when the value is not a string. Presence is tested first, then type, then
    // content.
    if (body.is_discarded() || !body.is_object() || !body.contains("username") ||
        !body.contains("password") || !body["username"].is_string() ||
        !body["password"].is_string() ||
        !is_valid_username(body["username"].get_ref<const std::string&>()) ||
        !is_valid_password(body["password"].get_ref<const std::string&>())) {
        send_error(res, 400, "Se requieren username y password");
        return;
    }
    // Each attempt costs a slow password check: count it against the client's address first,
    // then wait for a free check.
    const std::string address = address_key(client_address(req));
    // A correct sign-in uses up an attempt just as a failed one does, but a malformed body has
    // already returned and costs nothing. The steady clock keeps changes of the system time out of
    // the rate.
    if (!ctx.sign_in_rate.try_take(address, ctx.steady_clock())) {
        too_many(res, ctx.sign_in_rate.wait_ms(address, ctx.steady_clock()));
        return;
    }
    // The pass holds its slot until login returns, whichever way it returns, so it must stay a
    // named local: a temporary would free the slot before the password check.
    const auto pass = ctx.sign_in_gate.enter(address);
    if (!pass) {
        too_many(res, 1000);
        return;
    }
    const auto token = ctx.auth.login(body["username"].get<std::string>(),
                                      body["password"].get<std::string>(), ctx.clock());
    // The message does not say whether the username or the password was wrong.
    if (!token) {
        send_error(res, 401, "Credenciales inválidas");
        return;
    }
    send_json(res, 200,
              json{{"access_token", *token},
                   {"token_type", "Bearer"},
                   {"expires_in", ctx.auth.token_ttl_ms() / 1000}});
}

// A bad limit never fails the request: "abc", "12x", "0", an empty value or a number too big for
// int all give 10, while 500 is cut to 100.
int games_limit(const Req& req) {
    if (!req.has_param("limit")) return kDefaultGamesLimit;
    const std::string v = req.get_param_value("limit");
    int n = 0;
    // from_chars stops at the first character that is not part of the number, so ptr must be
    // compared with the end to catch "12x".
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc{} || ptr != v.data() + v.size() || n < 1) return kDefaultGamesLimit;
    return std::min(n, kMaxGamesLimit);
}

void me(ApiContext&, const Req&, Res& res, const User& user) {
    send_json(res, 200, user_json(user));
}

void pending_game(ApiContext& ctx, const Req&, Res& res, const User&) {
    auto pending = ctx.store.read([](Tx& tx) { return tx.pending_game(); });
    // Creates the game when none is pending, so this route has no "not found" answer.
    if (!pending) pending = ctx.rounds.ensure_pending(ctx.clock());
    send_json(res, 200, game_json(*pending));
}

void drawn_games(ApiContext& ctx, const Req& req, Res& res, const User&) {
    const int limit = games_limit(req);
    const auto games = ctx.store.read([&](Tx& tx) { return tx.drawn_games(limit); });
    // Made an array explicitly: a default json value is null, and that is what a store without
    // drawn games would answer.
    json list = json::array();
    for (const auto& g : games) list.push_back(game_json(g));
    send_json(res, 200, list);
}

void game_by_id(ApiContext& ctx, const Req& req, Res& res, const User&) {
    const std::string id = req.matches[1];
    if (!is_valid_id(id)) {
        send_error(res, 400, "Identificador inválido");
        return;
    }
    const auto game = ctx.store.read([&](Tx& tx) { return tx.game_by_id(id); });
    if (!game) {
        send_error(res, 404, "Juego no encontrado");
        return;
    }
    send_json(res, 200, game_json(*game));
}

void cashier_club(ApiContext& ctx, const Req&, Res& res, const User& user) {
    // The club id comes from the signed-in user, not from the request, so a cashier can only read
    // their own club.
    const auto club = ctx.store.read([&](Tx& tx) { return tx.club_by_id(user.club_id); });
    if (!club) {
        send_error(res, 404, "El cajero no tiene club");
        return;
    }
    send_json(res, 200, club_json(*club));
}

void jackpot(ApiContext& ctx, const Req& req, Res& res, const User& user) {
    const std::string game_id = req.matches[1];
    const std::string club_id = req.matches[2];
    if (!is_valid_id(game_id) || !is_valid_id(club_id)) {
        send_error(res, 400, "Identificador inválido");
        return;
    }
    // Only the caller's own club: any other id, existing or not, is not found, so that the
    // answer tells nothing about other clubs.
    if (club_id != user.club_id) {
        send_error(res, 404, default_error_message(404));
        return;
    }
    // Both records are read in one store call, so that they belong together. The game is needed
    // only when there is no award, and may be absent.
    const auto [award, game] = ctx.store.read([&](Tx& tx) {
        return std::make_pair(tx.award_for(game_id, club_id), tx.game_by_id(game_id));
    });
    if (award) {
        send_json(res, 200, award_json(*award));
        return;
    }
    // No winner: a record with every field and an empty ticketId. Its createdAt is the game's
    // draw time, so that asking again answers the same record.
    send_json(res, 200, no_award_json(game_id, club_id, game ? game->ended_at : ctx.clock()));
}

}  // namespace

// The parentheses in a path are regex groups that reach the handler as req.matches:
// /api/jackpot/A/B gives matches[1] = A and matches[2] = B. [^/]+ keeps a group within one path
// segment and never empty.
void register_api_routes(httplib::Server& server, ApiContext& ctx) {
    server.Post("/auth/login", [&ctx](const Req& req, Res& res) { login(ctx, req, res); });
    server.Get("/auth/me", authed(ctx, me));
    server.Get("/games/get_game_pending", authed(ctx, pending_game));
    server.Get("/games", authed(ctx, drawn_games));
    server.Get(R"(/games/get_game_by_id/([^/]+))", authed(ctx, game_by_id));
    server.Get("/club/find-club-by-cashier", authed(ctx, cashier_club));
    server.Get(R"(/api/jackpot/([^/]+)/([^/]+))", authed(ctx, jackpot));
}

}  // namespace vexal::gs
