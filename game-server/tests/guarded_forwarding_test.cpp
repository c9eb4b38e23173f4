// The guard in front of the routes' server: the client's address carried to the routes, the
// routes' server closed to callers without the guard's token, the client told whether its
// connection stays open, answers passed on whole (or refused), under clients that split,
// pipeline and vanish at random.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "guarded_fixture.h"
#include "raw_client.h"

using namespace vexal::gs;
using namespace vexal::gs::testing;
using namespace std::chrono_literals;

namespace {

const std::string kHello = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";

// The head keeps its closing blank line, which has_header relies on to match the last header.
struct Parsed {
    int status = 0;
    std::string head;
    std::string body;
};

// The whole answers (framed by Content-Length) at the start of `bytes`.
std::vector<Parsed> parse_answers(const std::string& bytes) {
    std::vector<Parsed> out;
    std::size_t pos = 0;
    // Each pass consumes one answer and moves pos just past its body. An incomplete head or body
    // ends the loop, so a partial answer is left out and the caller can parse again once more
    // bytes are in.
    while (true) {
        const std::size_t end = bytes.find("\r\n\r\n", pos);
        if (end == std::string::npos) return out;
        Parsed p;
        p.head = bytes.substr(pos, end + 4 - pos);
        p.status = raw_status(p.head);
        const std::size_t cl = p.head.find("Content-Length: ");
        // The 16 skips "Content-Length: " itself. A head without that header counts as having an
        // empty body, so whatever follows it is taken as the next answer.
        const std::size_t length = cl == std::string::npos ? 0 : std::stoul(p.head.substr(cl + 16));
        if (bytes.size() < end + 4 + length) return out;
        p.body = bytes.substr(end + 4, length);
        out.push_back(p);
        pos = end + 4 + length;
    }
}

// Reads until `count` whole answers are in, the peer closes or `timeout` passes.
std::vector<Parsed> read_answers(int fd, std::size_t count, std::chrono::milliseconds timeout) {
    std::string bytes;
    // One deadline covers the whole read, so a peer that trickles bytes cannot extend the wait.
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::vector<Parsed> answers;
    // Everything received is parsed afresh after each read, since an answer may be split across
    // reads. On a timeout or a close the answers completed so far are returned, so callers have to
    // check how many they got.
    while ((answers = parse_answers(bytes)).size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[8192];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return answers;
}

bool has_header(const std::string& head, const std::string& line) {
    // The line breaks on both sides make this match a whole header line, so "Connection: close" is
    // not found inside a longer value. Letter case matters.
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
}

}  // namespace

TEST(GameServerGuard, TheRoutesSeeTheClientsAddressAndNoneItClaims) {
    GuardedFixture f(quick_limits());
    f.start();
    // The address header is sent twice in different case, so dropping just one spelling, or just
    // the first occurrence, would let a claimed address through to the route.
    const std::string claim =
        "GET /hello HTTP/1.1\r\nX-Vexal-Client: 10.9.9.9:1\r\nx-vexal-client: 10.8.8.8:2\r\n\r\n";
    for (const std::string source : {"127.0.0.1", "127.0.0.5"}) {
        const std::string answer = raw_exchange(f.port, claim, 2s, source);
        EXPECT_EQ(raw_status(answer), 200) << source;
        EXPECT_EQ(raw_body(answer), "hi " + source);
    }
}

TEST(GameServerGuard, TheRoutesServerRefusesCallersWithoutTheGuardsToken) {
    GuardedFixture f(quick_limits());
    // Atomic because the handler runs on a server thread while the test reads it.
    std::atomic<int> ran{0};
    f.server.routes().Get("/count", [&](const httplib::Request&, httplib::Response& res) {
        ++ran;
        res.set_content("counted", "text/plain");
    });
    f.start();
    // The routes listen on a port of their own, and the test connects to it directly to go round
    // the guard.
    ASSERT_GT(f.server.inner_port(), 0);
    ASSERT_NE(f.server.inner_port(), f.port);
    // Three attempts: no headers, a client address alone, and an address together with a token
    // that the guard did not issue.
    for (const std::string headers :
         {"", "X-Vexal-Client: 10.1.1.1:5\r\n",
          "X-Vexal-Client: 10.1.1.1:5\r\nX-Vexal-Guard: 00000000000000000000000000000000\r\n"}) {
        const std::string answer =
            raw_exchange(f.server.inner_port(), "GET /count HTTP/1.1\r\n" + headers + "\r\n");
        EXPECT_EQ(raw_status(answer), 403) << headers;
        EXPECT_NE(raw_body(answer).find("\"statusCode\":403"), std::string::npos) << answer;
    }
    // A 403 alone would not show that the handler was skipped; the counter does.
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(raw_body(raw_exchange(f.port, "GET /count HTTP/1.1\r\n\r\n")), "counted")
        << "through the guard";
}

TEST(GameServerGuard, TheClientIsToldWhetherItsConnectionStaysOpen) {
    // The header carries whole seconds, so 300 ms has to be rounded up: rounding down would
    // announce 0.
    ConnectionLimits limits = quick_limits();  // idle 300 ms: announced as 1 s
    limits.max_requests = 3;
    GuardedFixture f(limits, 1);  // one worker: each case reuses the routes' connection
    f.start();
    // The bytes are sent in one go and `answers` replies are awaited. After sending, half_close
    // ends the client's side, and closes says whether the guard should then announce the close and
    // carry it out.
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t answers;
        bool half_close;
        bool closes;
    };
    // The cases cover both protocol defaults, open for 1.1 and closed for 1.0, and the headers
    // that override them in either letter case. The cap case sends four requests against a limit
    // of three, so the third answer announces the close and the fourth request gets none.
    const std::vector<Case> cases = {
        {"HTTP/1.1", kHello, 1, false, false},
        {"Connection: close", "GET /hello HTTP/1.1\r\nConnection: close\r\n\r\n", 1, false, true},
        {"Connection: Close", "GET /hello HTTP/1.1\r\nConnection: Close\r\n\r\n", 1, false, true},
        {"HTTP/1.0", "GET /hello HTTP/1.0\r\n\r\n", 1, false, true},
        {"HTTP/1.0 with keep-alive", "GET /hello HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 1,
         false, false},
        {"HTTP/1.0 with keep-alive in lower case",
         "GET /hello HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 1, false, false},
        {"two requests of three", kHello + kHello, 2, false, false},
        {"the connection's last request", kHello + kHello + kHello + kHello, 3, false, true},
        {"the client sends no more", kHello, 1, true, true},
    };
    for (const auto& c : cases) {
        const int fd = raw_connect(f.port);
        ASSERT_GE(fd, 0);
        // A client that stops sending right after its request: corked, the request and the end
        // of its sending leave in one segment, so the guard cannot see one without the other.
        int cork = c.half_close ? 1 : 0;
        ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &cork, sizeof cork);
        ASSERT_TRUE(raw_send(fd, c.bytes));
        if (c.half_close) ::shutdown(fd, SHUT_WR);
        const auto answers = read_answers(fd, c.answers, 2s);
        ASSERT_EQ(answers.size(), c.answers) << c.what;
        for (const auto& a : answers) EXPECT_EQ(a.body, "hi 127.0.0.1") << c.what;
        const std::string& last = answers.back().head;
        EXPECT_EQ(has_header(last, "Connection: close"), c.closes) << c.what << "\n" << last;
        // The max value is the configured limit and not what remains: it is still 3 after two
        // requests.
        EXPECT_EQ(has_header(last, "Keep-Alive: timeout=1, max=3"), !c.closes) << c.what << "\n"
                                                                               << last;
        // The 150 ms wait stays below the 300 ms idle limit, so an idle close is not mistaken for
        // one that follows the answer.
        EXPECT_EQ(raw_closed_by_peer(fd, 150ms), c.closes) << c.what;
        ::close(fd);
    }
}

TEST(GameServerGuard, AnswersWithoutABodyOrThatStreamArePassedOnOrRefused) {
    GuardedFixture f(quick_limits());
    // Neither of these two routes declares a length, so the guard cannot tell from the head how
    // much body to expect.
    f.server.routes().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            sink.write("ab", 2);
            sink.done();
            return true;
        });
    });
    f.server.routes().Get("/until-close", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            sink.write("ab", 2);
            sink.done();
            return true;
        });
    });
    f.start();

    // HEAD: a Content-Length and no body, and the connection framed right for the next one.
    const int fd = raw_connect(f.port);
    // Both requests go in one write. If the guard waited for the body that the HEAD answer's
    // length mentions, it would swallow the start of the second answer.
    ASSERT_TRUE(raw_send(fd, "HEAD /hello HTTP/1.1\r\n\r\n" + kHello));
    const std::string both = raw_read_until(fd, "hi 127.0.0.1", 2s);
    const std::size_t head_end = both.find("\r\n\r\n");
    ASSERT_NE(head_end, std::string::npos) << both;
    EXPECT_NE(both.find("Content-Length: 12\r\n"), std::string::npos) << both;
    // Right after the first head must come the next status line, which proves that no body was
    // sent in between.
    EXPECT_EQ(both.substr(head_end + 4, 9), "HTTP/1.1 ") << both;
    EXPECT_EQ(raw_status(both.substr(head_end + 4)), 200);
    ::close(fd);

    for (const std::string path : {"/chunked", "/until-close"}) {
        const std::string answer = raw_exchange(f.port, "GET " + path + " HTTP/1.1\r\n\r\n");
        // The guard answers in its own name with a complete 502 and closes, rather than passing on
        // a body whose end it does not know.
        EXPECT_EQ(raw_status(answer), 502) << path;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << path;
        EXPECT_NE(raw_body(answer).find("\"statusCode\":502"), std::string::npos) << answer;
    }
    EXPECT_EQ(raw_body(raw_exchange(f.port, kHello)), "hi 127.0.0.1") << "answering still";
}

TEST(GameServerGuard, ATakenPortIsAnError) {
    GuardedServer first(ConnectionLimits{}, 1);
    GuardedServer second(ConnectionLimits{}, 1);
    std::string error;
    // Port 0 lets the system choose a free one, which the second server then asks for while the
    // first still holds it.
    const int port = first.listen("127.0.0.1", 0, error);
    ASSERT_GT(port, 0) << error;
    EXPECT_EQ(second.listen("127.0.0.1", port, error), -1);
    EXPECT_FALSE(error.empty());
}

TEST(GameServerGuard, ClientsThatSplitPipelineAndVanishAtRandomAreAnsweredInOrder) {
    // Seeded clients: each connection sends up to three echo requests (some chunked, the last
    // sometimes asking to close) cut in pieces of random sizes at random moments, or vanishes
    // partway. Whatever the timing, every request sent whole is answered in order with its own
    // body, and a connection the guard closes (asked to, or at the cap of three requests) is
    // closed right after the answer that says so.
    ConnectionLimits limits;
    // Both deadlines are far longer than the clients' pauses of at most 3 ms, so a time-out should
    // not be what ends a connection.
    limits.idle_ms = 1000;
    limits.request_ms = 2000;
    limits.max_requests = 3;
    // Six client threads share three workers, so a worker has to serve more than one connection.
    GuardedFixture f(limits, 3);
    f.start();
    // Also counts failed connects, which report nothing themselves and show up only in the final
    // check.
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        clients.emplace_back([&, seed] {
            std::mt19937 rng(seed);
            // Both ends are included, so pick(0, 3) == 0 is true one time in four.
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };
            for (int conn = 0; conn < 12; ++conn) {
                const int count = pick(1, 3);
                const bool ask_close = pick(0, 3) == 0;
                std::string bytes;
                std::vector<std::string> bodies;
                for (int i = 0; i < count; ++i) {
                    std::string body(static_cast<std::size_t>(pick(0, 300)), 'x');
                    for (char& ch : body) ch = static_cast<char>(pick('a', 'z'));
                    bodies.push_back(body);
                    const bool last = i + 1 == count;
                    std::string head = "POST /echo HTTP/1.1\r\n";
                    if (last && ask_close) head += "Connection: close\r\n";
                    // An empty body is not sent chunked: its size line "0" would already end the
                    // message, and the closing chunk written after it would be read as the start
                    // of another request.
                    if (pick(0, 2) == 0 && !body.empty()) {
                        char size[32];
                        // Chunk sizes are hexadecimal, so a body of 300 bytes is announced as 12c.
                        std::snprintf(size, sizeof size, "%zx", body.size());
                        bytes += head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" +
                                 body + "\r\n0\r\n\r\n";
                    } else {
                        bytes += head + "Content-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + body;
                    }
                }
                const bool vanish = pick(0, 5) == 0;
                // The cut can fall anywhere from before the first byte to after the last one.
                const std::size_t to_send =
                    vanish ? static_cast<std::size_t>(pick(0, static_cast<int>(bytes.size())))
                           : bytes.size();
                const int fd = raw_connect(f.port);
                if (fd < 0) {
                    ++failures;
                    continue;
                }
                for (std::size_t at = 0; at < to_send;) {
                    const std::size_t n =
                        std::min<std::size_t>(to_send - at, static_cast<std::size_t>(pick(1, 200)));
                    raw_send(fd, bytes.substr(at, n));
                    at += n;
                    if (pick(0, 3) == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 3)));
                }
                // Nothing is read or checked here; what matters is that the other clients and the
                // final request are still answered.
                if (vanish) {
                    ::close(fd);
                    continue;
                }
                const auto expected = static_cast<std::size_t>(count);
                const auto answers = read_answers(fd, expected, 3s);
                bool ok = answers.size() == expected;
                for (std::size_t i = 0; ok && i < answers.size(); ++i)
                    ok = answers[i].status == 200 && answers[i].body == bodies[i];
                // The 3 repeats max_requests above, and the two have to change together.
                const bool closes = ask_close || count == 3;
                // Checking ok first matters: with no answers at all, back() on an empty vector
                // would be undefined.
                ok = ok && has_header(answers.back().head, "Connection: close") == closes;
                if (closes) ok = ok && raw_closed_by_peer(fd, 1s);
                if (!ok) {
                    ++failures;
                    ADD_FAILURE() << "seed " << seed << " connection " << conn << ": "
                                  << answers.size() << " of " << expected << " answers";
                }
                ::close(fd);
            }
        });
    }
    // The threads use f and failures by reference, so they must finish before either is read or
    // destroyed.
    for (auto& t : clients) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(raw_body(raw_exchange(f.port, kHello)), "hi 127.0.0.1");
}
