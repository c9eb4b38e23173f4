/*
 * Turns the command line into a ParsedArgs and builds the help text. parse_args walks the
 * arguments in order, splits each with split_arg, handles the switches itself and looks up the
 * rest in kValueFlags, whose functions check a value and store it in Options. Each setter returns
 * a Refusal, and the first one that holds a message ends the parse as an Error result. An option
 * is written over when its flag comes again, so the last value counts.
 */
#include "options.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace vexal::gs {

namespace {

// from_chars takes no leading space or plus sign and reports overflow; the ptr test also refuses
// trailing text, so "80x" fails although 80 was read.
template <class T>
bool parse_number(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && ptr == last;
}

// Builds a fresh result, so options read before the faulty argument are not carried along.
ParsedArgs error(std::string message) {
    ParsedArgs r;
    r.kind = ParsedArgs::Kind::Error;
    r.error = std::move(message);
    return r;
}

// Why a flag's value was refused; empty when it was taken.
using Refusal = std::optional<std::string>;

// A whole number within [min, max] into `out`, or `why`.
template <class T>
Refusal whole_number(const std::string& v, T& out, T min, T max, const char* why) {
    // When this refuses, out may already hold the out-of-range number: 70000 for "--port 70000".
    // It goes no further, since parse_args then returns error() with fresh options.
    if (!parse_number(v, out) || out < min || out > max) return why;
    return std::nullopt;
}

Refusal set_cashier(const std::string& v, Options& o) {
    // Only the first colon splits: "ana:a:b" gives user "ana" and password "a:b".
    const auto colon = v.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == v.size())
        return "--cashier must be USER:PASSWORD with both parts non-empty";
    o.cashier = CashierCredentials{v.substr(0, colon), v.substr(colon + 1)};
    return std::nullopt;
}

Refusal set_jackpot_chance(const std::string& v, Options& o) {
    char* end = nullptr;
    const double p = std::strtod(v.c_str(), &end);
    // The range is tested in negated form so that NaN, which strtod accepts, fails it too; end
    // must reach the last character, which refuses "0.5x".
    if (v.empty() || end != v.c_str() + v.size() || !(p >= 0.0 && p <= 1.0))
        return "--jackpot-chance must be a probability 0..1";
    o.jackpot_chance = p;
    return std::nullopt;
}

// The flags that take a value, and how each one sets its option.
struct ValueFlag {
    std::string_view name;
    // A plain function pointer is enough since the lambdas in the table capture nothing, and it
    // lets the table be constexpr.
    Refusal (*set)(const std::string& value, Options& o);
};

constexpr std::int64_t kMaxTokenTtl = 31536000;  // a year

// A new value flag needs an entry here and its line in help_text; parse_args needs no change.
constexpr ValueFlag kValueFlags[] = {
    {"--host",
     [](const std::string& v, Options& o) -> Refusal {
         if (v.empty()) return "--host needs a non-empty address";
         o.host = v;
         return std::nullopt;
     }},
    {"--port",
     [](const std::string& v, Options& o) {
         return whole_number(v, o.port, 0, 65535, "--port must be 0..65535");
     }},
    {"--data",
     [](const std::string& v, Options& o) -> Refusal {
         if (v.empty()) return "--data needs a folder";
         o.data_dir = v;
         return std::nullopt;
     }},
    {"--round-seconds",
     [](const std::string& v, Options& o) {
         // T is deduced from the option and both limits, so all three must be int here.
         return whole_number(v, o.round_seconds, 1, 86400,
                             "--round-seconds must be a whole number of seconds, 1..86400");
     }},
    {"--jackpot-chance", set_jackpot_chance},
    {"--jackpot-step",
     [](const std::string& v, Options& o) {
         // T is given because the literal 0 is an int and would clash with the std::int64_t option
         // in deduction.
         return whole_number<std::int64_t>(v, o.jackpot_step, 0,
                                           std::numeric_limits<std::int64_t>::max(),
                                           "--jackpot-step must be >= 0");
     }},
    {"--token-ttl",
     [](const std::string& v, Options& o) {
         return whole_number<std::int64_t>(v, o.token_ttl_seconds, 1, kMaxTokenTtl,
                                           "--token-ttl must be 1..31536000 seconds");
     }},
    {"--cashier", set_cashier},
    {"--threads",
     [](const std::string& v, Options& o) {
         return whole_number(v, o.threads, 1, 1024, "--threads must be 1..1024");
     }},
    {"--sign-in-burst",
     [](const std::string& v, Options& o) {
         return whole_number(v, o.sign_in_burst, 1, 1000000, "--sign-in-burst must be 1..1000000");
     }},
    {"--sign-in-per-minute",
     [](const std::string& v, Options& o) {
         return whole_number(v, o.sign_in_per_minute, 1, 1000000,
                             "--sign-in-per-minute must be 1..1000000");
     }},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown name.
const ValueFlag* find_value_flag(std::string_view name) {
    for (const auto& f : kValueFlags)
        if (f.name == name) return &f;
    return nullptr;
}

// One argument split into "--flag" and the value after "=", if it has one.
struct SplitArg {
    std::string flag;
    std::optional<std::string> inline_value;
};

// Splits at the first "=" only, so "--data=/a=b" yields "/a=b". "--data=" yields an empty value,
// which differs from none: the next argument does not replace it, and the setter refuses it.
SplitArg split_arg(const std::string& arg) {
    const auto eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
        return {arg.substr(0, eq), arg.substr(eq + 1)};
    return {arg, std::nullopt};
}

}  // namespace

std::string default_data_dir() {
    // An empty variable counts as unset. With neither variable usable the folder is relative to
    // the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/vexal-demo-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vexal-demo-server";
    return "vexal-demo-server";
}

ParsedArgs parse_args(const std::vector<std::string>& args) {
    ParsedArgs result;
    Options& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const SplitArg arg = split_arg(args[i]);
        const std::string& flag = arg.flag;
        // Ends the parse at once: arguments after it are not looked at, so a mistake there goes
        // unreported.
        if (flag == "-h" || flag == "--help") {
            result.kind = ParsedArgs::Kind::Help;
            return result;
        }
        if (flag == "--version") {
            result.kind = ParsedArgs::Kind::Version;
            return result;
        }
        if (flag == "--test-controls" || flag == "--quiet") {
            // "--quiet=1" is refused here, so a switch cannot carry a value that would be ignored.
            if (arg.inline_value) return error(flag + " takes no value");
            (flag == "--quiet" ? o.quiet : o.test_controls) = true;
            continue;
        }

        // Any other flag takes a value: after "=", or the next argument.
        std::optional<std::string> value = arg.inline_value;
        // Steps i past the value so the loop does not read it as a flag. Whatever comes next is
        // taken, so "--host --quiet" sets the host to "--quiet".
        if (!value && i + 1 < args.size()) value = args[++i];
        if (!value) return error(flag + " needs a value");
        const ValueFlag* known = find_value_flag(flag);
        if (!known) return error("unknown flag: " + flag);
        // The setter writes straight into result.options through o; its message is moved out as
        // the error text.
        if (Refusal why = known->set(*value, o)) return error(std::move(*why));
    }
    return result;
}

std::string help_text(std::string_view program) {
    // The defaults shown are read from an Options object, so the text follows a change to them.
    const Options defaults;
    std::ostringstream s;
    s << "Usage: " << program << " [flags]\n"
      << "\n"
      << "Demo keno game server for Norvik Vexal (not part of the product). Serves the game\n"
      << "server API that the pages use: /auth/login, /auth/me, /games, /games/get_game_pending,\n"
      << "/games/get_game_by_id/<id>, /club/find-club-by-cashier, /api/jackpot/<gameId>/<clubId>.\n"
      << "\n"
      << "Flags (\"--flag value\" or \"--flag=value\"):\n"
      << "  --host ADDR            listen address (default " << defaults.host << ")\n"
      << "  --port N               listen port, 0 for any free port (default " << defaults.port
      << ")\n"
      << "  --data DIR             folder of the SQLite data file game-server.sqlite3, created if\n"
      << "                         missing (default $XDG_DATA_HOME or ~/.local/share, "
         "/vexal-demo-server)\n"
      << "  --round-seconds N      length of a round in whole seconds, 1..86400 (default "
      << defaults.round_seconds << ")\n"
      << "  --jackpot-chance P     chance 0..1 that a drawn round awards the jackpot, once the\n"
      << "                         jackpot has reached its min (default " << defaults.jackpot_chance
      << ")\n"
      << "  --jackpot-step N       jackpot growth per drawn round (default "
      << defaults.jackpot_step << ")\n"
      << "  --token-ttl SECONDS    lifetime of an access token (default "
      << defaults.token_ttl_seconds << ")\n"
      << "  --cashier USER:PASSWORD  set the cashier account (replaces the stored one; the\n"
      << "                         first start seeds cajero / vexal-demo)\n"
      << "  --threads N            HTTP worker threads (default " << defaults.threads << ")\n"
      << "  --sign-in-burst N      sign-in attempts one client address may make at once; past\n"
      << "                         them it gets 429 (default " << defaults.sign_in_burst << ")\n"
      << "  --sign-in-per-minute N sign-in attempts a client address regains per minute\n"
      << "                         (default " << defaults.sign_in_per_minute << ")\n"
      << "  --test-controls        enable the /test/* routes (loopback clients only); off by "
         "default\n"
      << "  --quiet                log errors only\n"
      << "  --version              print the version and exit\n"
      << "  -h, --help             print this help and exit\n"
      << "\n"
      << "Stops cleanly on SIGINT or SIGTERM. State (games, jackpot, cashier, tokens) persists in\n"
      << "the data file.\n";
    return s.str();
}

}  // namespace vexal::gs
