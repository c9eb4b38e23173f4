// The HTTP server with its connections kept away from the workers until a request is whole.
//
// One reception thread reads every connection without blocking (epoll): it waits for a
// request's head and body within the limits and the deadlines, answers the ones past a limit
// itself and hands only whole requests to the workers, which run them through the HTTP
// library's request processing and hand the connection back for the next one. So a client that
// sends slowly, or holds connections open, never holds a worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "request_scan.h"
#include "time_util.h"

namespace vexal::gs {

struct ConnectionLimits {
    RequestLimits request;
    std::size_t max_connections = 512;  // held at once, all addresses
    std::size_t max_per_address = 64;   // held at once, one client address
    Millis idle_ms = 3000;              // waiting for the first byte of a request
    Millis request_ms = 10000;          // from its first byte until the request is whole
    Millis write_ms = 10000;            // to write one answer
    std::size_t max_requests = 1000;    // per connection
    int listen_backlog = 511;           // connections waiting to be accepted
};

class GuardedServer : public httplib::Server {
public:
    GuardedServer(ConnectionLimits limits, int workers);
    ~GuardedServer() override;

    // Starts the reception and the workers; call after binding, before listen_after_bind().
    // Also lengthens the queue of connections waiting to be accepted: the library's 5 makes
    // the kernel drop new connections (a 1-second retry each) whenever a few arrive at once.
    void start_serving();
    // Closes every connection and ends the threads; call after stop() and the listener's end.
    void stop_serving();

    const ConnectionLimits& limits() const { return limits_; }

    struct Conn;

private:
    // Runs on the listener thread for each accepted socket: hands it to the reception.
    bool process_and_close_socket(socket_t sock) override;

    void reception_loop();
    void worker_loop();
    void post(std::unique_ptr<Conn> conn, bool closed);
    void wake();

    ConnectionLimits limits_;
    int workers_count_;
    int epoll_fd_ = -1;
    int wake_fd_ = -1;
    std::thread reception_;
    std::vector<std::thread> workers_;

    std::mutex mutex_;  // guards everything below
    bool stopping_ = false;
    bool started_ = false;
    std::vector<std::unique_ptr<Conn>> inbox_;  // new (id 0) or back from a worker
    std::vector<std::uint64_t> closed_;         // closed by a worker
    std::deque<std::unique_ptr<Conn>> jobs_;    // whole requests for the workers
    std::condition_variable job_ready_;
};

}  // namespace vexal::gs
