/*
 * Checks how answers travel and not what they say: that requests on one kept-alive connection are
 * answered promptly, and that successes and errors alike are labelled as UTF-8 JSON. The timing
 * test uses an httplib client directly in order to keep a single connection open.
 */
#include <chrono>

#include <gtest/gtest.h>
#include <httplib.h>

#include "test_support.h"

using namespace vexal::gs::testing;

TEST(GameServerTransport, KeepAliveAnswersAreNotHeldBack) {
    // Without TCP_NODELAY each answer on a kept-alive connection waits ~40 ms for a delayed ACK.
    TestServer s;
    const std::string token = s.login();
    httplib::Client c("127.0.0.1", s.port());
    c.set_keep_alive(true);
    const httplib::Headers h{{"Authorization", "Bearer " + token}};
    // Opens the connection and makes the first exchange before the clock starts, so connecting is
    // not measured.
    ASSERT_TRUE(c.Get("/games/get_game_pending", h));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        const auto r = c.Get(i % 2 ? "/games" : "/club/find-club-by-cashier", h);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    // If each of the 30 answers were held back for 40 ms the total would be about 1200 ms, twice
    // this bound.
    EXPECT_LT(ms, 600) << "30 keep-alive requests took " << ms << " ms";
}

TEST(GameServerTransport, EveryAnswerIsJsonUtf8) {
    TestServer s;
    const std::string token = s.login();
    for (const std::string path :
         {"/auth/me", "/games", "/games/get_game_pending", "/club/find-club-by-cashier",
          "/api/jackpot/a/b", "/games/get_game_by_id/zzz", "/nope"}) {
        // Each path is asked with and without a token, so refusals for a missing sign-in are
        // covered as well as unknown ids and routes.
        for (const std::string& t : {token, std::string()}) {
            const Answer a = s.get(path, t);
            EXPECT_EQ(a.content_type, "application/json; charset=utf-8")
                << path << " status " << a.status;
        }
    }
    const Answer wrong_method = http_request(s.port(), "DELETE", "/games", token);
    EXPECT_EQ(wrong_method.status, 404);
    EXPECT_EQ(wrong_method.content_type, "application/json; charset=utf-8");
}
