/*
 * Passes ownership of connections between threads under one mutex, with a different signal each
 * way: a condition variable wakes workers, an eventfd wakes the reception's epoll. The eventfd
 * only says that something changed; the lists tell what.
 */
#include "handoff.h"

#include <sys/eventfd.h>

#include <stdexcept>

namespace vexal::gs {

Handoff::Handoff() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!wake_) throw std::runtime_error("cannot make the reception's wake-up");
}

void Handoff::wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
}

void Handoff::push_job(std::unique_ptr<ClientConnection> c) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(c));
    }
    job_ready_.notify_one();
}

Handoff::Collected Handoff::collect() {
    // The counter is emptied before the lists are taken: in the other order, a connection given
    // back in between would lose its wake-up.
    std::uint64_t count = 0;
    (void)!::read(wake_.get(), &count, sizeof count);
    Collected out;
    std::lock_guard lock(mutex_);
    out.back.swap(back_);
    out.closed.swap(closed_);
    out.stopping = stopping_;
    return out;
}

std::unique_ptr<ClientConnection> Handoff::next_job(std::chrono::milliseconds max_wait) {
    std::unique_lock lock(mutex_);
    job_ready_.wait_for(lock, max_wait, [&] { return stopping_ || !jobs_.empty(); });
    if (stopping_ || jobs_.empty()) return nullptr;
    auto c = std::move(jobs_.front());
    jobs_.pop_front();
    return c;
}

void Handoff::give_back(std::unique_ptr<ClientConnection> c, bool close) {
    const std::uint64_t id = c->id;
    // Closing happens outside the lock, after the id was saved for the reception.
    if (close) c.reset();
    {
        std::lock_guard lock(mutex_);
        if (c && !stopping_)
            back_.push_back(std::move(c));
        else
            closed_.push_back(id);
    }
    wake();
}

void Handoff::stop() {
    // Declared before the lock's scope so that the queued connections close after it is released.
    std::deque<std::unique_ptr<ClientConnection>> jobs;  // closed here, outside the lock
    std::vector<std::unique_ptr<ClientConnection>> back;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs.swap(jobs_);
        back.swap(back_);
    }
    job_ready_.notify_all();
    wake();
}

bool Handoff::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

}  // namespace vexal::gs
