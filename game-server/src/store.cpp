#include "store.h"

#include <charconv>
#include <string_view>

namespace vexal::gs {

namespace {

// Resets a cached statement when a use of it ends, whatever happened.
class Use {
public:
    explicit Use(Statement& s) : s_(s) {}
    ~Use() { s_.reset(); }
    Statement* operator->() { return &s_; }
    Statement& operator*() { return s_; }

private:
    Statement& s_;
};

template <class T>
std::string join_numbers(const std::vector<T>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

template <class T>
std::vector<T> split_numbers(std::string_view text) {
    std::vector<T> out;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        T v{};
        if (std::from_chars(part.data(), part.data() + part.size(), v).ec == std::errc{})
            out.push_back(v);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

Game read_game(Statement& s) {
    Game g;
    g.id = s.text(0);
    g.name = s.text(1);
    g.status = s.text(2);
    g.balls = split_numbers<int>(s.text(3));
    g.round = s.int64(4);
    g.started_at = s.int64(5);
    g.ended_at = s.int64(6);
    return g;
}

Club read_club(Statement& s) {
    Club c;
    c.id = s.text(0);
    c.name = s.text(1);
    c.demography = {s.text(2), s.text(3), s.text(4)};
    c.configuration.value_initial = s.int64(5);
    c.configuration.reset_always = s.int64(6) != 0;
    c.configuration.divide = s.int64(7) != 0;
    c.configuration.min = s.int64(8);
    c.configuration.max = s.int64(9);
    c.configuration.money = s.text(10);
    c.configuration.values = split_numbers<std::int64_t>(s.text(11));
    c.jackpot_min = s.int64(12);
    c.jackpot_max = s.int64(13);
    c.jackpot_value = s.int64(14);
    c.money = s.text(15);
    return c;
}

StoredUser read_user(Statement& s) {
    StoredUser u;
    u.user.id = s.text(0);
    u.user.username = s.text(1);
    u.user.name = s.text(2);
    u.user.role = s.text(3);
    u.user.club_id = s.text(4);
    u.password_hash = s.text(5);
    return u;
}

#define CLUB_COLUMNS                                                                          \
    "id, name, demography_name, demography_address, demography_time_zone, value_initial, "    \
    "reset_always, "                                                                          \
    "divide, config_min, config_max, config_money, config_values, jackpot_min, jackpot_max, " \
    "jackpot_value, money"
#define USER_COLUMNS "id, username, name, role, club_id, password_hash"
#define GAME_COLUMNS "id, name, status, balls, round, started_at, ended_at"

constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS games (
  id         TEXT PRIMARY KEY,
  round      INTEGER NOT NULL UNIQUE,
  name       TEXT NOT NULL,
  status     TEXT NOT NULL,
  balls      TEXT NOT NULL DEFAULT '',
  started_at INTEGER NOT NULL,
  ended_at   INTEGER NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS games_one_pending ON games(status) WHERE status = 'PENDING';
CREATE TABLE IF NOT EXISTS clubs (
  id                   TEXT PRIMARY KEY,
  name                 TEXT NOT NULL,
  demography_name      TEXT NOT NULL,
  demography_address   TEXT NOT NULL,
  demography_time_zone TEXT NOT NULL,
  value_initial        INTEGER NOT NULL,
  reset_always         INTEGER NOT NULL,
  divide               INTEGER NOT NULL,
  config_min           INTEGER NOT NULL,
  config_max           INTEGER NOT NULL,
  config_money         TEXT NOT NULL,
  config_values        TEXT NOT NULL,
  jackpot_min          INTEGER NOT NULL,
  jackpot_max          INTEGER NOT NULL,
  jackpot_value        INTEGER NOT NULL,
  money                TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  id            TEXT PRIMARY KEY,
  username      TEXT NOT NULL UNIQUE,
  name          TEXT NOT NULL,
  role          TEXT NOT NULL,
  club_id       TEXT NOT NULL REFERENCES clubs(id),
  password_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS jackpot_awards (
  id         TEXT PRIMARY KEY,
  game_id    TEXT NOT NULL REFERENCES games(id),
  club_id    TEXT NOT NULL REFERENCES clubs(id),
  game       TEXT NOT NULL,
  amount     INTEGER NOT NULL,
  cupon      TEXT NOT NULL,
  ticket_id  TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (game_id, club_id)
);
CREATE TABLE IF NOT EXISTS tokens (
  digest     TEXT PRIMARY KEY,
  user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);
PRAGMA user_version = 1;
)SQL";

}  // namespace

// ---- Store ----

Store::Store(const std::filesystem::path& file) : file_(file), db_(file.string()) {
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = NORMAL");
    db_.exec("PRAGMA foreign_keys = ON");
    migrate();
}

void Store::migrate() {
    std::lock_guard lock(mutex_);
    db_.exec("BEGIN IMMEDIATE");
    try {
        db_.exec(kSchema);
        db_.exec("COMMIT");
    } catch (...) {
        db_.exec("ROLLBACK");
        throw;
    }
}

std::string Store::journal_mode() {
    std::lock_guard lock(mutex_);
    Use q(statement("PRAGMA journal_mode"));
    return q->step() ? q->text(0) : std::string();
}

Statement& Store::statement(const char* sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, db_.prepare(sql)).first;
    return it->second;
}

Statement& Tx::stmt(const char* sql) { return store_.statement(sql); }

// ---- Games ----

std::optional<Game> Tx::pending_game() {
    Use q(stmt("SELECT " GAME_COLUMNS
               " FROM games WHERE status = 'PENDING' ORDER BY round DESC LIMIT 1"));
    if (!q->step()) return std::nullopt;
    return read_game(*q);
}

std::optional<Game> Tx::game_by_id(const std::string& id) {
    Use q(stmt("SELECT " GAME_COLUMNS " FROM games WHERE id = ?1"));
    q->bind(1, id);
    if (!q->step()) return std::nullopt;
    return read_game(*q);
}

std::vector<Game> Tx::drawn_games(int limit) {
    Use q(stmt("SELECT " GAME_COLUMNS
               " FROM games WHERE status <> 'PENDING' ORDER BY round DESC LIMIT ?1"));
    q->bind(1, limit);
    std::vector<Game> out;
    while (q->step()) out.push_back(read_game(*q));
    return out;
}

std::int64_t Tx::game_count() {
    Use q(stmt("SELECT COUNT(*) FROM games"));
    return q->step() ? q->int64(0) : 0;
}

void Tx::insert_game(const Game& g) {
    Use q(stmt("INSERT INTO games (" GAME_COLUMNS ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    q->bind(1, g.id)
        .bind(2, g.name)
        .bind(3, g.status)
        .bind(4, join_numbers(g.balls))
        .bind(5, g.round);
    q->bind(6, g.started_at).bind(7, g.ended_at);
    q->run();
}

void Tx::finish_game(const std::string& id, const std::string& status,
                     const std::vector<int>& balls) {
    Use q(stmt("UPDATE games SET status = ?2, balls = ?3 WHERE id = ?1"));
    q->bind(1, id).bind(2, status).bind(3, join_numbers(balls));
    q->run();
}

void Tx::set_game_times(const std::string& id, Millis started_at, Millis ended_at) {
    Use q(stmt("UPDATE games SET started_at = ?2, ended_at = ?3 WHERE id = ?1"));
    q->bind(1, id).bind(2, started_at).bind(3, ended_at);
    q->run();
}

// ---- Clubs ----

std::vector<Club> Tx::clubs() {
    Use q(stmt("SELECT " CLUB_COLUMNS " FROM clubs ORDER BY rowid"));
    std::vector<Club> out;
    while (q->step()) out.push_back(read_club(*q));
    return out;
}

std::optional<Club> Tx::club_by_id(const std::string& id) {
    Use q(stmt("SELECT " CLUB_COLUMNS " FROM clubs WHERE id = ?1"));
    q->bind(1, id);
    if (!q->step()) return std::nullopt;
    return read_club(*q);
}

void Tx::insert_club(const Club& c) {
    Use q(stmt("INSERT INTO clubs (" CLUB_COLUMNS
               ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"));
    q->bind(1, c.id).bind(2, c.name).bind(3, c.demography.name).bind(4, c.demography.address);
    q->bind(5, c.demography.time_zone).bind(6, c.configuration.value_initial);
    q->bind(7, c.configuration.reset_always ? 1 : 0).bind(8, c.configuration.divide ? 1 : 0);
    q->bind(9, c.configuration.min).bind(10, c.configuration.max).bind(11, c.configuration.money);
    q->bind(12, join_numbers(c.configuration.values))
        .bind(13, c.jackpot_min)
        .bind(14, c.jackpot_max);
    q->bind(15, c.jackpot_value).bind(16, c.money);
    q->run();
}

void Tx::set_jackpot_value(const std::string& club_id, std::int64_t value) {
    Use q(stmt("UPDATE clubs SET jackpot_value = ?2 WHERE id = ?1"));
    q->bind(1, club_id).bind(2, value);
    q->run();
}

// ---- Jackpot awards ----

void Tx::insert_award(const JackpotAward& a) {
    Use q(
        stmt("INSERT INTO jackpot_awards (id, game_id, club_id, game, amount, cupon, ticket_id, "
             "created_at) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    q->bind(1, a.id).bind(2, a.game_id).bind(3, a.club_id).bind(4, a.game).bind(5, a.amount);
    q->bind(6, a.cupon).bind(7, a.ticket_id).bind(8, a.created_at);
    q->run();
}

std::optional<JackpotAward> Tx::award_for(const std::string& game_id, const std::string& club_id) {
    Use q(
        stmt("SELECT id, game_id, club_id, game, amount, cupon, ticket_id, created_at FROM "
             "jackpot_awards "
             "WHERE game_id = ?1 AND club_id = ?2"));
    q->bind(1, game_id).bind(2, club_id);
    if (!q->step()) return std::nullopt;
    JackpotAward a;
    a.id = q->text(0);
    a.game_id = q->text(1);
    a.club_id = q->text(2);
    a.game = q->text(3);
    a.amount = q->int64(4);
    a.cupon = q->text(5);
    a.ticket_id = q->text(6);
    a.created_at = q->int64(7);
    return a;
}

// ---- Users ----

std::optional<StoredUser> Tx::user_by_name(const std::string& username) {
    Use q(stmt("SELECT " USER_COLUMNS " FROM users WHERE username = ?1"));
    q->bind(1, username);
    if (!q->step()) return std::nullopt;
    return read_user(*q);
}

std::optional<User> Tx::user_by_id(const std::string& id) {
    Use q(stmt("SELECT " USER_COLUMNS " FROM users WHERE id = ?1"));
    q->bind(1, id);
    if (!q->step()) return std::nullopt;
    return read_user(*q).user;
}

std::optional<StoredUser> Tx::first_cashier() {
    Use q(stmt("SELECT " USER_COLUMNS " FROM users WHERE role = 'CASHIER' ORDER BY rowid LIMIT 1"));
    if (!q->step()) return std::nullopt;
    return read_user(*q);
}

void Tx::insert_user(const User& u, const std::string& password_hash) {
    Use q(stmt("INSERT INTO users (" USER_COLUMNS ") VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    q->bind(1, u.id)
        .bind(2, u.username)
        .bind(3, u.name)
        .bind(4, u.role)
        .bind(5, u.club_id)
        .bind(6, password_hash);
    q->run();
}

void Tx::update_credentials(const std::string& user_id, const std::string& username,
                            const std::string& password_hash) {
    Use q(stmt("UPDATE users SET username = ?2, password_hash = ?3 WHERE id = ?1"));
    q->bind(1, user_id).bind(2, username).bind(3, password_hash);
    q->run();
}

// ---- Tokens ----

void Tx::insert_token(const std::string& digest, const std::string& user_id, Millis created_at,
                      Millis expires_at) {
    Use q(stmt(
        "INSERT INTO tokens (digest, user_id, created_at, expires_at) VALUES (?1, ?2, ?3, ?4)"));
    q->bind(1, digest).bind(2, user_id).bind(3, created_at).bind(4, expires_at);
    q->run();
}

std::optional<std::string> Tx::token_user(const std::string& digest, Millis now) {
    Use q(stmt("SELECT user_id FROM tokens WHERE digest = ?1 AND expires_at > ?2"));
    q->bind(1, digest).bind(2, now);
    if (!q->step()) return std::nullopt;
    return q->text(0);
}

int Tx::expire_all_tokens(Millis now) {
    Use q(stmt("UPDATE tokens SET expires_at = ?1 WHERE expires_at > ?1"));
    q->bind(1, now);
    q->run();
    return store_.db_.changes();
}

int Tx::delete_expired_tokens(Millis now) {
    Use q(stmt("DELETE FROM tokens WHERE expires_at <= ?1"));
    q->bind(1, now);
    q->run();
    return store_.db_.changes();
}

int Tx::delete_tokens_of(const std::string& user_id) {
    Use q(stmt("DELETE FROM tokens WHERE user_id = ?1"));
    q->bind(1, user_id);
    q->run();
    return store_.db_.changes();
}

}  // namespace vexal::gs
