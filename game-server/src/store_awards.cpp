/*
 * Describes the jackpot award columns once and derives from them the SQL that stores an award and
 * finds it by game and club. Both operations borrow a cached statement through StatementUse, which
 * resets it on return or throw.
 */
#include "store_awards.h"

namespace vexal::gs {

const Table<JackpotAward>& awards_table() {
    static const Table<JackpotAward> table{
        "jackpot_awards",
        {
            column<&JackpotAward::id>("id", "TEXT PRIMARY KEY"),
            column<&JackpotAward::game_id>("game_id", "TEXT NOT NULL REFERENCES games(id)"),
            column<&JackpotAward::club_id>("club_id", "TEXT NOT NULL REFERENCES clubs(id)"),
            column<&JackpotAward::game>("game", "TEXT NOT NULL"),
            column<&JackpotAward::amount>("amount", "INTEGER NOT NULL"),
            column<&JackpotAward::cupon>("cupon", "TEXT NOT NULL"),
            column<&JackpotAward::ticket_id>("ticket_id", "TEXT NOT NULL"),
            column<&JackpotAward::created_at>("created_at", "INTEGER NOT NULL"),
        },
        {"UNIQUE (game_id, club_id)"}};
    return table;
}

void Tx::insert_award(const JackpotAward& a) {
    // Built once. Its params point at the columns of the static table, so that table must outlive
    // it.
    static const auto insert = awards_table().insert();
    StatementUse q(stmt(insert.sql));
    insert.bind(*q, a);
    // A second award for the same game and club breaks the UNIQUE constraint, and run() throws
    // SqliteError.
    q->run();
}

std::optional<JackpotAward> Tx::award_for(const std::string& game_id, const std::string& club_id) {
    static const std::string sql = awards_table().select_sql("WHERE game_id = ?1 AND club_id = ?2");
    StatementUse q(stmt(sql));
    q->bind(1, game_id).bind(2, club_id);
    // The same constraint means there is at most one row, so a single step is enough.
    if (!q->step()) return std::nullopt;
    return awards_table().read(*q);
}

}  // namespace vexal::gs
