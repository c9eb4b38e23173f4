// Where the reception and the workers pass connections: whole requests to the workers,
// connections back to the reception (or word that a worker closed one), and the stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "client_connection.h"
#include "unique_fd.h"

namespace vexal::gs {

class Handoff {
public:
    Handoff();  // throws std::runtime_error without an eventfd

    // Readable while something waits for the reception (for its epoll).
    int wake_fd() const { return wake_.get(); }

    // The reception's side.
    void push_job(std::unique_ptr<ClientConnection> c);
    struct Collected {
        std::vector<std::unique_ptr<ClientConnection>> back;  // for their next request
        std::vector<std::uint64_t> closed;                    // closed by a worker
        bool stopping = false;
    };
    Collected collect();

    // The workers' side. The next whole request, or null when stopping or after `max_wait`.
    std::unique_ptr<ClientConnection> next_job(std::chrono::milliseconds max_wait);
    // A connection whose request was answered: closed, or back to the reception.
    void give_back(std::unique_ptr<ClientConnection> c, bool close);

    void stop();
    bool stopping() const;

private:
    void wake();

    UniqueFd wake_;
    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable job_ready_;
    bool stopping_ = false;
    std::deque<std::unique_ptr<ClientConnection>> jobs_;
    std::vector<std::unique_ptr<ClientConnection>> back_;
    std::vector<std::uint64_t> closed_;
};

}  // namespace vexal::gs
