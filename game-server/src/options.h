// Command-line flags of vexal-game-server: the options record, its parser and --help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/facts.h"

namespace vexal::gs {

struct CashierCredentials {
    std::string username;
    std::string password;
};

struct Options {
    std::string host = "127.0.0.1";
    int port = facts::kApiDefaultPort;  // 0: any free port
    std::string data_dir;               // empty: default_data_dir()
    int round_seconds = facts::kRoundSeconds;
    double jackpot_chance = 0.05;      // per drawn round, once the jackpot reached its min
    std::int64_t jackpot_step = 2500;  // jackpot growth per drawn round
    std::int64_t token_ttl_seconds = 86400;
    std::optional<CashierCredentials> cashier;  // replaces the stored cashier account
    bool test_controls = false;
    bool quiet = false;
    int threads = 32;             // HTTP worker threads
    int sign_in_burst = 10;       // sign-in attempts one client address may make at once
    int sign_in_per_minute = 10;  // and regains per minute
};

struct ParsedArgs {
    enum class Kind { Run, Help, Version, Error } kind = Kind::Run;
    Options options;
    std::string error;  // for Kind::Error
};

// Parses the arguments after the program name. Accepts "--flag value" and "--flag=value".
ParsedArgs parse_args(const std::vector<std::string>& args);

// The --help text.
std::string help_text(std::string_view program);

// ${XDG_DATA_HOME:-$HOME/.local/share}/vexal-demo-server (the folder ./run uses).
std::string default_data_dir();

inline constexpr std::string_view kServerVersion = "0.1.1";

}  // namespace vexal::gs
