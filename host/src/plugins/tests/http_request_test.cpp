#include "plugins/http_request.h"
#include "plugins/http_response_headers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vexal::plugins {
namespace {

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
    ASSERT_EQ(parsed.request->headers.size(), 2);
    EXPECT_EQ(parsed.request->headers[1].first, "authorization");
    EXPECT_EQ(parsed.request->headers[1].second, "Bearer x");
    EXPECT_EQ(parsed.request->body, QByteArray(R"({"user":"ñ"})"));

    const ParsedHttpRequest noBody = parseHttpRequest({{"url", "http://localhost:3000/games"}});
    ASSERT_TRUE(noBody.request);
    EXPECT_EQ(noBody.request->method, "GET");
    EXPECT_FALSE(noBody.request->body.has_value());
}

TEST(HttpRequest, RefusesWhatCannotBeSentSafely) {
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
        EXPECT_FALSE(parsed.error.isEmpty());
    }
}

TEST(HttpResponseHeaders, SplitsJoinedCookiesAndKeepsBytes) {
    const QJsonArray pairs = responseHeaderPairs({
        {"Content-Type", "text/plain; charset=iso-8859-1"},
        {"X-Multi", "a, b"},
        {"Set-Cookie", "a=1; Path=/\nb=2; Max-Age=60"},
        {"X-Latin", "caf\xe9"},
    });
    EXPECT_EQ(pairs, (QJsonArray{
                         QJsonArray{"Content-Type", "text/plain; charset=iso-8859-1"},
                         QJsonArray{"X-Multi", "a, b"},
                         QJsonArray{"Set-Cookie", "a=1; Path=/"},
                         QJsonArray{"Set-Cookie", "b=2; Max-Age=60"},
                         QJsonArray{"X-Latin", QStringLiteral("caf\u00e9")},
                     }));
}

}  // namespace
}  // namespace vexal::plugins
