/*
 * Checks sign-in and token handling over HTTP, where each test builds its own TestServer with the
 * flags it needs. Tests post credentials or sign in, call endpoints with or without the token, and
 * compare the status. Error answers go through one shared helper that checks their JSON shape.
 */
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

using namespace vexal::gs::testing;
using nlohmann::json;

namespace {
// The ids x and y are made up, so a lookup done ahead of the token check could show up as
// something other than 401.
const std::vector<std::string> kProtectedPaths = {"/auth/me",
                                                  "/games",
                                                  "/games/get_game_pending",
                                                  "/games/get_game_by_id/x",
                                                  "/club/find-club-by-cashier",
                                                  "/api/jackpot/x/y"};

// The parse does not throw on bad text, so a failure can print the body. The ASSERT lines leave
// only this helper; the calling test goes on.
void expect_json_message(const Answer& a) {
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    const json j = json::parse(a.body, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << a.body;
    ASSERT_TRUE(j.contains("message")) << a.body;
    EXPECT_FALSE(j["message"].get<std::string>().empty());
    EXPECT_FALSE(j.contains("access_token"));
}
}  // namespace

TEST(GameServerAuthApi, GoodCredentialsGiveAToken) {
    TestServer s;
    const Answer a = s.post("/auth/login", {{"username", "cajero"}, {"password", "vexal-demo"}});
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
    const json j = a.json();
    ASSERT_TRUE(j.at("access_token").is_string());
    EXPECT_GE(j["access_token"].get<std::string>().size(), 32u);
    EXPECT_NE(s.login(), j["access_token"].get<std::string>())
        << "every sign-in gets a fresh random token";
}

// An unknown user and a wrong password get the same 401. The other rows pin exact matching: empty
// strings, a change of case and a trailing space all fail.
TEST(GameServerAuthApi, WrongCredentialsAre401WithAMessageAndNoToken) {
    TestServer s;
    for (const auto& [user, pass] :
         std::vector<std::pair<std::string, std::string>>{{"cajero", "wrong"},
                                                          {"nobody", "vexal-demo"},
                                                          {"", ""},
                                                          {"CAJERO", "vexal-demo"},
                                                          {"cajero", "vexal-demo "}}) {
        const Answer a = s.post("/auth/login", {{"username", user}, {"password", pass}});
        EXPECT_EQ(a.status, 401) << user << "/" << pass;
        expect_json_message(a);
    }
}

// 400 is for a body of the wrong shape: not JSON, not an object, a missing field, or fields that
// are not strings. Empty strings have the right shape and belong to the 401 cases above.
TEST(GameServerAuthApi, MalformedSignInIs400WithAMessage) {
    TestServer s;
    for (const std::string body :
         {"not json", "[]", R"({"username":"cajero"})", R"({"username":1,"password":2})"}) {
        const Answer a = http_request(s.port(), "POST", "/auth/login", "", body);
        EXPECT_EQ(a.status, 400) << body;
        expect_json_message(a);
    }
}

TEST(GameServerAuthApi, EveryOtherEndpointIs401WithoutAValidToken) {
    TestServer s;
    for (const auto& path : kProtectedPaths) {
        // One token is empty and the other is unknown to the server; both must be refused alike.
        for (const std::string token : {"", "not-a-real-token"}) {
            const Answer a = s.get(path, token);
            EXPECT_EQ(a.status, 401) << path << " token=" << token;
            expect_json_message(a);
        }
    }
}

TEST(GameServerAuthApi, MeIsTheCashierWithoutThePasswordHash) {
    TestServer s;
    const Answer a = s.get("/auth/me", s.login());
    ASSERT_EQ(a.status, 200);
    const json me = a.json();
    EXPECT_EQ(me.at("username"), "cajero");
    EXPECT_EQ(me.at("role"), "CASHIER");
    EXPECT_FALSE(me.at("id").get<std::string>().empty());
    EXPECT_FALSE(me.at("clubId").get<std::string>().empty());
    // Searches the raw text, so a hash in argon2 text form would be caught at any depth and under
    // any key.
    EXPECT_EQ(a.body.find("argon2"), std::string::npos);
    EXPECT_EQ(a.body.find("password"), std::string::npos);
    EXPECT_EQ(a.body.find("hash"), std::string::npos);
}

TEST(GameServerAuthApi, TokensExpireAfterTheirLifetime) {
    TestServer s({"--token-ttl", "1"});
    const std::string token = s.login();
    EXPECT_EQ(s.get("/auth/me", token).status, 200);
    // The lifetime flag is in seconds: 1100 ms passes the one-second mark with 100 ms to spare,
    // after the first request has shown that the token worked.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const Answer a = s.get("/games/get_game_pending", token);
    EXPECT_EQ(a.status, 401);
    expect_json_message(a);
}

TEST(GameServerAuthApi, ExpireTokensControlEndsEverySession) {
    TestServer s({"--test-controls"});
    const std::string t1 = s.login();
    const std::string t2 = s.login();
    const Answer e = s.post("/test/expire-tokens", json::object());
    ASSERT_EQ(e.status, 200);
    // Both tokens are still live and counted, which shows that the second sign-in did not end the
    // first session.
    EXPECT_EQ(e.json().at("expired"), 2);
    EXPECT_EQ(s.get("/auth/me", t1).status, 401);
    EXPECT_EQ(s.get("/games", t2).status, 401);
    EXPECT_EQ(s.get("/auth/me", s.login()).status, 200) << "a new sign-in works again";
}

TEST(GameServerAuthApi, CashierFlagReplacesTheCredentials) {
    TestServer s({"--cashier", "ana:otra-clave"});
    // The default account must stop working, not merely be joined by the new one.
    EXPECT_EQ(s.post("/auth/login", {{"username", "cajero"}, {"password", "vexal-demo"}}).status,
              401);
    const std::string token = s.login("ana", "otra-clave");
    EXPECT_EQ(s.get("/auth/me", token).json().at("username"), "ana");
}

TEST(GameServerAuthApi, TestControlsAreAbsentUnlessEnabled) {
    TestServer s;
    for (const std::string path :
         {"/test/force-jackpot", "/test/expire-tokens", "/test/faults", "/test/draw-in"}) {
        const Answer a = s.post(path, json::object());
        EXPECT_EQ(a.status, 404) << path;
        expect_json_message(a);
    }
}

TEST(GameServerAuthApi, UnknownPathsAre404Json) {
    TestServer s;
    // Signed in on purpose: a valid token keeps a 401 from hiding the 404.
    const Answer a = s.get("/no/such/thing", s.login());
    EXPECT_EQ(a.status, 404);
    expect_json_message(a);
}
