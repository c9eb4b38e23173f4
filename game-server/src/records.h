// The server's records, as stored and as served (json_mapping.h turns them into JSON).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "time_util.h"

namespace vexal::gs {

inline constexpr const char* kGameName = "VUZA4ZUV";
inline constexpr const char* kStatusPending = "PENDING";
inline constexpr const char* kStatusFinished = "FINISHED";

struct Game {
    std::string id;
    std::string name = kGameName;
    std::string status = kStatusPending;
    std::vector<int> balls;  // draw order; empty while pending
    std::int64_t round = 0;  // served as text
    Millis started_at = 0;
    Millis ended_at = 0;  // the draw time
    bool operator==(const Game&) const = default;
};

struct Demography {
    std::string name;
    std::string address;
    std::string time_zone;
    bool operator==(const Demography&) const = default;
};

struct ClubConfiguration {
    std::int64_t value_initial = 500;
    bool reset_always = false;
    bool divide = false;
    std::int64_t min = 500;
    std::int64_t max = 200000;
    std::string money = "COP";
    std::vector<std::int64_t> values{500, 1000, 2000, 5000, 10000, 100000};
    bool operator==(const ClubConfiguration&) const = default;
};

struct Club {
    std::string id;
    std::string name;
    Demography demography;
    ClubConfiguration configuration;
    std::int64_t jackpot_min = 50000;
    std::int64_t jackpot_max = 250000;
    std::int64_t jackpot_value = 500;
    std::string money = "COP";
    bool operator==(const Club&) const = default;
};

struct JackpotAward {
    std::string id;
    std::string game_id;
    std::string game;  // the game's name
    std::string club_id;
    std::int64_t amount = 0;
    std::string cupon;
    std::string ticket_id;
    Millis created_at = 0;
    bool operator==(const JackpotAward&) const = default;
};

// A user as served by /auth/me: never carries the password hash.
struct User {
    std::string id;
    std::string username;
    std::string name;
    std::string role = "CASHIER";
    std::string club_id;
    bool operator==(const User&) const = default;
};

}  // namespace vexal::gs
