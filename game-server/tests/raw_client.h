// A bare TCP client for the tests that send what no HTTP library would: broken heads, slow
// bytes, connections held open, other loopback source addresses.
#pragma once

#include <chrono>
#include <string>

namespace vexal::gs::testing {

// A connected socket to 127.0.0.1:port, from `source` (e.g. "127.0.0.2") when given; -1 on
// failure. The caller closes it.
int raw_connect(int port, const std::string& source = "");

// Sends all of `bytes`; false when the connection refused them.
bool raw_send(int fd, const std::string& bytes);

// Reads until the answer's body is in (by Content-Length), the peer closes or `timeout` passes.
std::string raw_read_answer(int fd, std::chrono::milliseconds timeout);

// Reads until `needle` has come (or the peer closes, or `timeout` passes); all that came.
std::string raw_read_until(int fd, const std::string& needle, std::chrono::milliseconds timeout);

// Whether the peer has closed the connection (within `timeout`).
bool raw_closed_by_peer(int fd, std::chrono::milliseconds timeout);

// One exchange on a new connection: send, read the answer, close.
std::string raw_exchange(int port, const std::string& bytes,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5),
                         const std::string& source = "");

// The status code of an answer's status line, 0 when there is none.
int raw_status(const std::string& answer);
// The body after the head ("" when there is none).
std::string raw_body(const std::string& answer);

}  // namespace vexal::gs::testing
