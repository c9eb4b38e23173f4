/*
 * Follows a club's jackpot through the API, from its starting value through growth, a win and the
 * reset, and checks the records returned for games with and without a winner. Each test starts its
 * own server with random wins turned off, so a winner appears only after /test/force-jackpot.
 * Rounds are advanced by draw_now, and the id of the game it returns is then used to ask for that
 * game's jackpot record.
 */
#include <gtest/gtest.h>

#include "api_helpers.h"
#include "test_support.h"

using namespace vexal::gs::testing;
using nlohmann::json;

namespace {

const std::vector<std::string> kFlags = {"--round-seconds", "60", "--test-controls",
                                         "--jackpot-chance", "0"};

// Winners and non-winners must have the same shape: without a winner the fields are still present,
// with an empty ticketId instead of a missing or null one.
void expect_jackpot_record(const json& j) {
    for (const char* f : {"id", "gameId", "game", "clubId", "cupon", "ticketId", "createdAt"}) {
        // Must come before j[f]: on a const json, operator[] with a missing key is undefined
        // behaviour, and the ASSERT leaves the helper first.
        ASSERT_TRUE(j.contains(f)) << f << " missing in " << j.dump();
        EXPECT_TRUE(j[f].is_string()) << f;
    }
    ASSERT_TRUE(j.contains("amount"));
    EXPECT_TRUE(j["amount"].is_number());
    iso_ms(j["createdAt"]);
}

}  // namespace

TEST(GameServerJackpotApi, TheClubRecordHasEveryField) {
    TestServer s(kFlags);
    const Answer a = s.get("/club/find-club-by-cashier", s.login());
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    const json c = a.json();
    // at() throws on a missing key, so an absent field fails the test even where only the type is
    // checked.
    EXPECT_FALSE(c.at("id").get<std::string>().empty());
    EXPECT_TRUE(c.at("name").is_string());
    for (const char* f : {"name", "address", "timeZone"})
        EXPECT_TRUE(c.at("demography").at(f).is_string()) << f;
    const json& cfg = c.at("configuration");
    EXPECT_TRUE(cfg.at("valueInitial").is_number());
    EXPECT_TRUE(cfg.at("resetAlways").is_boolean());
    EXPECT_TRUE(cfg.at("divide").is_boolean());
    EXPECT_TRUE(cfg.at("min").is_number());
    EXPECT_TRUE(cfg.at("max").is_number());
    EXPECT_EQ(cfg.at("money"), "COP");
    EXPECT_TRUE(cfg.at("values").is_array());
    EXPECT_EQ(c.at("jackpot").at("min"), 50000);
    EXPECT_EQ(c.at("jackpot").at("max"), 250000);
    EXPECT_EQ(c.at("jackpot").at("value"), cfg.at("valueInitial"))
        << "a fresh club starts at valueInitial";
    EXPECT_EQ(c.at("money"), "COP");
}

TEST(GameServerJackpotApi, GrowsEachRoundAndAForcedWinPaysAndResets) {
    TestServer s(kFlags);
    const std::string token = s.login();
    auto club = [&] { return s.get("/club/find-club-by-cashier", token).json(); };
    const json c0 = club();
    const std::string club_id = c0["id"];
    const std::int64_t initial = c0["configuration"]["valueInitial"];
    std::int64_t value = c0["jackpot"]["value"];

    // Each pass compares with the value left by the previous one. Starting from V, the two draws
    // give V + 2500 and V + 5000; the forced draw then pays V + 7500, the jackpot falls back to V,
    // and the last draw brings it to V + 2500.
    for (int i = 0; i < 2; ++i) {
        const json g = draw_now(s, token);
        const std::int64_t grown = club()["jackpot"]["value"];
        EXPECT_EQ(grown, value + 2500) << "grows by --jackpot-step each drawn round";
        value = grown;
        const json none =
            s.get("/api/jackpot/" + g["id"].get<std::string>() + "/" + club_id, token).json();
        expect_jackpot_record(none);
        EXPECT_EQ(none["ticketId"], "") << "no winner: empty ticketId";
        EXPECT_EQ(none["gameId"], g["id"]);
    }

    // This only arms the win; the draw that follows carries it out.
    ASSERT_EQ(s.post("/test/force-jackpot", json::object()).status, 200);
    const json won_game = draw_now(s, token);
    const Answer a =
        s.get("/api/jackpot/" + won_game["id"].get<std::string>() + "/" + club_id, token);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    const json award = a.json();
    expect_jackpot_record(award);
    EXPECT_FALSE(award["ticketId"].get<std::string>().empty());
    EXPECT_FALSE(award["cupon"].get<std::string>().empty());
    EXPECT_FALSE(award["id"].get<std::string>().empty());
    EXPECT_EQ(award["gameId"], won_game["id"]);
    EXPECT_EQ(award["clubId"], club_id);
    // The round's growth is added before the payout, so the winner gets this round's 2500 too.
    EXPECT_EQ(award["amount"], value + 2500) << "the value won is the grown jackpot";
    EXPECT_EQ(club()["jackpot"]["value"], initial) << "resets to valueInitial";
    // Asking again must return the stored award, not a newly made one with another id, coupon or
    // time.
    EXPECT_EQ(
        s.get("/api/jackpot/" + won_game["id"].get<std::string>() + "/" + club_id, token).json(),
        award)
        << "the same record every time";

    const json after = draw_now(s, token);
    EXPECT_EQ(s.get("/api/jackpot/" + after["id"].get<std::string>() + "/" + club_id, token)
                  .json()["ticketId"],
              "")
        << "forcing lasts one draw";
    EXPECT_EQ(club()["jackpot"]["value"], initial + 2500);
}

TEST(GameServerJackpotApi, UnknownGameHasNoWinnerAndAnUnknownClubIsNotFound) {
    TestServer s(kFlags);
    const std::string token = s.login();
    const std::string club = s.get("/club/find-club-by-cashier", token).json().at("id");
    // For the caller's own club an unknown game gives a full record with no ticket and amount 0,
    // not an error. The club is still checked when the game is unknown, as the last request shows.
    const json j = s.get("/api/jackpot/no-such-game/" + club, token).json();
    expect_jackpot_record(j);
    EXPECT_EQ(j["ticketId"], "");
    EXPECT_EQ(j["amount"], 0);
    EXPECT_EQ(s.get("/api/jackpot/no-such-game/no-such-club", token).status, 404)
        << "only the caller's own club has a jackpot to ask about";
}
