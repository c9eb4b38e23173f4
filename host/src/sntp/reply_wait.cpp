/*
 * Takes datagrams from the caller's receive function until one yields a clock offset. The loop has
 * no clock of its own: it ends without a result only when receive reports a time-out or a failure.
 */
#include "sntp/reply_wait.h"

#include <optional>

namespace vexal::sntp {

Failure timedOut(std::chrono::milliseconds timeout) {
    return {Failure::Kind::Io,
            QStringLiteral("timed out after %1 ms waiting for the reply").arg(timeout.count())};
}

std::variant<Nanos, Failure> awaitReply(NtpTimestamp sent, std::chrono::milliseconds timeout,
                                        const Receive& receive) {
    // For present-day times fromNtp undoes toNtp to the nanosecond, so the sent timestamp is
    // enough to recover T1.
    const Nanos t1 = fromNtp(sent);
    std::optional<Failure> lastInvalid;
    for (;;) {
        auto next = receive();
        // A remembered rejection says more than a bare time-out: a kiss-o'-death followed by
        // silence is reported as the kiss-o'-death.
        if (std::holds_alternative<TimedOut>(next)) return lastInvalid.value_or(timedOut(timeout));
        if (auto* f = std::get_if<Failure>(&next)) return *f;
        const Datagram& d = std::get<Datagram>(next);
        // Not a reply at all: the server answers from the address and port it was asked on.
        if (!d.fromServer) continue;
        auto checked = checkReply(d.bytes, sent);
        if (auto* f = std::get_if<Failure>(&checked)) {
            lastInvalid = *f;
            continue;
        }
        const Reply& r = std::get<Reply>(checked);
        const Nanos t2 = fromNtp(r.receive);
        const Nanos t3 = fromNtp(r.transmit);
        if (auto f = checkRoundTrip(t1, t2, t3, d.arrivedAt, timeout)) {
            lastInvalid = *f;
            continue;
        }
        return clockOffset(t1, t2, t3, d.arrivedAt);
    }
}

}  // namespace vexal::sntp
