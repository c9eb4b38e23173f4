/*
 * Builds the game server from its parts and runs it. start() goes through its steps in a fixed
 * order, since each uses objects the earlier ones made: the store, then auth and rounds, then the
 * HTTP server and sign-in limits, then the routes, and last the port and threads. The parts refer
 * to each other by reference and are owned by GameServer, whose members are destroyed in reverse
 * order, the HTTP server first and the store last. Faults are applied before routing, errors are
 * turned into JSON after it.
 */
#include "server.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>

#include <httplib.h>

#include "auth.h"
#include "draw.h"
#include "faults.h"
#include "guarded_server.h"
#include "http_util.h"
#include "ids.h"
#include "log.h"
#include "rate_limit.h"
#include "rounds.h"
#include "routes.h"
#include "scheduler.h"
#include "seed.h"
#include "sign_in_gate.h"
#include "store.h"
#include "test_controls.h"

namespace vexal::gs {

namespace {

constexpr Millis kKeepAliveMs = 3000;
constexpr std::size_t kKeepAliveMaxRequests = 1000;
// 65536 bytes; the same value is given to the connection guard and to cpp-httplib.
constexpr std::size_t kMaxPayloadBytes = 64 * 1024;
// Password checks at once (each Argon2id check takes ~64 MiB), and how long a sign-in waits
// for one.
constexpr int kSignInSlots = 2;
// Applies only to sign-ins admitted to the queue. Its length is threads / 4, held between 0 and 8:
// 16 threads let 4 wait, while with 3 threads none may and a busy gate refuses at once.
constexpr auto kSignInMaxWait = std::chrono::milliseconds(2000);

// The starting point of this clock is arbitrary, so only differences between two readings mean
// anything.
Millis steady_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Builds the whole line before logging it, so a draw is one log entry. Used for the catch-up draws
// at start and, later, on the scheduler thread.
void log_draw(const DrawReport& r) {
    std::ostringstream s;
    s << "round " << r.drawn.round << " drawn (due " << format_iso8601(r.drawn.ended_at) << "):";
    for (int b : r.drawn.balls) s << ' ' << b;
    if (r.skipped_slots > 0) s << "; " << r.skipped_slots << " missed round slot(s) skipped";
    for (const auto& a : r.awards)
        s << "; jackpot " << a.amount << " won at club " << a.club_id << " by coupon #" << a.cupon;
    s << "; next round " << r.next.round << " at " << format_iso8601(r.next.ended_at);
    log_info(s.str());
}

RoundSettings round_settings(const Options& o) {
    RoundSettings settings;
    // The cast comes before the multiplication, so the product is computed in Millis.
    settings.round_ms = static_cast<Millis>(o.round_seconds) * 1000;
    settings.jackpot_chance = o.jackpot_chance;
    settings.jackpot_step = o.jackpot_step;
    return settings;
}

// Before any route: an armed fault (never on /test/*) delays the request and may replace its
// answer.
httplib::Server::HandlerResponse apply_fault(FaultInjector& faults, const httplib::Request& req,
                                             httplib::Response& res) {
    // Searching at position 0 only makes this a prefix test. Exempting these paths keeps the
    // controls reachable while a fault is armed.
    if (req.path.rfind("/test/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    const auto fault = faults.take(req.path);
    if (!fault) return httplib::Server::HandlerResponse::Unhandled;
    // The delay holds the worker that serves this request. A fault with latency alone then goes on
    // to the normal route.
    if (fault->latency_ms > 0) faults.sleep_ms(fault->latency_ms);
    if (!fault->replaces_answer()) return httplib::Server::HandlerResponse::Unhandled;
    const FaultReply reply = fault_reply(*fault);
    res.status = reply.status;
    res.set_content(reply.body, reply.content_type);
    return httplib::Server::HandlerResponse::Handled;
}

// Answers that no route gave a body to (unknown path, bad request…) get a JSON message, and a
// route that throws is logged and answers 500.
void set_error_answers(httplib::Server& routes) {
    routes.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A content type means that a body was already set, by send_error in a route for
            // instance. Without this test, a message such as "Juego no encontrado" would be
            // replaced by the default one for 404.
            if (res.has_header("Content-Type")) return httplib::Server::HandlerResponse::Unhandled;
            send_error(res, res.status, default_error_message(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    routes.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown exception";
            // An exception_ptr gives no access to its message, so it is rethrown here to be caught
            // by type. Anything not derived from std::exception keeps the text above.
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            log_error(log_text(req.method, 16) + " " + log_text(req.path) +
                      " failed: " + log_text(what, 200));
            // The client gets the general message only; the exception's text stays in the log.
            send_error(res, 500, default_error_message(500));
        });
}

}  // namespace

GameServer::GameServer(Options options) : options_(std::move(options)) {
    // Settled at construction, so that data_file() gives the right path even before start().
    if (options_.data_dir.empty()) options_.data_dir = default_data_dir();
}

// Ends the threads before the members they use are destroyed; also fine on a server that was never
// started.
GameServer::~GameServer() { stop(); }

std::filesystem::path GameServer::data_file() const {
    return std::filesystem::path(options_.data_dir) / kDataFileName;
}

void GameServer::start() {
    // running_ becomes true only at the end of serve(), so a start that threw does not count as
    // running.
    if (running_) return;
    set_log_quiet(options_.quiet);
    // libsodium has to be initialised before its functions are used, and open_store may already
    // hash a password while seeding.
    ensure_sodium();
    open_store();
    start_rounds();
    set_up_http();
    register_routes();
    serve();
}

void GameServer::open_store() {
    std::error_code ec;
    // Returns true only when a folder was made, so one that already existed keeps its permissions.
    const bool created = std::filesystem::create_directories(options_.data_dir, ec);
    if (ec)
        throw std::runtime_error("cannot create the data folder " + options_.data_dir + ": " +
                                 ec.message());
    if (created)  // it holds the password hash: owner only
        std::filesystem::permissions(options_.data_dir, std::filesystem::perms::owner_all, ec);
    store_ = std::make_unique<Store>(data_file());

    const SeedResult seed = seed_store(*store_, options_.cashier);
    if (seed.cashier_created)
        log_info("seeded the cashier account \"" + log_text(seed.cashier_username) + "\"");
    if (seed.credentials_changed)
        log_info("cashier credentials set to user \"" + log_text(seed.cashier_username) +
                 "\" (earlier tokens revoked)");
}

void GameServer::start_rounds() {
    auth_ = std::make_unique<AuthService>(*store_, options_.token_ttl_seconds * 1000);
    rounds_ = std::make_unique<RoundService>(*store_, round_settings(options_),
                                             crypto_uniform_source(), random_unit);

    // Catch up before answering anyone: a pending game left in the past is drawn now.
    rounds_->ensure_pending(now_ms());
    while (auto report = rounds_->draw_if_due(now_ms())) log_draw(*report);

    // Only built here; its thread starts in serve(). The catch-up draws above therefore have no
    // second thread drawing beside them.
    scheduler_ = std::make_unique<Scheduler>(*rounds_, log_draw);
    faults_ = std::make_unique<FaultInjector>();
}

void GameServer::set_up_http() {
    ConnectionLimits limits;
    limits.request.max_body_bytes = kMaxPayloadBytes;
    limits.idle_ms = kKeepAliveMs;
    limits.max_requests = kKeepAliveMaxRequests;
    http_ = std::make_unique<GuardedServer>(limits, options_.threads);
    httplib::Server& routes = http_->routes();
    // The library's own body limit too, in case a request reaches it some other way.
    routes.set_payload_max_length(kMaxPayloadBytes);

    // Burst is the number of attempts an address may make in a row, and the second value its rate
    // per minute.
    sign_in_rate_ = std::make_unique<AddressRateLimiter>(
        RateRule{static_cast<double>(options_.sign_in_burst),
                 static_cast<double>(options_.sign_in_per_minute)});
    // Waiting sign-ins hold workers: at most a quarter of them wait.
    sign_in_gate_ = std::make_unique<SignInGate>(
        kSignInSlots, std::clamp(options_.threads / 4, 0, 8), kSignInMaxWait);

    // Runs for every request that reaches routing, unknown paths included. It goes through this,
    // so faults_ must exist before serving starts.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return apply_fault(*faults_, req, res);
    });
    set_error_answers(routes);
}

void GameServer::register_routes() {
    httplib::Server& routes = http_->routes();
    // Kept as a member because the route handlers hold a reference to it after this method
    // returns. The objects it refers to must exist by now, including the two sign-in limits from
    // set_up_http.
    api_ctx_ = std::make_unique<ApiContext>(ApiContext{
        *store_, *auth_, *rounds_, now_ms, *sign_in_rate_, *sign_in_gate_, steady_now_ms});
    register_api_routes(routes, *api_ctx_);
    // Without the option the test routes are not registered at all.
    if (options_.test_controls) {
        test_ctx_ = std::make_unique<TestControlContext>(
            TestControlContext{*auth_, *rounds_, *scheduler_, *faults_, now_ms});
        register_test_controls(routes, *test_ctx_);
    }
}

void GameServer::serve() {
    std::string why;
    // Port 0 asks for any free port, so the result is kept as the real one. Zero or less means
    // failure, with the reason in why.
    port_ = http_->listen(options_.host, options_.port, why);
    if (port_ <= 0)
        throw std::runtime_error(
            "cannot listen on " + options_.host +
            (options_.port == 0 ? " (any port)" : ":" + std::to_string(options_.port)) + ": " +
            why);

    // The port is bound first, so a taken port throws before any draw thread or worker has
    // started.
    scheduler_->start();
    http_->start();
    running_ = true;

    log_info("listening on http://" + options_.host + ":" + std::to_string(port_) + " — data " +
             data_file().string() + ", rounds of " + std::to_string(options_.round_seconds) + " s" +
             (options_.test_controls ? ", test controls on" : ""));
}

void GameServer::stop() {
    // start() may have failed after the scheduler's thread was running, so that is stopped here
    // too. On a scheduler that never started, stop does nothing harmful.
    if (!running_) {
        if (scheduler_) scheduler_->stop();
        return;
    }
    running_ = false;
    // Comes before the HTTP server's stop, because apply_fault may be sleeping on a worker at this
    // moment.
    if (faults_) faults_->shutdown();
    if (http_) http_->stop();
    if (scheduler_) scheduler_->stop();
    log_info("stopped");
}

}  // namespace vexal::gs
