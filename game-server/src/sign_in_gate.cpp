/*
 * Limits how many password checks run at once. enter() takes a slot, waits a bounded time for one
 * or refuses, and the Pass it returns gives the slot back through leave() when destroyed. The
 * counters are guarded by mutex_, and can_start reads them without locking, so its caller must
 * hold the mutex.
 */
#include "sign_in_gate.h"

#include <algorithm>

namespace vexal::gs {

SignInGate::SignInGate(int slots, int max_waiting, std::chrono::milliseconds max_wait,
                       int max_waiting_per_address)
    : slots_(std::max(slots, 1)),
      max_waiting_(std::max(max_waiting, 0)),
      max_waiting_per_address_(std::max(max_waiting_per_address, 0)),
      max_wait_(max_wait) {}

SignInGate::Pass::~Pass() {
    // A Pass without a gate holds no slot and gives nothing back.
    if (gate_) gate_->leave(address_);
}

bool SignInGate::can_start(const std::string& address) const {
    // An address runs one check at a time, even when other slots are free.
    return in_flight_ < slots_ && running_.count(address) == 0;
}

std::optional<SignInGate::Pass> SignInGate::enter(const std::string& address) {
    std::unique_lock lock(mutex_);
    if (!can_start(address)) {
        const auto it = waiting_of_.find(address);
        const int mine = it == waiting_of_.end() ? 0 : it->second;
        if (waiting_ >= max_waiting_ || mine >= max_waiting_per_address_) return std::nullopt;
        ++waiting_;
        ++waiting_of_[address];
        // Gives up the lock while waiting. The result is can_start's own answer, so a slot freed
        // just at the timeout still counts.
        const bool got = freed_.wait_for(lock, max_wait_, [&] { return can_start(address); });
        --waiting_;
        // Undone on success and timeout alike; erasing at zero keeps the map from growing with
        // every address seen.
        if (--waiting_of_[address] == 0) waiting_of_.erase(address);
        if (!got) return std::nullopt;
    }
    // The mutex has been held since can_start said yes, so no other thread can have taken the
    // slot.
    ++in_flight_;
    running_[address] = 1;
    return Pass(this, address);
}

void SignInGate::leave(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        --in_flight_;
        running_.erase(address);
    }
    // Waiters differ by address: wake them all, the ones that can start will.
    freed_.notify_all();
}

int SignInGate::in_flight() const {
    std::lock_guard lock(mutex_);
    return in_flight_;
}

int SignInGate::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

}  // namespace vexal::gs
