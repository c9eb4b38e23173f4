/*
 * Checks what may pass between a page and the network, in both directions. parseHttpRequest turns
 * the JSON a page hands over into either a request or an error text, and responseHeaderPairs turns
 * received headers into the JSON pairs shown to the page. On the way out there are three outcomes:
 * the whole request is refused, a single header is quietly left out, or the value passes as given.
 * The tests keep no state between them and need no server; most build their input with config()
 * and look at the parsed result.
 */
#include "plugins/http_request.h"
#include "plugins/http_response_headers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

// By default it has no headers and a null data, which stands for no body. A case can then spoil
// just one part and keep the rest valid, so that this part is what causes the refusal.
QJsonObject config(const QString& method, const QString& url, const QJsonArray& headers = {},
                   const QJsonValue& data = QJsonValue::Null) {
    return {{"method", method}, {"url", url}, {"headers", headers}, {"data", data}};
}

TEST(HttpRequest, ReadsThePagesRequest) {
    const ParsedHttpRequest parsed = parseHttpRequest(config(
        "POST", "https://api.norvik.bet/auth/login",
        {QJsonArray{"content-type", "application/json"}, QJsonArray{"authorization", "Bearer x"}},
        R"({"user":"ñ"})"));
    ASSERT_TRUE(parsed.request) << parsed.error.toStdString();
    EXPECT_EQ(parsed.request->method, "POST");
    EXPECT_EQ(parsed.request->parsedUrl, QUrl("https://api.norvik.bet/auth/login"));
    // Headers keep the order in which the page listed them, which the indexes below rely on.
    ASSERT_EQ(parsed.request->headers.size(), 2);
    EXPECT_EQ(parsed.request->headers[1].first, "authorization");
    EXPECT_EQ(parsed.request->headers[1].second, "Bearer x");
    // The data string is sent as UTF-8, so the "ñ" takes two bytes in the body.
    EXPECT_EQ(parsed.request->body, QByteArray(R"({"user":"ñ"})"));

    // Only the url is required. Without a method it is a GET, and without data the body is absent
    // rather than empty.
    const ParsedHttpRequest noBody = parseHttpRequest({{"url", "http://localhost:3000/games"}});
    ASSERT_TRUE(noBody.request);
    EXPECT_EQ(noBody.request->method, "GET");
    EXPECT_FALSE(noBody.request->body.has_value());
}

TEST(HttpRequest, RefusesWhatCannotBeSentSafely) {
    // Among these: a method with a space, which is no valid token; a value whose line break would
    // start a header of its own; a euro sign, U+20AC, which does not fit into one Latin-1 byte; a
    // header pair without a value; data that is an array instead of text; and no url at all.
    const QJsonObject cases[] = {
        config("GET", "ftp://api.norvik.bet/x"),
        config("GET", "/games"),
        config("GET", "https://"),
        config("GE T", "https://api.norvik.bet/"),
        config("", "https://api.norvik.bet/"),
        config("GET", "https://api.norvik.bet/", {QJsonArray{"x-a", "one\r\nX-Injected: 1"}}),
        config("GET", "https://api.norvik.bet/", {QJsonArray{"x-a", QStringLiteral("caf\u20ac")}}),
        config("GET", "https://api.norvik.bet/", {QJsonArray{"bad name", "v"}}),
        config("GET", "https://api.norvik.bet/", {QJsonArray{"only-name"}}),
        config("GET", "https://api.norvik.bet/", {}, QJsonArray{1, 2}),
        QJsonObject{{"method", "GET"}},
    };
    for (const QJsonObject& c : cases) {
        const ParsedHttpRequest parsed = parseHttpRequest(c);
        EXPECT_FALSE(parsed.request.has_value()) << QJsonDocument(c).toJson().toStdString();
        // A refusal has to give a reason, or the caller could not tell the page what was wrong.
        EXPECT_FALSE(parsed.error.isEmpty());
    }
}

TEST(HttpRequest, LeavesOutTheHeadersOnlyTheClientMaySet) {
    // name, value, kept
    struct Case {
        const char* name;
        const char* value;
        bool kept;
    };
    // The method override headers depend on their value: TRACE is left out, PATCH is kept. Letter
    // case, spaces around the value and a list such as "get, connect" do not hide a forbidden
    // method. The groups "proxy-" and "sec-" count only with their hyphen, so "Proxy" and "Secret"
    // pass.
    const Case cases[] = {
        {"Host", "evil.example", false},
        {"host", "evil.example", false},
        {"Content-Length", "0", false},
        {"content-length", "99999", false},
        {"Transfer-Encoding", "chunked", false},
        {"Connection", "close", false},
        {"Keep-Alive", "timeout=999", false},
        {"Cookie", "session=stolen", false},
        {"Cookie2", "$Version=1", false},
        {"Set-Cookie", "a=b", false},
        {"Accept-Charset", "utf-8", false},
        {"Accept-Encoding", "gzip", false},
        {"Access-Control-Request-Headers", "x", false},
        {"Access-Control-Request-Method", "PUT", false},
        {"Date", "Thu, 01 Jan 1970 00:00:00 GMT", false},
        {"DNT", "1", false},
        {"Expect", "100-continue", false},
        {"Origin", "https://evil.example", false},
        {"Referer", "https://evil.example/", false},
        {"TE", "trailers", false},
        {"Trailer", "X-A", false},
        {"Upgrade", "websocket", false},
        {"Via", "1.1 proxy", false},
        {"Proxy-Authorization", "Basic eA==", false},
        {"proxy-anything", "1", false},
        {"Sec-Fetch-Site", "same-origin", false},
        {"SEC-CH-UA", "x", false},
        {"X-HTTP-Method-Override", "TRACE", false},
        {"x-http-method", "get, connect", false},
        {"X-Method-Override", " Track ", false},
        // What the pages send, and look-alikes that are ordinary names.
        {"Authorization", "Bearer t0k3n", true},
        {"Content-Type", "application/json", true},
        {"X-HTTP-Method-Override", "PATCH", true},
        {"X-Host", "a", true},
        {"Hosts", "a", true},
        {"Cookies", "a", true},
        {"Proxy", "a", true},
        {"Secret", "a", true},
    };
    for (const Case& c : cases) {
        // The second header follows the one under test, which shows that reading goes on after one
        // is left out.
        const ParsedHttpRequest parsed =
            parseHttpRequest(config("GET", "https://api.norvik.bet/",
                                    {QJsonArray{c.name, c.value}, QJsonArray{"x-after", "1"}}));
        ASSERT_TRUE(parsed.request) << c.name << ": " << parsed.error.toStdString();
        const auto& headers = parsed.request->headers;
        // A left-out header takes nothing else with it.
        ASSERT_EQ(headers.size(), c.kept ? 2 : 1) << c.name;
        EXPECT_EQ(headers.last().first, "x-after");
        if (c.kept) {
            // A kept name retains the spelling the page used.
            EXPECT_EQ(headers.first().first, QByteArray(c.name));
        }
    }
    // A forbidden name with a value that would split the request is still refused as before.
    EXPECT_FALSE(parseHttpRequest(config("GET", "https://api.norvik.bet/",
                                         {QJsonArray{"Host", "a\r\nX-Injected: 1"}}))
                     .request);
}

TEST(HttpRequest, RefusesTheMethodsNoPageMaySend) {
    // Methods are compared without regard to case, so "connect" is refused like "CONNECT".
    for (const char* method : {"CONNECT", "connect", "TRACE", "Trace", "TRACK"}) {
        const ParsedHttpRequest parsed =
            parseHttpRequest(config(method, "https://api.norvik.bet/"));
        EXPECT_FALSE(parsed.request) << method;
        // The text repeats the method as the page wrote it: "Trace" gives "forbidden HTTP method:
        // Trace".
        EXPECT_EQ(parsed.error, QStringLiteral("forbidden HTTP method: ") + method);
    }
    // TRACES shows that the whole name is compared, not just its beginning.
    for (const char* method :
         {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS", "HEAD", "TRACES"})
        EXPECT_TRUE(parseHttpRequest(config(method, "https://api.norvik.bet/")).request) << method;
}

TEST(HttpResponseHeaders, CookiesNeverReachThePageAndEverythingElseKeepsItsBytes) {
    struct Case {
        const char* name;
        bool shown;
    };
    // Only the two exact names are hidden, in any letter case. Names that merely contain them, and
    // the request header Cookie, are shown.
    const Case cases[] = {
        {"Set-Cookie", false},  {"set-cookie", false},     {"SET-COOKIE", false},
        {"Set-Cookie2", false}, {"set-cookie2", false},    {"X-Set-Cookie", true},
        {"Set-Cookies", true},  {"Set-Cookie-Hint", true}, {"Cookie", true},
        {"Content-Type", true},
    };
    for (const Case& c : cases) {
        // The value has a line break inside, which must neither split the pair nor be changed when
        // the header is shown.
        const QJsonArray out = responseHeaderPairs(
            {{"X-Before", "1"}, {c.name, "a=1; Path=/\nb=2"}, {"X-After", "\xe9"}});
        QJsonArray expected{QJsonArray{"X-Before", "1"}};
        if (c.shown) expected.append(QJsonArray{c.name, "a=1; Path=/\nb=2"});
        // The lone byte 0xE9 is read as Latin-1 and becomes U+00E9. It is not valid UTF-8 by
        // itself, so decoding it that way would lose it.
        expected.append(QJsonArray{"X-After", QStringLiteral("\u00e9")});
        EXPECT_EQ(out, expected) << c.name;
    }
}

}  // namespace
}  // namespace vexal::plugins
