/*
 * Keeps sign-in tokens in an SQL table keyed by digest, each tied to a user and an expiry time. A
 * token counts as live while expires_at is greater than the caller's now, and the purge removes
 * exactly the rows that fail that test. Callers pass the time in, so no query here reads a clock.
 */
#include "store_tokens.h"

namespace vexal::gs {

const Table<StoredToken>& tokens_table() {
    static const Table<StoredToken> table{
        "tokens",
        {
            column<&StoredToken::digest>("digest", "TEXT PRIMARY KEY"),
            column<&StoredToken::user_id>("user_id",
                                          "TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE"),
            column<&StoredToken::created_at>("created_at", "INTEGER NOT NULL"),
            column<&StoredToken::expires_at>("expires_at", "INTEGER NOT NULL"),
        },
        {},
        {"CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at)"}};
    return table;
}

void Tx::insert_token(const std::string& digest, const std::string& user_id, Millis created_at,
                      Millis expires_at) {
    static const auto insert = tokens_table().insert();
    StatementUse q(stmt(insert.sql));
    insert.bind(*q, StoredToken{digest, user_id, created_at, expires_at});
    q->run();
}

std::optional<std::string> Tx::token_user(const std::string& digest, Millis now) {
    static const std::string sql =
        tokens_table().select_sql("WHERE digest = ?1 AND expires_at > ?2");
    StatementUse q(stmt(sql));
    q->bind(1, digest).bind(2, now);
    if (!q->step()) return std::nullopt;
    return tokens_table().read(*q).user_id;
}

// Moves the expiry of live tokens to now, which fails the strict comparison in token_user at that
// same instant. With now = 1000, a row at 5000 becomes 1000 and is counted, while one at 900 is
// left alone and not counted.
int Tx::expire_all_tokens(Millis now) {
    static const std::string sql = "UPDATE tokens SET expires_at = ?1 WHERE expires_at > ?1";
    StatementUse q(stmt(sql));
    q->bind(1, now);
    q->run();
    return changes();
}

int Tx::delete_expired_tokens(Millis now) {
    static const std::string sql = "DELETE FROM tokens WHERE expires_at <= ?1";
    StatementUse q(stmt(sql));
    q->bind(1, now);
    q->run();
    return changes();
}

int Tx::delete_tokens_of(const std::string& user_id) {
    static const std::string sql = "DELETE FROM tokens WHERE user_id = ?1";
    StatementUse q(stmt(sql));
    q->bind(1, user_id);
    q->run();
    return changes();
}

}  // namespace vexal::gs
