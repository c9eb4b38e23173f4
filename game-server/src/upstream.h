// A worker's kept-alive connection to the routes' server on the loopback: one whole request
// out, one whole answer back.
#pragma once

#include <string>
#include <string_view>

#include "proxy_answer.h"
#include "time_util.h"
#include "unique_fd.h"

namespace vexal::gs {

class Upstream {
public:
    explicit Upstream(int port) : port_(port) {}

    struct Exchange {
        bool ok = false;  // false: no usable answer came (nothing was passed on)
        std::string bytes;
        AnswerFrame frame;  // Complete when ok
    };
    // Sends `request` (connecting first when not connected) and reads its answer, all before
    // `deadline` (steady_ms). The connection is closed after a failure or an answer that says
    // it closes. The library closes some connections after an answer without saying so (after
    // an HTTP/1.0 request): a connection used before that closes without a byte of answer had
    // been closed before the request came, which then goes again on a new connection.
    Exchange exchange(std::string_view request, bool head_request, Millis deadline);

    bool connected() const { return static_cast<bool>(fd_); }
    void close() { fd_.reset(); }

private:
    enum class Outcome { Answered, Closed, Failed };
    Outcome attempt(std::string_view request, bool head_request, Millis deadline, Exchange& ex);
    Outcome read_answer(Exchange& ex, bool head_request, Millis deadline);

    int port_;
    UniqueFd fd_;
};

}  // namespace vexal::gs
