/*
 * Checks the packet and time arithmetic on fixed values, with no sockets and no real clock. Reply
 * bytes are built field by field and passed to checkReply with the timestamp that was sent, which
 * gives either a parsed reply or a failure whose text is compared by prefix. The later tests take
 * the four times of an exchange as plain durations: first whether they are plausible, then the
 * offset they yield, then its cut to whole milliseconds. Most tests are tables in which a null
 * error means the input must be accepted.
 */
#include "sntp/sntp_packet.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vexal::sntp;
using namespace std::chrono_literals;

namespace {

// The receive timestamp (T2) is the transmit one (T3) unless given.
QByteArray reply(int leap, int version, int mode, int stratum, quint32 refId,
                 NtpTimestamp originate, NtpTimestamp transmit, int length = 48,
                 std::optional<NtpTimestamp> receive = std::nullopt) {
    // With no receive time given, a zero transmit makes both fields zero. A case that targets the
    // transmit check alone therefore has to pass a receive time of its own.
    const NtpTimestamp t2 = receive.value_or(transmit);
    QByteArray b(48, '\0');
    auto put = [&](int at, quint32 v) {
        // Big-endian, as on the wire: i = 0 stores the top byte (shift 24) and i = 3 the lowest
        // (shift 0).
        for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
    };
    // Leap takes the top two bits, version the next three and mode the low three: 0, 4, 4 gives
    // 0x24 and 3, 4, 4 gives 0xE4.
    b[0] = char((leap << 6) | (version << 3) | mode);
    b[1] = char(stratum);
    put(12, refId);
    put(24, originate.seconds);
    put(28, originate.fraction);
    put(32, t2.seconds);
    put(36, t2.fraction);
    put(40, transmit.seconds);
    put(44, transmit.fraction);
    // Resized last, because the writes above need all 48 bytes. A length of 47 drops the final
    // byte of the transmit fraction; 68 appends 20 zero bytes.
    b.resize(length, '\0');
    return b;
}

// Takes an array of exactly five chars, four for the code and one for the terminator, so embedded
// zeros survive and a three-letter code must be written with an explicit \0. "RATE" becomes
// 0x52415445. The quint8 casts keep a negative char from spreading its sign over the upper bytes.
constexpr quint32 code(const char (&s)[5]) {
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) |
           (quint32(quint8(s[2])) << 8) | quint32(quint8(s[3]));
}

}  // namespace

TEST(SntpPacket, RequestIsVersion4ClientWithTransmitTimestamp) {
    // The eight timestamp bytes all differ, so a swapped byte order or swapped halves would show
    // in the comparison below.
    const auto p = buildRequest({0xE5F6A7B8u, 0x01020304u});
    EXPECT_EQ(p[0], 0x23);  // LI 0, VN 4, mode 3
    // Everything between the first byte and the transmit field at 40 stays zero, so the request
    // carries no other data about the client.
    for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(p[i], 0) << i;
    const std::array<std::uint8_t, 8> transmit{0xE5, 0xF6, 0xA7, 0xB8, 0x01, 0x02, 0x03, 0x04};
    EXPECT_TRUE(std::equal(transmit.begin(), transmit.end(), p.begin() + 40));
}

TEST(SntpPacket, TimestampConversions) {
    // NTP counts from 1900, hence 2208988800 s at the Unix epoch. The fraction is in units of
    // 1/2^32 s, so the half second in the next case is 0x80000000.
    EXPECT_EQ(toNtp(0ns), (NtpTimestamp{2208988800u, 0}));
    EXPECT_EQ(toNtp(1500ms), (NtpTimestamp{2208988801u, 0x80000000u}));
    EXPECT_EQ(fromNtp({2208988801u, 0x80000000u}), Nanos(1500ms));
    // Era 1 begins 2036-02-07T06:28:16Z: NTP seconds wrap to 0.
    const Nanos eraStart = 2085978496s;
    // 2085978496 + 2208988800 is exactly 2^32, which leaves 0 in the 32-bit seconds field.
    // Converting back has to read small seconds values as era 1, not as 1900.
    EXPECT_EQ(toNtp(eraStart), (NtpTimestamp{0, 0}));
    // One fraction unit is about 0.23 ns, less than the nanosecond resolution, so it comes out as
    // 0 ns.
    EXPECT_EQ(fromNtp({0, 1}), eraStart + 0ns);
    // The negative value lies before 1970 and is not a whole second: it has to split into -6 s
    // plus 999999999 ns, since the fraction field cannot be negative.
    for (Nanos t : {Nanos(0), Nanos(1'765'800'000'123'456'789LL), eraStart + 1s + 987654321ns,
                    Nanos(-5'000'000'001LL)}) {
        const Nanos back = fromNtp(toNtp(t));
        // A fraction unit is finer than a nanosecond, so converting there and back may lose at
        // most 1 ns to rounding.
        EXPECT_LE(std::abs((back - t).count()), 1) << t.count();
    }
}

TEST(SntpPacket, ReplyChecks) {
    // The timestamp the client is taken to have sent; accepted replies must echo both halves of
    // it. The mismatch case differs by a single fraction unit.
    const NtpTimestamp sent{0xE5F6A7B8u, 0x11111111u};
    const NtpTimestamp t3{0xE5F6A7B9u, 0x22222222u};
    // Where a reply has two defects, the expected text also fixes the order of the checks: stratum
    // 0 with leap 3 is reported as a kiss code, and zero receive plus zero transmit as a zero
    // receive. In the era case, receive at 1 is 2 s after transmit at 0xFFFFFFFF, although the
    // bare number is smaller.
    struct Case {
        const char* name;
        QByteArray datagram;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"good stratum 2", reply(0, 4, 4, 2, 0xC0A80001u, sent, t3), nullptr},
        {"good stratum 1 GPS", reply(0, 4, 4, 1, code("GPS\0"), sent, t3), nullptr},
        {"good version 3", reply(0, 3, 4, 3, 0x0A000001u, sent, t3), nullptr},
        {"leap second pending", reply(1, 4, 4, 2, 0xC0A80001u, sent, t3), nullptr},
        {"longer reply (extension fields)", reply(0, 4, 4, 2, 1, sent, t3, 68), nullptr},
        {"short", reply(0, 4, 4, 2, 1, sent, t3, 47), "protocol: short reply: 47 bytes"},
        {"empty", QByteArray(), "protocol: short reply: 0 bytes"},
        {"version 2", reply(0, 2, 4, 2, 1, sent, t3), "protocol: wrong version: 2"},
        {"version 5", reply(0, 5, 4, 2, 1, sent, t3), "protocol: wrong version: 5"},
        {"client mode", reply(0, 4, 3, 2, 1, sent, t3), "protocol: wrong mode: 3"},
        {"broadcast mode", reply(0, 4, 5, 2, 1, sent, t3), "protocol: wrong mode: 5"},
        {"originate mismatch", reply(0, 4, 4, 2, 1, {sent.seconds, sent.fraction + 1}, t3),
         "protocol: originate timestamp does not match"},
        {"kiss-o'-death", reply(3, 4, 4, 0, code("RATE"), sent, t3),
         "protocol: kiss-o'-death RATE"},
        {"kiss-o'-death DENY", reply(0, 4, 4, 0, code("DENY"), sent, t3),
         "protocol: kiss-o'-death DENY"},
        {"leap indicator 3", reply(3, 4, 4, 2, 1, sent, t3), "protocol: leap indicator 3"},
        {"zero transmit", reply(0, 4, 4, 2, 1, sent, {0, 0}, 48, t3),
         "protocol: zero transmit timestamp"},
        {"zero receive", reply(0, 4, 4, 2, 1, sent, t3, 48, NtpTimestamp{0, 0}),
         "protocol: zero receive timestamp"},
        {"zero receive and transmit", reply(0, 4, 4, 2, 1, sent, {0, 0}),
         "protocol: zero receive timestamp"},
        {"receive a fraction after transmit",
         reply(0, 4, 4, 2, 1, sent, t3, 48, NtpTimestamp{t3.seconds, t3.fraction + 1}),
         "protocol: receive timestamp after transmit timestamp"},
        {"receive in era 1, transmit late in era 0",
         reply(0, 4, 4, 2, 1, sent, {0xFFFFFFFFu, 0}, 48, NtpTimestamp{1, 0}),
         "protocol: receive timestamp after transmit timestamp"},
        {"receive well before transmit",
         reply(0, 4, 4, 2, 0xC0A80001u, sent, t3, 48, NtpTimestamp{t3.seconds - 1, 0}), nullptr},
        {"stratum 16", reply(0, 4, 4, 16, 1, sent, t3), "protocol: invalid stratum 16"},
        {"stratum 2 zero reference", reply(0, 4, 4, 2, 0, sent, t3),
         "protocol: invalid reference identifier"},
        {"stratum 1 binary reference", reply(0, 4, 4, 1, 0x01020304u, sent, t3),
         "protocol: invalid reference identifier"},
        {"stratum 1 empty reference", reply(0, 4, 4, 1, 0, sent, t3),
         "protocol: invalid reference identifier"},
        {"stratum 1 gap in reference", reply(0, 4, 4, 1, code("G\0PS"), sent, t3),
         "protocol: invalid reference identifier"},
    };
    for (const auto& c : cases) {
        const auto result = checkReply(c.datagram, sent);
        if (!c.error) {
            ASSERT_TRUE(std::holds_alternative<Reply>(result))
                << c.name << ": " << std::get<Failure>(result).describe().toStdString();
            // The accepted cases in the table all carry t3, so this confirms that the transmit
            // time was read from the right offset.
            EXPECT_EQ(std::get<Reply>(result).transmit, t3) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<Failure>(result)) << c.name;
            const QString text = std::get<Failure>(result).describe();
            EXPECT_TRUE(text.startsWith(c.error)) << c.name << ": " << text.toStdString();
        }
    }
    // Receive late in era 0, transmit early in era 1: in order across the wrap.
    const auto wrap = checkReply(
        reply(0, 4, 4, 2, 0xC0A80001u, sent, {1, 0}, 48, NtpTimestamp{0xFFFFFFFFu, 0}), sent);
    // Compared as bare numbers, 0xFFFFFFFF would be later than 1 and the reply refused; across the
    // wrap the transmit time is in fact 2 s after the receive time.
    ASSERT_TRUE(std::holds_alternative<Reply>(wrap))
        << std::get<Failure>(wrap).describe().toStdString();
}

// Two quantities are checked: the round trip T4 - T1, and the delay left after subtracting the
// server's time T3 - T2. For the first case that is 90 - 10 = 80 ms. The server's 2 s lead cancels
// out because T2 and T3 come from the same clock.
TEST(SntpPacket, RoundTripChecks) {
    const Nanos t1 = 1'765'800'000s;
    const Nanos limit = 3s;
    // Limits are inclusive: a delay of exactly minus the tolerance passes and 1 ns more fails, and
    // a round trip equal to the time-out passes. The accepted -15 ms delay means the tolerance is
    // at least that large, so the -5 ms round trip has to be refused by a check of its own.
    struct Case {
        const char* name;
        Nanos t2, t3, t4;   // T2 and T3 on a server clock 2 s ahead
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"40 ms each way, 10 ms in the server", t1 + 2040ms, t1 + 2050ms, t1 + 90ms, nullptr},
        {"server time equal to the round trip", t1 + 2000ms, t1 + 2090ms, t1 + 90ms, nullptr},
        {"answered within one clock tick", t1 + 2000ms, t1 + 2015ms, t1, nullptr},
        {"negative delay within the tolerance", t1 + 2000ms, t1 + 2000ms + kDelayTolerance, t1,
         nullptr},
        {"round trip exactly the time-out", t1 + 2000ms, t1 + 2001ms, t1 + limit, nullptr},
        {"negative delay past the tolerance", t1 + 2000ms, t1 + 2000ms + kDelayTolerance + 1ns, t1,
         "protocol: negative delay"},
        {"server held it longer than the round trip", t1 + 2000ms, t1 + 3000ms, t1 + 90ms,
         "protocol: negative delay: -910.000 ms"},
        {"reply before the request (local clock went back)", t1 + 2000ms, t1 + 2000ms, t1 - 5ms,
         "protocol: negative round trip: -5.000 ms"},
        {"round trip past the time-out", t1 + 2000ms, t1 + 2001ms, t1 + limit + 1ms,
         "protocol: round trip of 3001.000 ms exceeds the time-out of 3000.000 ms"},
        {"absurd round trip", t1 + 2000ms, t1 + 2001ms, t1 + 86400s,
         "protocol: round trip of 86400000.000 ms exceeds"},
    };
    for (const auto& c : cases) {
        // The result is empty when the times are acceptable, so here a value means refusal.
        const auto failure = checkRoundTrip(t1, c.t2, c.t3, c.t4, limit);
        if (!c.error) {
            EXPECT_FALSE(failure) << c.name << ": " << failure->describe().toStdString();
        } else {
            ASSERT_TRUE(failure) << c.name;
            EXPECT_TRUE(failure->describe().startsWith(c.error))
                << c.name << ": " << failure->describe().toStdString();
        }
    }
}

// The offset is the mean of T2 - T1 and T3 - T4, positive when the server is ahead. In the first
// case (2540 + 2460) / 2 = 2500 ms: with equal delays each way the 40 ms cancels.
TEST(SntpPacket, OffsetFromTheFourTimestamps) {
    const Nanos t1 = 1000s;
    // Server 2.5 s ahead, 40 ms each way, 10 ms in the server.
    EXPECT_EQ(clockOffset(t1, t1 + 2540ms, t1 + 2550ms, t1 + 90ms), Nanos(2500ms));
    // The same delays with the server behind: (-2460 - 2540) / 2 = -2500 ms.
    EXPECT_EQ(clockOffset(t1, t1 - 2460ms, t1 - 2450ms, t1 + 90ms), Nanos(-2500ms));
    EXPECT_EQ(clockOffset(t1, t1 + 5ms, t1 + 6ms, t1 + 11ms), Nanos(0));
}

// The fraction is dropped, not rounded: 1799.6 ms gives 1799 where rounding would give 1800, and
// -1700.4 ms gives -1700 where rounding down would give -1701.
TEST(SntpPacket, MillisecondsTruncateTowardZero) {
    struct Case {
        Nanos value;
        std::int64_t ms;
    } cases[] = {
        {Nanos(-1'700'400'000), -1700},
        {Nanos(1'799'600'000), 1799},
        {Nanos(-500'000), 0},
        {Nanos(0), 0},
        {Nanos(999'999), 0},
        {Nanos(-999'999), 0},
        {Nanos(2'500'000'000), 2500},
        {Nanos(2'499'999'999), 2499},
        {Nanos(-2'500'000'001), -2500},
    };
    for (const auto& c : cases) EXPECT_EQ(truncateToMillis(c.value), c.ms) << c.value.count();

    // L − S with S = (a later reading) + θ: θ = 0 gives 0; θ = −2.5 s gives 2499 once any time
    // passes between the readings; θ = +2.5 s gives −2500.
    const Nanos l = 1'765'800'000s;
    // Before the cut, the three differences are -0.003, 2499.997 and -2500.003 ms. The 3 us
    // between the readings therefore changes the whole number only for a server that is behind.
    EXPECT_EQ(offsetMillis(l, l + 3us + 0s), 0);
    EXPECT_EQ(offsetMillis(l, l + 3us - 2500ms), 2499);
    EXPECT_EQ(offsetMillis(l, l + 3us + 2500ms), -2500);
}
