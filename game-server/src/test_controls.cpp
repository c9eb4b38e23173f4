/*
 * Adds HTTP routes that let a test steer a running server: force a jackpot, expire tokens, arm or
 * clear faults, and move the pending draw. Each handler is wrapped in a loopback check that runs
 * before it, then acts on the services in the shared context and answers in JSON. The handlers
 * hold that context by reference, so it must outlive the server's use of them.
 */
#include "test_controls.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "client_address.h"
#include "http_util.h"
#include "json_mapping.h"

namespace vexal::gs {

using json = nlohmann::ordered_json;
using Req = httplib::Request;
using Res = httplib::Response;

namespace {

// Answers 404 (as if the route did not exist) to clients that are not on the loopback.
httplib::Server::Handler loopback_only(httplib::Server::Handler handler) {
    return [handler = std::move(handler)](const Req& req, Res& res) {
        if (!is_loopback_address(client_address(req))) {
            send_error(res, 404, default_error_message(404));
            return;
        }
        handler(req, res);
    };
}

// An empty body reads as an empty object, and malformed text gives a discarded value instead of an
// exception, so callers must test is_discarded() before using the result.
json parse_body(const Req& req) {
    if (req.body.empty()) return json::object();
    return json::parse(req.body, nullptr, false);
}

}  // namespace

void register_test_controls(httplib::Server& server, TestControlContext& ctx) {
    server.Post("/test/force-jackpot", loopback_only([&ctx](const Req&, Res& res) {
                    ctx.rounds.force_jackpot_next_draw();
                    send_json(res, 200, json{{"forced", true}});
                }));

    server.Post("/test/expire-tokens", loopback_only([&ctx](const Req&, Res& res) {
                    const int n = ctx.auth.expire_all(ctx.clock());
                    send_json(res, 200, json{{"expired", n}});
                }));

    server.Post("/test/faults", loopback_only([&ctx](const Req& req, Res& res) {
                    const json body = parse_body(req);
                    if (body.is_discarded()) {
                        send_error(res, 400, "El cuerpo no es JSON");
                        return;
                    }
                    auto parsed = parse_fault_spec(body);
                    // The parse result holds either an error text or a spec; nothing is armed when
                    // it is the error.
                    if (auto* err = std::get_if<std::string>(&parsed)) {
                        send_error(res, 400, *err);
                        return;
                    }
                    ctx.faults.arm(std::get<FaultSpec>(parsed));
                    send_json(res, 200, ctx.faults.state());
                }));
    server.Get("/test/faults", loopback_only([&ctx](const Req&, Res& res) {
                   send_json(res, 200, ctx.faults.state());
               }));
    server.Delete("/test/faults", loopback_only([&ctx](const Req&, Res& res) {
                      ctx.faults.clear();
                      send_json(res, 200, ctx.faults.state());
                  }));

    server.Post("/test/draw-in", loopback_only([&ctx](const Req& req, Res& res) {
                    const json body = parse_body(req);
                    // The order matters: the key must exist before it is indexed, and be a number
                    // before get<double>() runs, which throws on other types. Both ends, 0 and
                    // 86400, are accepted.
                    if (body.is_discarded() || !body.is_object() || !body.contains("seconds") ||
                        !body["seconds"].is_number() || !(body["seconds"].get<double>() >= 0) ||
                        body["seconds"].get<double>() > 86400) {
                        send_error(res, 400, "Se requiere seconds entre 0 y 86400");
                        return;
                    }
                    // Seconds may be fractional: 1.5 becomes 1500 ms.
                    const auto delay =
                        static_cast<Millis>(std::llround(body["seconds"].get<double>() * 1000.0));
                    const auto game = ctx.rounds.set_pending_due(ctx.clock() + delay);
                    // The due time is changed before the poke, so a scheduler that wakes on it can
                    // already see the new value.
                    ctx.scheduler.poke();
                    if (!game) {
                        send_error(res, 409, "No hay juego pendiente");
                        return;
                    }
                    send_json(res, 200, game_json(*game));
                }));
}

}  // namespace vexal::gs
