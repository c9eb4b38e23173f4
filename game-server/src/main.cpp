// vexal-game-server: the demo keno game server. Flags: see --help (options.cpp).
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <pthread.h>

#include "log.h"
#include "options.h"
#include "server.h"

int main(int argc, char** argv) {
    using namespace vexal::gs;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedArgs parsed = parse_args(args);
    switch (parsed.kind) {
    case ParsedArgs::Kind::Help:
        std::cout << help_text("vexal-game-server");
        return 0;
    case ParsedArgs::Kind::Version:
        std::cout << "vexal-game-server " << kServerVersion << "\n";
        return 0;
    case ParsedArgs::Kind::Error:
        std::cerr << "vexal-game-server: " << parsed.error << "\nTry --help.\n";
        // Bad usage exits with 2, a failed start below with 1, so a calling script can tell them
        // apart.
        return 2;
    case ParsedArgs::Kind::Run:
        break;
    }

    // SIGINT/SIGTERM are taken by sigwait() below; block them before any thread starts so
    // every thread inherits the mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    GameServer server(parsed.options);
    try {
        server.start();
    } catch (const std::exception& e) {
        log_error(e.what());
        return 1;
    }

    int sig = 0;
    // The main thread waits here while the server runs. A stop signal that came during start() has
    // stayed pending because of the mask, so it is taken at once.
    sigwait(&stop_signals, &sig);
    log_info(std::string("received ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ", shutting down");
    // Runs on the main thread in ordinary context, not in a signal handler, so it may lock and
    // allocate.
    server.stop();
    return 0;
}
