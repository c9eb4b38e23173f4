/*
 * Turns game, club, award and user records into the JSON objects the pages read. Times pass
 * through format_iso8601, and ordered_json keeps the keys in the order written here. no_award_json
 * reuses award_json, so an answer without a winner has the same fields as a real award.
 */
#include "json_mapping.h"

namespace vexal::gs {

using json = nlohmann::ordered_json;

// The round number goes out as a string, so round 7 reads "7".
json game_json(const Game& g) {
    return json{{"id", g.id},
                {"name", g.name},
                {"status", g.status},
                {"balls", g.balls},
                {"round", std::to_string(g.round)},
                {"startedAt", format_iso8601(g.started_at)},
                {"endedAt", format_iso8601(g.ended_at)}};
}

// The flat jackpot_min, jackpot_max and jackpot_value become one nested object; its min and max
// are separate from those under configuration.
json club_json(const Club& c) {
    return json{
        {"id", c.id},
        {"name", c.name},
        {"demography",
         {{"name", c.demography.name},
          {"address", c.demography.address},
          {"timeZone", c.demography.time_zone}}},
        {"configuration",
         {{"valueInitial", c.configuration.value_initial},
          {"resetAlways", c.configuration.reset_always},
          {"divide", c.configuration.divide},
          {"min", c.configuration.min},
          {"max", c.configuration.max},
          {"money", c.configuration.money},
          {"values", c.configuration.values}}},
        {"jackpot", {{"min", c.jackpot_min}, {"max", c.jackpot_max}, {"value", c.jackpot_value}}},
        {"money", c.money}};
}

json award_json(const JackpotAward& a) {
    return json{{"id", a.id},
                {"gameId", a.game_id},
                {"game", a.game},
                {"clubId", a.club_id},
                {"amount", a.amount},
                {"cupon", a.cupon},
                {"ticketId", a.ticket_id},
                {"createdAt", format_iso8601(a.created_at)}};
}

json no_award_json(const std::string& game_id, const std::string& club_id, Millis created_at) {
    // Fields not set below keep the defaults of JackpotAward.
    JackpotAward none;
    none.game_id = game_id;
    none.club_id = club_id;
    none.created_at = created_at;
    return award_json(none);
}

// Fields are picked by hand, so one added to User stays out of the answer until it is listed here.
json user_json(const User& u) {
    return json{{"id", u.id},
                {"username", u.username},
                {"name", u.name},
                {"role", u.role},
                {"clubId", u.club_id}};
}

}  // namespace vexal::gs
