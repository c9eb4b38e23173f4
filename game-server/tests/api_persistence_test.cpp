/*
 * Stops and restarts a server on its own stored data and compares what the API reports before and
 * after. One test restarts between draws and expects nothing to change; the other stays down past
 * a draw time and expects the missed draw to be made up on start.
 */
#include <thread>

#include <gtest/gtest.h>

#include "api_helpers.h"
#include "test_support.h"
#include "time_util.h"

using namespace vexal::gs::testing;
using nlohmann::json;

TEST(GameServerPersistence, RestartKeepsHistoryPendingGameJackpotAndTokens) {
    TestServer s({"--round-seconds", "60", "--test-controls", "--jackpot-chance", "0"});
    std::string token = s.login();
    draw_now(s, token);
    draw_now(s, token);
    // Whole answers are kept and compared after the restart, so a change in any field, including
    // drawn balls and times, is caught.
    const json games = s.get("/games", token).json();
    const json pending = s.get("/games/get_game_pending", token).json();
    const json club = s.get("/club/find-club-by-cashier", token).json();
    ASSERT_EQ(games.size(), 2u);

    s.restart();

    EXPECT_EQ(s.get("/auth/me", token).status, 200) << "a token outlives a restart";
    EXPECT_EQ(s.get("/games", token).json(), games);
    EXPECT_EQ(s.get("/games/get_game_pending", token).json(), pending);
    EXPECT_EQ(s.get("/club/find-club-by-cashier", token).json(), club);
}

TEST(GameServerPersistence, CatchUpAfterDowntimeDrawsTheLateGameAndNeverLeavesOnePending) {
    TestServer s({"--round-seconds", "60", "--test-controls"});
    const std::string token = s.login();
    ASSERT_EQ(s.post("/test/draw-in", {{"seconds", 0.3}}).status, 200);
    // Read after the draw was moved, so endedAt holds the new time, about 0.3 s ahead; the 0.6 s
    // pause below outlasts it.
    const json pending = s.get("/games/get_game_pending", token).json();
    s.stop();  // down before the draw time …
    std::this_thread::sleep_for(
        std::chrono::milliseconds(600));  // … past it (skipped slots: GameServerRounds)
    s.restart();

    const json games = s.get("/games", token).json();
    ASSERT_FALSE(games.empty());
    EXPECT_EQ(games[0]["id"], pending["id"]) << "the late game was drawn on start";
    EXPECT_EQ(games[0]["endedAt"], pending["endedAt"]);
    EXPECT_EQ(games[0]["balls"].size(), 20u);
    const json next = s.get("/games/get_game_pending", token).json();
    EXPECT_GT(iso_ms(next["endedAt"]), vexal::gs::now_ms())
        << "the pending game is never in the past";
    EXPECT_EQ(std::stoll(next["round"].get<std::string>()),
              std::stoll(pending["round"].get<std::string>()) + 1);
    // The next draw is counted from the late game's due time, not from the restart, so downtime
    // does not shift the schedule.
    EXPECT_EQ(iso_ms(next["endedAt"]), iso_ms(pending["endedAt"]) + 60000);
}
