/*
 * Checks the life of a game as clients see it: pending with a future draw time, then drawn with
 * its balls, then part of the history and reachable by id. Some tests let a short round run out by
 * itself, while others bring draws forward through the test controls. Two helpers check what
 * records have in common, so the tests can concentrate on order, timing and round numbers.
 */
#include <set>

#include <gtest/gtest.h>

#include "api_helpers.h"
#include "test_support.h"
#include "time_util.h"

using namespace vexal::gs::testing;
using nlohmann::json;
using vexal::gs::now_ms;

namespace {

// Holds for pending and drawn games alike, so it asks for a balls array but not for its content.
// Round is a string, which is why callers convert it with stoll before doing arithmetic.
void expect_game_record(const json& g) {
    for (const char* f : {"id", "name", "status", "round", "startedAt", "endedAt"}) {
        ASSERT_TRUE(g.contains(f)) << f << " missing in " << g.dump();
        EXPECT_TRUE(g[f].is_string()) << f;
    }
    ASSERT_TRUE(g.contains("balls"));
    EXPECT_TRUE(g["balls"].is_array());
    EXPECT_FALSE(g["id"].get<std::string>().empty());
    EXPECT_EQ(g["name"], "VUZA4ZUV");
    EXPECT_LE(iso_ms(g["startedAt"]), iso_ms(g["endedAt"]));
}

void expect_drawn_balls(const json& balls) {
    ASSERT_TRUE(balls.is_array());
    ASSERT_EQ(balls.size(), 20u);
    // A set drops duplicates, so it ends with 20 entries only if the 20 numbers differ.
    std::set<int> seen;
    for (const auto& b : balls) {
        ASSERT_TRUE(b.is_number_integer());
        const int n = b.get<int>();
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 80);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 20u) << "numbers must be distinct: " << balls.dump();
}

}  // namespace

TEST(GameServerRoundsApi, ThePendingGameHasEveryFieldAndADrawTimeAhead) {
    TestServer s;
    const Answer a = s.get("/games/get_game_pending", s.login());
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    const json g = a.json();
    expect_game_record(g);
    EXPECT_EQ(g["status"], "PENDING");
    EXPECT_TRUE(g["balls"].empty());
    EXPECT_EQ(g["round"], "1");
    const std::string ended = g["endedAt"];
    EXPECT_EQ(ended.back(), 'Z');
    EXPECT_EQ(ended.size(), 24u) << "e.g. 2026-12-15T13:04:00.000Z";
    EXPECT_GT(iso_ms(ended), now_ms());
    // The draw time in milliseconds since the epoch is a multiple of 240000, so draws fall on
    // fixed clock times and not 240 s after the server started.
    EXPECT_EQ(iso_ms(ended) % 240000, 0) << "default rounds of 240 s on the grid";
    EXPECT_TRUE(s.get("/games", s.login()).json().empty()) << "nothing drawn yet";
}

TEST(GameServerRoundsApi, WithinOneShortRoundTheGameIsDrawnAndTheNextIsPending) {
    TestServer s({"--round-seconds", "1"});
    const std::string token = s.login();
    const json first = s.get("/games/get_game_pending", token).json();
    const std::int64_t due = iso_ms(first["endedAt"]);

    json drawn;
    // The wait lasts until the due time plus 1.5 s, since the first draw can be anywhere within
    // the one-second round.
    ASSERT_TRUE(wait_for(
        [&] {
            // Searches the whole list instead of its head: with one-second rounds a later game may
            // already have been drawn and listed first.
            for (const json& g : s.get("/games", token).json())
                if (g["id"] == first["id"]) {
                    drawn = g;
                    return true;
                }
            return false;
        },
        std::chrono::milliseconds(due - now_ms() + 1500)));
    const std::int64_t seen_at = now_ms();
    EXPECT_LT(seen_at - due, 600) << "drawn at its due time";
    expect_game_record(drawn);
    EXPECT_NE(drawn["status"], "PENDING");
    EXPECT_EQ(iso_ms(drawn["endedAt"]), due) << "endedAt stays the draw time";
    expect_drawn_balls(drawn["balls"]);

    const json next = s.get("/games/get_game_pending", token).json();
    const auto first_round = std::stoll(first["round"].get<std::string>());
    const auto next_round = std::stoll(next["round"].get<std::string>());
    EXPECT_NE(next["id"], first["id"]);
    EXPECT_EQ(next["status"], "PENDING");
    EXPECT_GT(next_round, first_round);
    // More than one round may have passed by now. If the round number went from 1 to 3, the draw
    // time must be due + 2000 ms.
    EXPECT_EQ(iso_ms(next["endedAt"]), due + (next_round - first_round) * 1000)
        << "the pending game's draw time moved forward by whole rounds";

    const json by_id =
        s.get("/games/get_game_by_id/" + drawn["id"].get<std::string>(), token).json();
    EXPECT_EQ(by_id, drawn);
}

TEST(GameServerRoundsApi, HistoryIsMostRecentFirstAndHoldsAtLeastSeven) {
    TestServer s({"--round-seconds", "60", "--test-controls"});
    const std::string token = s.login();
    std::vector<std::string> drawn_ids;
    // Collects ids from oldest to newest. The history runs the other way, so with nine games
    // games[0] is matched with drawn_ids[8] and games[8] with drawn_ids[0].
    for (int i = 0; i < 9; ++i) drawn_ids.push_back(draw_now(s, token)["id"]);
    const json games = s.get("/games", token).json();
    ASSERT_GE(games.size(), 7u);
    ASSERT_EQ(games.size(), 9u);
    for (std::size_t i = 0; i < games.size(); ++i) {
        EXPECT_EQ(games[i]["id"], drawn_ids[drawn_ids.size() - 1 - i]);
        expect_drawn_balls(games[i]["balls"]);
        // The first entry has no newer neighbour. For the others the round must be exactly one
        // below the entry before it, while equal end times are allowed, as draws are forced close
        // together.
        if (i) {
            EXPECT_EQ(std::stoll(games[i]["round"].get<std::string>()) + 1,
                      std::stoll(games[i - 1]["round"].get<std::string>()));
            EXPECT_LE(iso_ms(games[i]["endedAt"]), iso_ms(games[i - 1]["endedAt"]));
        }
    }
    EXPECT_EQ(s.get("/games?limit=3", token).json().size(), 3u);
}

TEST(GameServerRoundsApi, UnknownGameIdIs404WithAMessage) {
    TestServer s;
    const std::string token = s.login();
    const Answer a = s.get("/games/get_game_by_id/does-not-exist", token);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    EXPECT_FALSE(a.json().at("message").get<std::string>().empty());
    // The by-id lookup also covers the game still pending, with the same record as the pending
    // endpoint, so a client can follow one id through its draw.
    const json pending = s.get("/games/get_game_pending", token).json();
    EXPECT_EQ(s.get("/games/get_game_by_id/" + pending["id"].get<std::string>(), token).json(),
              pending);
}

TEST(GameServerRoundsApi, DrawInMovesThePendingDrawTime) {
    TestServer s({"--test-controls"});
    const std::string token = s.login();
    const json before = s.get("/games/get_game_pending", token).json();
    const Answer a = s.post("/test/draw-in", {{"seconds", 30}});
    ASSERT_EQ(a.status, 200);
    const json after = s.get("/games/get_game_pending", token).json();
    // The same id shows that the existing game was rescheduled and not replaced by a new one.
    EXPECT_EQ(after["id"], before["id"]);
    // The 1.5 s tolerance covers the time between the request and this check.
    EXPECT_NEAR(static_cast<double>(iso_ms(after["endedAt"]) - now_ms()), 30000.0, 1500.0);
    // A negative delay and a missing one are both refused, whereas 0 is valid and is what draw_now
    // relies on.
    EXPECT_EQ(s.post("/test/draw-in", {{"seconds", -1}}).status, 400);
    EXPECT_EQ(s.post("/test/draw-in", json::object()).status, 400);
}
