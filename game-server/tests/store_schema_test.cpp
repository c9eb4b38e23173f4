// The data file's schema versions: fresh files, files an earlier server made, files a newer
// server made, and steps that fail.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "sqlite.h"
#include "store.h"
#include "store_migrations.h"
#include "test_support.h"

using namespace vexal::gs;
using vexal::gs::testing::TempDir;

namespace {

// The schema as the server wrote it before the tables were described column by column: files
// made with it are at version 1 and must open as they are.
constexpr const char* kVersion1Schema = R"SQL(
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

// A file made by the earlier server, with a row in every table (its columns in its own order).
void make_version1_file(const std::filesystem::path& file) {
    Connection db(file.string());
    db.exec(kVersion1Schema);
    // The rows list no column names, so the values must follow the column order of the schema
    // above. Games and clubs come before the rows that refer to them, so the inserts also hold
    // when foreign keys are enforced.
    db.exec(R"SQL(
INSERT INTO games VALUES ('g1', 7, 'VUZA4ZUV', 'FINISHED', '73,5,40', 1000, 241000);
INSERT INTO games VALUES ('g2', 8, 'VUZA4ZUV', 'PENDING', '', 241000, 481000);
INSERT INTO clubs VALUES ('c1', 'Club', 'Demo', 'Calle 1', 'America/Bogota', 500, 1, 0, 500,
  200000, 'COP', '500,1000', 50000, 250000, 7500, 'COP');
INSERT INTO users VALUES ('u1', 'cajero', 'Cajero Demo', 'CASHIER', 'c1', '$argon2id$x');
INSERT INTO jackpot_awards VALUES ('a1', 'g1', 'c1', 'VUZA4ZUV', 7500, '12', 't-9', 241000);
INSERT INTO tokens VALUES ('d1', 'u1', 1000, 999999999999);
)SQL");
}

// Runs a query and returns the first column of every row as text. Callers that need several
// columns join them into one string in the SQL.
std::vector<std::string> column_of(Connection& db, const char* sql, const std::string& arg = "",
                                   const std::string& arg2 = "") {
    Statement q = db.prepare(sql);
    // An empty argument counts as not given and is not bound, so queries without parameters can
    // use the same helper. An empty string therefore cannot be passed as a value.
    if (!arg.empty()) q.bind(1, arg);
    if (!arg2.empty()) q.bind(2, arg2);
    std::vector<std::string> out;
    while (q.step()) out.push_back(q.text(0));
    return out;
}

// Every table with its columns, foreign keys and indexes, as SQLite reports them.
std::string schema_shape(Connection& db) {
    std::ostringstream s;
    for (const auto& table :
         column_of(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        s << "table " << table << '\n';
        // In SQL, joining NULL to a string gives NULL, so ifnull keeps the line for a column
        // without a default. The quotes around notnull are needed because it is also an SQLite
        // keyword.
        for (const auto& c :
             column_of(db,
                       "SELECT name || ' ' || type || ' notnull=' || \"notnull\" || ' default=' || "
                       "ifnull(dflt_value, '-') || ' pk=' || pk FROM pragma_table_info(?1) "
                       "ORDER BY cid",
                       table))
            s << "  column " << c << '\n';
        for (const auto& f : column_of(
                 db,
                 "SELECT \"from\" || ' -> ' || \"table\" || '(' || \"to\" || ') on delete ' || "
                 "on_delete FROM pragma_foreign_key_list(?1) ORDER BY \"from\"",
                 table))
            s << "  foreign key " << f << '\n';
        // This list also has the indexes SQLite makes by itself for PRIMARY KEY and UNIQUE, so a
        // lost UNIQUE constraint shows up as a difference.
        for (const auto& index :
             column_of(db, "SELECT name FROM pragma_index_list(?1) ORDER BY name", table)) {
            s << "  index " << index << ':';
            for (const auto& c :
                 column_of(db, "SELECT name FROM pragma_index_info(?1) ORDER BY seqno", index))
                s << ' ' << c;
            // The index name came from the same list, so exactly one row matches and at(0) has
            // something to return.
            s << column_of(db,
                           "SELECT ' unique=' || \"unique\" || ' partial=' || partial "
                           "FROM pragma_index_list(?1) WHERE name = ?2",
                           table, index)
                     .at(0)
              << '\n';
        }
        for (const auto& sql : column_of(db,
                                         "SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                                         "tbl_name = ?1 AND sql IS NOT NULL ORDER BY name",
                                         table))
            s << "  " << sql << '\n';
    }
    return s.str();
}

// Unlike schema_shape, this keeps the exact text of each statement, so it can show that opening a
// file rewrote nothing. Automatic indexes have a NULL there and are listed by name.
std::string master_sql(Connection& db) {
    std::string out;
    for (const auto& sql :
         column_of(db, "SELECT ifnull(sql, name) FROM sqlite_master ORDER BY name"))
        out += sql + ";\n";
    return out;
}

std::vector<std::string> tables(Connection& db) {
    return column_of(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
}

std::string journal_mode(Connection& db) { return column_of(db, "PRAGMA journal_mode").at(0); }

}  // namespace

TEST(GameServerStoreSchema, AFreshFileGetsTheVersion1TablesAtTheLatestVersion) {
    TempDir dir;
    { Store store(dir.path() / "fresh.sqlite3"); }
    make_version1_file(dir.path() / "old.sqlite3");
    Connection fresh((dir.path() / "fresh.sqlite3").string());
    Connection old((dir.path() / "old.sqlite3").string());
    // Steps are numbered from 1 without gaps, so the number of steps is also the latest version.
    EXPECT_EQ(schema_version(fresh), static_cast<int>(store_migrations().size()));
    // The fixed 1 makes this test fail once a second step is added. The comparison with the
    // version 1 file below makes sense only while that is the latest version.
    EXPECT_EQ(schema_version(fresh), 1);
    EXPECT_EQ(schema_shape(fresh), schema_shape(old));
}

TEST(GameServerStoreSchema, AVersion1FileOpensAsItIs) {
    TempDir dir;
    const auto file = dir.path() / "old.sqlite3";
    make_version1_file(file);
    std::string before;
    {
        // The connection lives in its own block, so it is closed before the store opens the same
        // file.
        Connection db(file.string());
        before = master_sql(db);
    }
    {
        Store store(file);
        store.read([](Tx& tx) {
            const auto drawn = tx.game_by_id("g1");
            // An ASSERT inside the lambda returns from the lambda only. It guards the dereferences
            // after it, while the test itself goes on to the write and the schema checks.
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->round, 7);
            // The balls are stored as '73,5,40' and must come back in that order, not sorted.
            EXPECT_EQ(drawn->balls, (std::vector<int>{73, 5, 40}));
            EXPECT_EQ(drawn->ended_at, 241000);
            EXPECT_EQ(tx.pending_game()->id, "g2");
            const auto club = tx.club_by_id("c1");
            ASSERT_TRUE(club);
            EXPECT_TRUE(club->configuration.reset_always);
            EXPECT_FALSE(club->configuration.divide);
            EXPECT_EQ(club->configuration.values, (std::vector<std::int64_t>{500, 1000}));
            EXPECT_EQ(club->jackpot_value, 7500);
            EXPECT_EQ(club->demography.time_zone, "America/Bogota");
            const auto user = tx.user_by_name("cajero");
            ASSERT_TRUE(user);
            EXPECT_EQ(user->user.club_id, "c1");
            EXPECT_EQ(user->password_hash, "$argon2id$x");
            const auto award = tx.award_for("g1", "c1");
            ASSERT_TRUE(award);
            EXPECT_EQ(award->amount, 7500);
            EXPECT_EQ(award->ticket_id, "t-9");
            // The token runs from 1000 to 999999999999, so at time 2000 it is valid and leads to
            // its user.
            EXPECT_EQ(tx.token_user("d1", 2000), "u1");
        });
        // It takes writes too (the one-pending-game index still holds).
        store.write([](Tx& tx) { tx.finish_game("g2", kStatusFinished, {1, 2, 3}); });
    }
    Connection db(file.string());
    EXPECT_EQ(schema_version(db), 1);
    // Equal text shows that neither opening the file nor writing to it altered a table or an
    // index.
    EXPECT_EQ(master_sql(db), before);
}

TEST(GameServerStoreSchema, AFileFromANewerServerIsRefusedAndLeftAsItIs) {
    TempDir dir;
    const auto file = dir.path() / "newer.sqlite3";
    make_version1_file(file);
    {
        Connection db(file.string());
        // Only the number changes and the tables stay as in version 1, so the refusal can come
        // from nothing but the version.
        db.exec("PRAGMA user_version = 2");
    }
    // A try block is used instead of EXPECT_THROW because the message is checked too: it has to
    // name the file and the version found. An exception of another type is not caught here and
    // fails the test.
    try {
        Store store(file);
        FAIL() << "opened a file of schema version 2";
    } catch (const StoreVersionError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(file.string()), std::string::npos) << what;
        EXPECT_NE(what.find("schema version 2"), std::string::npos) << what;
    }
    Connection db(file.string());
    EXPECT_EQ(schema_version(db), 2);
    // WAL mode is recorded in the file itself, so a new connection would see it if the store had
    // switched before checking the version. "delete" is SQLite's default.
    EXPECT_EQ(journal_mode(db), "delete") << "not switched to WAL";
    EXPECT_EQ(column_of(db, "SELECT id FROM games ORDER BY round"),
              (std::vector<std::string>{"g1", "g2"}));
}

TEST(GameServerStoreSchema, AppliesOnlyTheStepsAfterTheFilesVersion) {
    TempDir dir;
    Connection db((dir.path() / "s.sqlite3").string());
    // Each step fails when run twice: CREATE TABLE without IF NOT EXISTS.
    const std::vector<Migration> one{{1, [](Connection& c) { c.exec("CREATE TABLE a (x)"); }}};
    std::vector<Migration> two = one;
    two.push_back({2, [](Connection& c) { c.exec("CREATE TABLE b (x)"); }});

    // migrate returns the version it found, not the one it reached: 0 for a new file, although the
    // file is at 1 afterwards.
    EXPECT_EQ(migrate(db, one), 0);
    EXPECT_EQ(schema_version(db), 1);
    // Nothing is left to do, so the step does not run; a second CREATE TABLE a would throw. With
    // the longer list below, only step 2 runs, for the same reason.
    EXPECT_EQ(migrate(db, one), 1);
    EXPECT_EQ(migrate(db, two), 1);
    EXPECT_EQ(schema_version(db), 2);
    EXPECT_EQ(tables(db), (std::vector<std::string>{"a", "b"}));
    // The file is now at version 2 but this list ends at 1, so it counts as a file from a newer
    // server.
    EXPECT_THROW(migrate(db, one), StoreVersionError);
}

TEST(GameServerStoreSchema, AFailingStepLeavesTheFileAtTheVersionBeforeIt) {
    // Each step takes its turn to fail, which covers the first, a middle and the last one.
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE("step " + std::to_string(failing) + " fails");
        TempDir dir;
        Connection db((dir.path() / "s.sqlite3").string());
        std::vector<Migration> steps;
        for (int v = 1; v <= 3; ++v)
            steps.push_back({v, [v, failing](Connection& c) {
                                 // The table is created before the failing insert, so there is
                                 // something to roll back. Without a transaction around the step,
                                 // the table would stay behind.
                                 c.exec("CREATE TABLE t" + std::to_string(v) + " (x)");
                                 if (v == failing) c.exec("INSERT INTO missing VALUES (1)");
                             }});
        EXPECT_THROW(migrate(db, steps), SqliteError);
        // Steps before the failing one keep their result. When step 2 fails, the version is 1 and
        // only t1 exists.
        EXPECT_EQ(schema_version(db), failing - 1);
        std::vector<std::string> expected;
        for (int v = 1; v < failing; ++v) expected.push_back("t" + std::to_string(v));
        EXPECT_EQ(tables(db), expected) << "the failing step's table is rolled back";

        // Once the step is mended, the file goes on from where it stopped.
        steps[static_cast<std::size_t>(failing - 1)].apply = [failing](Connection& c) {
            c.exec("CREATE TABLE t" + std::to_string(failing) + " (x)");
        };
        // The second run starts at the mended step. With step 2 mended it returns 1, then creates
        // t2 and t3; a t2 left over from the failed try would make it throw.
        EXPECT_EQ(migrate(db, steps), failing - 1);
        EXPECT_EQ(schema_version(db), 3);
        EXPECT_EQ(tables(db), (std::vector<std::string>{"t1", "t2", "t3"}));
    }
}

TEST(GameServerStoreSchema, StepsMustBeNumberedInOrder) {
    Connection db(":memory:");
    // The second step is numbered 3 where 2 is expected. Both steps are empty, so the exception
    // can only come from the check of the numbers.
    const std::vector<Migration> skipping{{1, [](Connection&) {}}, {3, [](Connection&) {}}};
    EXPECT_THROW(migrate(db, skipping), std::logic_error);
    // The version is still 0 although step 1 is numbered correctly: the bad list is refused
    // without leaving any step applied.
    EXPECT_EQ(schema_version(db), 0);
}
