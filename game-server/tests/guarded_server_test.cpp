// The reception with short deadlines: idle and slow connections are closed on time, requests
// split or sent together are framed right, and connections go back and forth to the workers.
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "guarded_fixture.h"
#include "raw_client.h"

using namespace vexal::gs;
using namespace vexal::gs::testing;
using namespace std::chrono_literals;

namespace {

// The fixture, started.
struct Fixture : GuardedFixture {
    explicit Fixture(ConnectionLimits limits, int workers = 2) : GuardedFixture(limits, workers) {
        // Starts at once, so a test needing extra routes has to use GuardedFixture and register
        // them before start().
        start();
    }
};

ConnectionLimits quick() { return quick_limits(); }

const std::string kHello = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";

}  // namespace

TEST(GameServerReception, RequestsSplitAnywhereOrSentTogetherAreAnsweredInOrder) {
    Fixture f(quick());
    const int fd = raw_connect(f.port);
    ASSERT_GE(fd, 0);
    // Two requests in one write, then one sent a byte at a time.
    const std::string post = "POST /echo HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde";
    ASSERT_TRUE(raw_send(fd, kHello + post));
    const std::string both = raw_read_until(fd, "abcde", 2s);
    EXPECT_EQ(raw_status(both), 200);
    const auto first = both.find("hi 127.0.0.1");
    // Including the blank line ties the match to an answer's body.
    const auto second = both.find("\r\n\r\nabcde");
    EXPECT_NE(first, std::string::npos) << both;
    EXPECT_NE(second, std::string::npos) << both;
    EXPECT_LT(first, second) << "answered in the order asked";
    // The 47 bytes take roughly 50 ms at this pace, well inside the 600 ms allowed for a whole
    // request.
    for (char c : post) {
        ASSERT_TRUE(raw_send(fd, std::string(1, c)));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(raw_body(raw_read_answer(fd, 2s)), "abcde") << "the same connection, kept alive";
    ::close(fd);
}

TEST(GameServerReception, IdleAndSlowConnectionsAreClosedOnTime) {
    Fixture f(quick());
    const int idle = raw_connect(f.port);
    const int slow = raw_connect(f.port);
    ASSERT_GE(idle, 0);
    ASSERT_GE(slow, 0);
    const auto t0 = std::chrono::steady_clock::now();
    std::string slow_answer;
    // Runs on its own thread because the test is waiting on the idle connection meanwhile. Left
    // alone it would last about two seconds, and it ends early once a send fails.
    std::thread trickle([&] {
        // A byte every 50 ms: each one well within any per-read time-out, the whole never done.
        for (int i = 0; i < 40 && raw_send(slow, "a"); ++i) std::this_thread::sleep_for(50ms);
    });
    EXPECT_TRUE(raw_closed_by_peer(idle, 2s)) << "idle past 300 ms";
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    slow_answer = raw_read_answer(slow, 3s);
    EXPECT_EQ(raw_status(slow_answer), 408) << "a request still arriving after 600 ms";
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);
    // Joined before the closes below, so the thread cannot write to a descriptor that has been
    // closed or reused.
    trickle.join();
    ::close(idle);
    ::close(slow);
}

TEST(GameServerReception, PastTheConnectionCapsTheLongestWaitingGiveWay) {
    ConnectionLimits l;
    l.max_connections = 20;
    l.max_per_address = 8;
    Fixture f(l);
    std::vector<int> held;
    for (int i = 0; i < 30; ++i) {
        held.push_back(raw_connect(f.port));
        // The blank line is missing, so the request stays incomplete and the connection keeps
        // waiting, which makes it eligible to give way.
        raw_send(held.back(), "GET /hello HTTP/1.1\r\n");
        std::this_thread::sleep_for(2ms);  // an order of arrival
    }
    std::this_thread::sleep_for(100ms);
    const std::string answer = raw_exchange(f.port, kHello);
    EXPECT_EQ(raw_status(answer), 200);
    int closed = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const bool gone = raw_closed_by_peer(held[i], 50ms);
        // The address may hold eight connections and the complete request took one place, leaving
        // seven of the thirty: indexes 23 to 29.
        if (i >= held.size() - 7) {
            EXPECT_FALSE(gone) << "the newest " << i << " stay";
        }
        closed += gone;
        ::close(held[i]);
    }
    EXPECT_GE(closed, 23) << "8 per address, one of them the well-behaved client's";
    for (int i = 0; i < 12; ++i) {
        // Every connection here comes from a different loopback address, so the cap of eight per
        // address does not come into play.
        const int fd = raw_connect(f.port, "127.0.0." + std::to_string(10 + i));
        EXPECT_EQ(raw_status(raw_exchange(f.port, kHello, 2s, "127.0.1." + std::to_string(i))),
                  200);
        ::close(fd);
    }
}

TEST(GameServerReception, StopsWithConnectionsHeldAndWorkPending) {
    // Held by pointer so that the shutdown can be triggered and timed before the test ends.
    auto f = std::make_unique<Fixture>(ConnectionLimits{}, 1);
    std::vector<int> held;
    for (int i = 0; i < 20; ++i) {
        held.push_back(raw_connect(f->port));
        // Even connections send a whole request and odd ones a fragment, so the single worker has
        // work while others are still waiting for input.
        raw_send(held.back(), i % 2 ? "GET /hel" : kHello);
    }
    std::this_thread::sleep_for(50ms);
    const auto t0 = std::chrono::steady_clock::now();
    // Destroying the server has to end the held connections itself, without waiting for the
    // unfinished requests to complete.
    f.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    for (int fd : held) {
        EXPECT_TRUE(raw_closed_by_peer(fd, 1s));
        ::close(fd);
    }
}
