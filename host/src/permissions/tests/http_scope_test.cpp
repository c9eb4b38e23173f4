#include "permissions/permissions.h"

#include <gtest/gtest.h>

namespace vexal::permissions {
namespace {

struct ScopeCase {
    const char* url;
    bool allowed;
};

class HttpScope : public ::testing::Test {
protected:
    const PermissionTable table = buildPermissionTable("norvik.bet");
    const std::vector<const Grant*> mainGrants =
        check(table, "plugin:http|fetch", "main", "main", true).grants;
    const std::vector<const Grant*> displayGrants =
        check(table, "plugin:http|fetch", "screen_1_VUZA4ZUV_01J9ZK3Q4W5E6R7T8Y9U0I1O2P",
              "screen_1_VUZA4ZUV_01J9ZK3Q4W5E6R7T8Y9U0I1O2P", true)
            .grants;

    // Both windows must give the expected answer, the same for each.
    void expectCases(const std::vector<ScopeCase>& cases) const {
        ASSERT_EQ(mainGrants.size(), 2u);
        ASSERT_EQ(displayGrants.size(), 1u);
        for (const ScopeCase& c : cases) {
            const QString url = QString::fromUtf8(c.url);
            EXPECT_EQ(scopeAllows(table, mainGrants, url), c.allowed) << "main: " << c.url;
            EXPECT_EQ(scopeAllows(table, displayGrants, url), c.allowed) << "display: " << c.url;
        }
    }
};

TEST_F(HttpScope, AllowsTheOperatorDomainOverHttpsWithAnyPath) {
    expectCases({
        {"https://api.norvik.bet/games/get_game_pending", true},
        {"https://api.norvik.bet/api/jackpot/7/3", true},
        {"https://api.norvik.bet/games?page=1#top", true},
        {"https://api.norvik.bet", true},  // missing path is "/"
        {"https://api.norvik.bet?x=1", true},
        {"https://api.norvik.bet/", true},
        {"https://api.norvik.bet:443/auth/me", true},  // default port is no port
        {"https://api.norvik.bet:/auth/me", true},     // empty port is no port
        {"https://a.b.norvik.bet/x", true},
        {"HTTPS://API.NORVIK.BET/auth/login", true},  // scheme and host ignore case
        {"https://api.norvik.bet/a@b.test/", true},   // "@" in the path is not user-info
        {"https://api.norvik.bet/%2e%2e/x", true},    // percent-encoding in the path is fine
    });
}

TEST_F(HttpScope, RefusesOtherSchemesPortsAndTheBareDomain) {
    expectCases({
        {"http://api.norvik.bet/games", false},
        {"http://api.norvik.bet:443/games", false},
        {"https://norvik.bet/games", false},
        {"https://norvik.bet", false},
        {"https://api.norvik.bet:8443/games", false},
        {"https://api.norvik.bet:80/games", false},
        {"https://api.norvik.bet:99999/", false},
        {"https://api.norvik.bet:+443/", false},
        {"https://api.norvik.bet:4 43/", false},
        {"wss://api.norvik.bet/", false},
        {"ftp://api.norvik.bet/", false},
        {"", false},
        {"/games", false},
        {"api.norvik.bet/games", false},
    });
}

TEST_F(HttpScope, LoopbackOnlyOnPort3000OverHttpByItsConfiguredName) {
    expectCases({
        {"http://localhost:3000/games", true},
        {"http://localhost:3000", true},
        {"http://LOCALHOST:3000/x", true},
        {"http://localhost:3001/games", false},
        {"http://localhost/games", false},
        {"http://localhost:80/games", false},
        {"https://localhost:3000/games", false},
        {"http://127.0.0.1:3000/games", false},
        {"http://[::1]:3000/games", false},
        {"http://localhost.:3000/games", false},
        {"http://localhost.norvik.bet:3000/", false},
        {"http://0:3000/", false},
    });
}

TEST_F(HttpScope, RefusesLookAlikeAndAmbiguousAddresses) {
    expectCases({
        // Look-alike hosts.
        {"https://norvik.bet.evil.test/", false},
        {"https://api.norvik.bet.evil.test/", false},
        {"https://evilnorvik.bet/", false},
        {"https://api.norvik.bet./", false},
        {"https://.norvik.bet/", false},
        {"https://a..norvik.bet/", false},
        // User-info, whichever side of "@" names the operator's domain.
        {"https://x.norvik.bet@evil.test/", false},
        {"https://user:pw@api.norvik.bet/", false},
        {"https://user@api.norvik.bet/", false},
        {"https://@api.norvik.bet/", false},
        {"http://localhost:3000@evil.test/", false},
        // Backslashes, which URL parsers disagree about.
        {"https://evil.test\\@api.norvik.bet/", false},
        {"https://api.norvik.bet\\.evil.test/", false},
        {"https://api.norvik.bet/a\\b", false},
        // Percent-encoded, non-ASCII and control characters in the host.
        {"https://api%2Enorvik.bet/", false},
        {"https://evil.test%2F.norvik.bet/", false},
        {"https://api.norvik\xE3\x80\x82"
         "bet/",
         false},  // ideographic full stop
        {"https://api.norvik.bet\t.evil.test/", false},
        {"https://api .norvik.bet/", false},
        // Missing or misplaced "//".
        {"https:///api.norvik.bet/", false},
        {"https:api.norvik.bet/", false},
        {"https:/api.norvik.bet/", false},
        {" https://api.norvik.bet/", false},
    });
}

TEST_F(HttpScope, RefusalTextNamesTheAddress) {
    const QString url = "https://norvik.bet.evil.test/x?y=1";
    EXPECT_FALSE(scopeAllows(table, displayGrants, url));
    EXPECT_EQ(scopeRefusal(url),
              "url not allowed on the configured scope: https://norvik.bet.evil.test/x?y=1");
}

TEST_F(HttpScope, GrantsWithoutScopeAllowNothing) {
    const std::vector<const Grant*> storeGrants =
        check(table, "plugin:store|get", "main", "main", true).grants;
    ASSERT_FALSE(storeGrants.empty());
    EXPECT_FALSE(scopeAllows(table, storeGrants, "https://api.norvik.bet/"));
    EXPECT_FALSE(scopeAllows(table, {}, "https://api.norvik.bet/"));
}

TEST_F(HttpScope, FollowsTheConfiguredDomainAndLoopbackName) {
    const PermissionTable other = buildPermissionTable("example.org", "127.0.0.1");
    const std::vector<const Grant*> grants =
        check(other, "plugin:http|fetch", "main", "main", true).grants;
    EXPECT_TRUE(scopeAllows(other, grants, "https://api.example.org/x"));
    EXPECT_TRUE(scopeAllows(other, grants, "http://127.0.0.1:3000/x"));
    EXPECT_FALSE(scopeAllows(other, grants, "https://api.norvik.bet/x"));
    EXPECT_FALSE(scopeAllows(other, grants, "http://localhost:3000/x"));
}

TEST(HttpScopeRules, DenyEntriesWinOverAllowEntries) {
    PermissionTable table;
    table.scopes[1] = Scope{{{"https://*.norvik.bet/*"}}, {}};
    table.scopes[2] = Scope{{}, {{"https://admin.norvik.bet/*"}}};
    const Grant allow{{"*"}, {}, true, 1, "allow"};
    const Grant deny{{"*"}, {}, true, 2, "deny"};
    const Grant missing{{"*"}, {}, true, 9, "missing"};

    EXPECT_TRUE(scopeAllows(table, {&allow}, "https://admin.norvik.bet/x"));
    EXPECT_FALSE(scopeAllows(table, {&allow, &deny}, "https://admin.norvik.bet/x"));
    EXPECT_FALSE(scopeAllows(table, {&deny, &allow}, "https://admin.norvik.bet/x"));
    EXPECT_TRUE(scopeAllows(table, {&allow, &deny}, "https://api.norvik.bet/x"));
    EXPECT_FALSE(scopeAllows(table, {&missing}, "https://api.norvik.bet/x"));
}

}  // namespace
}  // namespace vexal::permissions
