// Hostile requests against the running server: broken and oversized requests, odd ids, another
// club's jackpot, sign-in floods and connections held open. After each, nothing leaked and a
// well-behaved client is still answered.
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "api_helpers.h"
#include "raw_client.h"
#include "seed.h"
#include "store.h"
#include "test_support.h"

using namespace vexal::gs;
using namespace vexal::gs::testing;
using nlohmann::json;

namespace {

// Builds a request without a body, ended by the blank line. The path goes in unescaped, so a
// caller's percent escapes or odd bytes reach the server exactly as written. An empty token leaves
// the Authorization header out.
std::string get_request(const std::string& path, const std::string& token = "") {
    std::string r = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) r += "Authorization: Bearer " + token + "\r\n";
    return r + "\r\n";
}

// Content-Length is taken from the body's byte count, so the framing is right whatever the body
// holds. A refusal therefore concerns the content or the size, not a mismatch between header and
// body.
std::string login_request(const std::string& body) {
    return "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends the same sign-in without a Content-Length, cut into chunks of at most 1000 bytes. A
// chunk's size line is hexadecimal: 70000 bytes become 70 chunks headed "3e8", while the 45-byte
// cashier sign-in is one chunk headed "2d".
std::string chunked_login(const std::string& body) {
    std::string r =
        "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += 1000) {
        const std::string part = body.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", part.size());
        r += std::string(size) + "\r\n" + part + "\r\n";
    }
    // The zero-size chunk marks the end of the body; without it the server would go on waiting for
    // more. An empty body consists of this terminator alone.
    return r + "0\r\n\r\n";
}

// Parses with exceptions turned off, so a body that is not JSON gives a discarded value and a
// readable failure instead of a throw. The ASSERT leaves just this helper; a calling loop goes on
// to its next case.
void expect_json_message(const std::string& answer, const std::string& what) {
    const json j = json::parse(raw_body(answer), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << what << ": " << answer.substr(0, 200);
    EXPECT_TRUE(j.contains("message")) << what;
    // Compares the raw header text, so its letter case, spacing and charset must match exactly.
    EXPECT_NE(answer.find("Content-Type: application/json; charset=utf-8"), std::string::npos)
        << what;
}

// Sends an ordinary request with a token obtained earlier, so it shows both that the server still
// runs and that the abuse did not invalidate a session.
void expect_still_answering(const TestServer& s, const std::string& token) {
    const Answer a = s.get("/games/get_game_pending", token);
    EXPECT_EQ(a.status, 200) << "a well-behaved client is still answered";
}

// The number in the name keeps the headers distinct. With n = 60 and 400-byte values the lines
// take 407 or 408 bytes, 24470 in total: no single line is large, but together they exceed what
// the server accepts.
std::string headers(int n, std::size_t value_size = 1) {
    std::string h;
    for (int i = 0; i < n; ++i)
        h += "X-" + std::to_string(i) + ": " + std::string(value_size, 'v') + "\r\n";
    return h;
}

}  // namespace

TEST(GameServerHostile, OversizedAndBrokenRequestsAreRefusedWithAJsonMessage) {
    TestServer s;
    const std::string token = s.login();
    struct Case {
        std::string what;
        std::string bytes;
        int status;
    };
    // 70000 bytes is above the 65536-byte body limit, and is used both with a Content-Length and
    // chunked, where no total is announced in advance.
    const std::string big_body(70000, 'x');
    // Each row breaks one thing and names the exact status for it. The rows containing NUL bytes
    // give std::string an explicit length, because construction from a plain literal stops at the
    // first NUL: "GET /ga" would be 7 bytes instead of the intended 24. Update that length when
    // editing such a literal.
    const std::vector<Case> cases = {
        {"65 headers", "GET /games HTTP/1.1\r\n" + headers(65) + "\r\n", 431},
        {"a 20 KiB header", "GET /games HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n",
         431},
        {"60 headers of 400 bytes", "GET /games HTTP/1.1\r\n" + headers(60, 400) + "\r\n", 431},
        {"a 9000-byte path", get_request("/" + std::string(9000, 'a')), 414},
        {"a 70000-byte sign-in body", login_request(big_body), 413},
        {"a 10 GB Content-Length, no body sent",
         "POST /auth/login HTTP/1.1\r\nContent-Length: 10000000000\r\n\r\n", 413},
        {"a chunked sign-in of 70000 bytes", chunked_login(big_body), 413},
        {"a chunked sign-in with a chunk extension",
         "POST /auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2;a=b\r\n{}\r\n0\r\n\r\n",
         400},
        {"two Content-Lengths",
         "POST /auth/login HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}x", 400},
        {"a bare LF", "GET /games HTTP/1.1\nAuthorization: Bearer " + token + "\r\n\r\n", 400},
        {"a NUL in the path", std::string("GET /ga\0mes HTTP/1.1\r\n\r\n", 24), 400},
        {"not HTTP at all", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 15),
         400},
    };
    for (const auto& c : cases) {
        const std::string answer = raw_exchange(s.port(), c.bytes);
        EXPECT_EQ(raw_status(answer), c.status) << c.what;
        expect_json_message(answer, c.what);
        // After a request that was refused midway, the server cannot tell where a next one would
        // begin, so the answer must announce that the connection ends.
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
    }
    // The largest allowed body still goes through (and is a bad sign-in, not a transport error).
    const std::string at_limit = "{\"username\":\"" + std::string(65536 - 30, 'u') + "\",\"p\":1}";
    EXPECT_EQ(raw_status(raw_exchange(s.port(), login_request(at_limit.substr(0, 65536)))), 400);
    // A chunked sign-in within the limit is a sign-in like any other.
    const std::string chunked =
        raw_exchange(s.port(), chunked_login(R"({"username":"cajero","password":"vexal-demo"})"));
    EXPECT_EQ(raw_status(chunked), 200) << chunked;
    expect_still_answering(s, token);
}

TEST(GameServerHostile, ATooLargeBodyIsRefusedBeforeItIsSent) {
    TestServer s;
    // Uses the separate raw calls instead of raw_exchange because the test needs the socket
    // afterwards, to see the server close it.
    const int fd = raw_connect(s.port());
    ASSERT_GE(fd, 0);
    // The head promises 1000000 bytes and none follow. A server that read the body before judging
    // its size would send nothing within the five seconds allowed below.
    ASSERT_TRUE(raw_send(fd, "POST /auth/login HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n"));
    const std::string answer = raw_read_answer(fd, std::chrono::seconds(5));
    EXPECT_EQ(raw_status(answer), 413) << "answered at once, without waiting for the body";
    // The close matters as much as the status: on a connection left open, body bytes sent late
    // could be taken for a new request.
    EXPECT_TRUE(raw_closed_by_peer(fd, std::chrono::seconds(5)));
    ::close(fd);
}

TEST(GameServerHostile, OddIdsAre400AndNeverAServerError) {
    TestServer s({"--test-controls", "--jackpot-chance", "0"});
    const std::string token = s.login();
    // The caller's real club id goes into the second path below, so there the odd game id is the
    // one thing wrong; the third path does the reverse with the plain game id "abc".
    const std::string club = s.get("/club/find-club-by-cashier", token).json().at("id");
    // The escapes keep the request line well formed, so the ids are judged after decoding. Some
    // decode to invalid UTF-8, such as "%FF", but "caf%C3%A9" is valid UTF-8 and is refused as
    // well. The last entry is one character longer than the 64-character id accepted below.
    const std::vector<std::string> odd = {
        "%FF",
        "%C0%AF",
        "%ED%A0%80",
        "%00",
        "a%0D%0Ab",
        "caf%C3%A9",
        "%1B%5B2J",
        "a%20b",
        "..",
        "%2E%2E",
        "'%20OR%201=1",
        "a;b",
        std::string(65, 'a'),
    };
    for (const auto& id : odd) {
        // 13 ids on three paths make 39 requests. They are sent raw so that no client library
        // rewrites ".." or the escapes on the way.
        for (const std::string& path : std::vector<std::string>{"/games/get_game_by_id/" + id,
                                                                "/api/jackpot/" + id + "/" + club,
                                                                "/api/jackpot/abc/" + id}) {
            const std::string answer = raw_exchange(s.port(), get_request(path, token));
            EXPECT_EQ(raw_status(answer), 400) << path;
            expect_json_message(answer, path);
        }
    }
    EXPECT_EQ(s.get("/games/get_game_by_id/" + std::string(64, 'a'), token).status, 404)
        << "a well-formed unknown id is simply not found";
    expect_still_answering(s, token);
}

TEST(GameServerHostile, OddSignInFieldsAre400AndNeverAServerError) {
    TestServer s;
    struct Case {
        std::string what;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"a raw invalid UTF-8 byte", "{\"username\":\"caj\xff\",\"password\":\"x\"}", 400},
        {"an overlong slash", "{\"username\":\"\xc0\xaf\",\"password\":\"x\"}", 400},
        {"an escaped NUL in the name", R"({"username":"caj\u0000ero","password":"vexal-demo"})",
         400},
        {"a line break in the name", R"({"username":"cajero\r\nadmin","password":"x"})", 400},
        {"an escape sequence in the name", R"({"username":"\u001b[2J","password":"x"})", 400},
        {"a lone surrogate escape", R"({"username":"\ud800","password":"x"})", 400},
        {"a 200-byte name", "{\"username\":\"" + std::string(200, 'u') + "\",\"password\":\"x\"}",
         400},
        {"a 2000-byte password",
         "{\"username\":\"cajero\",\"password\":\"" + std::string(2000, 'p') + "\"}", 400},
        {"a NUL in the password", R"({"username":"cajero","password":"vexal-demo\u0000"})", 400},
        {"a nested object", R"({"username":{"$ne":""},"password":"x"})", 400},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), 400},
        {"an accented name that is no user", R"({"username":"José","password":"x"})", 401},
    };
    for (const auto& c : cases) {
        const std::string answer = raw_exchange(s.port(), login_request(c.body));
        EXPECT_EQ(raw_status(answer), c.status) << c.what;
        expect_json_message(answer, c.what);
        EXPECT_EQ(answer.find("access_token"), std::string::npos) << c.what;
    }
    EXPECT_FALSE(s.login().empty()) << "the cashier still signs in";
}

TEST(GameServerHostile, AnotherClubsJackpotIsNotFound) {
    TestServer s({"--test-controls", "--jackpot-chance", "0"});
    const std::string token = s.login();
    const std::string own = s.get("/club/find-club-by-cashier", token).json().at("id");
    // Drawing first gives the foreign award below a real game, so the club is the one reason left
    // to refuse it.
    const json game = draw_now(s, token);
    const std::string game_id = game.at("id");

    // Another club at the same server, with a winner for this very game.
    const std::string other = "c1ab0000000000000000beef";
    {
        // A second Store opens the running server's data file to plant rows that the API offers no
        // way to create here. The enclosing block closes it before the server is queried.
        Store store(s.data_dir() / kDataFileName);
        store.write([&](Tx& tx) {
            tx.insert_club(demo_club(other));
            JackpotAward award;
            award.id = "a0a0a0a0a0a0a0a0a0a0a0a0";
            award.game_id = game_id;
            award.game = "VUZA4ZUV";
            award.club_id = other;
            award.amount = 123456;
            award.cupon = "777777";
            award.ticket_id = "secret-ticket";
            award.created_at = 1;
            tx.insert_award(award);
        });
    }
    const Answer foreign = s.get("/api/jackpot/" + game_id + "/" + other, token);
    // 24 f's are a well-formed id with no club behind it, so the request passes the id check and
    // reaches the lookup. The bodies are compared whole because a different message would reveal
    // which club ids exist.
    const Answer missing = s.get("/api/jackpot/" + game_id + "/" + std::string(24, 'f'), token);
    EXPECT_EQ(foreign.status, 404);
    EXPECT_EQ(foreign.body, missing.body) << "an existing club and a missing one look the same";
    // The planted ticket and amount are distinctive values, so finding either in the body means
    // the other club's award leaked.
    EXPECT_EQ(foreign.body.find("secret-ticket"), std::string::npos);
    EXPECT_EQ(foreign.body.find("123456"), std::string::npos);

    const Answer mine = s.get("/api/jackpot/" + game_id + "/" + own, token);
    ASSERT_EQ(mine.status, 200);
    EXPECT_EQ(mine.json().at("ticketId"), "") << "the caller's own club: no winner there";
    EXPECT_EQ(mine.json().at("clubId"), own);
}

TEST(GameServerHostile, SignInsPastTheAddressRateAre429) {
    // Three attempts are allowed at once and one more per minute, so a quick test sees practically
    // no refill. There is no s.login() here, so no earlier sign-in counts against the three.
    TestServer s({"--sign-in-burst", "3", "--sign-in-per-minute", "1"});
    const std::string wrong = login_request(R"({"username":"cajero","password":"nope"})");
    const std::string good = login_request(R"({"username":"cajero","password":"vexal-demo"})");
    EXPECT_EQ(raw_status(raw_exchange(s.port(), login_request("not json"))), 400)
        << "a malformed sign-in costs no password check";
    // These three wrong passwords use up the burst. The malformed request above was not counted,
    // or the third of these would already get 429.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(raw_status(raw_exchange(s.port(), wrong)), 401) << i;
    const std::string limited = raw_exchange(s.port(), good);
    EXPECT_EQ(raw_status(limited), 429) << "even good credentials wait their turn";
    expect_json_message(limited, "429");
    EXPECT_NE(limited.find("Retry-After: "), std::string::npos);
    EXPECT_EQ(limited.find("access_token"), std::string::npos);

    const std::string other = raw_exchange(s.port(), good, std::chrono::seconds(5), "127.0.0.2");
    EXPECT_EQ(raw_status(other), 200) << "another address has its own allowance";
}

TEST(GameServerHostile, AFloodOfSignInsLeavesOtherRequestsAnswered) {
    // The rate per address is set far above what the flood can reach, so a 429 here comes from the
    // limit on simultaneous password checks.
    TestServer s({"--sign-in-burst", "100000", "--sign-in-per-minute", "100000"});
    const std::string token = s.login();
    const std::string wrong = login_request(R"({"username":"cajero","password":"nope"})");
    // The flood threads share these three by reference with the test, so they are atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> turned_away{0};
    std::atomic<int> server_errors{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < 24; ++i) {
        flood.emplace_back([&] {
            while (!stop) {
                const int st = raw_status(raw_exchange(s.port(), wrong));
                if (st == 429) ++turned_away;
                // A status of 0 counts as a failure beside the 5xx range, so an exchange that
                // yields no usable status is not overlooked.
                if (st >= 500 || st == 0) ++server_errors;
            }
        });
    }
    // Gives the flood time to occupy the password checks before the ordinary requests are tried;
    // the threads keep running during those 20 requests.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 20; ++i) expect_still_answering(s, token);
    stop = true;
    // Join before the counters are read and before the server and request go out of scope, since
    // the threads refer to them. Keep ASSERT out of the stretch since the threads started: an
    // early return would destroy joinable threads and terminate the program.
    for (auto& t : flood) t.join();
    EXPECT_EQ(server_errors.load(), 0);
    EXPECT_GT(turned_away.load(), 0) << "24 at once exceed 2 checks and the waiting line";
}

TEST(GameServerHostile, HeldConnectionsDoNotStopAWellBehavedClient) {
    // 8 workers (TestServer's --threads 8), 64 connections per address: 300 slow connections
    // from one address, 50 more from another, each trickling a head that never ends.
    TestServer s;
    const std::string token = s.login();
    std::vector<int> held;
    for (int i = 0; i < 350; ++i) {
        // The first 300 come from the default address, which the ordinary client below shares; the
        // other 50 come from 127.0.0.3.
        const int fd = raw_connect(s.port(), i < 300 ? "" : "127.0.0.3");
        ASSERT_GE(fd, 0) << i;
        // The result is ignored because the server may already have closed connections beyond its
        // cap for one address. The head has no closing blank line, so the request stays
        // incomplete.
        raw_send(fd, "GET /games HTTP/1.1\r\nX-Slow: ");
        held.push_back(fd);
    }
    for (int round = 0; round < 3; ++round) {
        // One more header byte per connection keeps them looking slow but alive. If each held a
        // worker, the eight would be used up many times over.
        for (int fd : held) raw_send(fd, "a");
        const auto t0 = std::chrono::steady_clock::now();
        const std::string from_same =
            raw_exchange(s.port(), get_request("/games/get_game_pending", token));
        EXPECT_EQ(raw_status(from_same), 200) << "round " << round << ", the attackers' address";
        const std::string from_other = raw_exchange(s.port(), get_request("/games", token),
                                                    std::chrono::seconds(5), "127.0.0.2");
        EXPECT_EQ(raw_status(from_other), 200) << "round " << round << ", another address";
        // Both requests together must fit into four seconds, so a client that is served only after
        // a long wait fails the test as well.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
    }
    for (int fd : held) ::close(fd);
}
