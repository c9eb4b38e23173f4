// A GuardedServer on a free loopback port with two routes: GET /hello answers "hi <client
// address>", POST /echo answers the body it was sent.
#pragma once

#include <string>

#include "client_address.h"
#include "guarded_server.h"

namespace vexal::gs::testing {

class GuardedFixture {
public:
    explicit GuardedFixture(ConnectionLimits limits, int workers = 2) : server(limits, workers) {
        server.routes().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hi " + client_address(req), "text/plain");
        });
        server.routes().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
    }
    // Listens and starts; after any routes of the test's own.
    GuardedFixture& start() {
        std::string error;
        port = server.listen("127.0.0.1", 0, error);
        server.start();
        return *this;
    }
    GuardedServer server;
    int port = 0;
};

inline ConnectionLimits quick_limits() {
    ConnectionLimits l;
    l.idle_ms = 300;
    l.request_ms = 600;
    return l;
}

}  // namespace vexal::gs::testing
