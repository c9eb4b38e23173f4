/*
 * Sends one request over a kept connection and collects the answer until it is complete, the peer
 * closes or the deadline passes. exchange drives attempt, which connects when needed, sends, and
 * hands over to read_answer; the outcome then decides whether to retry, keep the connection or
 * drop it. fd_ carries over between calls, so a later request can reuse it.
 */
#include "upstream.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "socket_io.h"

namespace vexal::gs {

Upstream::Exchange Upstream::exchange(std::string_view request, bool head_request,
                                      Millis deadline) {
    const bool reused = connected();
    Exchange ex;
    Outcome outcome = attempt(request, head_request, deadline, ex);
    // Tried again once at most. attempt has already reset fd_, so the second try opens a new
    // connection, and ex still holds no bytes from the first.
    if (outcome == Outcome::Closed && reused && ex.bytes.empty())
        outcome = attempt(request, head_request, deadline, ex);
    if (outcome != Outcome::Answered) {
        fd_.reset();
        return ex;
    }
    // Bytes past the answer would belong to no request of ours.
    if (ex.frame.close || ex.bytes.size() > ex.frame.length) fd_.reset();
    ex.bytes.resize(ex.frame.length);
    ex.ok = true;
    return ex;
}

Upstream::Outcome Upstream::attempt(std::string_view request, bool head_request, Millis deadline,
                                    Exchange& ex) {
    if (!fd_) fd_ = connect_loopback(port_);
    if (!fd_) return Outcome::Failed;
    if (!send_all(fd_.get(), request.data(), request.size(), deadline)) {
        // errno is read before fd_.reset(), because closing the socket may overwrite it.
        const bool closed = errno == EPIPE || errno == ECONNRESET;
        fd_.reset();
        return closed ? Outcome::Closed : Outcome::Failed;
    }
    const Outcome outcome = read_answer(ex, head_request, deadline);
    if (outcome != Outcome::Answered) fd_.reset();
    return outcome;
}

Upstream::Outcome Upstream::read_answer(Exchange& ex, bool head_request, Millis deadline) {
    std::array<char, 16384> chunk{};
    while (true) {
        const ssize_t n = ::recv(fd_.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0) {
            ex.bytes.append(chunk.data(), static_cast<std::size_t>(n));
            // The whole buffer is framed again after each read, since an answer may arrive split
            // at any byte.
            ex.frame = frame_answer(ex.bytes, head_request);
            if (ex.frame.kind == AnswerFrame::Kind::Complete) return Outcome::Answered;
            if (ex.frame.kind == AnswerFrame::Kind::Unusable) return Outcome::Failed;
            continue;
        }
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return Outcome::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Outcome::Failed;
        const Millis left = deadline - steady_ms();
        if (left <= 0) return Outcome::Failed;
        pollfd p{fd_.get(), POLLIN, 0};
        // Waits in slices of at most one second, after which the loop tries recv again and
        // rechecks the deadline.
        if (::poll(&p, 1, static_cast<int>(std::min<Millis>(left, 1000))) < 0 && errno != EINTR)
            return Outcome::Failed;
    }
}

}  // namespace vexal::gs
