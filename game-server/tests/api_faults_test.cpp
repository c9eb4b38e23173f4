/*
 * Checks injected faults end to end: a test arms a fault through /test/faults, then calls ordinary
 * endpoints and looks at what comes back and for how many requests. The fixture signs in before
 * anything is armed, so that login does not use up the fault. Follow-up requests show where normal
 * service returns.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "time_util.h"

using namespace vexal::gs::testing;
using nlohmann::json;

namespace {
// s must stay declared before token: members are initialised in declaration order, and the
// initialiser of token logs in through s.
struct FaultServer {
    TestServer s{{"--test-controls"}};
    std::string token = s.login();
    void arm(const json& spec) {
        const Answer a = s.post("/test/faults", spec);
        ASSERT_EQ(a.status, 200) << a.body;
    }
};
}  // namespace

TEST(GameServerFaultsApi, StatusFaultForTheNextNRequests) {
    FaultServer f;
    f.arm({{"count", 2}, {"status", 500}});
    for (int i = 0; i < 2; ++i) {
        const Answer a = f.s.get("/games", f.token);
        EXPECT_EQ(a.status, 500);
        EXPECT_EQ(a.content_type, "application/json; charset=utf-8");
        EXPECT_EQ(a.json().at("message"), "Fallo inyectado");
    }
    EXPECT_EQ(f.s.get("/games", f.token).status, 200) << "the third request is served normally";
}

// The token is valid, so the 401 comes from the fault. The spec gives no count, and the 200 that
// follows shows that it covered one request.
TEST(GameServerFaultsApi, FaultsComeBeforeAuthentication) {
    FaultServer f;
    f.arm({{"status", 401}});
    EXPECT_EQ(f.s.get("/auth/me", f.token).status, 401);
    EXPECT_EQ(f.s.get("/auth/me", f.token).status, 200);
    f.arm({{"status", 503}, {"paths", "/auth/login"}});
    EXPECT_EQ(f.s.post("/auth/login", {{"username", "cajero"}, {"password", "vexal-demo"}}).status,
              503);
}

TEST(GameServerFaultsApi, PathPrefixLimitsTheFault) {
    FaultServer f;
    // The two requests outside /club must not use up the count of 1, or the third would not get
    // its 502.
    f.arm({{"count", 1}, {"status", 502}, {"paths", "/club"}});
    EXPECT_EQ(f.s.get("/games", f.token).status, 200);
    EXPECT_EQ(f.s.get("/auth/me", f.token).status, 200);
    EXPECT_EQ(f.s.get("/club/find-club-by-cashier", f.token).status, 502);
    EXPECT_EQ(f.s.get("/club/find-club-by-cashier", f.token).status, 200);
}

TEST(GameServerFaultsApi, LatencyDelaysTheNormalAnswer) {
    FaultServer f;
    f.arm({{"count", 1}, {"latencyMs", 400}});
    const auto t0 = vexal::gs::now_ms();
    const Answer a = f.s.get("/games/get_game_pending", f.token);
    const auto took = vexal::gs::now_ms() - t0;
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.json().at("status"), "PENDING");
    // The delayed request must take at least 400 ms and the next one less than 300, so a delay
    // applied twice would fail.
    EXPECT_GE(took, 400);
    const auto t1 = vexal::gs::now_ms();
    f.s.get("/games/get_game_pending", f.token);
    EXPECT_LT(vexal::gs::now_ms() - t1, 300) << "only the next request is delayed";
}

TEST(GameServerFaultsApi, BodyThatIsNotJsonUnderAJsonContentType) {
    FaultServer f;
    // No status is given and the answer is still 200: only the body is spoiled.
    f.arm({{"body", "notjson"}});
    const Answer a = f.s.get("/games", f.token);
    EXPECT_EQ(a.status, 200);
    EXPECT_NE(a.content_type.find("application/json"), std::string::npos);
    EXPECT_FALSE(a.body.empty());
    EXPECT_TRUE(json::parse(a.body, nullptr, false).is_discarded());
}

TEST(GameServerFaultsApi, HtmlErrorPageWithItsStatusText) {
    FaultServer f;
    f.arm({{"status", 500}, {"body", "html"}});
    const Answer a = f.s.get("/games", f.token);
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.reason, "Internal Server Error");
    // rfind with position 0 tests for a prefix, so a charset after the type is allowed.
    EXPECT_EQ(a.content_type.rfind("text/html", 0), 0u);
    EXPECT_TRUE(json::parse(a.body, nullptr, false).is_discarded());
}

TEST(GameServerFaultsApi, EmptyBodyWithAJsonContentType) {
    FaultServer f;
    f.arm({{"body", "empty-json"}});
    const Answer a = f.s.get("/club/find-club-by-cashier", f.token);
    EXPECT_EQ(a.status, 200);
    EXPECT_NE(a.content_type.find("application/json"), std::string::npos);
    // The header is checked as well as the body, so the zero length must be declared to the
    // client.
    EXPECT_EQ(a.content_length, "0");
    EXPECT_TRUE(a.body.empty());
}

TEST(GameServerFaultsApi, ControlsAreNotFaultedAndCanBeCleared) {
    FaultServer f;
    f.arm({{"count", 5}, {"status", 500}});
    const Answer state = f.s.get("/test/faults");
    ASSERT_EQ(state.status, 200);
    // Still 5 after the arming POST and this GET, so requests to the controls do not use up the
    // count.
    EXPECT_EQ(state.json().at("remaining"), 5);
    EXPECT_EQ(http_request(f.s.port(), "DELETE", "/test/faults").status, 200);
    EXPECT_EQ(f.s.get("/games", f.token).status, 200);
}

TEST(GameServerFaultsApi, BadSpecIs400) {
    FaultServer f;
    EXPECT_EQ(f.s.post("/test/faults", {{"body", "xml"}}).status, 400);
    EXPECT_EQ(http_request(f.s.port(), "POST", "/test/faults", "", "not json").status, 400);
    // Neither rejected spec may leave a fault armed.
    EXPECT_EQ(f.s.get("/games", f.token).status, 200);
}
