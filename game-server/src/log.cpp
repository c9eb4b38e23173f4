/*
 * Writes stamped lines to standard error from whichever thread calls. Both log functions end in
 * write_line, which holds one mutex around the write and the flush; the quiet flag is atomic and
 * gates only log_info. log_text is separate: callers apply it to foreign text themselves before
 * logging.
 */
#include "log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "time_util.h"

namespace vexal::gs {

namespace {
std::atomic<bool> g_quiet{false};
std::mutex g_mutex;

void write_line(std::string_view level, std::string_view message) {
    const std::string stamp = format_iso8601(now_ms());
    std::lock_guard lock(g_mutex);
    // The precision arguments are needed because a string_view need not end in a NUL.
    std::fprintf(stderr, "%s [game-server] %.*s%.*s\n", stamp.c_str(),
                 static_cast<int>(level.size()), level.data(), static_cast<int>(message.size()),
                 message.data());
    std::fflush(stderr);
}
}  // namespace

void set_log_quiet(bool quiet) { g_quiet = quiet; }

void log_info(std::string_view message) {
    if (!g_quiet) write_line("", message);
}

void log_error(std::string_view message) { write_line("error: ", message); }

std::string log_text(std::string_view raw, std::size_t max_bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string_view shown = raw.substr(0, max_bytes);
    std::string out;
    out.reserve(shown.size() + 16);
    for (char c : shown) {
        // Unsigned, so that a byte such as 0xC3 shifts to index 12 and not to a negative one.
        const auto u = static_cast<unsigned char>(c);
        // Doubled so that a typed "\x0a" stays distinct from an escaped line break.
        if (c == '\\') {
            out += "\\\\";
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    if (raw.size() > max_bytes) out += "…(" + std::to_string(raw.size()) + " bytes)";
    return out;
}

}  // namespace vexal::gs
