/*
 * Stores user accounts and their password hashes in one SQL table and reads them back by username,
 * by id or by first cashier. The column list drives the inserts, the update and the reading of
 * rows, so a record passes through the same mapping in both directions. Lookups give nullopt when
 * no row matches.
 */
#include "store_users.h"

namespace vexal::gs {

const Table<StoredUser>& users_table() {
    // Columns with two member pointers reach through the nested User; the hash sits beside it in
    // StoredUser.
    static const Table<StoredUser> table{
        "users",
        {
            column<&StoredUser::user, &User::id>("id", "TEXT PRIMARY KEY"),
            column<&StoredUser::user, &User::username>("username", "TEXT NOT NULL UNIQUE"),
            column<&StoredUser::user, &User::name>("name", "TEXT NOT NULL"),
            column<&StoredUser::user, &User::role>("role", "TEXT NOT NULL"),
            column<&StoredUser::user, &User::club_id>("club_id",
                                                      "TEXT NOT NULL REFERENCES clubs(id)"),
            column<&StoredUser::password_hash>("password_hash", "TEXT NOT NULL"),
        }};
    return table;
}

std::optional<StoredUser> Tx::user_by_name(const std::string& username) {
    static const std::string sql = users_table().select_sql("WHERE username = ?1");
    StatementUse q(stmt(sql));
    q->bind(1, username);
    if (!q->step()) return std::nullopt;
    return users_table().read(*q);
}

// Returns only the nested User, so the password hash read with the row does not reach the caller.
std::optional<User> Tx::user_by_id(const std::string& id) {
    static const std::string sql = users_table().select_sql("WHERE id = ?1");
    StatementUse q(stmt(sql));
    q->bind(1, id);
    if (!q->step()) return std::nullopt;
    return users_table().read(*q).user;
}

std::optional<StoredUser> Tx::first_cashier() {
    // Ordering by rowid makes the choice repeatable when there are several cashiers: the lowest
    // rowid wins.
    static const std::string sql =
        users_table().select_sql("WHERE role = 'CASHIER' ORDER BY rowid LIMIT 1");
    StatementUse q(stmt(sql));
    if (!q->step()) return std::nullopt;
    return users_table().read(*q);
}

void Tx::insert_user(const User& u, const std::string& password_hash) {
    static const auto insert = users_table().insert();
    StatementUse q(stmt(insert.sql));
    insert.bind(*q, StoredUser{u, password_hash});
    q->run();
}

void Tx::update_credentials(const std::string& user_id, const std::string& username,
                            const std::string& password_hash) {
    static const auto update = users_table().update("id", {"username", "password_hash"});
    // Only the key and the two columns named in the update are filled in; a column added to that
    // list needs its field set here as well.
    StoredUser u;
    u.user.id = user_id;
    u.user.username = username;
    u.password_hash = password_hash;
    StatementUse q(stmt(update.sql));
    update.bind(*q, u);
    q->run();
}

}  // namespace vexal::gs
