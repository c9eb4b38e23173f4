// What a redirect may carry to its target: the table of hostile targets and what survives.
#include "plugins/http_redirect.h"

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

// Sent by each hop in these tests. The first must stay within its origin, the second goes away
// with a dropped body, and x-custom stands for ordinary headers that survive each followed
// redirect.
const HeaderList kSecretHeaders = {
    {"authorization", "Bearer t0k3n"}, {"content-type", "application/json"}, {"x-custom", "v"}};

// A missing body is nullopt, which is not the same as an empty one: the tests check has_value() on
// the hop that follows.
Hop hop(const char* url, const char* method, std::optional<QByteArray> body = std::nullopt) {
    return {QUrl(QString::fromLatin1(url)), method, kSecretHeaders, std::move(body)};
}

// Header names are compared without regard to case, so a header that came through spelled
// differently still counts as carried.
bool carries(const Hop& next, const char* name) {
    for (const auto& [n, v] : next.headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The table runs each redirect through redirectTarget and then followRedirect. Rows differ in what
// decides the outcome: the scheme, the origin, whether a body would travel, and how the status
// treats the method.
TEST(HttpRedirect, CarriesNoSecretAcrossOriginsAndNeverDowngrades) {
    struct Case {
        const char* from;
        const char* method;
        std::optional<QByteArray> body;
        int status;
        const char* location;
        // expected
        const char* failure;  // start of the error text, nullptr when followed
        // what the followed request carries (a refused redirect leaves them out)
        const char* method_ = nullptr;
        // The trailing underscore marks what is expected after the redirect; `method` and `body`
        // without it are what the current hop has. The defaults let a refused row end at its
        // failure text.
        bool body_ = false;
        bool authorization = false;
        bool contentType = false;
    };
    const QByteArray login = R"({"username":"cajero","password":"x"})";
    // Take POST with a login, answered 302 towards evil.norvik.bet. It becomes a GET, so body and
    // content-type go; the origin changes, so authorization goes; only x-custom is left. The same
    // answer with PUT keeps the method and the body, and is refused because that body would reach
    // another origin.
    const Case cases[] = {
        // Same origin: everything kept; 307/308 keep the method and body.
        {"https://api.norvik.bet/a", "GET", {}, 302, "/b", nullptr, "GET", false, true, true},
        {"https://api.norvik.bet/a", "POST", login, 307, "/b", nullptr, "POST", true, true, true},
        {"https://api.norvik.bet/a", "POST", login, 308, "https://API.norvik.bet:443/b", nullptr,
         "POST", true, true, true},
        {"http://127.0.0.1:3000/a",
         "GET",
         {},
         301,
         "http://127.0.0.1:3000/b",
         nullptr,
         "GET",
         false,
         true,
         true},
        // Down from https to http: never, whatever the status, method or origin.
        {"https://api.norvik.bet/a",
         "GET",
         {},
         302,
         "http://localhost:3000/steal",
         "error sending request: redirect from https to plain http refused"},
        {"https://api.norvik.bet/a", "POST", login, 307, "http://localhost:3000/steal",
         "error sending request: redirect from https to plain http refused"},
        {"https://api.norvik.bet/a",
         "GET",
         {},
         301,
         "http://api.norvik.bet/a",
         "error sending request: redirect from https to plain http refused"},
        {"https://api.norvik.bet/a",
         "GET",
         {},
         308,
         "HTTP://localhost:3000/",
         "error sending request: redirect from https to plain http refused"},
        // Another origin: no Authorization; a body is never resent there.
        {"https://api.norvik.bet/a",
         "GET",
         {},
         302,
         "https://evil.norvik.bet/a",
         nullptr,
         "GET",
         false,
         false,
         true},
        {"https://api.norvik.bet/a",
         "GET",
         {},
         302,
         "https://api.norvik.bet:8443/a",
         nullptr,
         "GET",
         false,
         false,
         true},
        {"http://127.0.0.1:3000/a",
         "GET",
         {},
         302,
         "https://api.norvik.bet/a",
         nullptr,
         "GET",
         false,
         false,
         true},
        {"https://api.norvik.bet/a", "POST", login, 307, "https://evil.norvik.bet/a",
         "error sending request: redirect would resend the request body to another origin"},
        {"https://api.norvik.bet/a", "PUT", login, 308, "https://evil.norvik.bet/a",
         "error sending request: redirect would resend the request body to another origin"},
        {"https://api.norvik.bet/a", "PUT", login, 302, "https://evil.norvik.bet/a",
         "error sending request: redirect would resend the request body to another origin"},
        {"http://127.0.0.1:3000/a", "POST", login, 307, "https://api.norvik.bet/a",
         "error sending request: redirect would resend the request body to another origin"},
        // Becoming a GET drops the body and its headers, so it may go elsewhere (without the
        // token).
        {"https://api.norvik.bet/a", "POST", login, 302, "https://evil.norvik.bet/a", nullptr,
         "GET", false, false, false},
        {"https://api.norvik.bet/a", "POST", login, 301, "/b", nullptr, "GET", false, true, false},
        {"https://api.norvik.bet/a", "PUT", login, 303, "/b", nullptr, "GET", false, true, false},
        {"https://api.norvik.bet/a", "HEAD", {}, 303, "/b", nullptr, "HEAD", false, true, true},
        {"https://api.norvik.bet/a",
         "DELETE",
         {},
         307,
         "https://evil.norvik.bet/",
         nullptr,
         "DELETE",
         false,
         false,
         true},
        // Targets that are no web address.
        {"https://api.norvik.bet/a",
         "GET",
         {},
         302,
         "file:///etc/passwd",
         "error sending request: invalid redirect target"},
        {"https://api.norvik.bet/a",
         "GET",
         {},
         302,
         "javascript:alert(1)",
         "error sending request: invalid redirect target"},
        {"https://api.norvik.bet/a", "GET", {}, 302, "https://", "error sending request: invalid"},
    };
    for (const Case& c : cases) {
        const Hop current = hop(c.from, c.method, c.body);
        const QUrl target = redirectTarget(current.url, c.location);
        // The count is 0, so the limit on redirects cannot be the reason for a refusal in this
        // table.
        const RedirectDecision d = followRedirect(current, c.status, target, 0);
        const std::string what = std::string(c.method) + " " + c.from + " -" +
                                 std::to_string(c.status) + "-> " + c.location;
        if (c.failure) {
            // A decision holds either the next hop or an error. A refused redirect must leave next
            // empty, so that a caller has nothing to send.
            EXPECT_FALSE(d.next) << what;
            // Only the start is compared, since a text may go on with details after it.
            EXPECT_TRUE(d.error.startsWith(QString::fromLatin1(c.failure)))
                << what << ": " << d.error.toStdString();
            continue;
        }
        // Must be an ASSERT: the lines below dereference next.
        ASSERT_TRUE(d.next) << what << ": " << d.error.toStdString();
        // The hop must go to the very target that was judged, not to one resolved again in another
        // way.
        EXPECT_EQ(d.next->url, target) << what;
        EXPECT_EQ(d.next->method, QByteArray(c.method_)) << what;
        EXPECT_EQ(d.next->body.has_value(), c.body_) << what;
        // The bytes are compared only where a body is expected; the check above has already shown
        // that it is absent elsewhere.
        if (c.body_) {
            EXPECT_EQ(d.next->body, c.body) << what;
        }
        // Depends on the origin alone, not on the method. Moving up from http to https on another
        // host loses the token as well, while a POST turned into a GET inside one origin keeps it.
        EXPECT_EQ(carries(*d.next, "authorization"), c.authorization) << what;
        // Goes with the body: dropped when a POST or PUT becomes a GET, kept when the method
        // stays. That is why a GET or DELETE without a body still carries it, even to another
        // origin.
        EXPECT_EQ(carries(*d.next, "content-type"), c.contentType) << what;
        EXPECT_TRUE(carries(*d.next, "x-custom")) << what;
    }
}

TEST(HttpRedirect, StopsAfterTwentyRedirects) {
    const Hop current = hop("https://api.norvik.bet/a", "GET");
    // Same scheme, host and port, and no body, so nothing but the count can refuse this redirect.
    const QUrl target("https://api.norvik.bet/b");
    // The last argument is the number of redirects already followed. At kMaxRedirects - 1 one more
    // is allowed; at kMaxRedirects none is. A comparison off by one would fail one of the two
    // checks.
    EXPECT_TRUE(followRedirect(current, 302, target, kMaxRedirects - 1).next);
    const RedirectDecision last = followRedirect(current, 302, target, kMaxRedirects);
    EXPECT_FALSE(last.next);
    EXPECT_EQ(last.error, "error sending request: too many redirects");
}

// Path, query and user name play no part in an origin. A missing port stands for the scheme's
// default, so https without a port equals https with 443.
TEST(HttpRedirect, OriginsCompareSchemeHostAndPortWithDefaults) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"https://api.norvik.bet/x", "https://api.norvik.bet:443/y", true},
        {"https://api.norvik.bet/x", "https://API.NORVIK.BET/y", true},
        {"http://127.0.0.1:3000/", "http://127.0.0.1:3000/z?q", true},
        {"http://api.norvik.bet/", "https://api.norvik.bet/", false},
        {"https://api.norvik.bet/", "https://api.norvik.bet:8443/", false},
        {"https://api.norvik.bet/", "https://x.norvik.bet/", false},
        {"http://127.0.0.1:3000/", "http://localhost:3000/", false},
        {"https://user@api.norvik.bet/", "https://api.norvik.bet/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameOrigin(QUrl(c.a), QUrl(c.b)), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace vexal::plugins
