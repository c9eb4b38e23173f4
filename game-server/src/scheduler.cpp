/*
 * Runs the draw loop on its own thread: draw whatever is due, work out when to wake, then sleep on
 * the condition variable until that time, a poke or a stop. The mutex guards the stop_ and poked_
 * flags, through which other threads reach the loop.
 */
#include "scheduler.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "log.h"

namespace vexal::gs {

namespace {
constexpr Millis kMaxSleepMs = 60000;  // re-check at least this often (clock changes)
constexpr Millis kRetryAfterErrorMs = 1000;
}  // namespace

Scheduler::Scheduler(RoundService& rounds, std::function<void(const DrawReport&)> on_draw)
    : rounds_(rounds), on_draw_(std::move(on_draw)) {}

Scheduler::~Scheduler() { stop(); }

void Scheduler::start() {
    std::lock_guard lock(mutex_);
    // A second start while the thread exists does nothing; after stop has joined it, start can run
    // again.
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
}

void Scheduler::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    // A thread cannot join itself, so a stop called from on_draw only sets the flag and the loop
    // then ends.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Scheduler::poke() {
    {
        std::lock_guard lock(mutex_);
        poked_ = true;
    }
    cv_.notify_all();
}

void Scheduler::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The draw and on_draw run unlocked, so stop and poke can set their flags meanwhile.
        lock.unlock();
        Millis wake = 0;
        try {
            Millis now = now_ms();
            // Repeats with a fresh time, in case the next game came due during the draw.
            while (auto report = rounds_.draw_if_due(now)) {
                if (on_draw_) on_draw_(*report);
                now = now_ms();
            }
            const Millis due = rounds_.pending_due().value_or(now + kRetryAfterErrorMs);
            wake = std::min(due, now + kMaxSleepMs);
        } catch (const std::exception& e) {
            log_error(std::string("draw failed, retrying: ") + e.what());
            wake = now_ms() + kRetryAfterErrorMs;
        }
        lock.lock();
        if (stop_) break;
        const std::chrono::system_clock::time_point until{std::chrono::milliseconds{wake}};
        // The flags are tested before sleeping, so a poke made during the draw is not lost: the
        // wait returns at once and the due time is read again.
        cv_.wait_until(lock, until, [this] { return stop_ || poked_; });
        poked_ = false;
    }
}

}  // namespace vexal::gs
