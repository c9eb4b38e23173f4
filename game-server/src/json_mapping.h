// The records as the pages read them: game, club and jackpot records.
#pragma once

#include <nlohmann/json.hpp>

#include "records.h"

namespace vexal::gs {

nlohmann::ordered_json game_json(const Game& game);
nlohmann::ordered_json club_json(const Club& club);
nlohmann::ordered_json award_json(const JackpotAward& award);
// The answer for a game without a winner at a club: every field, `ticketId` empty.
nlohmann::ordered_json no_award_json(const std::string& game_id, const std::string& club_id,
                                     Millis created_at);
// The signed-in cashier for /auth/me (no password hash).
nlohmann::ordered_json user_json(const User& user);

}  // namespace vexal::gs
