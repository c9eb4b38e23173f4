// Wall-clock time as milliseconds since the Unix epoch, and its ISO 8601 text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexal::gs {

using Millis = std::int64_t;  // milliseconds since 1970-01-01T00:00:00Z

// The system clock now.
Millis now_ms();

// "2026-12-15T13:04:00.000Z": UTC, always with milliseconds and the zone "Z".
std::string format_iso8601(Millis ms);

// Reads "YYYY-MM-DDTHH:MM:SS", optional fraction (1–9 digits), then "Z" or "±HH:MM" / "±HHMM".
// Returns nothing for any other text or an impossible date.
std::optional<Millis> parse_iso8601(std::string_view text);

}  // namespace vexal::gs
