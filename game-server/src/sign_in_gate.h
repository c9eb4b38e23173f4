// Bounds the password checks running at once: each Argon2id check takes ~64 MiB and a core.
// One client address runs one check at a time, so a flood from one address can never take every
// slot. A sign-in that cannot start at once waits a little, in a waiting line of bounded length
// (overall and per address); past that line, or past the wait, it is turned away.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vexal::gs {

class SignInGate {
public:
    SignInGate(int slots, int max_waiting, std::chrono::milliseconds max_wait,
               int max_waiting_per_address = 2);

    // Holds one slot while it lives.
    class Pass {
    public:
        Pass(Pass&& other) noexcept : gate_(other.gate_), address_(std::move(other.address_)) {
            other.gate_ = nullptr;
        }
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        ~Pass();

    private:
        friend class SignInGate;
        Pass(SignInGate* gate, std::string address) : gate_(gate), address_(std::move(address)) {}
        SignInGate* gate_;
        std::string address_;
    };

    // A slot for a check on behalf of `address`, after waiting at most max_wait; nothing when
    // the waiting line (or the address's share of it) is full or the wait ran out.
    std::optional<Pass> enter(const std::string& address);

    int in_flight() const;
    int waiting() const;
    int slots() const { return slots_; }

private:
    void leave(const std::string& address);
    bool can_start(const std::string& address) const;

    const int slots_;
    const int max_waiting_;
    const int max_waiting_per_address_;
    const std::chrono::milliseconds max_wait_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int in_flight_ = 0;
    int waiting_ = 0;
    std::map<std::string, int> running_;  // per address: 0 or 1
    std::map<std::string, int> waiting_of_;
};

}  // namespace vexal::gs
