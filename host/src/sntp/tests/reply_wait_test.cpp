// The wait for a reply, in a seeded simulation: a fake clock, a server that answers once (in
// time or late) and random disturbances around its answer — strangers' datagrams, guesses at
// the originate timestamp, malformed and kiss-o'-death replies from the server's address, a
// reply whose timing cannot be, duplicates of the genuine reply. Invariant: the result is the
// genuine reply's θ when it arrives within the time-out, otherwise a failure reported only
// once the time-out has passed, with the reason of the last refused reply from the server's
// address (or the time-out when there was none).
#include "sntp/reply_wait.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vexal::sntp;
using namespace std::chrono_literals;

namespace {

struct Header {
    int mode = 4;
    int stratum = 2;
    quint32 referenceId = 0x7F000001;
    NtpTimestamp originate{}, receive{}, transmit{};
    int length = 48;
};

QByteArray encode(const Header& h) {
    QByteArray b(48, '\0');
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
    };
    b[0] = char((4 << 3) | h.mode);
    b[1] = char(h.stratum);
    put(12, h.referenceId);
    put(24, h.originate.seconds);
    put(28, h.originate.fraction);
    put(32, h.receive.seconds);
    put(36, h.receive.fraction);
    put(40, h.transmit.seconds);
    put(44, h.transmit.fraction);
    b.resize(h.length, '\0');
    return b;
}

struct Event {
    Datagram datagram;
    QString what;
    bool refused = false;  // a reply from the server's address that must be refused
};

QString ms(Nanos d) { return QString::number(d.count() / 1'000'000); }

// Runs one seed; empty when every invariant held, else the trace.
std::string runSeed(quint32 seed) {
    QRandomGenerator random(seed);
    const std::chrono::milliseconds timeout(500 + random.bounded(3000));
    const Nanos t1 = 1'765'800'000s + Nanos(random.bounded(1'000'000'000));
    const NtpTimestamp sent = toNtp(t1);
    const Nanos sentT1 = fromNtp(sent);  // as the reply's originate field carries it
    const Nanos deadline = sentT1 + timeout;
    const Nanos skew = Nanos(qint64(random.bounded(20'000)) - 10'000) * 1'000'000;

    // The genuine reply: network there and back, time in the server; late one time in four.
    const bool late = random.bounded(4) == 0;
    const Nanos span = late ? timeout + Nanos(1 + random.bounded(2000)) * 1'000'000
                            : Nanos(random.bounded(qint64(timeout.count()) + 1)) * 1'000'000;
    const Nanos up = span / 3, inServer = span / 5;
    const Nanos t2 = sentT1 + up + skew, t3 = t2 + inServer;
    const Nanos t4 = sentT1 + span;
    std::vector<Event> events;
    const QByteArray genuine =
        encode({.originate = sent, .receive = toNtp(t2), .transmit = toNtp(t3)});
    events.push_back({{genuine, true, t4}, QStringLiteral("genuine")});

    const auto at = [&] {
        return sentT1 + Nanos(random.bounded(int(2 * timeout.count()))) * 1'000'000;
    };
    const int disturbances = random.bounded(7);
    for (int i = 0; i < disturbances; ++i) {
        const Nanos when = at();
        const NtpTimestamp now = toNtp(when + 3600s);
        switch (random.bounded(7)) {
        case 0:  // a stranger who saw the request: right originate, a false time
            events.push_back(
                {{encode({.originate = sent, .receive = now, .transmit = now}), false, when},
                 QStringLiteral("stranger")});
            break;
        case 1:  // a guess at the originate timestamp, from the server's address
            events.push_back({{encode({.originate = {sent.seconds, sent.fraction ^ 1u},
                                       .receive = now,
                                       .transmit = now}),
                               true, when},
                              QStringLiteral("originate guess"),
                              true});
            break;
        case 2:  // kiss-o'-death
            events.push_back({{encode({.stratum = 0,
                                       .referenceId = 0x52415445,
                                       .originate = sent,
                                       .receive = now,
                                       .transmit = now}),
                               true, when},
                              QStringLiteral("kiss-o'-death"),
                              true});
            break;
        case 3:  // malformed
            events.push_back({{encode({.originate = sent, .length = 30}), true, when},
                              QStringLiteral("short"),
                              true});
            break;
        case 4:  // the server's time longer than the whole round trip
            events.push_back(
                {{encode(
                      {.originate = sent, .receive = toNtp(sentT1), .transmit = toNtp(when + 1s)}),
                  true, when},
                 QStringLiteral("negative delay"),
                 true});
            break;
        case 5:  // a duplicate of the genuine reply, after it
            events.push_back({{genuine, true, t4 + Nanos(random.bounded(500)) * 1'000'000},
                              QStringLiteral("duplicate")});
            break;
        default:  // a stale reply to an earlier request
            events.push_back(
                {{encode({.originate = toNtp(t1 - 5s), .receive = now, .transmit = now}), true,
                  when},
                 QStringLiteral("stale"),
                 true});
            break;
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.datagram.arrivedAt < b.datagram.arrivedAt;
    });

    QStringList trace{QStringLiteral("seed %1: time-out %2 ms, skew %3 ms, genuine after %4 ms")
                          .arg(seed)
                          .arg(timeout.count())
                          .arg(ms(skew), ms(span))};
    std::size_t next = 0;
    Nanos clock = sentT1;
    bool timeoutReported = false, calledAfterEnd = false;
    const Event* lastRefused = nullptr;
    const Receive receive = [&]() -> std::variant<Datagram, TimedOut, Failure> {
        if (timeoutReported) calledAfterEnd = true;
        if (next == events.size() || events[next].datagram.arrivedAt > deadline) {
            clock = std::max(clock, deadline);
            timeoutReported = true;
            trace << QStringLiteral("+%1 ms time-out").arg(ms(clock - sentT1));
            return TimedOut{};
        }
        const Event& e = events[next++];
        clock = e.datagram.arrivedAt;
        trace << QStringLiteral("+%1 ms %2").arg(ms(clock - sentT1), e.what);
        if (e.refused) lastRefused = &e;
        return e.datagram;
    };
    const auto result = awaitReply(sent, timeout, receive);

    const auto fail = [&](const QString& why) {
        return (trace.join('\n') + '\n' + why).toStdString();
    };
    if (calledAfterEnd) return fail(QStringLiteral("read on after the time-out"));
    if (!late) {
        if (!std::holds_alternative<Nanos>(result))
            return fail(QStringLiteral("failed: ") + std::get<Failure>(result).describe());
        if (std::get<Nanos>(result) !=
            clockOffset(sentT1, fromNtp(toNtp(t2)), fromNtp(toNtp(t3)), t4))
            return fail(QStringLiteral("θ %1 ns is not the genuine reply's")
                            .arg(std::get<Nanos>(result).count()));
        if (clock != t4) return fail(QStringLiteral("did not end with the genuine reply"));
        return {};
    }
    if (!std::holds_alternative<Failure>(result))
        return fail(QStringLiteral("accepted θ %1 ns with no genuine reply in time")
                        .arg(std::get<Nanos>(result).count()));
    if (!timeoutReported || clock < deadline)
        return fail(QStringLiteral("failed before the time-out"));
    const Failure& f = std::get<Failure>(result);
    const bool expectTimeOut = lastRefused == nullptr;
    if (expectTimeOut != (f.describe() == timedOut(timeout).describe()) ||
        (!expectTimeOut && f.kind != Failure::Kind::Protocol))
        return fail(QStringLiteral("wrong reason: ") + f.describe());
    return {};
}

}  // namespace

TEST(SntpReplyWait, SeededDisturbancesNeverBeatTheGenuineReply) {
    // VEXAL_SNTP_SEED=<n> replays one seed.
    const QByteArray only = qgetenv("VEXAL_SNTP_SEED");
    const quint32 first = only.isEmpty() ? 1 : only.toUInt();
    const quint32 count = only.isEmpty() ? 3000 : 1;
    for (quint32 seed = first; seed < first + count; ++seed) {
        const std::string failure = runSeed(seed);
        ASSERT_TRUE(failure.empty()) << failure;
    }
}

TEST(SntpReplyWait, TheLastRefusedReplyIsTheReason) {
    const Nanos t1 = 1'765'800'000s;
    const NtpTimestamp sent = toNtp(t1);
    std::vector<Datagram> script{
        {encode({.originate = sent, .length = 30}), true, t1 + 10ms},
        {encode({.stratum = 0, .referenceId = 0x44454E59, .originate = sent}), true, t1 + 20ms},
        {encode({.originate = sent, .receive = toNtp(t1), .transmit = toNtp(t1)}), false,
         t1 + 30ms},
    };
    std::size_t next = 0;
    const auto result = awaitReply(sent, 100ms, [&]() -> std::variant<Datagram, TimedOut, Failure> {
        if (next == script.size()) return TimedOut{};
        return script[next++];
    });
    ASSERT_TRUE(std::holds_alternative<Failure>(result));
    EXPECT_EQ(std::get<Failure>(result).describe(), QStringLiteral("protocol: kiss-o'-death DENY"));

    // A socket error ends the wait at once.
    const auto broken = awaitReply(sent, 100ms, []() -> std::variant<Datagram, TimedOut, Failure> {
        return Failure{Failure::Kind::Io, QStringLiteral("receive failed: boom")};
    });
    ASSERT_TRUE(std::holds_alternative<Failure>(broken));
    EXPECT_EQ(std::get<Failure>(broken).describe(), QStringLiteral("io: receive failed: boom"));
}
