#include "guarded_server.h"

#include <sodium.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

#include "client_address.h"
#include "forwarding.h"
#include "http_util.h"
#include "ids.h"
#include "reception.h"
#include "socket_io.h"
#include "upstream.h"

namespace vexal::gs {

namespace {

// The library's server keeps a worker's connection open for this long between requests; a
// worker closes it itself after kUpstreamIdle, well before, so that a request never meets a
// connection the library is closing.
constexpr time_t kInnerKeepAliveS = 5;
constexpr auto kUpstreamIdle = std::chrono::milliseconds(2000);
constexpr auto kNoUpstream = std::chrono::hours(1);
// Threads of the library's server beyond one per worker connection.
constexpr int kSpareInnerThreads = 4;
// For the routes to answer one request (the slowest waits a few seconds for a password check).
constexpr Millis kAnswerMs = 30000;
constexpr auto kInnerStartWait = std::chrono::seconds(5);

bool same_secret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

GuardedServer::GuardedServer(ConnectionLimits limits, int workers)
    : limits_(limits), workers_count_(std::max(workers, 1)) {
    ensure_sodium();
    token_ = random_hex_id(16);
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, with which another socket
    // could share the port.
    inner_.set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        inner_socket_ = sock;
    });
    // Headers and body go out in separate writes: without TCP_NODELAY, Nagle's algorithm and
    // the delayed ACK hold every answer back by ~40 ms.
    inner_.set_tcp_nodelay(true);
    inner_.set_keep_alive_timeout(kInnerKeepAliveS);
    inner_.set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
    // One thread per worker connection kept alive, and a few for anything else.
    const auto threads = static_cast<std::size_t>(workers_count_ + kSpareInnerThreads);
    inner_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    inner_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!same_secret(req.get_header_value(std::string(kGuardTokenHeader)), token_) ||
            req.get_header_value_count(std::string(kGuardTokenHeader)) != 1 ||
            req.get_header_value_count(std::string(kClientHeader)) != 1) {
            send_error(res, 403, default_error_message(403));
            return httplib::Server::HandlerResponse::Handled;
        }
        return pre_routing_ ? pre_routing_(req, res) : httplib::Server::HandlerResponse::Unhandled;
    });
}

GuardedServer::~GuardedServer() { stop(); }

void GuardedServer::set_pre_routing_handler(httplib::Server::HandlerWithResponse handler) {
    pre_routing_ = std::move(handler);
}

int GuardedServer::listen(const std::string& host, int port, std::string& error) {
    listener_ = open_listener(host, port, limits_.listen_backlog, error);
    port_ = listener_ ? bound_port(listener_.get()) : -1;
    return port_;
}

void GuardedServer::start() {
    if (started_) return;
    if (!listener_) throw std::runtime_error("the guard is not listening");
    inner_port_ = inner_.bind_to_any_port("127.0.0.1");
    if (inner_port_ <= 0) throw std::runtime_error("cannot listen on the loopback for the routes");
    // The library's backlog of 5 would drop some of the workers' connections arriving at once
    // (each then retried a second later).
    if (inner_socket_ >= 0) ::listen(inner_socket_, workers_count_ + kSpareInnerThreads);
    inner_thread_ = std::thread([this] { inner_.listen_after_bind(); });
    const auto give_up = std::chrono::steady_clock::now() + kInnerStartWait;
    while (!inner_.is_running() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    started_ = true;
    if (!inner_.is_running()) {
        stop();
        throw std::runtime_error("the routes' server did not start");
    }
    reception_ = std::make_unique<Reception>(limits_, std::move(listener_), handoff_);
    reception_thread_ = std::thread([this] { reception_->run(); });
    for (int i = 0; i < workers_count_; ++i) workers_.emplace_back([this] { worker_loop(); });
}

void GuardedServer::stop() {
    if (!started_ || stopped_) return;
    stopped_ = true;
    handoff_.stop();
    if (reception_thread_.joinable()) reception_thread_.join();
    for (auto& t : workers_) t.join();
    // The workers' connections are closed now, so the library's threads are free to end.
    inner_.stop();
    if (inner_thread_.joinable()) inner_thread_.join();
    reception_.reset();
}

void GuardedServer::worker_loop() {
    Upstream upstream(inner_port_);
    ForwardSettings settings;
    settings.token = token_;
    settings.max_requests = limits_.max_requests;
    settings.write_ms = limits_.write_ms;
    settings.answer_ms = kAnswerMs;
    // What answers kept alive announce: the idle deadline in whole seconds, the request cap.
    settings.notice = {static_cast<long>(std::max<Millis>(1, (limits_.idle_ms + 999) / 1000)),
                       limits_.max_requests};
    while (true) {
        auto c = handoff_.next_job(upstream.connected() ? kUpstreamIdle : kNoUpstream);
        if (!c) {
            if (handoff_.stopping()) return;
            upstream.close();  // idle: the library's thread for it is free again
            continue;
        }
        const bool keep = serve_request(*c, upstream, settings);
        handoff_.give_back(std::move(c), !keep);
    }
}

}  // namespace vexal::gs
