/*
 * Carries out one request and reply over a fresh UDP socket, then leaves the judging of replies to
 * awaitReply. That function pulls datagrams through a callback which captures the socket and
 * deadline by reference; this works because awaitReply finishes before exchange returns.
 * Resolution and socket errors become failures of kind Io.
 */
#include "sntp/sntp_client.h"

#include "sntp/reply_wait.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QUdpSocket>

namespace vexal::sntp {

namespace {

Failure io(const QString& detail) { return {Failure::Kind::Io, detail}; }

// Prefers an IPv4 address: the socket is bound to the matching "any" address.
std::variant<QHostAddress, Failure> resolve(const QString& host) {
    QHostAddress literal;
    // A numeric address is taken as it is and needs no name lookup.
    if (literal.setAddress(host)) return literal;
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        const QString reason =
            info.error() != QHostInfo::NoError ? info.errorString() : QStringLiteral("no address");
        return io(QStringLiteral("name resolution failed: %1: %2").arg(host, reason));
    }
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a;
    }
    // Reached when no address is IPv4; the list is known to be non-empty from the check above.
    return info.addresses().first();
}

}  // namespace

Nanos now() {
    return std::chrono::duration_cast<Nanos>(std::chrono::system_clock::now().time_since_epoch());
}

std::variant<Nanos, Failure> exchange(const Server& server) {
    auto resolved = resolve(server.host);
    if (auto* f = std::get_if<Failure>(&resolved)) return *f;
    const QHostAddress address = std::get<QHostAddress>(resolved);

    QUdpSocket socket;
    const QHostAddress any = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QHostAddress(QHostAddress::AnyIPv6)
                                 : QHostAddress(QHostAddress::AnyIPv4);
    if (!socket.bind(any, 0)) return io(QStringLiteral("socket: %1").arg(socket.errorString()));

    // T1 is read after the lookup and the bind, because time spent between T1 and sending distorts
    // the result: a delay of 2 s here would shift the offset by 1 s.
    const NtpTimestamp t1 = toNtp(now());
    const auto request = buildRequest(t1);
    const qint64 sent = socket.writeDatagram(reinterpret_cast<const char*>(request.data()),
                                             qint64(request.size()), address, server.port);
    if (sent != qint64(request.size()))
        return io(QStringLiteral("send failed: %1").arg(socket.errorString()));

    // One deadline covers all reads of this exchange, so a rejected datagram does not start a new
    // waiting period.
    QDeadlineTimer deadline(server.timeout);
    const Receive receive = [&]() -> std::variant<Datagram, TimedOut, Failure> {
        // The deadline first: a stream of stray datagrams must not stretch the wait.
        while (!deadline.hasExpired() && !socket.hasPendingDatagrams()) {
            // A true return is only a signal; the loop condition then checks again that a datagram
            // is really pending.
            if (socket.waitForReadyRead(int(deadline.remainingTime()))) continue;
            if (socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired())
                return TimedOut{};
            return io(QStringLiteral("receive failed: %1").arg(socket.errorString()));
        }
        if (deadline.hasExpired()) return TimedOut{};
        // The pending size can be -1, hence the clamp to 0. The buffer starts uninitialised, so it
        // must be cut to the bytes actually read before anyone looks at it.
        QByteArray bytes(qMax<qint64>(socket.pendingDatagramSize(), 0), Qt::Uninitialized);
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 got = socket.readDatagram(bytes.data(), bytes.size(), &from, &fromPort);
        // This is T4, taken before any checking so that processing time does not count as network
        // delay.
        const Nanos arrivedAt = now();
        if (got < 0) return io(QStringLiteral("receive failed: %1").arg(socket.errorString()));
        bytes.truncate(got);
        // Both port and address must match; the conversion lets an IPv4 sender reported in
        // IPv6-mapped form equal the plain IPv4 address.
        const bool fromServer =
            fromPort == server.port && from.isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
        return Datagram{std::move(bytes), fromServer, arrivedAt};
    };
    return awaitReply(t1, server.timeout, receive);
}

}  // namespace vexal::sntp
