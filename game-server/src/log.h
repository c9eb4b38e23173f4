// Minimal logging to standard error: one time-stamped line per event. Never given secrets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexal::gs {

void set_log_quiet(bool quiet);
void log_info(std::string_view message);   // suppressed when quiet
void log_error(std::string_view message);  // always written

// Text that came from a client, made safe for a log line: printable ASCII stays, every other
// byte (line breaks, escape sequences, UTF-8) becomes \xHH, a backslash \\; past `max_bytes`
// of input the rest is left out and "…(N bytes)" says how long it was.
std::string log_text(std::string_view raw, std::size_t max_bytes = 80);

}  // namespace vexal::gs
