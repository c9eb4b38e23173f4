#include "forwarding.h"

#include <string_view>

#include "client_address.h"
#include "proxy_request.h"
#include "socket_io.h"

namespace vexal::gs {

bool serve_request(ClientConnection& c, Upstream& upstream, const ForwardSettings& s) {
    const std::string_view request = std::string_view(c.buf).substr(0, c.request_length);
    const std::size_t head_length = request.find("\r\n\r\n") + 4;
    const std::string_view head = request.substr(0, head_length);
    const bool client_closes = request_wants_close(head);
    bool close = c.peer_done || c.served + 1 >= s.max_requests || client_closes;

    std::string forwarded =
        forwarded_request_head(head, client_header_value(c.remote_ip, c.remote_port), s.token);
    forwarded.append(request.substr(head_length));
    const Upstream::Exchange ex =
        upstream.exchange(forwarded, is_head_request(head), steady_ms() + s.answer_ms);
    // The library closes its side too when the client asked to close, not always saying so.
    if (client_closes) upstream.close();

    // A client that stopped sending just after its request (its end arrives while the request
    // is with the library) is told this answer is the last.
    if (!close && c.buf.size() == c.request_length && peer_finished(c.fd.get())) close = true;

    std::string answer;
    if (ex.ok) {
        close = close || ex.frame.close;
        const std::string_view bytes(ex.bytes);
        answer = answer_head_for_client(bytes.substr(0, ex.frame.head_length), close, s.notice);
        answer.append(bytes.substr(ex.frame.head_length));
    } else {
        close = true;
        answer = refusal_answer(502);
    }
    const bool sent = send_all(c.fd.get(), answer, steady_ms() + s.write_ms);

    ++c.served;
    c.buf.erase(0, c.request_length);
    c.request_length = 0;
    c.progress = {};
    c.started = false;
    return sent && !close;
}

}  // namespace vexal::gs
