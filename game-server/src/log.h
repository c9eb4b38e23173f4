// Minimal logging to standard error: one time-stamped line per event. Never given secrets.
#pragma once

#include <string_view>

namespace vexal::gs {

void set_log_quiet(bool quiet);
void log_info(std::string_view message);   // suppressed when quiet
void log_error(std::string_view message);  // always written

}  // namespace vexal::gs
