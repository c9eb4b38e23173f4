// The server's state in one SQLite file (WAL): games, clubs, jackpot awards, users, tokens.
// One connection behind a mutex; every statement is a prepared constant, values are bound.
// Each table is described in its own file (store_games, store_clubs, store_awards, store_users,
// store_tokens), which also holds its part of Tx; store_migrations brings a file's schema up
// to date when it is opened.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "records.h"
#include "sqlite.h"

namespace vexal::gs {

class Store;

struct StoredUser {
    User user;
    std::string password_hash;
    bool operator==(const StoredUser&) const = default;
};

// A row of the tokens table: the digest of an access token, never the token itself.
struct StoredToken {
    std::string digest;
    std::string user_id;
    Millis created_at = 0;
    Millis expires_at = 0;
    bool operator==(const StoredToken&) const = default;
};

// The operations on the data, valid only inside Store::read / Store::write.
class Tx {
public:
    // Games
    std::optional<Game> pending_game();
    std::optional<Game> game_by_id(const std::string& id);
    std::vector<Game> drawn_games(int limit);  // most recent first
    std::int64_t game_count();
    void insert_game(const Game& game);
    void finish_game(const std::string& id, const std::string& status,
                     const std::vector<int>& balls);
    void set_game_times(const std::string& id, Millis started_at, Millis ended_at);

    // Clubs
    std::vector<Club> clubs();
    std::optional<Club> club_by_id(const std::string& id);
    void insert_club(const Club& club);
    void set_jackpot_value(const std::string& club_id, std::int64_t value);

    // Jackpot awards
    void insert_award(const JackpotAward& award);
    std::optional<JackpotAward> award_for(const std::string& game_id, const std::string& club_id);

    // Users
    std::optional<StoredUser> user_by_name(const std::string& username);
    std::optional<User> user_by_id(const std::string& id);
    std::optional<StoredUser> first_cashier();
    void insert_user(const User& user, const std::string& password_hash);
    void update_credentials(const std::string& user_id, const std::string& username,
                            const std::string& password_hash);

    // Tokens (stored as digests, never as the token itself)
    void insert_token(const std::string& digest, const std::string& user_id, Millis created_at,
                      Millis expires_at);
    std::optional<std::string> token_user(const std::string& digest,
                                          Millis now);  // the user id, if valid
    int expire_all_tokens(Millis now);
    int delete_expired_tokens(Millis now);
    int delete_tokens_of(const std::string& user_id);

private:
    friend class Store;
    explicit Tx(Store& store) : store_(store) {}
    Statement& stmt(const std::string& sql);
    int changes() const;
    Store& store_;
};

class Store {
public:
    // Opens (creating when missing) the data file and brings its schema up to date. A file that
    // a newer server has written (a schema version this one does not know) is refused with
    // StoreVersionError and left as it is.
    explicit Store(const std::filesystem::path& file);

    // Runs f(Tx&) inside BEGIN IMMEDIATE … COMMIT; rolls back when f throws.
    template <class F>
    auto write(F&& f) {
        std::lock_guard lock(mutex_);
        db_.exec("BEGIN IMMEDIATE");
        try {
            Tx tx(*this);
            if constexpr (std::is_void_v<decltype(f(tx))>) {
                f(tx);
                db_.exec("COMMIT");
            } else {
                auto result = f(tx);
                db_.exec("COMMIT");
                return result;
            }
        } catch (...) {
            try {
                db_.exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }

    // Runs f(Tx&) under the lock, for reads.
    template <class F>
    auto read(F&& f) {
        std::lock_guard lock(mutex_);
        Tx tx(*this);
        return f(tx);
    }

    std::string journal_mode();
    const std::filesystem::path& file() const { return file_; }

private:
    friend class Tx;
    Statement& statement(const std::string& sql);

    std::filesystem::path file_;
    std::mutex mutex_;
    Connection db_;  // declared before the statements: they are finalized first
    std::unordered_map<std::string, Statement> statements_;
};

}  // namespace vexal::gs
