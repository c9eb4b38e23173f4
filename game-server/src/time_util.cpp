/*
 * Converts between epoch milliseconds and ISO 8601 text, and reads the system clock. Formatting
 * splits the value into a calendar day and a time of day. Parsing walks the text from left to
 * right, checks each field, then sums day, time and fraction and takes off the zone offset to
 * reach UTC.
 */
#include "time_util.h"

#include <chrono>
#include <cstdio>

namespace vexal::gs {

namespace {

using namespace std::chrono;

// Reads exactly n ASCII digits, with no sign or spaces; out changes only on success.
bool read_digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

Millis now_ms() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string format_iso8601(Millis ms) {
    const sys_time<milliseconds> tp{milliseconds{ms}};
    // floor rounds towards the past, so the time of day is not negative before 1970: -1 ms gives
    // 1969-12-31 and 23:59:59.999.
    const sys_days day = floor<days>(tp);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> tod{tp - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(tod.hours().count()),
                  static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()),
                  static_cast<int>(tod.subseconds().count()));
    return buf;
}

std::optional<Millis> parse_iso8601(std::string_view s) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // The length check comes before the first direct index; after it, positions 4 to 18 are known
    // to exist.
    if (!read_digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !read_digits(s, 5, 2, mo) ||
        s[7] != '-' || !read_digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') ||
        !read_digits(s, 11, 2, h) || s[13] != ':' || !read_digits(s, 14, 2, mi) || s[16] != ':' ||
        !read_digits(s, 17, 2, sec))
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    // ok() rejects dates such as 30 February; a leap second written as 60 is refused too.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;

    std::size_t pos = 19;
    Millis frac_ms = 0;
    if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
        ++pos;
        const std::size_t start = pos;
        // Digits weigh 100, 10, 1 and then 0, so .5 gives 500 and .1239 gives 123: digits past the
        // third are cut off, not rounded.
        int scale = 100;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            frac_ms += (s[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start || pos - start > 9) return std::nullopt;
    }
    if (pos >= s.size()) return std::nullopt;  // a zone is required
    Millis offset_ms = 0;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos] == '+' ? 1 : -1;
        int oh = 0, om = 0;
        if (!read_digits(s, pos + 1, 2, oh)) return std::nullopt;
        std::size_t mpos = pos + 3;
        if (mpos < s.size() && s[mpos] == ':') ++mpos;
        if (!read_digits(s, mpos, 2, om) || oh > 23 || om > 59) return std::nullopt;
        offset_ms = sign * (oh * 3600000LL + om * 60000LL);
        pos = mpos + 2;
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;

    // The offset is positive for zones ahead of UTC, so it is subtracted: 13:04 at -05:00 becomes
    // 18:04 UTC.
    const Millis day_ms = duration_cast<milliseconds>(sys_days{ymd}.time_since_epoch()).count();
    return day_ms + h * 3600000LL + mi * 60000LL + sec * 1000LL + frac_ms - offset_ms;
}

}  // namespace vexal::gs
