#pragma once
// A scripted SNTP server on 127.0.0.1 (random port), on a thread of its own so the test's event
// loop stays free. For each request it calls `reply` (request bytes and the local arrival time →
// reply bytes; empty: stay silent), after an optional processing delay. A Burst script answers
// with any number of datagrams, in order, each from the server's port or from a stranger's
// (another socket on the same address).
#include "sntp/sntp_packet.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QUdpSocket>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace vexal::sntp::testing {

inline Nanos localNow() {
    return std::chrono::duration_cast<Nanos>(std::chrono::system_clock::now().time_since_epoch());
}

class FakeSntpServer {
public:
    using Script = std::function<QByteArray(const QByteArray& request, Nanos receivedAt)>;
    struct Send {
        QByteArray bytes;
        bool fromStranger = false;
    };
    struct Burst {
        std::function<QList<Send>(const QByteArray& request, Nanos receivedAt)> script;
    };

    explicit FakeSntpServer(Script reply, std::chrono::milliseconds delay = {})
        : FakeSntpServer(
              Burst{[reply = std::move(reply)](const QByteArray& request, Nanos receivedAt) {
                  const QByteArray answer = reply(request, receivedAt);
                  return answer.isEmpty() ? QList<Send>{} : QList<Send>{{answer}};
              }},
              delay) {}
    explicit FakeSntpServer(Burst burst, std::chrono::milliseconds delay = {})
        : reply_(std::move(burst.script)), delay_(delay) {
        std::promise<quint16> bound;
        auto port = bound.get_future();
        thread_ = std::thread([this, &bound] { run(bound); });
        port_ = port.get();
    }
    ~FakeSntpServer() {
        stop_ = true;
        thread_.join();
    }
    quint16 port() const { return port_; }
    int requests() const { return requests_; }

private:
    void run(std::promise<quint16>& bound) {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost, 0);
        QUdpSocket stranger;
        stranger.bind(QHostAddress::LocalHost, 0);
        bound.set_value(socket.localPort());
        while (!stop_) {
            if (!socket.waitForReadyRead(20)) continue;
            while (socket.hasPendingDatagrams()) {
                QByteArray request(socket.pendingDatagramSize(), Qt::Uninitialized);
                QHostAddress from;
                quint16 fromPort = 0;
                request.truncate(
                    socket.readDatagram(request.data(), request.size(), &from, &fromPort));
                const Nanos receivedAt = localNow();
                ++requests_;
                if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
                for (const Send& send : reply_(request, receivedAt))
                    (send.fromStranger ? stranger : socket)
                        .writeDatagram(send.bytes, from, fromPort);
            }
        }
    }

    std::function<QList<Send>(const QByteArray&, Nanos)> reply_;
    std::chrono::milliseconds delay_;
    std::thread thread_;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
};

// Reply fields; the server's clock reads the local clock plus `skew`.
struct ReplySpec {
    std::chrono::nanoseconds skew{0};
    int leap = 0;
    int version = 4;
    int mode = 4;
    int stratum = 2;
    quint32 referenceId = 0x7F000001;  // 127.0.0.1
    bool echoOriginate = true;
    bool zeroTransmit = false;
    bool zeroReceive = false;
    int length = 48;
};

inline void put32(QByteArray& b, int at, quint32 v) {
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// T2 is the arrival time, T3 the time of the reply, both on the server's (skewed) clock.
inline QByteArray makeReply(const QByteArray& request, const ReplySpec& spec, Nanos receivedAt) {
    QByteArray b(48, '\0');
    b[0] = char((spec.leap << 6) | (spec.version << 3) | spec.mode);
    b[1] = char(spec.stratum);
    b[2] = 6;
    b[3] = char(-20);
    put32(b, 12, spec.referenceId);
    const NtpTimestamp received = toNtp(receivedAt + spec.skew);
    const NtpTimestamp serverNow = toNtp(localNow() + spec.skew);
    put32(b, 16, received.seconds);  // reference timestamp
    if (spec.echoOriginate) {
        b.replace(24, 8, request.mid(40, 8));
    } else {
        put32(b, 24, 12345);
    }
    if (!spec.zeroReceive) {
        put32(b, 32, received.seconds);
        put32(b, 36, received.fraction);
    }
    if (!spec.zeroTransmit) {
        put32(b, 40, serverNow.seconds);
        put32(b, 44, serverNow.fraction);
    }
    b.resize(spec.length, '\0');
    return b;
}

}  // namespace vexal::sntp::testing
