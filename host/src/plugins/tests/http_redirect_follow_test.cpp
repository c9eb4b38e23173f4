// Redirects followed by the HTTP client against real servers: what reaches the target of a
// redirect that changes origin (another port, another host name, https down to http).
#include "plugins/http_plugin.h"

#include "test_certificate.h"
#include "test_support/plugin_calls.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;
using testing::callAndWait;

// One request as the server received it. httplib gives an empty string for a header that is
// absent, so an empty authorization or cookie here means that none arrived, or an empty one.
struct Seen {
    std::string method, path, authorization, cookie, body;
};

// A server that redirects "/to?status=<n>&location=<url>", redirects "/loop" to itself, sets a
// cookie on "/cookie" and records every request.
class Origin {
public:
    // Handlers are registered before the listening thread starts. They keep `this` through record,
    // so an Origin has to stay where it was built. The parameter lets a test pass an SSLServer;
    // without it the server speaks plain http.
    explicit Origin(std::unique_ptr<httplib::Server> s = std::make_unique<httplib::Server>())
        : server(std::move(s)) {
        // Runs on httplib's own threads while the test reads the list, hence the lock.
        const auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(mutex);
            seen.push_back({req.method, req.path, req.get_header_value("Authorization"),
                            req.get_header_value("Cookie"), req.body});
        };
        // Status and target both come from the query, which httplib has already percent-decoded.
        // "/to?status=307&location=%2Fecho" answers 307 with "Location: /echo". Both parameters
        // must be present: stoi throws on an empty status.
        const auto to = [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = std::stoi(req.get_param_value("status"));
            res.set_header("Location", req.get_param_value("location"));
        };
        const auto echo = [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content(R"({"ok":true})", "application/json");
        };
        for (const char* path : {"/to"}) {
            server->Get(path, to);
            server->Post(path, to);
            server->Put(path, to);
        }
        server->Get("/echo", echo);
        server->Post("/echo", echo);
        server->Put("/echo", echo);
        // Each hop answers with a redirect to itself.
        server->Get("/loop", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 302;
            res.set_header("Location", "/loop");
        });
        server->Get("/cookie", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_header("Set-Cookie", "sid=for-this-host; Path=/");
            res.set_content("{}", "application/json");
        });
        port = server->bind_to_any_port("127.0.0.1");
        // Binding comes first, so the port is known before the thread exists. The wait that
        // follows makes sure the requests, and the stop() in the destructor, meet a server that is
        // running.
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop() makes listen_after_bind return, which lets join finish. Both must happen in the
    // destructor's body: the handlers use mutex and seen, which are destroyed before thread, and
    // destroying a joinable std::thread ends the process.
    ~Origin() {
        server->stop();
        thread.join();
    }
    // Returns a copy, so the caller can walk through it without the lock while new requests come
    // in.
    std::vector<Seen> requests() {
        std::lock_guard lock(mutex);
        return seen;
    }
    std::unique_ptr<httplib::Server> server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<Seen> seen;
};

class HttpRedirectFollowTest : public ::testing::Test {
protected:
    // Each test gets two fresh servers with empty request lists and ports of their own.
    void SetUp() override {
        a = std::make_unique<Origin>();
        b = std::make_unique<Origin>();
    }
    // The scope allows every origin the test uses.
    void start(const QStringList& allowed, HttpClient::Options options = {}) {
        permissions::PermissionTable table;
        for (const QString& pattern : allowed) table.scopes[1].allow.push_back({pattern});
        grant.windowPatterns = {QStringLiteral("*")};
        // Must be the key under which the patterns were put into table.scopes, or the grant would
        // not lead to them.
        grant.scope = 1;
        // Needed before perform, which dereferences plugin. It waits until here because the
        // options differ between tests.
        plugin = std::make_unique<HttpPlugin>(std::move(options));
        plugin->start(std::move(table), tmp.path());
    }
    static QString at(const char* scheme, const char* host, int port, const QString& path) {
        return QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(port).arg(path);
    }
    // The location is percent-encoded so that its own ':', '/', '?' or '&' stay inside one query
    // parameter. It is also filled in last: an encoded ':' reads "%3A", and a later arg() would
    // take its "%3" for a place marker.
    static QString redirect(const QString& origin, int status, const QString& location) {
        return origin + QStringLiteral("/to?status=%1&location=%2")
                            .arg(status)
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(location)));
    }
    // fetch, fetch_send and fetch_read_body; the failure text, or empty.
    QString perform(const QString& url, const QString& method, const QJsonValue& data) {
        // The token goes with each request, GETs included. No cookie is listed: the one seen later
        // at the server can only come from the client's own store.
        const QJsonArray headers{QJsonArray{"authorization", "Bearer t0k3n"},
                                 QJsonArray{"content-type", "application/json"}};
        // The value of a successful fetch is the rid that ties the two later calls to this
        // request. On failure the same value holds the error text.
        auto rid = callAndWait(
            *plugin, "fetch",
            {{"clientConfig",
              QJsonObject{{"url", url}, {"method", method}, {"headers", headers}, {"data", data}}}},
            {&grant});
        if (!rid->ok()) return rid->value().toString();
        auto sent = callAndWait(*plugin, "fetch_send", {{"rid", rid->value()}});
        if (!sent->ok()) return sent->value().toString();
        // The body is read only after a successful send. A failure here is recorded by the test
        // but does not change the empty result.
        EXPECT_TRUE(callAndWait(*plugin, "fetch_read_body", {{"rid", rid->value()}})->ok());
        return {};
    }

    // Members are destroyed in reverse order: first the plugin, then the servers it talks to, and
    // last the folder it was started with.
    QTemporaryDir tmp;
    std::unique_ptr<Origin> a, b;
    permissions::Grant grant;
    std::unique_ptr<HttpPlugin> plugin;
};

TEST_F(HttpRedirectFollowTest, TheTargetOfAnotherOriginGetsNoTokenNoCookieAndNoBody) {
    // b is reached under another host name, so the cookie a sets is not b's either.
    const QString originA = at("http", "127.0.0.1", a->port, {});
    // The port alone would separate the origins, but not the cookies, which are kept per host.
    const QString originB = at("http", "localhost", b->port, {});
    start({originA + "/*", originB + "/*"});
    // Plants the cookie in the client. Without this step an empty cookie at b would prove nothing.
    ASSERT_EQ(perform(originA + "/cookie", "GET", QJsonValue::Null), QString());

    const QString login = R"({"username":"cajero","password":"secreto"})";
    struct Case {
        int status;
        const char* method;
        QJsonValue data;
        const char* failure;            // start of the failure, or nullptr when b is reached
        const char* bMethod = nullptr;  // what b sees
    };
    // 301, 302 and 303 can turn a request into a GET without a body, which may then go to b. A 302
    // does this for POST but not for PUT, so the same login passes as "302 POST" and is refused as
    // "302 PUT". 307 and 308 keep method and body, so with a body they are refused.
    const Case cases[] = {
        {302, "GET", QJsonValue::Null, nullptr, "GET"},
        {301, "GET", QJsonValue::Null, nullptr, "GET"},
        {308, "GET", QJsonValue::Null, nullptr, "GET"},
        {302, "POST", login, nullptr, "GET"},
        {303, "PUT", login, nullptr, "GET"},
        {307, "POST", login, "error sending request: redirect would resend the request body"},
        {308, "POST", login, "error sending request: redirect would resend the request body"},
        {302, "PUT", login, "error sending request: redirect would resend the request body"},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.status) + " " + c.method;
        // The list at b grows over the loop, so each case compares with the count taken just
        // before it.
        const size_t before = b->requests().size();
        const QString failure =
            perform(redirect(originA, c.status, originB + "/echo"), c.method, c.data);
        const std::vector<Seen> seen = b->requests();
        if (c.failure) {
            EXPECT_TRUE(failure.startsWith(QString::fromLatin1(c.failure)))
                << what << ": " << failure.toStdString();
            // The refusal must come before anything is sent: b has seen no new request at all.
            EXPECT_EQ(seen.size(), before) << what;
            continue;
        }
        ASSERT_EQ(failure, QString()) << what;
        // Stops the test if nothing arrived; otherwise back() would show an earlier case's
        // request, or be called on an empty list.
        ASSERT_EQ(seen.size(), before + 1) << what;
        EXPECT_EQ(seen.back().method, c.bMethod) << what;
        EXPECT_EQ(seen.back().authorization, "") << what;
        EXPECT_EQ(seen.back().cookie, "") << what;
        EXPECT_EQ(seen.back().body, "") << what;
    }
    // The same redirects inside one origin keep everything, the cookie included.
    const size_t before = a->requests().size();
    ASSERT_EQ(perform(redirect(originA, 307, "/echo"), "POST", login), QString());
    const std::vector<Seen> seen = a->requests();
    // Two requests reach a: the one to /to and the followed one to /echo. The last is the one to
    // look at.
    ASSERT_EQ(seen.size(), before + 2);
    EXPECT_EQ(seen.back().method, "POST");
    EXPECT_EQ(seen.back().authorization, "Bearer t0k3n");
    EXPECT_EQ(seen.back().cookie, "sid=for-this-host");
    EXPECT_EQ(seen.back().body, login.toStdString());
}

TEST_F(HttpRedirectFollowTest, AnEndlessRedirectStopsAtTwenty) {
    const QString originA = at("http", "127.0.0.1", a->port, {});
    start({originA + "/*"});
    // The server would go on redirecting for as long as it is asked, so only the client's own
    // count can end this.
    EXPECT_EQ(perform(originA + "/loop", "GET", QJsonValue::Null),
              "error sending request: too many redirects");
    EXPECT_EQ(a->requests().size(), 21u);  // the first request and twenty redirects
}

TEST_F(HttpRedirectFollowTest, HttpsNeverRedirectsDownToHttp) {
    // The certificate is made on the spot, so a machine where that fails skips the test instead of
    // failing it.
    if (!makeTestCertificate(tmp.path())) GTEST_SKIP() << "openssl cannot make a test certificate";
    Origin tls(std::make_unique<httplib::SSLServer>(
        QFile::encodeName(tmp.filePath("cert.pem")).constData(),
        QFile::encodeName(tmp.filePath("key.pem")).constData()));

    // The client trusts the test certificate.
    HttpClient::Options options;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The certificate is added to the trusted ones and verification stays on, so the first request
    // below also shows that the https connection works.
    config.addCaCertificates(QSslCertificate::fromPath(tmp.filePath("cert.pem")));
    options.tls = config;
    const QString secure = at("https", "127.0.0.1", tls.port, {});
    const QString plain = at("http", "127.0.0.1", b->port, {});
    // The plain origin is allowed too. Otherwise the scope could be what refuses the redirect, and
    // the test would not show the downgrade rule.
    start({secure + "/*", plain + "/*"}, options);

    // Inside https the redirect is followed (the certificate is trusted).
    ASSERT_EQ(perform(redirect(secure, 302, "/echo"), "GET", QJsonValue::Null), QString());
    ASSERT_EQ(tls.requests().size(), 2u);
    EXPECT_EQ(tls.requests().back().authorization, "Bearer t0k3n");

    // With 307 and 308 the body could not go to another origin either. Expecting the https text
    // for all five shows that the downgrade is checked ahead of the body.
    for (const int status : {301, 302, 303, 307, 308}) {
        const QString failure =
            perform(redirect(secure, status, plain + "/echo"), "POST", R"({"password":"x"})");
        EXPECT_TRUE(
            failure.startsWith("error sending request: redirect from https to plain http "
                               "refused: "))
            << status << ": " << failure.toStdString();
    }
    EXPECT_TRUE(b->requests().empty());
}

}  // namespace
}  // namespace vexal::plugins
