#include "store_awards.h"

namespace vexal::gs {

const Table<JackpotAward>& awards_table() {
    static const Table<JackpotAward> table{
        "jackpot_awards",
        {
            column<JackpotAward>(
                "id", "TEXT PRIMARY KEY", [](auto& a) -> auto& { return a.id; }),
            column<JackpotAward>(
                "game_id", "TEXT NOT NULL REFERENCES games(id)",
                [](auto& a) -> auto& { return a.game_id; }),
            column<JackpotAward>(
                "club_id", "TEXT NOT NULL REFERENCES clubs(id)",
                [](auto& a) -> auto& { return a.club_id; }),
            column<JackpotAward>(
                "game", "TEXT NOT NULL", [](auto& a) -> auto& { return a.game; }),
            column<JackpotAward>(
                "amount", "INTEGER NOT NULL", [](auto& a) -> auto& { return a.amount; }),
            column<JackpotAward>(
                "cupon", "TEXT NOT NULL", [](auto& a) -> auto& { return a.cupon; }),
            column<JackpotAward>(
                "ticket_id", "TEXT NOT NULL", [](auto& a) -> auto& { return a.ticket_id; }),
            column<JackpotAward>(
                "created_at", "INTEGER NOT NULL", [](auto& a) -> auto& { return a.created_at; }),
        },
        {"UNIQUE (game_id, club_id)"}};
    return table;
}

void Tx::insert_award(const JackpotAward& a) {
    static const auto insert = awards_table().insert();
    StatementUse q(stmt(insert.sql));
    insert.bind(*q, a);
    q->run();
}

std::optional<JackpotAward> Tx::award_for(const std::string& game_id, const std::string& club_id) {
    static const std::string sql = awards_table().select_sql("WHERE game_id = ?1 AND club_id = ?2");
    StatementUse q(stmt(sql));
    q->bind(1, game_id).bind(2, club_id);
    if (!q->step()) return std::nullopt;
    return awards_table().read(*q);
}

}  // namespace vexal::gs
