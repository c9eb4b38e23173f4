#pragma once
// The wait for the reply to one SNTP request, without any I/O: every datagram that arrives is
// judged, and only a valid reply from the server's address ends the wait early. A spoofed,
// stale or malformed datagram does not: whoever can reach the client's port could otherwise
// end its exchange (or feed it a false time) ahead of the server's genuine answer.
#include "sntp/sntp_packet.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <variant>

namespace vexal::sntp {

// One datagram read from the socket: its bytes, whether it came from the server's address and
// port, and the local clock's reading when it was read (T4).
struct Datagram {
    QByteArray bytes;
    bool fromServer = false;
    Nanos arrivedAt{0};
};

// The time-out passed with no datagram.
struct TimedOut {};

// Blocks until the next datagram, or until the exchange's time-out has passed, or the socket
// fails (a Failure of kind Io).
using Receive = std::function<std::variant<Datagram, TimedOut, Failure>()>;

// Waits for the reply to the request that carried `sent` (T1 = fromNtp(sent)), reading
// datagrams with `receive` until one from the server passes checkReply and checkRoundTrip
// (round trip at most `timeout`); returns its θ. Datagrams from elsewhere are dropped. Ends
// early only on an I/O failure; once `receive` reports the time-out, fails with the last invalid
// reply's failure, or with the time-out when the server sent none.
std::variant<Nanos, Failure> awaitReply(NtpTimestamp sent, std::chrono::milliseconds timeout,
                                        const Receive& receive);

// "timed out after <timeout> ms waiting for the reply" (kind Io).
Failure timedOut(std::chrono::milliseconds timeout);

}  // namespace vexal::sntp
