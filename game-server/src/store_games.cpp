/*
 * Stores games and moves them from pending to drawn, with the database itself allowing one pending
 * game at a time. A game is inserted, later given its final status and balls by id, and from then
 * on appears among the drawn games. Because of the index, the pending game must be finished before
 * the next pending one is inserted.
 */
#include "store_games.h"

namespace vexal::gs {

// The partial index covers only rows whose status is PENDING, so a second such row fails while
// finished games may share a status. Round numbers are unique across all games.
const Table<Game>& games_table() {
    static const Table<Game> table{
        "games",
        {
            column<&Game::id>("id", "TEXT PRIMARY KEY"),
            column<&Game::round>("round", "INTEGER NOT NULL UNIQUE"),
            column<&Game::name>("name", "TEXT NOT NULL"),
            column<&Game::status>("status", "TEXT NOT NULL"),
            column<&Game::balls>("balls", "TEXT NOT NULL DEFAULT ''"),
            column<&Game::started_at>("started_at", "INTEGER NOT NULL"),
            column<&Game::ended_at>("ended_at", "INTEGER NOT NULL"),
        },
        {},
        {"CREATE UNIQUE INDEX IF NOT EXISTS games_one_pending ON games(status) "
         "WHERE status = 'PENDING'"}};
    return table;
}

std::optional<Game> Tx::pending_game() {
    static const std::string sql =
        games_table().select_sql("WHERE status = 'PENDING' ORDER BY round DESC LIMIT 1");
    StatementUse q(stmt(sql));
    if (!q->step()) return std::nullopt;
    return games_table().read(*q);
}

std::optional<Game> Tx::game_by_id(const std::string& id) {
    static const std::string sql = games_table().select_sql("WHERE id = ?1");
    StatementUse q(stmt(sql));
    q->bind(1, id);
    if (!q->step()) return std::nullopt;
    return games_table().read(*q);
}

std::vector<Game> Tx::drawn_games(int limit) {
    // Anything not pending counts as drawn, whatever its status text. A limit of 0 gives an empty
    // list, and SQLite takes a negative one as no limit.
    static const std::string sql =
        games_table().select_sql("WHERE status <> 'PENDING' ORDER BY round DESC LIMIT ?1");
    StatementUse q(stmt(sql));
    q->bind(1, limit);
    std::vector<Game> out;
    while (q->step()) out.push_back(games_table().read(*q));
    return out;
}

std::int64_t Tx::game_count() {
    static const std::string sql = "SELECT COUNT(*) FROM games";
    StatementUse q(stmt(sql));
    return q->step() ? q->int64(0) : 0;
}

void Tx::insert_game(const Game& g) {
    static const auto insert = games_table().insert();
    StatementUse q(stmt(insert.sql));
    insert.bind(*q, g);
    q->run();
}

void Tx::finish_game(const std::string& id, const std::string& status,
                     const std::vector<int>& balls) {
    // Becomes "UPDATE games SET status = ?2, balls = ?3 WHERE id = ?1". Balls {73, 5, 40} are
    // stored as "73,5,40", keeping their order.
    static const auto update = games_table().update("id", {"status", "balls"});
    // Only the id and the two set columns are bound from this record, so round, name and times in
    // the file stay as they were.
    Game g;
    g.id = id;
    g.status = status;
    g.balls = balls;
    StatementUse q(stmt(update.sql));
    update.bind(*q, g);
    q->run();
}

void Tx::set_game_times(const std::string& id, Millis started_at, Millis ended_at) {
    // Both times are written together, so a caller changing one must pass the current value of the
    // other.
    static const auto update = games_table().update("id", {"started_at", "ended_at"});
    Game g;
    g.id = id;
    g.started_at = started_at;
    g.ended_at = ended_at;
    StatementUse q(stmt(update.sql));
    update.bind(*q, g);
    q->run();
}

}  // namespace vexal::gs
