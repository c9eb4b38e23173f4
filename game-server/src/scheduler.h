// The draw scheduler: one thread that sleeps until the pending game's draw time and draws it
// then (to the millisecond), so a display's "00:00" matches the draw.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "rounds.h"

namespace vexal::gs {

class Scheduler {
public:
    // on_draw is called (on the scheduler thread) after each draw, e.g. to log it.
    Scheduler(RoundService& rounds, std::function<void(const DrawReport&)> on_draw);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void start();
    void stop();
    // Re-reads the pending game's draw time now (after it was moved).
    void poke();

private:
    void run();

    RoundService& rounds_;
    std::function<void(const DrawReport&)> on_draw_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool poked_ = false;
};

}  // namespace vexal::gs
