#include "options.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace vexal::gs {

namespace {

template <class T>
bool parse_number(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && ptr == last;
}

ParsedArgs error(std::string message) {
    ParsedArgs r;
    r.kind = ParsedArgs::Kind::Error;
    r.error = std::move(message);
    return r;
}

}  // namespace

std::string default_data_dir() {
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
        std::string flag = args[i];
        std::optional<std::string> inline_value;
        if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        auto bool_flag = [&]() -> bool { return !inline_value.has_value(); };
        auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };

        if (flag == "-h" || flag == "--help") {
            result.kind = ParsedArgs::Kind::Help;
            return result;
        }
        if (flag == "--version") {
            result.kind = ParsedArgs::Kind::Version;
            return result;
        }
        if (flag == "--test-controls" || flag == "--quiet") {
            if (!bool_flag()) return error(flag + " takes no value");
            (flag == "--quiet" ? o.quiet : o.test_controls) = true;
            continue;
        }

        const std::optional<std::string> v = value();
        if (!v) return error(flag + " needs a value");
        if (flag == "--host") {
            if (v->empty()) return error("--host needs a non-empty address");
            o.host = *v;
        } else if (flag == "--port") {
            if (!parse_number(*v, o.port) || o.port < 0 || o.port > 65535)
                return error("--port must be 0..65535");
        } else if (flag == "--data") {
            if (v->empty()) return error("--data needs a folder");
            o.data_dir = *v;
        } else if (flag == "--round-seconds") {
            if (!parse_number(*v, o.round_seconds) || o.round_seconds < 1 ||
                o.round_seconds > 86400)
                return error("--round-seconds must be a whole number of seconds, 1..86400");
        } else if (flag == "--jackpot-chance") {
            char* end = nullptr;
            const double p = std::strtod(v->c_str(), &end);
            if (v->empty() || end != v->c_str() + v->size() || !(p >= 0.0 && p <= 1.0))
                return error("--jackpot-chance must be a probability 0..1");
            o.jackpot_chance = p;
        } else if (flag == "--jackpot-step") {
            if (!parse_number(*v, o.jackpot_step) || o.jackpot_step < 0)
                return error("--jackpot-step must be >= 0");
        } else if (flag == "--token-ttl") {
            if (!parse_number(*v, o.token_ttl_seconds) || o.token_ttl_seconds < 1 ||
                o.token_ttl_seconds > 31536000)
                return error("--token-ttl must be 1..31536000 seconds");
        } else if (flag == "--cashier") {
            const auto colon = v->find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == v->size())
                return error("--cashier must be USER:PASSWORD with both parts non-empty");
            o.cashier = CashierCredentials{v->substr(0, colon), v->substr(colon + 1)};
        } else if (flag == "--threads") {
            if (!parse_number(*v, o.threads) || o.threads < 1 || o.threads > 1024)
                return error("--threads must be 1..1024");
        } else if (flag == "--sign-in-burst") {
            if (!parse_number(*v, o.sign_in_burst) || o.sign_in_burst < 1 ||
                o.sign_in_burst > 1000000)
                return error("--sign-in-burst must be 1..1000000");
        } else if (flag == "--sign-in-per-minute") {
            if (!parse_number(*v, o.sign_in_per_minute) || o.sign_in_per_minute < 1 ||
                o.sign_in_per_minute > 1000000)
                return error("--sign-in-per-minute must be 1..1000000");
        } else {
            return error("unknown flag: " + flag);
        }
    }
    return result;
}

std::string help_text(std::string_view program) {
    std::ostringstream s;
    s << "Usage: " << program << " [flags]\n"
      << "\n"
      << "Demo keno game server for Norvik Vexal (not part of the product). Serves the game\n"
      << "server API that the pages use: /auth/login, /auth/me, /games, /games/get_game_pending,\n"
      << "/games/get_game_by_id/<id>, /club/find-club-by-cashier, /api/jackpot/<gameId>/<clubId>.\n"
      << "\n"
      << "Flags (\"--flag value\" or \"--flag=value\"):\n"
      << "  --host ADDR            listen address (default 127.0.0.1)\n"
      << "  --port N               listen port, 0 for any free port (default 3000)\n"
      << "  --data DIR             folder of the SQLite data file game-server.sqlite3, created if\n"
      << "                         missing (default $XDG_DATA_HOME or ~/.local/share, "
         "/vexal-demo-server)\n"
      << "  --round-seconds N      length of a round in whole seconds, 1..86400 (default 240)\n"
      << "  --jackpot-chance P     chance 0..1 that a drawn round awards the jackpot, once the\n"
      << "                         jackpot has reached its min (default 0.05)\n"
      << "  --jackpot-step N       jackpot growth per drawn round (default 2500)\n"
      << "  --token-ttl SECONDS    lifetime of an access token (default 86400)\n"
      << "  --cashier USER:PASSWORD  set the cashier account (replaces the stored one; the\n"
      << "                         first start seeds cajero / vexal-demo)\n"
      << "  --threads N            HTTP worker threads (default 32)\n"
      << "  --sign-in-burst N      sign-in attempts one client address may make at once; past\n"
      << "                         them it gets 429 (default 10)\n"
      << "  --sign-in-per-minute N sign-in attempts a client address regains per minute\n"
      << "                         (default 10)\n"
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
