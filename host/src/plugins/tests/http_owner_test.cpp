// The HTTP client's request table seen by several pages: a request belongs to the window and
// document that registered it, is invisible to every other page, goes when its page goes (with
// the response bytes it held), and each window holds a bounded number. Ends with a seeded
// simulation of pages that register, send, read, cancel, reload, crash and peek at each other's
// requests in random order.
#include "plugins/http_plugin.h"

#include "test_support/plugin_calls.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <map>
#include <thread>

namespace vexal::plugins {
namespace {

using namespace std::chrono_literals;
using testing::call;
using testing::RecordingResponder;
using testing::waitUntil;

constexpr char kQuickBody[] = R"({"ok":true})";

// Answers every request at once.
class QuickServer {
public:
    QuickServer() {
        server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kQuickBody, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~QuickServer() {
        server.stop();
        thread.join();
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// Accepts connections and never answers: a request to it stays in flight.
class SilentServer {
public:
    SilentServer() {
        listener.listen(QHostAddress::LocalHost);
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = listener.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::disconnected, [this, s] {
                    ++closed;
                    s->deleteLater();
                });
            }
        });
    }
    QTcpServer listener;
    int connections = 0;
    int closed = 0;
};

class HttpOwnerTest : public ::testing::Test {
public:
    void SetUp() override { start({}); }
    void start(HttpClient::Options options) {
        permissions::PermissionTable table;
        table.scopes[1].allow.push_back({QStringLiteral("http://127.0.0.1:%1/*").arg(quick.port)});
        table.scopes[1].allow.push_back(
            {QStringLiteral("http://127.0.0.1:%1/*").arg(silent.listener.serverPort())});
        grant.windowPatterns = {QStringLiteral("*")};
        grant.scope = 1;
        plugin = std::make_unique<HttpPlugin>(options);
        plugin->start(std::move(table), tmp.path());
    }
    QString quickUrl() const { return QStringLiteral("http://127.0.0.1:%1/ok").arg(quick.port); }
    QString silentUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/never").arg(silent.listener.serverPort());
    }

    // A call from page (window, document).
    std::shared_ptr<RecordingResponder> from(const QString& window, quint64 document,
                                             const QString& command, const QJsonObject& args) {
        return call(*plugin, command, args, {&grant}, window, document);
    }
    std::shared_ptr<RecordingResponder> fetch(const QString& window, quint64 document,
                                              const QString& url) {
        return from(window, document, "fetch", {{"clientConfig", QJsonObject{{"url", url}}}});
    }
    // Registers a request and returns its id (fails the test otherwise).
    qint64 registered(const QString& window, quint64 document, const QString& url) {
        auto answer = fetch(window, document, url);
        EXPECT_TRUE(answer->settled() && answer->ok()) << answer->value().toString().toStdString();
        return qint64(answer->value().toDouble());
    }
    int held(const QString& window) { return plugin->client()->heldBy(window); }

    QTemporaryDir tmp;
    QuickServer quick;
    SilentServer silent;
    permissions::Grant grant;
    std::unique_ptr<HttpPlugin> plugin;
};

TEST_F(HttpOwnerTest, AnotherPageSeesNoRequestOfThisOne) {
    const qint64 rid = registered("main", 1, quickUrl());
    const QString unknown = QStringLiteral("unknown request id %1").arg(rid);
    struct Page {
        const char* window;
        quint64 document;
    };
    // Other windows, the same window's older and newer documents, look-alike labels.
    const Page others[] = {{"screen_1_VUZA4ZUV_01J", 1},
                           {"monitor_1", 1},
                           {"main", 0},
                           {"main", 2},
                           {"Main", 1},
                           {"main ", 1},
                           {"", 1}};
    for (const Page& page : others) {
        for (const char* command : {"fetch_send", "fetch_read_body", "fetch_cancel"}) {
            auto answer = from(page.window, page.document, command, {{"rid", double(rid)}});
            ASSERT_TRUE(answer->settled()) << page.window << " " << command;
            EXPECT_FALSE(answer->ok());
            EXPECT_EQ(answer->value().toString(), unknown) << page.window << " " << command;
        }
    }
    // Untouched by all that: the owner sends and reads it as usual.
    auto sent = from("main", 1, "fetch_send", {{"rid", double(rid)}});
    ASSERT_TRUE(waitUntil([&] { return sent->settled(); }));
    ASSERT_TRUE(sent->ok()) << sent->value().toString().toStdString();
    auto body = from("main", 1, "fetch_read_body", {{"rid", double(rid)}});
    EXPECT_TRUE(body->ok());
    EXPECT_EQ(QByteArray::fromBase64(body->value().toString().toLatin1()), R"({"ok":true})");
}

TEST_F(HttpOwnerTest, ANewDocumentFreesEveryRequestOfTheOldOnes) {
    // The old document holds one request of each kind: registered, in flight, answered unread.
    const qint64 ready = registered("screen_1", 5, quickUrl());
    const qint64 flying = registered("screen_1", 5, silentUrl());
    const qint64 answered = registered("screen_1", 5, quickUrl());
    auto flyingSend = from("screen_1", 5, "fetch_send", {{"rid", double(flying)}});
    auto answeredSend = from("screen_1", 5, "fetch_send", {{"rid", double(answered)}});
    ASSERT_TRUE(waitUntil([&] { return answeredSend->settled() && silent.connections == 1; }));
    const qint64 neighbour = registered("main", 4, quickUrl());

    plugin->documentStarted("screen_1", 9);  // the display reloaded

    EXPECT_EQ(held("screen_1"), 0);
    ASSERT_TRUE(flyingSend->settled());
    EXPECT_EQ(flyingSend->value().toString(), "request cancelled");
    EXPECT_EQ(flyingSend->answers(), 1);
    ASSERT_TRUE(waitUntil([&] { return silent.closed == 1; }));  // the transfer was aborted
    for (const qint64 rid : {ready, flying, answered})
        for (const quint64 document : {5u, 9u})
            EXPECT_EQ(from("screen_1", document, "fetch_read_body", {{"rid", double(rid)}})
                          ->value()
                          .toString(),
                      QStringLiteral("unknown request id %1").arg(rid));
    // Another window's request is not touched; the new document works as before.
    EXPECT_EQ(held("main"), 1);
    EXPECT_TRUE(from("main", 4, "fetch_cancel", {{"rid", double(neighbour)}})->ok());
    EXPECT_TRUE(fetch("screen_1", 9, quickUrl())->ok());
}

TEST_F(HttpOwnerTest, ARendererEndOrCloseFreesTheWindowAndLateCallsRegisterNothing) {
    const qint64 flying = registered("screen_2", 3, silentUrl());
    auto send = from("screen_2", 3, "fetch_send", {{"rid", double(flying)}});
    registered("screen_2", 3, quickUrl());

    plugin->documentsGone("screen_2", 3);  // the renderer ended, or the window closed

    EXPECT_EQ(held("screen_2"), 0);
    ASSERT_TRUE(send->settled());
    EXPECT_EQ(send->value().toString(), "request cancelled");
    // A call of the gone document that was still on its way, or of an older one.
    for (const quint64 document : {3u, 2u}) {
        auto late = fetch("screen_2", document, quickUrl());
        EXPECT_FALSE(late->ok());
        EXPECT_EQ(late->value().toString(), "request cancelled");
    }
    EXPECT_EQ(held("screen_2"), 0);
    // The reloaded page, or a new window under the same label, is a newer document.
    EXPECT_TRUE(fetch("screen_2", 11, quickUrl())->ok());
    EXPECT_EQ(held("screen_2"), 1);
}

TEST_F(HttpOwnerTest, EachWindowHoldsABoundedNumberOfRequests) {
    HttpClient::Options options;
    options.maxRequestsPerWindow = 5;
    start(options);
    std::vector<qint64> rids;
    for (int i = 0; i < 5; ++i) rids.push_back(registered("screen_1", 1, quickUrl()));
    auto refused = fetch("screen_1", 1, quickUrl());
    EXPECT_FALSE(refused->ok());
    EXPECT_EQ(refused->value().toString(),
              "too many open requests in this window (at most 5): read or cancel one first");
    EXPECT_EQ(held("screen_1"), 5);
    // Other windows are not affected.
    EXPECT_TRUE(fetch("main", 1, quickUrl())->ok());
    // Freeing one makes room for one (a request cancelled before its send goes with the send).
    EXPECT_TRUE(from("screen_1", 1, "fetch_cancel", {{"rid", double(rids[0])}})->ok());
    EXPECT_EQ(from("screen_1", 1, "fetch_send", {{"rid", double(rids[0])}})->value().toString(),
              "request cancelled");
    EXPECT_TRUE(fetch("screen_1", 1, quickUrl())->ok());
    EXPECT_FALSE(fetch("screen_1", 1, quickUrl())->ok());
}

// The model of one request as the pages should see it.
struct Modelled {
    QString window;
    quint64 document;
    bool silent;  // sent to the server that never answers
    enum class State { Ready, Cancelled, Flying, Answered } state;
    std::shared_ptr<RecordingResponder> send;  // the pending fetch_send of a Flying request
};

// One seeded run: random calls of three windows against the model; every answer is checked,
// and after every step each window holds exactly what the model says and no more than the
// bound. Returns the step trace when an invariant breaks.
void simulate(HttpOwnerTest& t, quint32 seed, int steps, int bound) {
    QRandomGenerator random(seed);
    const QString windows[] = {"main", "screen_1", "screen_2"};
    std::map<QString, quint64> current{{"main", 1}, {"screen_1", 2}, {"screen_2", 3}};
    quint64 nextDocument = 4;
    std::map<qint64, Modelled> model;
    QStringList trace;
    const auto fail = [&](const std::string& what) {
        ADD_FAILURE() << "seed " << seed << ": " << what << "\n" << trace.join('\n').toStdString();
    };
    const auto pickOwn = [&](const QString& window) -> std::optional<qint64> {
        std::vector<qint64> own;
        for (const auto& [rid, m] : model)
            if (m.window == window) own.push_back(rid);
        if (own.empty()) return std::nullopt;
        return own[random.bounded(int(own.size()))];
    };

    for (int step = 0; step < steps; ++step) {
        const int index = random.bounded(3);
        const QString window = windows[index];
        const quint64 document = current[window];
        const int op = random.bounded(100);
        QString line = QStringLiteral("%1 %2#%3 ").arg(step).arg(window).arg(document);
        if (op < 30) {  // register, to the quick or the silent server
            const bool silentOne = random.bounded(3) == 0;
            int holds = 0;
            for (const auto& [rid, m] : model) holds += m.window == window;
            auto answer = t.fetch(window, document, silentOne ? t.silentUrl() : t.quickUrl());
            line +=
                QStringLiteral("fetch %1 -> %2")
                    .arg(silentOne ? "silent" : "quick", answer->value().toVariant().toString());
            if (holds >= bound) {
                if (answer->ok()) fail("registered past the bound");
            } else if (!answer->ok()) {
                fail("refused below the bound");
            } else {
                model[qint64(answer->value().toDouble())] = {window, document, silentOne,
                                                             Modelled::State::Ready, nullptr};
            }
        } else if (op < 50) {  // send one of its own
            if (const auto rid = pickOwn(window)) {
                Modelled& m = model[*rid];
                auto send = t.from(window, document, "fetch_send", {{"rid", double(*rid)}});
                line += QStringLiteral("send %1").arg(*rid);
                if (m.state == Modelled::State::Cancelled) {
                    if (send->value().toString() != "request cancelled") fail("cancelled send");
                    model.erase(*rid);
                } else if (m.state != Modelled::State::Ready) {
                    if (send->ok() || !send->settled()) fail("second send accepted");
                } else {
                    if (m.silent) {
                        m.state = Modelled::State::Flying;
                        m.send = send;
                    } else if (waitUntil([&] { return send->settled(); }) && send->ok()) {
                        m.state = Modelled::State::Answered;
                    } else {
                        fail("quick send failed: " + send->value().toString().toStdString());
                    }
                }
            }
        } else if (op < 62) {  // read one of its own
            if (const auto rid = pickOwn(window)) {
                auto body = t.from(window, document, "fetch_read_body", {{"rid", double(*rid)}});
                line += QStringLiteral("read %1").arg(*rid);
                const bool answered = model[*rid].state == Modelled::State::Answered;
                if (body->ok() != answered) fail("read answered wrongly");
                if (answered) model.erase(*rid);
            }
        } else if (op < 74) {  // cancel one of its own
            if (const auto rid = pickOwn(window)) {
                auto cancelled = t.from(window, document, "fetch_cancel", {{"rid", double(*rid)}});
                line += QStringLiteral("cancel %1").arg(*rid);
                if (!cancelled->ok()) fail("cancel refused");
                Modelled& m = model[*rid];
                if (m.state == Modelled::State::Ready || m.state == Modelled::State::Cancelled) {
                    // Kept until its fetch_send, which then fails as cancelled.
                    m.state = Modelled::State::Cancelled;
                } else {
                    if (m.send && (!waitUntil([&] { return m.send->settled(); }, 2s) ||
                                   m.send->value().toString() != "request cancelled"))
                        fail("in-flight send not cancelled");
                    model.erase(*rid);
                }
            }
        } else if (op < 86) {  // peek at another window's request
            const QString other = windows[(index + 1 + random.bounded(2)) % 3];
            if (const std::optional<qint64> rid = pickOwn(other)) {
                const char* command =
                    std::array{"fetch_send", "fetch_read_body", "fetch_cancel"}[random.bounded(3)];
                auto answer = t.from(window, document, command, {{"rid", double(*rid)}});
                line += QStringLiteral("%1 foreign %2").arg(command).arg(*rid);
                if (answer->value().toString() != QStringLiteral("unknown request id %1").arg(*rid))
                    fail("another window's request answered");
            }
        } else if (op < 95) {  // reload: a new document
            const quint64 fresh = nextDocument++;
            line += QStringLiteral("reload -> #%1").arg(fresh);
            t.plugin->documentStarted(window, fresh);
            current[window] = fresh;
            std::erase_if(model, [&](const auto& entry) {
                const Modelled& m = entry.second;
                if (m.window != window) return false;
                if (m.send && m.send->value().toString() != "request cancelled")
                    fail("dropped send not settled as cancelled");
                return true;
            });
        } else {  // the renderer ends; the page comes back as a new document
            line += QStringLiteral("renderer gone");
            t.plugin->documentsGone(window, document);
            if (t.fetch(window, document, t.quickUrl())->ok()) fail("gone page registered");
            std::erase_if(model, [&](const auto& entry) { return entry.second.window == window; });
            const quint64 fresh = nextDocument++;
            t.plugin->documentStarted(window, fresh);
            current[window] = fresh;
        }
        trace << line;
        for (const QString& w : windows) {
            int expected = 0;
            for (const auto& [rid, m] : model) expected += m.window == w;
            if (t.held(w) != expected)
                fail(QStringLiteral("%1 holds %2, expected %3")
                         .arg(w)
                         .arg(t.held(w))
                         .arg(expected)
                         .toStdString());
            if (t.held(w) > bound) fail("bound exceeded");
            // Only answered, unread bodies hold bytes; everything else has given them back.
            qint64 bytes = 0;
            for (const auto& [rid, m] : model)
                if (m.window == w && m.state == Modelled::State::Answered)
                    bytes += qint64(sizeof(kQuickBody) - 1);
            if (t.plugin->client()->bytesHeldBy(w) != bytes)
                fail(QStringLiteral("%1 holds %2 bytes, expected %3")
                         .arg(w)
                         .arg(t.plugin->client()->bytesHeldBy(w))
                         .arg(bytes)
                         .toStdString());
        }
        if (::testing::Test::HasFailure()) return;
    }
}

TEST_F(HttpOwnerTest, SeededPagesNeverSeeOrKeepAnotherPagesRequests) {
    constexpr int kBound = 4;
    HttpClient::Options options;
    options.maxRequestsPerWindow = kBound;
    // A failing seed replays alone with VEXAL_HTTP_SEED=<seed>.
    const QByteArray only = qgetenv("VEXAL_HTTP_SEED");
    const quint32 first = only.isEmpty() ? 1 : only.toUInt();
    const quint32 count = only.isEmpty() ? 40 : 1;
    for (quint32 seed = first; seed < first + count && !HasFailure(); ++seed) {
        start(options);
        simulate(*this, seed, 120, kBound);
    }
}

}  // namespace
}  // namespace vexal::plugins
