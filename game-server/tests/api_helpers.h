// Shared steps of the API tests that drive rounds through the test controls.
#pragma once

#include <gtest/gtest.h>

#include "test_support.h"

namespace vexal::gs::testing {

// Moves the pending game's draw to now and waits until it heads /games; returns it.
inline nlohmann::json draw_now(const TestServer& s, const std::string& token) {
    const std::string id = s.get("/games/get_game_pending", token).json().at("id");
    EXPECT_EQ(s.post("/test/draw-in", {{"seconds", 0}}).status, 200);
    nlohmann::json head;
    EXPECT_TRUE(wait_for(
        [&] {
            const nlohmann::json games = s.get("/games", token).json();
            if (games.empty() || games[0]["id"] != id) return false;
            head = games[0];
            return true;
        },
        std::chrono::seconds(5)))
        << "game " << id << " was not drawn";
    return head;
}

}  // namespace vexal::gs::testing
