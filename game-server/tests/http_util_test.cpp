/*
 * Checks three small helpers one by one: taking the token out of a bearer value, telling loopback
 * addresses in IPv4, IPv6 and mapped form from others, and filling a response with a status and a
 * JSON message.
 */
#include <gtest/gtest.h>

#include "http_util.h"

using namespace vexal::gs;

TEST(GameServerHttpUtil, ReadsBearerTokens) {
    EXPECT_EQ(bearer_token("Bearer abc"), "abc");
    EXPECT_EQ(bearer_token("bearer   abc  "), "abc");
    EXPECT_EQ(bearer_token("BEARER abc"), "abc");
    EXPECT_FALSE(bearer_token(""));
    EXPECT_FALSE(bearer_token("Bearer"));
    EXPECT_FALSE(bearer_token("Bearer "));
    EXPECT_FALSE(bearer_token("Basic abc"));
    // With no space after it, the scheme is a different word, so no token comes back.
    EXPECT_FALSE(bearer_token("Bearerabc"));
}

TEST(GameServerHttpUtil, KnowsLoopbackAddresses) {
    EXPECT_TRUE(is_loopback_address("127.0.0.1"));
    EXPECT_TRUE(is_loopback_address("127.3.2.1"));
    EXPECT_TRUE(is_loopback_address("::1"));
    EXPECT_TRUE(is_loopback_address("::ffff:127.0.0.1"));
    EXPECT_FALSE(is_loopback_address("10.0.0.1"));
    // 127 counts as the first octet; here it is the last.
    EXPECT_FALSE(is_loopback_address("192.168.1.127"));
    EXPECT_FALSE(is_loopback_address("::ffff:10.0.0.1"));
    EXPECT_FALSE(is_loopback_address(""));
}

TEST(GameServerHttpUtil, ErrorAnswersAreJsonWithAMessage) {
    httplib::Response res;
    send_error(res, 404, "nada");
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(res.get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(nlohmann::json::parse(res.body).at("message"), "nada");
}
