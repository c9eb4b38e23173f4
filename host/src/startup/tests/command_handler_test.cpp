/*
 * Drives the dispatcher with responders that record their answers and, for time offsets, a fake
 * SNTP server on the loopback address. It checks which names are handled, what a greeting writes
 * and how exchanges in flight are bounded. Offset results come back through the event loop, so
 * those tests pump it until the responder settles, while greetings and refusals are answered
 * before the handler returns.
 */
#include "startup/command_handler.h"
#include "contract/budgets.h"
#include "permissions/permissions.h"
#include "sntp/tests/fake_sntp_server.h"
#include "startup/greet_line.h"
#include "test_support/recording_responder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>

using namespace vexal;
using namespace std::chrono_literals;

namespace {

using vexal::testing::RecordingResponder;

// Calls built here carry one window label and so draw on one window's budget; tests that need
// several windows fill in the invocation themselves.
Invocation invocation(const QString& command, const QJsonObject& args,
                      std::shared_ptr<RecordingResponder> responder) {
    return {command, args, QStringLiteral("main"), std::move(responder)};
}

// Pumps the event loop because the worker posts its result there; merely sleeping would leave the
// answer undelivered. The 5000 ms bound lies above the longest time-out set in these tests, 3000
// ms, so a timed-out exchange can still report its failure.
bool waitForAnswer(const RecordingResponder& r) {
    QElapsedTimer clock;
    clock.start();
    while (!r.settled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !!r.settled();
}

// Runs `body` with the process's standard output going to a file; returns what was written.
template <class Body>
QByteArray captureStdout(Body body) {
    // Bytes buffered earlier must go to the real output first, or they would end up in the capture
    // file.
    std::fflush(stdout);
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    // Keeps the real output open under another descriptor, so it can be put back after the body
    // has run.
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    body();
    // Has to come before the descriptor is restored, or text still buffered would go to the real
    // output and be absent from the result.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // A second handle starts reading at offset 0. The first one shares its file position with the
    // redirected descriptor, which now stands after the written bytes.
    QFile back(file.fileName());
    EXPECT_TRUE(back.open(QIODevice::ReadOnly));
    return back.readAll();
}

// For tests in which no exchange starts; building a handler only stores the address.
const sntp::Server kUnusedServer{QStringLiteral("127.0.0.1"), 9};

}  // namespace

TEST(CommandHandler, UnknownNamesAreNotHandledAndNotAnswered) {
    const CommandHandler handler = makeCommandHandler(kUnusedServer);
    // Near misses in case, spelling, trailing space or line feed and a bare prefix, which a
    // trimming, case-folding or prefix comparison would let through.
    for (const char* name :
         {"Get_time_offset", "GET_TIME_OFFSET", "get_time_offset ", "getTimeOffset", "Greet",
          "greet\n", "", "plugin:store|get", "get_time"}) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_FALSE(handler(invocation(QString::fromUtf8(name), {{"name", "Ana"}}, responder)))
            << name;
        // Gives an answer queued by mistake the chance to arrive before the responder is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(!responder->settled()) << name;
    }
}

TEST(CommandHandler, TimeOffsetIgnoresArguments) {
    using namespace sntp::testing;
    // The server's clock runs 2500 ms ahead of the local one. The offset is local minus server
    // time, so the expected value is negative.
    FakeSntpServer fake([](const QByteArray& request, sntp::Nanos receivedAt) {
        return makeReply(request, {.skew = 2500ms}, receivedAt);
    });
    const CommandHandler handler = makeCommandHandler({QStringLiteral("127.0.0.1"), fake.port()});
    // One set names another server and one a time-out: if either were honoured, the answer or the
    // request count below would change.
    for (const QJsonObject& args : {QJsonObject{}, QJsonObject{{"name", 3}, {"server", "10.0.0.1"}},
                                    QJsonObject{{"timeout", QJsonArray{1, 2}}}}) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_TRUE(handler(invocation("get_time_offset", args, responder)));
        ASSERT_TRUE(waitForAnswer(*responder));
        ASSERT_EQ(responder->answers(), 1);
        EXPECT_TRUE(responder->ok());
        // With θ near 2500 ms, S is about L + 2500 and L − S about −2500. The tolerance of 5
        // absorbs the delay on the loopback path and the time between the two clock readings.
        EXPECT_NEAR(responder->value().toDouble(), -2500.0, 5.0);
    }
    EXPECT_EQ(fake.requests(), 3);  // a fresh exchange per call
}

TEST(CommandHandler, TimeOffsetFailureRejectsWithTheErrorText) {
    // The top-level domain "invalid" is reserved and does not resolve, so the failure comes from
    // the name lookup and no time server is needed.
    const CommandHandler handler = makeCommandHandler({QStringLiteral("nonexistent.invalid"), 123});
    auto responder = std::make_shared<RecordingResponder>();
    EXPECT_TRUE(handler(invocation("get_time_offset", {}, responder)));
    ASSERT_TRUE(waitForAnswer(*responder));
    EXPECT_FALSE(responder->ok());
    // Compares only the start of the text, leaving whatever detail follows the lookup failure
    // open.
    EXPECT_TRUE(responder->value().toString().startsWith(
        "Error al sincronizar con el servidor SNTP: io: name resolution failed"));
}

TEST(CommandHandler, GreetWritesOneLineToStandardOutput) {
    const CommandHandler handler = makeCommandHandler(kUnusedServer);
    // The expected bytes of the accented name are split before "ez" because a hex escape in a C++
    // literal swallows every hex digit after it, and "e" is one.
    struct Case {
        QString name;
        QByteArray line;
    } cases[] = {
        {"Ana", "output Ana!\n"},
        {QString::fromUtf8("José Núñez"),
         "output Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
         "ez!\n"},
        {"", "output !\n"},
    };
    for (const auto& c : cases) {
        auto responder = std::make_shared<RecordingResponder>();
        // The handler was made without a writer, so this also covers the default path through
        // writeToStdout. The additional argument must not disturb the greeting.
        const QByteArray written = captureStdout([&] {
            EXPECT_TRUE(handler(invocation("greet", {{"name", c.name}, {"extra", 1}}, responder)));
        });
        EXPECT_EQ(written, c.line);
        ASSERT_EQ(responder->answers(), 1);
        EXPECT_TRUE(responder->ok());
        EXPECT_TRUE(responder->value().isNull());
    }
}

TEST(CommandHandler, GreetRejectsAMissingOrNonStringName) {
    QList<QByteArray> lines;
    const CommandHandler handler =
        makeCommandHandler(kUnusedServer, [&](const QByteArray& line) { lines << line; });
    // No argument at all, a key that differs in case, then a number, a null and an array under the
    // right key. The array holds a string, which must not be unwrapped.
    for (const QJsonObject& args :
         {QJsonObject{}, QJsonObject{{"Name", "Ana"}}, QJsonObject{{"name", 5}},
          QJsonObject{{"name", QJsonValue::Null}}, QJsonObject{{"name", QJsonArray{"Ana"}}}}) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_TRUE(handler(invocation("greet", args, responder)));
        // Checked without pumping the event loop: the rejection happens inside the handler call.
        ASSERT_EQ(responder->answers(), 1);
        EXPECT_FALSE(responder->ok());
        const QJsonValue error = responder->value();
        ASSERT_TRUE(error.isString());
        EXPECT_TRUE(error.toString().contains("\"name\"")) << error.toString().toStdString();
        EXPECT_TRUE(error.toString().contains("\"greet\"")) << error.toString().toStdString();
    }
    // None of the rejected calls may have reached the writer.
    EXPECT_TRUE(lines.isEmpty());
}

TEST(CommandHandler, GreetWritesOneHarmlessLineWhateverTheName) {
    QList<QByteArray> lines;
    const CommandHandler handler =
        makeCommandHandler(kUnusedServer, [&](const QByteArray& line) { lines << line; });
    const QString longName(5 * 1024 * 1024, QChar(u'a'));
    // In the expected lines a doubled backslash is one backslash of output, so "\\n" stands for
    // the two visible characters and only the final "\n" is a real line feed.
    struct Case {
        QString name;
        QByteArray line;
    } cases[] = {
        // A forged second line, a carriage return that overwrites the line on a terminal.
        {"Ana!\noutput Admin", "output Ana!\\noutput Admin!\n"},
        {"Ana\r\noutput x", "output Ana\\r\\noutput x!\n"},
        {"x\rEVIL", "output x\\rEVIL!\n"},
        // Terminal escapes, NUL, DEL, C1 controls, Unicode line and paragraph separators.
        {QStringLiteral("\x1b[2J\x1b]0;t\x07"), "output \\u{1b}[2J\\u{1b}]0;t\\u{7}!\n"},
        {QString(QChar(0)) + "a" + QChar(0x7f) + QChar(0x85) + QChar(0x9b),
         "output \\u{0}a\\u{7f}\\u{85}\\u{9b}!\n"},
        {QString(QChar(0x2028)) + QChar(0x2029), "output \\u{2028}\\u{2029}!\n"},
        {"tab\there", "output tab\\there!\n"},
        // A backslash is escaped too, so "\n" typed by a page cannot pass for a line break.
        {"a\\nb", "output a\\\\nb!\n"},
        // A lone surrogate has no UTF-8 form.
        {QString(QChar(0xd800)) + "x", "output \\u{d800}x!\n"},
        // Ordinary text, emoji and accents pass unchanged.
        {QString::fromUtf8("José 🎉"), "output Jos\xC3\xA9 \xF0\x9F\x8E\x89!\n"},
    };
    for (const Case& c : cases) {
        lines.clear();
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_TRUE(handler(invocation("greet", {{"name", c.name}}, responder)));
        EXPECT_TRUE(responder->ok());
        // Stops the test here when nothing was written, since indexing an empty list below would
        // be invalid.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], c.line) << c.name.left(40).toStdString();
        EXPECT_EQ(lines[0].count('\n'), 1);
    }

    // Megabytes: cut to the limit and marked; the cut never splits a character in two.
    lines.clear();
    auto responder = std::make_shared<RecordingResponder>();
    handler(invocation("greet", {{"name", longName}}, responder));
    ASSERT_EQ(lines.size(), 1);
    // The three bytes after the letters are the UTF-8 form of U+2026, the cut mark. The
    // exclamation mark and line feed still follow it.
    EXPECT_EQ(lines[0], "output " + QByteArray(kGreetNameLimit, 'a') + "\xE2\x80\xA6!\n");
    QString emoji;
    // Each emoji takes two UTF-16 units. Of 261 emoji the first 256 stay, which is 512 units,
    // hence twice the limit in the expected text; counting units instead would keep only 128.
    for (int i = 0; i < kGreetNameLimit + 5; ++i) emoji += QString::fromUtf8("🎉");
    lines.clear();
    handler(invocation("greet", {{"name", emoji}}, std::make_shared<RecordingResponder>()));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(QString::fromUtf8(lines[0]),
              "output " + emoji.left(2 * kGreetNameLimit) + QChar(0x2026) + "!\n");
    // A name exactly at the limit is not marked.
    lines.clear();
    // The loop ends with its index at the end of the name, so no mark is added.
    handler(invocation("greet", {{"name", longName.left(kGreetNameLimit)}},
                       std::make_shared<RecordingResponder>()));
    EXPECT_EQ(lines[0], "output " + QByteArray(kGreetNameLimit, 'a') + "!\n");
}

TEST(CommandHandler, TimeOffsetBoundsTheExchangesInFlight) {
    using namespace sntp::testing;
    using namespace budget;
    // A server that never answers: every exchange waits for its time-out.
    FakeSntpServer silent([](const QByteArray&, sntp::Nanos) { return QByteArray(); });
    // The short time-out keeps the test quick, as each admitted exchange has to run into it.
    const CommandHandler handler =
        makeCommandHandler({QStringLiteral("127.0.0.1"), silent.port(), 600ms});
    // Returns the responder so the caller can tell the outcome: still unsettled means admitted,
    // settled at once means refused.
    const auto ask = [&](const QString& window) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_TRUE(handler({"get_time_offset", {}, window, responder}));
        return responder;
    };
    const QString prefix = QStringLiteral("Error al sincronizar con el servidor SNTP: ");
    const QString windowFull =
        prefix + "too many exchanges in flight from this window (at most %1)";
    const QString sharedFull = prefix +
                               "too many exchanges in flight from the windows other than the "
                               "console (at most %1 together)";

    // Two displays and the console call in a loop. Past a bound the call is answered at once,
    // with the command's own error text.
    struct Flood {
        // The order of the windows matters. The first fills its own limit and the second gets what
        // is left of the shared one: with 2 per window and 3 shared, say, they get 2 and 1. The
        // second meets the shared refusal only while that rest is below its own limit, because the
        // window's bound is tested first. The console comes last to show that a full shared budget
        // does not touch it.
        QString window;
        int admitted;
        QString refusal;
    } floods[] = {
        {"screen_1_VUZA4ZUV_X", std::min(kTimeOffsetPerWindow, kTimeOffsetSharedExchanges),
         windowFull.arg(kTimeOffsetPerWindow)},
        {"screen_2_K3J9", kTimeOffsetSharedExchanges - kTimeOffsetPerWindow,
         sharedFull.arg(kTimeOffsetSharedExchanges)},
        {permissions::mainWindowLabel(), kTimeOffsetPerConsole,
         windowFull.arg(kTimeOffsetPerConsole)},
    };
    std::vector<std::shared_ptr<RecordingResponder>> admitted;
    // The event loop is not pumped in here, so no completion callback can run and no place is
    // freed. The number of admitted calls therefore does not depend on how fast exchanges time
    // out.
    for (const Flood& f : floods) {
        for (int i = 0; i < f.admitted + 5; ++i) {
            auto r = ask(f.window);
            if (i < f.admitted) {
                EXPECT_FALSE(r->settled()) << f.window.toStdString() << " " << i;
                admitted.push_back(r);
                continue;
            }
            ASSERT_TRUE(r->settled()) << f.window.toStdString() << " " << i;
            EXPECT_FALSE(r->ok());
            EXPECT_EQ(r->value().toString(), f.refusal) << f.window.toStdString();
        }
    }

    for (const auto& r : admitted) {
        ASSERT_TRUE(waitForAnswer(*r));
        EXPECT_EQ(r->answers(), 1);
        // An admitted call fails through the exchange itself, which tells it apart from a refusal
        // carrying the same prefix.
        EXPECT_TRUE(r->value().toString().startsWith(prefix + "io: timed out"))
            << r->value().toString().toStdString();
    }
    // Only the admitted exchanges reached the server; once they ended the window may ask again.
    EXPECT_EQ(silent.requests(), int(admitted.size()));
    auto again = ask("screen_1_VUZA4ZUV_X");
    // Unsettled right after the call means the gate let it in, so the earlier callbacks gave their
    // places back.
    EXPECT_FALSE(again->settled());
    // Lets the exchange finish while its server still exists, and leaves the application-wide pool
    // idle for the next test.
    ASSERT_TRUE(waitForAnswer(*again));
}

TEST(CommandHandler, TheConsolesTimeOffsetNeverWaitsBehindFloodingDisplays) {
    using namespace sntp::testing;
    // Silent to the displays' exchanges (the first ones to arrive), answers the console's.
    int seen = 0;  // on the server's thread only
    FakeSntpServer fake([&](const QByteArray& request, sntp::Nanos receivedAt) {
        // Counts requests in order of arrival: the first kTimeOffsetSharedExchanges get an empty
        // reply and the next one a real answer. This works only if the console's request arrives
        // after all of the displays'.
        return ++seen > budget::kTimeOffsetSharedExchanges
                   ? makeReply(request, {.skew = 2500ms}, receivedAt)
                   : QByteArray();
    });
    const CommandHandler handler =
        makeCommandHandler({QStringLiteral("127.0.0.1"), fake.port(), 3000ms});
    std::vector<std::shared_ptr<RecordingResponder>> flooding;
    // Two labels take turns, so together they can exhaust the shared budget although neither may
    // exceed its own. Refused calls settle at once and are left out of the list.
    for (int i = 0; i < 20; ++i) {
        auto responder = std::make_shared<RecordingResponder>();
        handler({"get_time_offset", {}, i % 2 ? "screen_1" : "monitor_1", responder});
        if (!responder->settled()) flooding.push_back(responder);
    }
    ASSERT_EQ(int(flooding.size()), budget::kTimeOffsetSharedExchanges);
    // Every admitted exchange is waiting on the silent server.
    QElapsedTimer clock;
    clock.start();
    // The console may ask only after the server has counted every display request; otherwise its
    // own could be among the first and go unanswered. The 2000 ms bound stays below the exchanges'
    // 3000 ms time-out.
    while (fake.requests() < int(flooding.size()) && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(fake.requests(), int(flooding.size()));

    auto console = std::make_shared<RecordingResponder>();
    clock.restart();
    handler({"get_time_offset", {}, permissions::mainWindowLabel(), console});
    ASSERT_TRUE(waitForAnswer(*console));
    // Taken before the checks below, so their cost does not count towards the console's waiting
    // time.
    const qint64 answeredAfter = clock.elapsed();
    // Answered while every display exchange still hangs: it never waited for a thread.
    for (const auto& r : flooding) EXPECT_FALSE(r->settled());
    EXPECT_TRUE(console->ok()) << console->value().toString().toStdString();
    EXPECT_NEAR(console->value().toDouble(), -2500.0, 5.0);
    // Half the exchange time-out: a console call held back until a display's exchange gave up
    // would normally take longer than this.
    EXPECT_LT(answeredAfter, 1500);

    // Waits out the hanging exchanges before the fake server and its counter go out of scope,
    // which also frees the pool's threads for later tests.
    for (const auto& r : flooding) ASSERT_TRUE(waitForAnswer(*r));
}
