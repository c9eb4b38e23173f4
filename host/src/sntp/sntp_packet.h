#pragma once
// SNTP (RFC 4330) messages and arithmetic, without any I/O: the client request, the checks of
// a server reply, the clock offset from the four timestamps and its conversion to milliseconds.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

namespace vexal::sntp {

// Instants as nanoseconds since the Unix epoch (the system clock's epoch).
using Nanos = std::chrono::nanoseconds;

inline constexpr std::size_t kPacketSize = 48;
inline constexpr std::uint8_t kVersion = 4;
inline constexpr std::uint8_t kModeClient = 3;
inline constexpr std::uint8_t kModeServer = 4;

// NTP 64-bit timestamp: seconds since 1900 and a binary fraction of a second.
struct NtpTimestamp {
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;
    bool isZero() const { return seconds == 0 && fraction == 0; }
    bool operator==(const NtpTimestamp&) const = default;
};

NtpTimestamp toNtp(Nanos sinceUnixEpoch);
// Era-aware: seconds with the top bit clear are read as era 1 (from 2036-02-07 on).
Nanos fromNtp(NtpTimestamp t);

struct Failure {
    enum class Kind { Io, Protocol };
    Kind kind;
    QString detail;
    // "io: <detail>" or "protocol: <detail>".
    QString describe() const;
};

// A version 4, mode 3 request whose transmit timestamp is `transmit`; all else zero.
std::array<std::uint8_t, kPacketSize> buildRequest(NtpTimestamp transmit);

struct Reply {
    std::uint8_t leap = 0;
    std::uint8_t version = 0;
    std::uint8_t mode = 0;
    std::uint8_t stratum = 0;
    std::uint32_t referenceId = 0;
    NtpTimestamp originate;
    NtpTimestamp receive;   // T2
    NtpTimestamp transmit;  // T3
};

// Reads and checks a server's reply to the request that carried `sentTransmit`: length, version,
// mode, originate timestamp, Kiss-o'-Death (stratum 0, with its code), leap indicator,
// non-zero receive and transmit timestamps with the receive one not after the transmit one,
// stratum and reference identifier.
std::variant<Reply, Failure> checkReply(QByteArrayView datagram, NtpTimestamp sentTransmit);

// How far the delay may fall below zero before the reply is refused: the two clocks are read
// with a granularity of their own (up to a 15.6 ms tick on some systems), so a reply answered
// within a tick may show a server time longer than the round trip.
inline constexpr Nanos kDelayTolerance = std::chrono::milliseconds(20);

// Checks the timing of a reply (RFC 4330, section 5): T1 request sent and T4 reply received on
// the local clock, T2 and T3 the server's receive and transmit timestamps. The round trip
// T4 − T1 lies between 0 and `limit` (the exchange's time-out), and the delay
// (T4 − T1) − (T3 − T2) is not below −kDelayTolerance.
std::optional<Failure> checkRoundTrip(Nanos t1, Nanos t2, Nanos t3, Nanos t4, Nanos limit);

// θ = ((T2 − T1) + (T3 − T4)) / 2: positive when the server's clock is ahead of the local one.
Nanos clockOffset(Nanos t1, Nanos t2, Nanos t3, Nanos t4);

// Whole milliseconds, truncated toward zero (−1.7004 s → −1700; 1.7996 s → 1799; −0.0005 s → 0).
std::int64_t truncateToMillis(Nanos d);

// The offset the pages receive: local reading L minus server time S, in whole milliseconds.
inline std::int64_t offsetMillis(Nanos local, Nanos server) {
    return truncateToMillis(local - server);
}

}  // namespace vexal::sntp
