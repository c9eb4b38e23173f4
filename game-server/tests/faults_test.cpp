/*
 * Follows an injected fault from its JSON description to its effect. parse_fault_spec returns
 * either a FaultSpec or an error string, fault_reply turns a spec into the answer to send, and
 * FaultInjector decides which requests receive it. The injector keeps a count that matching
 * requests use up.
 */
#include <gtest/gtest.h>

#include "faults.h"

using namespace vexal::gs;
using nlohmann::json;

TEST(GameServerFaultSpec, ReadsTheFullForm) {
    const auto parsed = parse_fault_spec(json{
        {"count", 3}, {"status", 503}, {"latencyMs", 250}, {"body", "html"}, {"paths", "/games"}});
    ASSERT_TRUE(std::holds_alternative<FaultSpec>(parsed));
    const auto& s = std::get<FaultSpec>(parsed);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.status, 503);
    EXPECT_EQ(s.latency_ms, 250);
    EXPECT_EQ(s.body, FaultBody::Html);
    EXPECT_EQ(s.path_prefix, "/games");
    EXPECT_TRUE(s.replaces_answer());
}

TEST(GameServerFaultSpec, LatencyAloneDoesNotReplaceTheAnswer) {
    // Explicit nulls count as absent members, and a missing count means one request. With neither
    // status nor body set, the real answer still goes out, only later.
    const auto parsed =
        parse_fault_spec(json{{"latencyMs", 100}, {"status", nullptr}, {"body", nullptr}});
    ASSERT_TRUE(std::holds_alternative<FaultSpec>(parsed));
    EXPECT_EQ(std::get<FaultSpec>(parsed).count, 1);
    EXPECT_FALSE(std::get<FaultSpec>(parsed).replaces_answer());
}

TEST(GameServerFaultSpec, RejectsBadMembers) {
    // One fault per entry: not an object, status too low, status as text, negative count,
    // excessive latency, unknown body kind, and a path that is not text.
    for (const json& j :
         {json::array(), json{{"status", 99}}, json{{"status", "500"}}, json{{"count", -1}},
          json{{"latencyMs", 600000}}, json{{"body", "xml"}}, json{{"paths", 3}}})
        EXPECT_TRUE(std::holds_alternative<std::string>(parse_fault_spec(j))) << j.dump();
}

TEST(GameServerFaultSpec, RepliesOfEachKind) {
    FaultSpec s;
    s.status = 500;
    FaultReply r = fault_reply(s);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(json::parse(r.body).at("message"), "Fallo inyectado");

    // The status of 500 carries over from the previous case; only the body kind changes.
    s.body = FaultBody::NotJson;
    r = fault_reply(s);
    EXPECT_NE(r.content_type.find("application/json"), std::string::npos);
    // With exceptions turned off, parse returns a discarded value for invalid text instead of
    // throwing. The header still claims JSON, which is the mismatch being simulated.
    EXPECT_TRUE(json::parse(r.body, nullptr, false).is_discarded());

    s.body = FaultBody::Html;
    r = fault_reply(s);
    EXPECT_EQ(r.content_type.rfind("text/html", 0), 0u);

    // Without a status of its own, a body fault answers 200.
    s.status.reset();
    s.body = FaultBody::EmptyJson;
    r = fault_reply(s);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.content_type.find("application/json"), std::string::npos);
}

TEST(GameServerFaultSpec, InjectorCountsDownAndFiltersByPrefix) {
    FaultInjector inj;
    EXPECT_FALSE(inj.take("/games"));
    FaultSpec s;
    s.count = 2;
    s.status = 500;
    s.path_prefix = "/games";
    inj.arm(s);
    // A path outside the prefix must not use up the count: the two matching requests that follow
    // are both still taken, and the third is not.
    EXPECT_FALSE(inj.take("/auth/me"));
    EXPECT_TRUE(inj.take("/games/get_game_pending"));
    EXPECT_EQ(inj.state().at("remaining"), 1);
    EXPECT_TRUE(inj.take("/games"));
    EXPECT_FALSE(inj.take("/games"));
    EXPECT_EQ(inj.state().at("armed"), false);

    s.count = 0;  // arming with 0 clears
    inj.arm(s);
    EXPECT_FALSE(inj.take("/games"));
}
