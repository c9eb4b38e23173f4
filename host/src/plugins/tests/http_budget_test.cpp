// What one window may hold of the HTTP client: response bytes across its requests, counted as
// they arrive and given back when the body is read or the request ends, and the size of the
// body it may send. A window past its bound is refused alone; other windows go on.
#include "plugins/http_plugin.h"

#include "test_support/plugin_calls.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;
using testing::call;
using testing::RecordingResponder;
using testing::waitUntil;

constexpr qint64 kResponse = 60 * 1024;  // every /bytes answer
// With answers of 61440 bytes, one leaves 40960 of the 102400 free and a second would need 122880.
constexpr qint64 kHeld = 100 * 1024;     // the window bound: one answer fits, two do not
constexpr qint64 kRequestBody = 1024;

// Spells out kHeld as a number, so the two must change together.
const QString kWindowFull = QStringLiteral(
    "responses held by this window exceed 102400 bytes: read or cancel a request first");

// Loopback server on its own thread. /bytes/N answers N bytes, so a test picks the exact size by
// its path; /sink counts the posts that really arrived.
class SizedServer {
public:
    SizedServer() {
        server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'),
                            "application/octet-stream");
        });
        server.Post("/sink", [this](const httplib::Request& req, httplib::Response& res) {
            ++posts;
            res.set_content(std::to_string(req.body.size()), "text/plain");
        });
        // Binding comes before the thread starts, so the port is known to url() and no test needs
        // a fixed one. The constructor then waits until the server runs, so the first request
        // finds it listening.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop() ends the listening call in the thread; without it join() would wait for ever.
    ~SizedServer() {
        server.stop();
        thread.join();
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
    // Atomic because the handler counts on a server thread while the test reads it.
    std::atomic<int> posts{0};
};

class HttpBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        permissions::PermissionTable table;
        // The grant below names the same scope 1, which admits every path of this server, so a
        // refusal in these tests comes from a budget and not from permissions.
        table.scopes[1].allow.push_back({server.url(QStringLiteral("/*"))});
        grant.windowPatterns = {QStringLiteral("*")};
        grant.scope = 1;
        HttpClient::Options options;
        options.maxResponseBytes = kResponse;
        options.maxHeldBytesPerWindow = kHeld;
        options.maxRequestBodyBytes = kRequestBody;
        plugin = std::make_unique<HttpPlugin>(options);
        plugin->start(std::move(table), tmp.path());
    }

    std::shared_ptr<RecordingResponder> from(const QString& window, const QString& command,
                                             const QJsonObject& args) {
        return call(*plugin, command, args, {&grant}, window, 1);
    }
    // Registers and sends; the pending send.
    std::shared_ptr<RecordingResponder> sent(const QString& window, const QString& path) {
        auto rid =
            from(window, "fetch", {{"clientConfig", QJsonObject{{"url", server.url(path)}}}});
        // Not an ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(rid->ok()) << rid->value().toString().toStdString();
        return from(window, "fetch_send", {{"rid", rid->value()}});
    }
    qint64 held(const QString& window) { return plugin->client()->bytesHeldBy(window); }

    QTemporaryDir tmp;
    // Declared before the plugin, so it is destroyed after it: the plugin goes while the server is
    // still up.
    SizedServer server;
    permissions::Grant grant;
    std::unique_ptr<HttpPlugin> plugin;
};

TEST_F(HttpBudgetTest, AWindowHoldsNoMoreResponseBytesThanItsBoundAndOthersGoOn) {
    const QString full = QStringLiteral("/bytes/%1").arg(kResponse);
    std::vector<std::shared_ptr<RecordingResponder>> flood;
    // Six answers want 368640 bytes against a bound of 102400.
    for (int i = 0; i < 6; ++i) flood.push_back(sent("screen_1", full));
    auto other = sent("main", full);
    // Nothing is read until every request has settled; an earlier read would free bytes and let a
    // second answer fit.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& s : flood)
            if (!s->settled()) return false;
        return other->settled();
    }));
    // Answered bodies stay held until read: exactly one fits, every other fails with the text.
    std::vector<qint64> answered;
    // Which of the six wins depends on arrival, so only the number of winners is checked.
    for (const auto& s : flood) {
        if (s->ok())
            answered.push_back(qint64(s->value()["rid"].toDouble()));
        else
            EXPECT_EQ(s->value().toString(), kWindowFull);
    }
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(held("screen_1"), kResponse);
    EXPECT_TRUE(other->ok()) << other->value().toString().toStdString();
    EXPECT_EQ(held("main"), kResponse);

    // Reading gives the bytes back, and the window can take a full answer again.
    auto body = from("screen_1", "fetch_read_body", {{"rid", double(answered[0])}});
    ASSERT_TRUE(body->ok());
    // The body comes as base64, 81920 characters for 61440 bytes, so it is decoded before its size
    // is compared.
    EXPECT_EQ(QByteArray::fromBase64(body->value().toString().toLatin1()).size(), kResponse);
    EXPECT_EQ(held("screen_1"), 0);
    auto again = sent("screen_1", full);
    ASSERT_TRUE(waitUntil([&] { return again->settled(); }));
    EXPECT_TRUE(again->ok()) << again->value().toString().toStdString();

    // A cancelled answer and a page that goes give theirs back too.
    EXPECT_TRUE(from("screen_1", "fetch_cancel", {{"rid", again->value()["rid"]}})->ok());
    EXPECT_EQ(held("screen_1"), 0);
    // The answer of main was never read, so only the end of its page can free it. The 1 matches
    // the number from() passes with each call.
    plugin->documentsGone("main", 1);
    EXPECT_EQ(held("main"), 0);
}

TEST_F(HttpBudgetTest, ResponseBoundsAreCheckedAsBytesArrive) {
    struct Case {
        qint64 size;
        QString failure;  // empty: answered
    };
    // 61441 bytes are still far below the window's 102400, so the failure can only come from the
    // bound on a single response. An empty body is a valid answer.
    const Case cases[] = {
        {kResponse, {}},
        {kResponse + 1, QStringLiteral("response body exceeds %1 bytes").arg(kResponse)},
        {0, {}},
    };
    for (const Case& c : cases) {
        auto send = sent("screen_1", QStringLiteral("/bytes/%1").arg(c.size));
        ASSERT_TRUE(waitUntil([&] { return send->settled(); }));
        EXPECT_EQ(send->ok(), c.failure.isEmpty()) << c.size;
        if (send->ok()) {
            EXPECT_TRUE(from("screen_1", "fetch_read_body", {{"rid", send->value()["rid"]}})->ok());
        } else {
            EXPECT_EQ(send->value().toString(), c.failure);
        }
        // Holds after a read and after a refusal alike, so each case starts with the whole window
        // budget.
        EXPECT_EQ(held("screen_1"), 0) << c.size;
    }
}

TEST_F(HttpBudgetTest, ARequestBodyPastItsBoundIsRefusedBeforeAnythingIsSent) {
    struct Case {
        qsizetype size;
        bool accepted;
    };
    // The body is plain ASCII, one byte a character, so 1024 characters meet the bound exactly and
    // 1025 pass it by one.
    for (const Case c : {Case{kRequestBody, true}, Case{kRequestBody + 1, false}}) {
        const int before = server.posts;
        auto rid = from("screen_1", "fetch",
                        {{"clientConfig", QJsonObject{{"method", "POST"},
                                                      {"url", server.url("/sink")},
                                                      {"data", QString(c.size, u'a')}}}});
        // The refusal comes from fetch itself, before any fetch_send.
        EXPECT_EQ(rid->ok(), c.accepted) << c.size;
        if (!c.accepted) {
            EXPECT_EQ(rid->value().toString(),
                      QStringLiteral("request body exceeds %1 bytes").arg(kRequestBody));
            // A refused registration leaves no request behind in the window.
            EXPECT_EQ(plugin->client()->heldBy("screen_1"), 0);
            continue;
        }
        auto send = from("screen_1", "fetch_send", {{"rid", rid->value()}});
        ASSERT_TRUE(waitUntil([&] { return send->settled(); }));
        EXPECT_TRUE(send->ok());
        EXPECT_EQ(server.posts, before + 1);
        // Reading ends the accepted request; the next case expects the window to hold none.
        EXPECT_TRUE(from("screen_1", "fetch_read_body", {{"rid", rid->value()}})->ok());
    }
}

}  // namespace
}  // namespace vexal::plugins
