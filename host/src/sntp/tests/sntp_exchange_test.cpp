/*
 * Runs whole exchanges over loopback UDP against a scripted server and checks the result, which is
 * either whole milliseconds or an error text. The blocking tests hold the test thread while the
 * server answers on its own thread; the asynchronous ones start an exchange and then pump the
 * event loop until a callback or responder has recorded the outcome. The server is built before
 * the exchange because its port goes into the target. Elapsed time is part of several checks: a
 * good reply must end the wait early, while bad replies or silence must last until the time-out.
 */
#include "contract/budgets.h"
#include "sntp/tests/fake_sntp_server.h"
#include "sntp/time_offset.h"
#include "test_support/recording_responder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace vexal::sntp;
using namespace vexal::sntp::testing;
using namespace std::chrono_literals;

namespace {

const QString kPrefix = QStringLiteral("Error al sincronizar con el servidor SNTP: ");

// The spec is captured by value because the script runs later on the server's thread, when the
// temporary passed in by the test no longer exists.
FakeSntpServer::Script answering(ReplySpec spec) {
    return [spec](const QByteArray& request, Nanos receivedAt) {
        return makeReply(request, spec, receivedAt);
    };
}

// The fake's constructor returns once its socket is bound, so the port read here is already the
// real one.
Server local(const FakeSntpServer& fake, std::chrono::milliseconds timeout = 3000ms) {
    return {QStringLiteral("127.0.0.1"), fake.port(), timeout};
}

// A bad reply to `request` (from the server's port unless fromStranger), or a valid one whose
// time is an hour off.
struct Spoof {
    const char* name;
    ReplySpec spec;
    bool fromStranger = false;
    const char* description = nullptr;  // why it is refused; nullptr: not a reply at all
};

// Shared by two tests: once with a genuine reply right behind the bad one, once with the bad one
// alone. The last entry is a well-formed reply whose source port alone gives it away, so it has no
// refusal reason.
const Spoof kSpoofs[] = {
    {"originate guessed wrong",
     {.echoOriginate = false},
     false,
     "protocol: originate timestamp does not match"},
    {"kiss-o'-death",
     {.stratum = 0, .referenceId = 0x44454E59 /* DENY */},
     false,
     "protocol: kiss-o'-death DENY"},
    {"zero receive timestamp", {.zeroReceive = true}, false, "protocol: zero receive timestamp"},
    {"short", {.length = 20}, false, "protocol: short reply: 20 bytes"},
    {"an hour off, from another port", {.skew = 3600s}, true, nullptr},
};

// One request yields both datagrams back to back, the bad one written first. Since the genuine
// reply has a skew of 2500 ms, an exchange that picks the right one measures about -2500.
FakeSntpServer::Burst spoofFirst(const Spoof& spoof, bool thenGenuine) {
    return {[spoof, thenGenuine](const QByteArray& request, Nanos receivedAt) {
        QList<FakeSntpServer::Send> out{
            {makeReply(request, spoof.spec, receivedAt), spoof.fromStranger}};
        if (thenGenuine) out.push_back({makeReply(request, {.skew = 2500ms}, receivedAt)});
        return out;
    }};
}

using vexal::testing::RecordingResponder;

}  // namespace

// The result is local time minus server time, the opposite sign of the skew: a server 2500 ms
// ahead gives -2500, and one 90 s ahead gives -90000.
TEST(SntpExchange, OffsetIsMinusThetaForAKnownSkew) {
    struct Case {
        Nanos skew;
        std::int64_t expected;
    } cases[] = {{2500ms, -2500}, {-2500ms, 2500}, {0ms, 0}, {90s, -90000}};
    for (const auto& c : cases) {
        FakeSntpServer fake(answering({.skew = c.skew}));
        const OffsetResult result = measureOffset(local(fake));
        // The streamed message is evaluated only when the assertion fails, that is when the
        // variant does hold a QString; otherwise this std::get would throw.
        ASSERT_TRUE(std::holds_alternative<std::int64_t>(result))
            << std::get<QString>(result).toStdString();
        // Loopback delays on a busy machine shift θ by a few ms at most.
        EXPECT_NEAR(double(std::get<std::int64_t>(result)), double(c.expected), 5.0)
            << c.skew.count();
        // The server counts a request before it replies, so the count is final here. A fresh
        // server per case keeps earlier cases out of it.
        EXPECT_EQ(fake.requests(), 1);
    }
}

// Each case spoils one aspect of a good reply, except the last, which also raises the leap alarm:
// with leap 3 and stratum 0 together, the kiss code must be the reported reason. At 300 ms per
// case the eight cases take about 2.4 s.
TEST(SntpExchange, MalformedRepliesAreRejectedWithTheirKind) {
    struct Case {
        const char* name;
        ReplySpec spec;
        const char* description;
    } cases[] = {
        {"short", {.length = 40}, "protocol: short reply"},
        {"wrong version", {.version = 2}, "protocol: wrong version"},
        {"leap indicator alarm", {.leap = 3}, "protocol: leap indicator 3"},
        {"wrong mode", {.mode = 3}, "protocol: wrong mode"},
        {"originate mismatch",
         {.echoOriginate = false},
         "protocol: originate timestamp does not match"},
        {"zero transmit", {.zeroTransmit = true}, "protocol: zero transmit timestamp"},
        {"bad reference id",
         {.stratum = 1, .referenceId = 0x00FF0102},
         "protocol: invalid reference identifier"},
        {"kiss-o'-death",
         {.leap = 3, .stratum = 0, .referenceId = 0x52415445 /* RATE */},
         "protocol: kiss-o'-death RATE"},
    };
    for (const auto& c : cases) {
        FakeSntpServer fake(answering(c.spec));
        // Refused replies do not end the exchange: it fails with the reason at its time-out.
        const OffsetResult result = measureOffset(local(fake, 300ms));
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.name;
        // A prefix match, since some expected texts stop before the detail: the short case leaves
        // out the byte count.
        EXPECT_TRUE(std::get<QString>(result).startsWith(kPrefix + c.description))
            << c.name << ": " << std::get<QString>(result).toStdString();
    }
}

TEST(SntpExchange, TheGenuineReplyWinsOverABadOneSentFirst) {
    for (const Spoof& spoof : kSpoofs) {
        FakeSntpServer fake(spoofFirst(spoof, true));
        QElapsedTimer clock;
        clock.start();
        const OffsetResult result = measureOffset(local(fake));
        ASSERT_TRUE(std::holds_alternative<std::int64_t>(result))
            << spoof.name << ": " << std::get<QString>(result).toStdString();
        // The value tells which datagram was used: taking the one that is an hour off would give
        // about -3600000 instead of -2500.
        EXPECT_NEAR(double(std::get<std::int64_t>(result)), -2500.0, 5.0) << spoof.name;
        // Taken as soon as it arrives, not at the time-out.
        EXPECT_LT(clock.elapsed(), 1500) << spoof.name;
    }
}

// Counterpart of the previous test without the genuine reply. A refused reply must neither end the
// wait early nor extend it, and its reason must replace the plain time-out text.
TEST(SntpExchange, BadRepliesAloneFailAtTheTimeOutWithTheirReason) {
    for (const Spoof& spoof : kSpoofs) {
        FakeSntpServer fake(spoofFirst(spoof, false));
        QElapsedTimer clock;
        clock.start();
        const OffsetResult result = measureOffset(local(fake, 500ms));
        const qint64 elapsed = clock.elapsed();
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << spoof.name;
        // A datagram from elsewhere is no reply: the server simply never answered.
        const QString expected =
            kPrefix + (spoof.description ? spoof.description : "io: timed out after 500 ms");
        EXPECT_TRUE(std::get<QString>(result).startsWith(expected))
            << spoof.name << ": " << std::get<QString>(result).toStdString();
        // The bound sits 10 ms below the time-out, so a timer that fires slightly early still
        // passes, while a failure reported on arrival of the bad reply does not.
        EXPECT_GE(elapsed, 490) << spoof.name;
        EXPECT_LT(elapsed, 1500) << spoof.name;
    }
}

// The .invalid domain is reserved and has no hosts, so the lookup itself must produce the error.
// The test depends on the resolver reporting that within 2.5 s.
TEST(SntpExchange, UnresolvableNameFailsWithoutWaitingForTheTimeOut) {
    QElapsedTimer clock;
    clock.start();
    const OffsetResult result = measureOffset({QStringLiteral("nonexistent.invalid"), 123});
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_TRUE(std::get<QString>(result).startsWith(
        kPrefix + "io: name resolution failed: nonexistent.invalid"))
        << std::get<QString>(result).toStdString();
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST(SntpExchange, SilentServerTimesOutAfterThreeSeconds) {
    // An empty answer makes the fake send nothing, yet it still reads and counts the request.
    FakeSntpServer fake([](const QByteArray&, Nanos) { return QByteArray(); });
    QElapsedTimer clock;
    clock.start();
    const OffsetResult result = measureOffset(local(fake));
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_TRUE(std::get<QString>(result).startsWith(kPrefix + "io: timed out"))
        << std::get<QString>(result).toStdString();
    EXPECT_GE(elapsed, 2950);
    EXPECT_LT(elapsed, 4000);
    EXPECT_EQ(fake.requests(), 1);  // one attempt, no retry
}

// The 600 ms delay inside the server keeps the command pending long enough for a 10 ms ticker to
// show whether the main thread is still serving events.
TEST(SntpExchange, EventLoopKeepsRunningWhileTheCommandIsPending) {
    FakeSntpServer fake(answering({.skew = 2500ms}), 600ms);
    auto responder = std::make_shared<RecordingResponder>();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    answerTimeOffset(local(fake), responder);
    // Checked before any event is processed, so an answer given from inside the call would be
    // caught here.
    EXPECT_EQ(responder->answers(), 0);  // answered later, from the event loop

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (responder->settled()) loop.quit();
    });
    poll.start(5);
    // Upper limit for the wait: if the responder never settles, the loop still ends and the checks
    // below fail instead of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(responder->answers(), 1);
    EXPECT_TRUE(responder->ok());
    // The exchange may wait elsewhere, but the responder has to be called on the main thread.
    EXPECT_TRUE(responder->onMainThread());
    EXPECT_TRUE(responder->value().isDouble());
    EXPECT_NEAR(responder->value().toDouble(), -2500.0, 5.0);
    EXPECT_GE(ticks, 20);  // ~60 ticks in 600 ms; a blocked loop would give 0 or 1
}

TEST(SntpExchange, CommandRejectsWithAJsonString) {
    FakeSntpServer fake(answering({.stratum = 0, .referenceId = 0x44454E59 /* DENY */}));
    auto responder = std::make_shared<RecordingResponder>();
    answerTimeOffset(local(fake, 500ms), responder);
    QElapsedTimer clock;
    clock.start();
    // Pumps events by hand in slices of up to 20 ms, because the answer is delivered through the
    // event loop. The clock only bounds the wait at 5 s.
    while (!responder->settled() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(responder->answers(), 1);
    EXPECT_FALSE(responder->ok());
    // Compares the whole value, not a prefix: the rejection is a bare JSON string with nothing
    // after the kiss code.
    EXPECT_EQ(responder->value(), QJsonValue(kPrefix + "protocol: kiss-o'-death DENY"));
}

// Fills every thread, then queues a Behind exchange followed by an Ahead one. At about 300 ms the
// first thread frees: if Ahead goes first it ends shortly after, and Behind ends near 1300 ms. In
// plain arrival order, Ahead could not start before about 1300 ms.
TEST(SntpExchange, ExchangesQueuedAheadStartBeforeThoseQueuedBehind) {
    using vexal::budget::kTimeOffsetThreads;
    FakeSntpServer silent([](const QByteArray&, Nanos) { return QByteArray(); });
    FakeSntpServer responsive(answering({.skew = 2500ms}));
    // Every thread busy: one frees after 300 ms, the others after 2 s.
    std::vector<std::optional<OffsetResult>> busy(kTimeOffsetThreads);
    // The silent server never answers, so an exchange holds its thread for exactly its time-out.
    // Only index 0 gets the short one, which leaves a single free thread for the two queued
    // exchanges to compete for.
    for (int i = 0; i < kTimeOffsetThreads; ++i)
        measureOffsetAsync(local(silent, i == 0 ? 300ms : 2000ms),
                           [&busy, i](const OffsetResult& r) { busy[i] = r; });
    // Queued first but Behind: takes a thread for a second once it starts.
    QElapsedTimer clock;
    clock.start();
    // -1 means the callback has not run yet.
    qint64 behindAt = -1, aheadAt = -1;
    measureOffsetAsync(
        local(silent, 1000ms), [&](const OffsetResult&) { behindAt = clock.elapsed(); },
        Queue::Behind);
    OffsetResult ahead;
    measureOffsetAsync(
        local(responsive),
        [&](const OffsetResult& r) {
            ahead = r;
            aheadAt = clock.elapsed();
        },
        Queue::Ahead);
    // Waits for the busy exchanges as well as the two timed ones, because their callbacks write
    // into locals of this test by reference.
    while ((behindAt < 0 || aheadAt < 0 ||
            std::any_of(busy.begin(), busy.end(), [](const auto& r) { return !r; })) &&
           clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // Both must have finished before the times are compared: an aheadAt still at -1 would satisfy
    // the order check below by itself.
    ASSERT_GE(aheadAt, 0);
    ASSERT_GE(behindAt, 0);
    ASSERT_TRUE(std::holds_alternative<std::int64_t>(ahead))
        << std::get<QString>(ahead).toStdString();
    // The first thread to free took the exchange queued Ahead, though it was queued last.
    EXPECT_LT(aheadAt, behindAt);
    // About 300 ms of waiting plus a loopback exchange fits well below 1000; having to wait for
    // the one-second Behind exchange would not.
    EXPECT_LT(aheadAt, 1000);
}
