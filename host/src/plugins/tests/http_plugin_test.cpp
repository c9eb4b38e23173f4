// The HTTP client through its commands, against a local server started by the test. The scope
// is a permission table whose one allow entry names the server's port and its "/api/" path.
#include "plugins/http_plugin.h"

#include "test_certificate.h"
#include "test_support/json_print.h"
#include "test_support/plugin_calls.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;
using testing::call;
using testing::callAndWait;
using testing::waitUntil;

// Returns 64 runs of the byte values 0 to 255, so 64 * 256 = 16384 bytes. The zero bytes and the
// values above 127 would expose code that treats a body as a C string or as UTF-8 text. The size
// also matters: the oversized-body test needs more than its 1024-byte limit.
std::string binaryBody() {
    std::string bytes;
    for (int i = 0; i < 64; ++i)
        for (int b = 0; b < 256; ++b) bytes.push_back(char(b));
    return bytes;
}

// Runs an httplib server on its own thread for as long as the object lives. Handlers and the
// logger run on the server's threads while the test reads from its own, so the counters and the
// flag are atomic and the header list has a mutex.
class TestServer {
public:
    TestServer() {
        // The logger receives the finished response, so a request counts when it is answered, not
        // when it arrives. It also runs for paths that match no route, which lets a count of zero
        // stand for no answered request at all.
        server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            ++requests;
            if (req.path.rfind("/outside", 0) == 0) ++outsideRequests;
            // The library writes the headers in the order it iterates them, and that order
            // differs between its versions for a repeated name.
            std::lock_guard lock(mutex);
            // Replaces the whole list, so it describes the last answer only. A test has to read it
            // through sent() before it makes the next request.
            sentHeaders.assign(res.headers.begin(), res.headers.end());
        });
        // The captured digits become the status and part of the body: /api/status/401 answers 401
        // with {"message":"status 401"}. 204 returns early because such an answer has no body, and
        // 500 answers HTML so that a body that isn't JSON is covered too.
        server.Get(R"(/api/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            if (res.status == 204) return;
            if (res.status == 500)
                res.set_content("<html>boom</html>", "text/html");
            else
                res.set_content(R"({"message":"status )" + std::string(req.matches[1]) + "\"}",
                                "application/json");
        });
        // set_header adds to a multimap and does not replace, so two X-Multi headers go out.
        server.Get("/api/headers", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Multi", "first");
            res.set_header("X-Multi", "second");
            res.set_content(R"({"ok":true})", "application/json; charset=utf-8");
        });
        server.Get("/api/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "application/json");
        });
        server.Get("/api/binary", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(binaryBody(), "application/octet-stream");
        });
        // Reports what reached the server as a JSON object, so a test can compare it with what the
        // page asked for. A header that was not sent shows up as an empty string, the same as one
        // sent empty.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            QJsonObject out{
                {"method", QString::fromStdString(req.method)},
                {"body", QString::fromStdString(req.body)},
                {"x-custom", QString::fromStdString(req.get_header_value("X-Custom"))},
                {"content-type", QString::fromStdString(req.get_header_value("Content-Type"))},
                {"cookie", QString::fromStdString(req.get_header_value("Cookie"))}};
            res.set_content(QJsonDocument(out).toJson().toStdString(), "application/json");
        };
        server.Get("/api/echo", echo);
        server.Post("/api/echo", echo);
        server.Patch("/api/echo", echo);
        server.Delete("/api/echo", echo);
        // Holds the answer back for up to 1000 * 10 ms = 10 s, far longer than the tests that use
        // it wait. The flag is checked every 10 ms, so the handler ends soon after the destructor
        // sets it.
        server.Get("/api/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        server.Get("/api/redirect-in", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/api/status/200");
        });
        // The target is a relative path outside "/api/", so the client has to resolve it against
        // the request's address before it can be compared with the scope.
        server.Get("/api/redirect-out", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/outside/target");
        });
        server.Get("/api/redirect-away", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("https://example.com/");
        });
        server.Get(R"(/outside/.*)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("outside", "text/plain");
        });
        // One cookie of each kind: Max-Age makes "keep" persistent, while "session" has no expiry
        // and lives only as long as the client's run.
        server.Get("/api/cookie", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "keep=1; Max-Age=3600; Path=/");
            res.set_header("Set-Cookie", "session=2; Path=/");
            res.set_content("{}", "application/json");
        });
        // Binding happens here and not on the thread, so the port is known before url() or the
        // fixture's scope patterns use it. The constructor then waits until the server runs, so no
        // test can connect too early.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // The order matters: the flag first, so that a handler still waiting in /api/slow returns,
    // then stop() to end the listen loop, then join(). Joining first would block forever, and
    // destroying a thread that was not joined terminates the program.
    ~TestServer() {
        release = true;
        server.stop();
        thread.join();
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    }
    // The values of header `name` in the last answer, in the order they went out.
    QStringList sent(const std::string& name) {
        std::lock_guard lock(mutex);
        QStringList values;
        // The comparison is case-sensitive, unlike HTTP itself, so callers must spell the name as
        // the handler did.
        for (const auto& [n, v] : sentHeaders)
            if (n == name) values << QString::fromStdString(v);
        return values;
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::atomic<int> requests{0};
    std::atomic<int> outsideRequests{0};
    std::atomic<bool> release{false};
    // Guards sentHeaders only.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> sentHeaders;
};

// Each test gets a fresh fixture, with its own server, port, temporary directory and cookies, so
// request counts start at zero and no cookie carries over.
class HttpPluginTest : public ::testing::Test {
protected:
    void SetUp() override { startPlugin({}); }

    // Starts a plugin with the given limits. A test may call it again to change the options or to
    // imitate a restart: server, port and cookie directory stay the same, but everything the old
    // plugin held in memory is gone.
    void startPlugin(HttpClient::Options options) {
        permissions::PermissionTable table;
        table.scopes[1].allow.push_back({server.url(QStringLiteral("/api/*"))});
        // The closed port is in scope on purpose, so that a request to it gets past the permission
        // check and fails at the connection.
        table.scopes[1].allow.push_back({QStringLiteral("http://127.0.0.1:%1/*").arg(closedPort)});
        grant.windowPatterns = {QStringLiteral("*")};
        // Must match the index used in table.scopes above, since this number is what links the
        // grant to the allowed addresses.
        grant.scope = 1;
        // Destroys the old plugin before the new one is built. With the assignment alone,
        // make_unique would run first and two plugins would share one cookie directory for a
        // moment.
        plugin.reset();
        plugin = std::make_unique<HttpPlugin>(options);
        plugin->start(std::move(table), cookieDir());
    }
    QString cookieDir() const { return tmp.filePath(QStringLiteral("bet.norvik.vexal")); }

    // Only registers the request and answers with its id; nothing goes to the server until
    // fetch_send. The grant is passed here because this is the step that checks the address. Null
    // data stands for a request without a body.
    std::shared_ptr<testing::RecordingResponder> fetch(const QString& url,
                                                       const QString& method = "GET",
                                                       const QJsonArray& headers = {},
                                                       const QJsonValue& data = QJsonValue::Null) {
        return callAndWait(
            *plugin, "fetch",
            {{"clientConfig",
              QJsonObject{{"method", method}, {"url", url}, {"headers", headers}, {"data", data}}}},
            {&grant});
    }

    // The outcome of perform(). An empty failure means that the request was registered and sent;
    // otherwise failure holds the rejection text and the other two fields are empty.
    struct Result {
        QJsonObject response;  // the fetch_send answer
        QByteArray body;
        QString failure;  // set when a step was rejected
    };
    // Takes one request through all three steps: fetch for the id, fetch_send for status and
    // headers, fetch_read_body for the bytes. It stops at the first of the first two that is
    // rejected, so a test sees a scope refusal and a transport error in the same field.
    Result perform(const QString& url, const QString& method = "GET",
                   const QJsonArray& headers = {}, const QJsonValue& data = QJsonValue::Null) {
        Result result;
        auto rid = fetch(url, method, headers, data);
        if (!rid->ok()) return {{}, {}, rid->value().toString()};
        // No grants are passed from here on. The redirect test relies on this: the scope given at
        // the fetch still has to apply while the request is being sent.
        auto sent = callAndWait(*plugin, "fetch_send", {{"rid", rid->value()}});
        if (!sent->ok()) return {{}, {}, sent->value().toString()};
        result.response = sent->value().toObject();
        EXPECT_EQ(result.response.value("rid"), rid->value());
        auto body = callAndWait(*plugin, "fetch_read_body", {{"rid", rid->value()}});
        EXPECT_TRUE(body->ok());
        // The body crosses the command interface as base64 text, which keeps bytes that a JSON
        // string could not carry.
        result.body = QByteArray::fromBase64(body->value().toString().toLatin1());
        return result;
    }
    // The answer lists headers as [name, value] pairs. Returns the value of each pair whose name
    // matches in any case, so a header listed twice would give two entries, and a missing one
    // gives an empty array.
    static QJsonArray headerValues(const QJsonObject& response, const QString& name) {
        QJsonArray values;
        for (const QJsonValue& pair : response.value("headers").toArray())
            if (pair[0].toString().compare(name, Qt::CaseInsensitive) == 0) values.append(pair[1]);
        return values;
    }

    QTemporaryDir tmp;
    TestServer server;
    // The system picks a free port for the probe. The server member is declared earlier and
    // already holds its own port, so the two cannot be the same.
    int closedPort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return int(probe.serverPort());  // nobody listens there once `probe` is gone
    }();
    permissions::Grant grant;
    // Declared last and so destroyed first: the plugin goes while the server and the cookie
    // directory still exist.
    std::unique_ptr<HttpPlugin> plugin;
};

// An HTTP error status is an answer, not a failure: 401, 403 and 500 must resolve with their body
// just like 200. Only a request that gets no usable answer is rejected.
TEST_F(HttpPluginTest, AnswersEveryStatusWithItsTextAndBody) {
    struct Case {
        int status;
        const char* statusText;
        QByteArray body;
    };
    const Case cases[] = {
        {200, "OK", R"({"message":"status 200"})"},
        {204, "No Content", ""},
        {401, "Unauthorized", R"({"message":"status 401"})"},
        {403, "Forbidden", R"({"message":"status 403"})"},
        {500, "Internal Server Error", "<html>boom</html>"},
    };
    for (const Case& c : cases) {
        const QString url = server.url(QStringLiteral("/api/status/%1").arg(c.status));
        const Result r = perform(url);
        ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        EXPECT_EQ(r.response.value("status"), QJsonValue(c.status));
        EXPECT_EQ(r.response.value("statusText").toString(), QString::fromLatin1(c.statusText));
        EXPECT_EQ(r.response.value("url").toString(), url);
        EXPECT_EQ(r.body, c.body) << c.status;
    }
}

TEST_F(HttpPluginTest, PassesHeadersAsReceived) {
    const Result json = perform(server.url("/api/headers"));
    ASSERT_TRUE(json.failure.isEmpty()) << json.failure.toStdString();
    EXPECT_EQ(headerValues(json.response, "content-type"),
              (QJsonArray{"application/json; charset=utf-8"}));
    // Repeated headers arrive joined the way HTTP allows ("a, b" means the same as two lines).
    const QStringList multi = server.sent("X-Multi");
    // Two separate lines really went out, so the single joined value expected next is the client's
    // doing. Joining in the recorded order accepts "first, second" as well as "second, first".
    ASSERT_EQ(multi.size(), 2);
    EXPECT_EQ(headerValues(json.response, "x-multi"), (QJsonArray{multi.join(", ")}));

    const Result empty = perform(server.url("/api/empty"));
    EXPECT_EQ(headerValues(empty.response, "content-length"), (QJsonArray{"0"}));
    EXPECT_TRUE(empty.body.isEmpty());

    // Cookies go to the jar, never to the page (the next request carries them back).
    const Result cookies = perform(server.url("/api/cookie"));
    ASSERT_TRUE(cookies.failure.isEmpty()) << cookies.failure.toStdString();
    // Shows that the server did send both cookies; without this, the missing set-cookie header
    // below would prove nothing.
    EXPECT_EQ(server.sent("Set-Cookie").size(), 2);
    EXPECT_TRUE(headerValues(cookies.response, "set-cookie").isEmpty());
    EXPECT_FALSE(headerValues(cookies.response, "content-type").isEmpty());
    // Relies on the cookie request above having finished. It looks for a part of the header
    // because the session cookie is sent along with this one.
    const QJsonObject echo =
        QJsonDocument::fromJson(perform(server.url("/api/echo")).body).object();
    EXPECT_TRUE(echo.value("cookie").toString().contains("keep=1"));
}

TEST_F(HttpPluginTest, ReturnsBinaryBodiesByteForByte) {
    const Result r = perform(server.url("/api/binary"));
    ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    EXPECT_EQ(r.body, QByteArray::fromStdString(binaryBody()));
}

TEST_F(HttpPluginTest, SendsMethodHeadersAndBodyAsGiven) {
    struct Case {
        const char* method;
        QJsonValue data;
    };
    // The ñ checks that text data is sent as UTF-8. The DELETE case has null data and must arrive
    // with an empty body but with both headers.
    const Case cases[] = {{"POST", R"({"user":"cajero","pass":"ñ"})"},
                          {"PATCH", "[1]"},
                          {"DELETE", QJsonValue::Null}};
    for (const Case& c : cases) {
        const Result r = perform(
            server.url("/api/echo"), c.method,
            {QJsonArray{"Content-Type", "application/json"}, QJsonArray{"X-Custom", "v1"}}, c.data);
        ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        const QJsonObject echo = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(echo.value("method").toString(), QString::fromLatin1(c.method));
        EXPECT_EQ(echo.value("body").toString(), c.data.isNull() ? QString() : c.data.toString());
        EXPECT_EQ(echo.value("x-custom").toString(), "v1");
        EXPECT_EQ(echo.value("content-type").toString(), "application/json");
    }
}

TEST_F(HttpPluginTest, RefusedAddressIsNeverContacted) {
    const QString refused[] = {
        server.url("/outside/x"),
        QStringLiteral("https://127.0.0.1:%1/api/status/200").arg(server.port),
        QStringLiteral("http://127.0.0.1:3000/api/status/200"),
        QStringLiteral("http://localhost:%1/api/status/200").arg(server.port),
        QStringLiteral("http://user@127.0.0.1:%1/api/status/200").arg(server.port),
    };
    for (const QString& url : refused) {
        auto answer = fetch(url);
        EXPECT_FALSE(answer->ok()) << url.toStdString();
        EXPECT_EQ(answer->value().toString(), permissions::scopeRefusal(url));
    }
    // Without the grants' scope nothing is allowed at all.
    auto noGrant = callAndWait(
        *plugin, "fetch", {{"clientConfig", QJsonObject{{"url", server.url("/api/status/200")}}}});
    EXPECT_FALSE(noGrant->ok());
    // Gives a request sent by mistake time to reach the server and be counted before the zero is
    // checked.
    testing::spin(100ms);
    EXPECT_EQ(server.requests.load(), 0);
}

TEST(HttpPluginScope, UsesTheScopesOfTheGrantsThatAllowedTheFetch) {
    // The application's own table: a request is registered (nothing is sent before fetch_send)
    // only for addresses inside the scope of the grants of the calling window.
    QTemporaryDir tmp;
    const permissions::PermissionTable table = permissions::buildPermissionTable("norvik.bet");
    HttpPlugin plugin;
    plugin.start(table, tmp.path());
    // Takes the grants from the same permission check that allows the command, and passes them on
    // below, so the test covers the real table together with the plugin's use of it.
    const auto check =
        permissions::check(table, "plugin:http|fetch", "screen_1_VUZA4ZUV_X", "", true);
    ASSERT_TRUE(check.allowed);
    struct Case {
        QString url;
        bool allowed;
    };
    // The refused addresses are near misses of the allowed ones: http in place of https, the host
    // without its "api." prefix, and port 3001 in place of 3000.
    const Case cases[] = {
        {"https://api.norvik.bet/games/get_game_pending", true},
        {"http://localhost:3000/auth/me", true},
        {"http://api.norvik.bet/games", false},
        {"https://norvik.bet/games", false},
        {"http://localhost:3001/auth/me", false},
    };
    for (const Case& c : cases) {
        auto answer = callAndWait(plugin, "fetch", {{"clientConfig", QJsonObject{{"url", c.url}}}},
                                  check.grants);
        EXPECT_EQ(answer->ok(), c.allowed) << c.url.toStdString();
        if (!c.allowed) {
            EXPECT_EQ(answer->value().toString(), permissions::scopeRefusal(c.url));
        }
    }
}

TEST_F(HttpPluginTest, RedirectsStayInsideTheScope) {
    const Result inside = perform(server.url("/api/redirect-in"));
    ASSERT_TRUE(inside.failure.isEmpty()) << inside.failure.toStdString();
    EXPECT_EQ(inside.response.value("status"), QJsonValue(200));
    // The reported address is the one that finally answered, not the one that was asked for.
    EXPECT_EQ(inside.response.value("url").toString(), server.url("/api/status/200"));

    const Result outside = perform(server.url("/api/redirect-out"));
    // The refusal names the absolute address of the redirect target, although the server sent only
    // a path.
    EXPECT_EQ(outside.failure, permissions::scopeRefusal(server.url("/outside/target")));
    const Result away = perform(server.url("/api/redirect-away"));
    EXPECT_EQ(away.failure, permissions::scopeRefusal("https://example.com/"));
    testing::spin(100ms);
    // Counts only paths under /outside, because the answers of the redirecting routes themselves
    // raise the general counter.
    EXPECT_EQ(server.outsideRequests.load(), 0);
}

TEST_F(HttpPluginTest, CancelAbortsAnInFlightRequest) {
    auto rid = fetch(server.url("/api/slow"));
    ASSERT_TRUE(rid->ok());
    // Uses call and not callAndWait, since this send is meant to stay open until the cancel below.
    auto sent = call(*plugin, "fetch_send", {{"rid", rid->value()}});
    testing::spin(200ms);
    ASSERT_FALSE(sent->settled());

    auto cancelled = callAndWait(*plugin, "fetch_cancel", {{"rid", rid->value()}});
    EXPECT_TRUE(cancelled->ok());
    ASSERT_TRUE(waitUntil([&] { return sent->settled(); }, 1s));
    EXPECT_FALSE(sent->ok());
    EXPECT_EQ(sent->value().toString(), "request cancelled");
    // Exactly one answer: the aborted transfer must not settle the same call a second time after
    // the cancel did.
    EXPECT_EQ(sent->answers(), 1);
    // The request is gone.
    EXPECT_FALSE(callAndWait(*plugin, "fetch_read_body", {{"rid", rid->value()}})->ok());
}

// A request cancelled before its send keeps its id until fetch_send, which then reports the
// cancel. This differs from a cancel in flight, where the waiting send is settled at once.
TEST_F(HttpPluginTest, CancelBeforeSendFailsTheSendWithoutContactingTheServer) {
    auto rid = fetch(server.url("/api/status/200"));
    EXPECT_TRUE(callAndWait(*plugin, "fetch_cancel", {{"rid", rid->value()}})->ok());
    auto sent = callAndWait(*plugin, "fetch_send", {{"rid", rid->value()}});
    EXPECT_FALSE(sent->ok());
    EXPECT_EQ(sent->value().toString(), "request cancelled");
    testing::spin(100ms);
    EXPECT_EQ(server.requests.load(), 0);
}

TEST_F(HttpPluginTest, ConnectionRefusedRejectsWithAText) {
    const Result r = perform(QStringLiteral("http://127.0.0.1:%1/api/status/200").arg(closedPort));
    EXPECT_TRUE(r.failure.startsWith("error sending request")) << r.failure.toStdString();
}

TEST_F(HttpPluginTest, UntrustedCertificateIsRefused) {
    // A TLS server with a self-signed certificate for 127.0.0.1.
    if (!makeTestCertificate(tmp.path())) GTEST_SKIP() << "openssl cannot make a test certificate";
    httplib::SSLServer tls(QFile::encodeName(tmp.filePath("cert.pem")).constData(),
                           QFile::encodeName(tmp.filePath("key.pem")).constData());
    ASSERT_TRUE(tls.is_valid());
    // Raised only if a request gets through the TLS handshake, so zero at the end means the client
    // gave up before sending anything.
    std::atomic<int> handled{0};
    tls.Get("/api/status/200", [&](const httplib::Request&, httplib::Response& res) {
        ++handled;
        res.set_content("{}", "application/json");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(1ms);

    // Scope 1 is replaced by one that allows the TLS port, and the fixture's grant still points to
    // it. The refusal must therefore come from the certificate and not from the permission check.
    permissions::PermissionTable table;
    table.scopes[1].allow.push_back({QStringLiteral("https://127.0.0.1:%1/*").arg(port)});
    plugin = std::make_unique<HttpPlugin>();
    plugin->start(std::move(table), cookieDir());
    const Result r = perform(QStringLiteral("https://127.0.0.1:%1/api/status/200").arg(port));

    // The server is stopped and its thread joined before the results are checked. The thread uses
    // tls, and the handler uses handled, both by reference, so it must end before they go out of
    // scope.
    tls.stop();
    thread.join();
    EXPECT_TRUE(r.failure.startsWith("error sending request")) << r.failure.toStdString();
    EXPECT_EQ(handled.load(), 0);
}

TEST_F(HttpPluginTest, StalledTransferTimesOut) {
    HttpClient::Options options;
    // Far below the 10 s for which /api/slow can hold its answer, so the timeout is what ends the
    // request.
    options.transferTimeout = 300ms;
    startPlugin(options);
    const Result r = perform(server.url("/api/slow"));
    EXPECT_TRUE(r.failure.startsWith("request timed out")) << r.failure.toStdString();
}

TEST_F(HttpPluginTest, OversizedBodyFailsTheRequest) {
    HttpClient::Options options;
    // The body has 16384 bytes, 16 times this limit. The whole request fails; the page does not
    // get a shortened body.
    options.maxResponseBytes = 1024;
    startPlugin(options);
    const Result r = perform(server.url("/api/binary"));
    EXPECT_TRUE(r.failure.startsWith("response body exceeds")) << r.failure.toStdString();
}

TEST_F(HttpPluginTest, PersistentCookiesAreKeptInThePrivateCookieFile) {
    ASSERT_TRUE(perform(server.url("/api/cookie")).failure.isEmpty());
    const QString file = cookieDir() + "/.cookies";
    // The cookie file may be written after the request was answered, so the test waits for it to
    // appear.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }, 2s));
    const QByteArray content = testing::readFile(file);
    EXPECT_TRUE(content.contains("keep=1")) << content.toStdString();
    EXPECT_FALSE(content.contains("session=2")) << content.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits of st_mode. What remains must be exactly read and write
    // for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Sent back in this run (cookies of one path in no set order), and after a restart only the
    // persistent one.
    QJsonObject echo = QJsonDocument::fromJson(perform(server.url("/api/echo")).body).object();
    QStringList sentBack = echo.value("cookie").toString().split("; ");
    sentBack.sort();
    EXPECT_EQ(sentBack, (QStringList{"keep=1", "session=2"}));
    // Imitates a restart: the old plugin is destroyed and a new one starts on the same directory,
    // so it can know only what the file holds. The exact comparison below also proves that the
    // session cookie is gone.
    startPlugin({});
    echo = QJsonDocument::fromJson(perform(server.url("/api/echo")).body).object();
    EXPECT_EQ(echo.value("cookie").toString(), "keep=1");
}

// Walks one id through its states. A read before the send is refused and does no harm, a second
// send is refused and leaves the unread body in place, and the first successful read uses up the
// id, so the next read fails. The last call uses an id that this test did not get from fetch.
TEST_F(HttpPluginTest, StepsOutOfOrderAreRefused) {
    auto rid = fetch(server.url("/api/status/200"));
    EXPECT_FALSE(callAndWait(*plugin, "fetch_read_body", {{"rid", rid->value()}})->ok());
    auto sent = callAndWait(*plugin, "fetch_send", {{"rid", rid->value()}});
    ASSERT_TRUE(sent->ok());
    EXPECT_FALSE(callAndWait(*plugin, "fetch_send", {{"rid", rid->value()}})->ok());
    EXPECT_TRUE(callAndWait(*plugin, "fetch_read_body", {{"rid", rid->value()}})->ok());
    EXPECT_FALSE(callAndWait(*plugin, "fetch_read_body", {{"rid", rid->value()}})->ok());
    EXPECT_FALSE(callAndWait(*plugin, "fetch_send", {{"rid", 424242}})->ok());
}

}  // namespace
}  // namespace vexal::plugins
