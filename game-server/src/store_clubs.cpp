/*
 * Maps a club, including its nested demography and configuration, onto one flat row, and reads and
 * writes such rows. Reading, inserting and updating all take column positions from the one list,
 * so they stay in step with each other. Changing the jackpot value touches that column alone.
 */
#include "store_clubs.h"

namespace vexal::gs {

// A nested field is named by a chain of member pointers: demography, then its name, lands in
// demography_name. Adding a column to the list changes the version 1 schema unless it carries a
// later version number, and files already migrated would lack it.
const Table<Club>& clubs_table() {
    static const Table<Club> table{
        "clubs",
        {
            column<&Club::id>("id", "TEXT PRIMARY KEY"),
            column<&Club::name>("name", "TEXT NOT NULL"),
            column<&Club::demography, &Demography::name>("demography_name", "TEXT NOT NULL"),
            column<&Club::demography, &Demography::address>("demography_address", "TEXT NOT NULL"),
            column<&Club::demography, &Demography::time_zone>("demography_time_zone",
                                                              "TEXT NOT NULL"),
            column<&Club::configuration, &ClubConfiguration::value_initial>("value_initial",
                                                                            "INTEGER NOT NULL"),
            column<&Club::configuration, &ClubConfiguration::reset_always>("reset_always",
                                                                           "INTEGER NOT NULL"),
            column<&Club::configuration, &ClubConfiguration::divide>("divide", "INTEGER NOT NULL"),
            column<&Club::configuration, &ClubConfiguration::min>("config_min", "INTEGER NOT NULL"),
            column<&Club::configuration, &ClubConfiguration::max>("config_max", "INTEGER NOT NULL"),
            column<&Club::configuration, &ClubConfiguration::money>("config_money",
                                                                    "TEXT NOT NULL"),
            column<&Club::configuration, &ClubConfiguration::values>("config_values",
                                                                     "TEXT NOT NULL"),
            column<&Club::jackpot_min>("jackpot_min", "INTEGER NOT NULL"),
            column<&Club::jackpot_max>("jackpot_max", "INTEGER NOT NULL"),
            column<&Club::jackpot_value>("jackpot_value", "INTEGER NOT NULL"),
            column<&Club::money>("money", "TEXT NOT NULL"),
        }};
    return table;
}

std::vector<Club> Tx::clubs() {
    // The key is text, so rowid is a separate number that SQLite assigns, normally rising with
    // each insert. Clubs therefore come out in the order they were added, not by id.
    static const std::string sql = clubs_table().select_sql("ORDER BY rowid");
    StatementUse q(stmt(sql));
    std::vector<Club> out;
    while (q->step()) out.push_back(clubs_table().read(*q));
    return out;
}

std::optional<Club> Tx::club_by_id(const std::string& id) {
    static const std::string sql = clubs_table().select_sql("WHERE id = ?1");
    StatementUse q(stmt(sql));
    q->bind(1, id);
    if (!q->step()) return std::nullopt;
    return clubs_table().read(*q);
}

void Tx::insert_club(const Club& c) {
    static const auto insert = clubs_table().insert();
    StatementUse q(stmt(insert.sql));
    insert.bind(*q, c);
    q->run();
}

void Tx::set_jackpot_value(const std::string& club_id, std::int64_t value) {
    // Gives "UPDATE clubs SET jackpot_value = ?2 WHERE id = ?1": the key is the first parameter
    // and the set columns follow.
    static const auto update = clubs_table().update("id", {"jackpot_value"});
    // A carrier for the two bound fields. Its other fields are never bound, so their defaults
    // cannot overwrite the stored club.
    Club c;
    c.id = club_id;
    c.jackpot_value = value;
    StatementUse q(stmt(update.sql));
    update.bind(*q, c);
    // An id that matches no club changes no row and raises no error; changes() would tell.
    q->run();
}

}  // namespace vexal::gs
