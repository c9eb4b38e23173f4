// Test controls under /test/: registered only with --test-controls, and answered only to
// loopback clients (404 otherwise, as if absent).
#pragma once

#include <functional>

#include <httplib.h>

#include "auth.h"
#include "faults.h"
#include "rounds.h"
#include "scheduler.h"

namespace vexal::gs {

struct TestControlContext {
    AuthService& auth;
    RoundService& rounds;
    Scheduler& scheduler;
    FaultInjector& faults;
    std::function<Millis()> clock;
};

// POST /test/force-jackpot, POST /test/expire-tokens, POST|GET|DELETE /test/faults,
// POST /test/draw-in {"seconds":S}.
void register_test_controls(httplib::Server& server, TestControlContext& ctx);

}  // namespace vexal::gs
