// The HTTP server with its connections kept away from the workers until a request is whole.
//
// The guard owns the public listening socket. Its reception (one thread, epoll) reads every
// connection without blocking, waits for a request's head and body within the limits and the
// deadlines, answers the ones past a limit itself and hands only whole requests to the workers.
// A worker forwards the request over a kept-alive loopback connection to the HTTP library's
// server, which runs the routes on an ephemeral port of 127.0.0.1, reads back the whole answer
// and writes it to the client, deciding itself whether the client's connection stays open. So
// a client that sends slowly, or holds connections open, never holds a worker, and the library
// is used through its public interface only.
//
// The client's address reaches the routes in a header of the guard's, with a token made for
// this server; the library's server answers 403 to any request without that token (another
// local program connecting to its port). Routes read it with client_address().
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "connection_limits.h"
#include "handoff.h"
#include "unique_fd.h"

namespace vexal::gs {

class Reception;

class GuardedServer {
public:
    GuardedServer(ConnectionLimits limits, int workers);
    ~GuardedServer();
    GuardedServer(const GuardedServer&) = delete;
    GuardedServer& operator=(const GuardedServer&) = delete;

    // The library's server that runs the routes: add routes and handlers to it before start().
    // Its pre-routing handler is the guard's check: give yours to set_pre_routing_handler().
    httplib::Server& routes() { return inner_; }
    // Runs after the guard's check, for requests that came through the guard.
    void set_pre_routing_handler(httplib::Server::HandlerWithResponse handler);

    // Listens on host:port (port 0: any free port); the port, or -1 when it cannot (the port
    // taken, the address not available) with the reason in `error`.
    int listen(const std::string& host, int port, std::string& error);
    // Starts the routes' server, the reception and the workers; after listen().
    // Throws std::runtime_error when the routes' server cannot start.
    void start();
    // Closes every connection and ends the threads; idempotent.
    void stop();

    int port() const { return port_; }
    int inner_port() const { return inner_port_; }  // the routes' server on 127.0.0.1
    const ConnectionLimits& limits() const { return limits_; }

private:
    void worker_loop();

    ConnectionLimits limits_;
    int workers_count_;
    std::string token_;
    httplib::Server inner_;
    httplib::Server::HandlerWithResponse pre_routing_;
    int inner_socket_ = -1;  // the library's listening socket, seen as it is made
    int inner_port_ = -1;
    int port_ = -1;
    UniqueFd listener_;
    Handoff handoff_;
    std::unique_ptr<Reception> reception_;
    std::thread reception_thread_;
    std::thread inner_thread_;
    std::vector<std::thread> workers_;
    bool started_ = false;
    bool stopped_ = false;
};

}  // namespace vexal::gs
