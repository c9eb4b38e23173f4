#include "store_clubs.h"

namespace vexal::gs {

const Table<Club>& clubs_table() {
    static const Table<Club> table{
        "clubs",
        {
            column<Club>(
                "id", "TEXT PRIMARY KEY", [](auto& c) -> auto& { return c.id; }),
            column<Club>(
                "name", "TEXT NOT NULL", [](auto& c) -> auto& { return c.name; }),
            column<Club>(
                "demography_name", "TEXT NOT NULL",
                [](auto& c) -> auto& { return c.demography.name; }),
            column<Club>(
                "demography_address", "TEXT NOT NULL",
                [](auto& c) -> auto& { return c.demography.address; }),
            column<Club>(
                "demography_time_zone", "TEXT NOT NULL",
                [](auto& c) -> auto& { return c.demography.time_zone; }),
            column<Club>(
                "value_initial", "INTEGER NOT NULL",
                [](auto& c) -> auto& { return c.configuration.value_initial; }),
            column<Club>(
                "reset_always", "INTEGER NOT NULL",
                [](auto& c) -> auto& { return c.configuration.reset_always; }),
            column<Club>(
                "divide", "INTEGER NOT NULL",
                [](auto& c) -> auto& { return c.configuration.divide; }),
            column<Club>(
                "config_min", "INTEGER NOT NULL",
                [](auto& c) -> auto& { return c.configuration.min; }),
            column<Club>(
                "config_max", "INTEGER NOT NULL",
                [](auto& c) -> auto& { return c.configuration.max; }),
            column<Club>(
                "config_money", "TEXT NOT NULL",
                [](auto& c) -> auto& { return c.configuration.money; }),
            column<Club>(
                "config_values", "TEXT NOT NULL",
                [](auto& c) -> auto& { return c.configuration.values; }),
            column<Club>(
                "jackpot_min", "INTEGER NOT NULL", [](auto& c) -> auto& { return c.jackpot_min; }),
            column<Club>(
                "jackpot_max", "INTEGER NOT NULL", [](auto& c) -> auto& { return c.jackpot_max; }),
            column<Club>(
                "jackpot_value", "INTEGER NOT NULL",
                [](auto& c) -> auto& { return c.jackpot_value; }),
            column<Club>(
                "money", "TEXT NOT NULL", [](auto& c) -> auto& { return c.money; }),
        }};
    return table;
}

std::vector<Club> Tx::clubs() {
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
    static const auto update = clubs_table().update("id", {"jackpot_value"});
    Club c;
    c.id = club_id;
    c.jackpot_value = value;
    StatementUse q(stmt(update.sql));
    update.bind(*q, c);
    q->run();
}

}  // namespace vexal::gs
