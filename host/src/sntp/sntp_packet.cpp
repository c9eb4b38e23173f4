/*
 * Converts between Unix nanoseconds and NTP timestamps, builds the request, checks replies and
 * computes the offset, all without shared state. A request's transmit timestamp comes back as the
 * reply's originate timestamp, which is how checkReply ties the two together. clockOffset checks
 * nothing itself, so its four instants should have passed checkRoundTrip first.
 */
#include "sntp/sntp_packet.h"

namespace vexal::sntp {

namespace {

// Seconds from 1900-01-01 (NTP era 0) to 1970-01-01.
constexpr std::int64_t kUnixToNtp = 2208988800LL;
// The 32-bit seconds field wraps after this many seconds, about 136 years.
constexpr std::int64_t kEra = 1LL << 32;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000LL;

// Reads four bytes in network order, highest first. Each goes through uint8_t because a signed
// char of 0x80 or more would otherwise spread one bits over the higher bytes. There is no bounds
// check: the caller must have verified the length.
std::uint32_t be32(QByteArrayView b, qsizetype at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) |
           (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

NtpTimestamp timestampAt(QByteArrayView b, qsizetype at) { return {be32(b, at), be32(b, at + 4)}; }

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

Failure protocol(const QString& detail) { return {Failure::Kind::Protocol, detail}; }

// The four bytes of a reference identifier or Kiss-o'-Death code as text.
QString asciiCode(std::uint32_t id) {
    QString out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = char((id >> shift) & 0xFF);
        // Zero padding is dropped and unprintable bytes become '?', so the code can go straight
        // into an error message.
        if (c == 0) continue;
        out += (c >= 0x20 && c < 0x7F) ? QChar::fromLatin1(c) : QChar(u'?');
    }
    return out;
}

// Stratum 1: a code of printable ASCII, left-justified and zero-padded ("GPS", "PPS", "LOCL").
// Stratum 2 to 15: the address (or its hash) of the upstream server, never zero.
bool validReferenceId(std::uint8_t stratum, std::uint32_t id) {
    // Stratum 0 and values above 15 do not get here, as checkReply refuses them earlier.
    if (stratum >= 2) return id != 0;
    bool padding = false;
    int chars = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = std::uint8_t((id >> shift) & 0xFF);
        if (c == 0) {
            padding = true;
        } else if (padding || c < 0x20 || c >= 0x7F) {
            return false;
        } else {
            ++chars;
        }
    }
    return chars > 0;
}

}  // namespace

QString Failure::describe() const {
    return (kind == Kind::Io ? QStringLiteral("io: ") : QStringLiteral("protocol: ")) + detail;
}

NtpTimestamp toNtp(Nanos sinceUnixEpoch) {
    const std::int64_t ns = sinceUnixEpoch.count();
    std::int64_t secs = ns / kNanosPerSecond;
    std::int64_t rem = ns % kNanosPerSecond;
    // Division truncates toward zero, so an instant before 1970 leaves a negative remainder. For
    // -1 ns, secs 0 and rem -1 become secs -1 and rem 999999999, which keeps the fraction
    // positive.
    if (rem < 0) {
        rem += kNanosPerSecond;
        secs -= 1;
    }
    // The mask wraps the count into the current era: Unix second 2085978496 gives 2^32, which is
    // stored as 0.
    const auto ntpSeconds = std::uint32_t((secs + kUnixToNtp) & 0xFFFFFFFFLL);
    // fraction = rem * 2^32 / 1e9, rounded; rem < 1e9 so the product fits in 64 bits.
    const auto fraction =
        std::uint32_t(((std::uint64_t(rem) << 32) + kNanosPerSecond / 2) / kNanosPerSecond);
    // Rounding cannot carry into the seconds, as the largest rem, 999999999, gives the fraction
    // 4294967292, still below 2^32.
    return {ntpSeconds, fraction};
}

Nanos fromNtp(NtpTimestamp t) {
    std::int64_t secs = std::int64_t(t.seconds);
    // Results therefore lie between 1968 and 2104, and toNtp can be undone only for instants in
    // that span.
    if ((t.seconds & 0x80000000u) == 0) secs += kEra;
    // Adding 2^31 before the shift rounds to the nearest nanosecond; a fraction of 0x80000000
    // gives 500000000. The product stays below 2^62, so it does not overflow.
    const std::int64_t frac = std::int64_t(
        (std::uint64_t(t.fraction) * std::uint64_t(kNanosPerSecond) + (1ULL << 31)) >> 32);
    return Nanos((secs - kUnixToNtp) * kNanosPerSecond + frac);
}

std::array<std::uint8_t, kPacketSize> buildRequest(NtpTimestamp transmit) {
    std::array<std::uint8_t, kPacketSize> p{};
    // Leap 0, version 4 and mode 3 pack into one byte as (4 << 3) | 3 = 0x23.
    p[0] = std::uint8_t((0 << 6) | (kVersion << 3) | kModeClient);
    put32(&p[40], transmit.seconds);
    put32(&p[44], transmit.fraction);
    return p;
}

std::variant<Reply, Failure> checkReply(QByteArrayView b, NtpTimestamp sentTransmit) {
    // Must come first, since the reads below do not check bounds. Longer datagrams are accepted
    // and their extra bytes ignored.
    if (b.size() < qsizetype(kPacketSize))
        return protocol(QStringLiteral("short reply: %1 bytes, expected at least %2")
                            .arg(b.size())
                            .arg(kPacketSize));
    Reply r;
    // Two bits of leap, three of version, three of mode: 0x24 splits into 0, 4 and 4.
    const auto first = std::uint8_t(b[0]);
    r.leap = first >> 6;
    r.version = (first >> 3) & 0x7;
    r.mode = first & 0x7;
    r.stratum = std::uint8_t(b[1]);
    r.referenceId = be32(b, 12);
    r.originate = timestampAt(b, 24);
    r.receive = timestampAt(b, 32);
    r.transmit = timestampAt(b, 40);

    if (r.version < 3 || r.version > kVersion)
        return protocol(QStringLiteral("wrong version: %1").arg(r.version));
    if (r.mode != kModeServer)
        return protocol(
            QStringLiteral("wrong mode: %1, expected %2 (server)").arg(r.mode).arg(kModeServer));
    // Placed before the kiss-o'-death check, so even a refusal counts only when it echoes this
    // request's timestamp.
    if (!(r.originate == sentTransmit))
        return protocol(
            QStringLiteral("originate timestamp does not match the request's transmit timestamp"));
    // Checked before the leap indicator, because such packets commonly carry leap 3 and the code
    // would be lost behind the more general message.
    if (r.stratum == 0)
        return protocol(QStringLiteral("kiss-o'-death %1").arg(asciiCode(r.referenceId)));
    if (r.leap == 3)
        return protocol(QStringLiteral("leap indicator 3: server clock not synchronised"));
    // fromNtp would read an all-zero timestamp as an instant in 2036, so zero has to be caught
    // before the conversion.
    if (r.receive.isZero()) return protocol(QStringLiteral("zero receive timestamp"));
    if (r.transmit.isZero()) return protocol(QStringLiteral("zero transmit timestamp"));
    // Comparing converted instants keeps the order right across the era change, where the raw
    // seconds fall from 0xFFFFFFFF to 0.
    if (fromNtp(r.receive) > fromNtp(r.transmit))
        return protocol(QStringLiteral("receive timestamp after transmit timestamp"));
    if (r.stratum > 15) return protocol(QStringLiteral("invalid stratum %1").arg(r.stratum));
    if (!validReferenceId(r.stratum, r.referenceId))
        return protocol(QStringLiteral("invalid reference identifier 0x%1 for stratum %2")
                            .arg(r.referenceId, 8, 16, QLatin1Char('0'))
                            .arg(r.stratum));
    return r;
}

std::optional<Failure> checkRoundTrip(Nanos t1, Nanos t2, Nanos t3, Nanos t4, Nanos limit) {
    const Nanos roundTrip = t4 - t1;
    const auto ms = [](Nanos d) { return QString::number(double(d.count()) / 1e6, 'f', 3); };
    // Possible when the local clock was set back during the wait.
    if (roundTrip < Nanos(0))
        return protocol(QStringLiteral("negative round trip: %1 ms").arg(ms(roundTrip)));
    if (roundTrip > limit)
        return protocol(QStringLiteral("round trip of %1 ms exceeds the time-out of %2 ms")
                            .arg(ms(roundTrip), ms(limit)));
    // Time on the network alone, without the server's own processing. With a round trip of 30 ms,
    // a server time of 40 ms gives -10 ms and passes, while 60 ms gives -30 ms and is refused.
    const Nanos delay = roundTrip - (t3 - t2);
    if (delay < -kDelayTolerance)
        return protocol(
            QStringLiteral("negative delay: %1 ms (the server's time exceeds the round trip)")
                .arg(ms(delay)));
    return std::nullopt;
}

// The network delay cancels out when both directions take equally long. With T1 = 0, T2 = 1010, T3
// = 1020 and T4 = 30 ms, the result is (1010 + 990) / 2 = 1000 ms.
Nanos clockOffset(Nanos t1, Nanos t2, Nanos t3, Nanos t4) { return ((t2 - t1) + (t3 - t4)) / 2; }

std::int64_t truncateToMillis(Nanos d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d)
        .count();  // truncates toward zero
}

}  // namespace vexal::sntp
