// The whole game server: store, seed, rounds and their scheduler, auth, HTTP routes,
// fault injection and test controls. Used by main() and, in-process, by the tests.
#pragma once

#include <filesystem>
#include <memory>

#include "options.h"

namespace vexal::gs {

class Store;
class AuthService;
class RoundService;
class Scheduler;
class FaultInjector;
class GuardedServer;
class AddressRateLimiter;
class SignInGate;
struct ApiContext;
struct TestControlContext;

inline constexpr const char* kDataFileName = "game-server.sqlite3";

class GameServer {
public:
    explicit GameServer(Options options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the data file, seeds it, catches up on missed rounds, binds and starts serving.
    // Throws std::runtime_error when any of it fails (e.g. the port is taken).
    void start();
    // Stops serving and drawing; idempotent.
    void stop();

    int port() const { return port_; }  // the bound port (useful with --port 0)
    const Options& options() const { return options_; }
    std::filesystem::path data_file() const;

private:
    // The steps of start(), in order.
    void open_store();    // the data folder and file, seeded
    void start_rounds();  // auth, rounds (caught up), the scheduler, fault injection
    void set_up_http();   // the guard and cpp-httplib's server, sign-in limits, error answers
    void register_routes();
    void serve();  // binds, starts the scheduler and the workers

    Options options_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<RoundService> rounds_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<FaultInjector> faults_;
    std::unique_ptr<ApiContext> api_ctx_;
    std::unique_ptr<TestControlContext> test_ctx_;
    std::unique_ptr<AddressRateLimiter> sign_in_rate_;
    std::unique_ptr<SignInGate> sign_in_gate_;
    std::unique_ptr<GuardedServer> http_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace vexal::gs
