// Every table's rows go in and come back through its column list (store_table.h) unchanged,
// by INSERT and by UPDATE; and a column a later version adds reaches old and new files alike.
#include <gtest/gtest.h>

#include <limits>

#include "sqlite.h"
#include "store_awards.h"
#include "store_clubs.h"
#include "store_games.h"
#include "store_migrations.h"
#include "store_table.h"
#include "store_tokens.h"
#include "store_users.h"

using namespace vexal::gs;

namespace {

// The ends of the 64-bit range: a value that passes through a 32-bit integer or a double on its
// way does not come back equal to kMax.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// Text that must come back byte for byte: quotes, SQL, a NUL, bytes past ASCII.
const std::string kOddText = std::string("o'brien\"; DROP TABLE x; --") + '\0' + "ñ€";

// Two rows per table, with different values in every column but the key's uniqueness.
struct Games {
    static const Table<Game>& table() { return games_table(); }
    static std::vector<Game> rows() {
        // Fields not set here keep the defaults of Game, so those are stored and compared as well.
        Game pending;
        pending.id = "g1";
        pending.round = 1;
        pending.started_at = 0;
        pending.ended_at = 240000;
        Game drawn;
        drawn.id = kOddText;
        drawn.name = kOddText;
        drawn.status = kStatusFinished;
        // The balls are not in ascending order, so a column that sorted them would fail the
        // comparison.
        drawn.balls = {73, 5, 40, 1, 80, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        // The times need not make sense as a game: the table is expected to carry extreme and
        // negative numbers as they are.
        drawn.round = kMax;
        drawn.started_at = kMin;
        drawn.ended_at = -1;
        return {pending, drawn};
    }
};

struct Clubs {
    static const Table<Club>& table() { return clubs_table(); }
    static std::vector<Club> rows() {
        Club usual;
        usual.id = "c1";
        usual.name = "Club Demo";
        usual.demography = {"Demo", "Carrera 43A # 1-50, Medellín", "America/Bogota"};
        Club odd;
        odd.id = "c2";
        odd.name = kOddText;
        odd.demography = {"", kOddText, "UTC"};
        odd.configuration.value_initial = kMax;
        odd.configuration.reset_always = true;
        odd.configuration.divide = true;
        odd.configuration.min = kMin;
        odd.configuration.max = 0;
        odd.configuration.money = "USD";
        // An empty list must come back as an empty list, just as the empty money text below must
        // come back empty.
        odd.configuration.values = {};
        odd.jackpot_min = -5;
        odd.jackpot_max = kMax;
        odd.jackpot_value = kMin;
        odd.money = "";
        return {usual, odd};
    }
};

struct Awards {
    static const Table<JackpotAward>& table() { return awards_table(); }
    static std::vector<JackpotAward> rows() {
        return {JackpotAward{"a1", "g1", "VUZA4ZUV", "c1", 7500, "12", "t-9", 241000},
                JackpotAward{"a2", "g2", kOddText, "c2", kMax, kOddText, "", kMin}};
    }
};

struct Users {
    static const Table<StoredUser>& table() { return users_table(); }
    static std::vector<StoredUser> rows() {
        // The row nests a User beside the hash, so the columns have to reach into the inner struct
        // as well as the outer one.
        return {StoredUser{User{"u1", "cajero", "Cajero Demo", "CASHIER", "c1"}, "$argon2id$x"},
                StoredUser{User{"u2", kOddText, "", "ADMIN", "c2"}, kOddText}};
    }
};

struct Tokens {
    static const Table<StoredToken>& table() { return tokens_table(); }
    static std::vector<StoredToken> rows() {
        // Here the odd text is the key itself, so the first column is tested with it too.
        return {StoredToken{"d1", "u1", 1000, 86401000}, StoredToken{kOddText, "u2", kMin, kMax}};
    }
};

// T is one of the structs above and supplies table() and rows(). GoogleTest builds a new fixture
// for each test, and each ":memory:" connection has a database of its own, so no rows carry over
// between tests.
template <class T>
class GameServerStoreTable : public ::testing::Test {
protected:
    // A database of the latest schema, without foreign keys (rows of one table at a time).
    GameServerStoreTable() : db_(":memory:") { migrate(db_, store_migrations()); }

    template <class Row>
    void insert(const Row& row) {
        const auto insert = T::table().insert();
        Statement q = db_.prepare(insert.sql.c_str());
        insert.bind(q, row);
        q.run();
    }

    // The return type follows from what the table's read() gives, so one helper serves each row
    // type. Rows inserted one after another get rising rowids, so the order matches that of
    // rows().
    auto all() {
        Statement q = db_.prepare(T::table().select_sql("ORDER BY rowid").c_str());
        // The read(q) inside decltype is not evaluated: it names the row type and reads nothing
        // before the first step().
        std::vector<decltype(T::table().read(q))> out;
        while (q.step()) out.push_back(T::table().read(q));
        return out;
    }

    Connection db_;
};

using AllTables = ::testing::Types<Games, Clubs, Awards, Users, Tokens>;
// Each TYPED_TEST below runs once per type in the list. A new table joins by adding a struct with
// table() and rows() and naming it in AllTables.
TYPED_TEST_SUITE(GameServerStoreTable, AllTables);

TYPED_TEST(GameServerStoreTable, RowsComeBackAsTheyWentIn) {
    const auto rows = TypeParam::rows();
    // The fixture depends on the type parameter, so its members are found only through this->.
    for (const auto& row : rows) this->insert(row);
    EXPECT_EQ(this->all(), rows);
}

// Stores the first row, then updates all its columns but the key to the second row's values. For
// Games the result must have id "g1" with the name, balls and round of the drawn game. A column
// left out of the UPDATE would keep its old value and show up in the comparison, because the two
// rows differ in it.
TYPED_TEST(GameServerStoreTable, AnUpdateOfEveryOtherColumnTurnsOneRowIntoTheOther) {
    const auto rows = TypeParam::rows();
    const auto& columns = TypeParam::table().columns();
    this->insert(rows[0]);

    std::vector<std::string_view> others;
    // Starts at 1 because column 0 is taken as the key: a table tested here must list its key
    // first.
    for (std::size_t i = 1; i < columns.size(); ++i) others.push_back(columns[i].name);
    const auto update = TypeParam::table().update(columns[0].name, others);
    auto expected = rows[1];
    // The key stays the first row's: copy it over through the column's own binding and reading.
    {
        // The query hands back its one parameter as a row of one column. Parameters count from 1
        // and result columns from 0, hence bind at 1 and read at 0.
        Statement key = this->db_.prepare("SELECT ?1");
        columns[0].bind(key, 1, rows[0]);
        ASSERT_TRUE(key.step());
        columns[0].read(key, 0, expected);
    }
    Statement q = this->db_.prepare(update.sql.c_str());
    // The same row supplies the new values and the key to look for, so expected must already hold
    // the first row's key.
    update.bind(q, expected);
    q.run();
    // An UPDATE whose key matches nothing succeeds in SQLite with 0 changes, so the count has to
    // be checked.
    EXPECT_EQ(this->db_.changes(), 1);
    EXPECT_EQ(this->all(), std::vector{expected});
}

// A table whose third column came with schema version 2.
struct Note {
    std::string id;
    std::string text;
    std::int64_t pinned = 0;
    bool operator==(const Note&) const = default;
};

// The table is built on the first call and then shared, so the migration steps and the tests work
// from one column list. SQLite adds a NOT NULL column to an existing table only with a default
// that is not null, which is why pinned declares DEFAULT 0.
const Table<Note>& notes_table() {
    static const Table<Note> table{
        "notes",
        {
            column<&Note::id>("id", "TEXT PRIMARY KEY"),
            column<&Note::text>("text", "TEXT NOT NULL"),
            column<&Note::pinned>("pinned", "INTEGER NOT NULL DEFAULT 0", 2),
        }};
    return table;
}

// Step 1 has to ask for the columns of version 1. If it created pinned already, step 2 would add
// the same column again and SQLite would refuse it.
const std::vector<Migration> kNoteSteps{
    {1, [](Connection& db) { db.exec(notes_table().schema_sql(1)); }},
    {2, [](Connection& db) { db.exec(notes_table().added_columns_sql(2)); }},
};

std::vector<Note> notes(Connection& db) {
    Statement q = db.prepare(notes_table().select_sql("ORDER BY id").c_str());
    std::vector<Note> out;
    while (q.step()) out.push_back(notes_table().read(q));
    return out;
}

}  // namespace

// The old file stops at version 1 and gets a row before it sees the full list of steps, while the
// new file runs both steps at once. Both must end at version 2 and accept the same three-column
// insert.
TEST(GameServerStoreColumns, AColumnOfALaterVersionReachesOldAndNewFiles) {
    Connection old_file(":memory:");
    migrate(old_file, {kNoteSteps[0]});
    // There is no pinned column yet at this point. The row gets its 0 from the column default when
    // step 2 runs.
    old_file.exec("INSERT INTO notes (id, text) VALUES ('n1', 'from version 1')");
    Connection new_file(":memory:");

    for (Connection* db : {&old_file, &new_file}) {
        migrate(*db, kNoteSteps);
        EXPECT_EQ(schema_version(*db), 2);
        const auto insert = notes_table().insert();
        Statement q = db->prepare(insert.sql.c_str());
        insert.bind(q, Note{"n2", "from version 2", 1});
        q.run();
    }
    EXPECT_EQ(notes(old_file),
              (std::vector<Note>{{"n1", "from version 1", 0}, {"n2", "from version 2", 1}}));
    EXPECT_EQ(notes(new_file), (std::vector<Note>{{"n2", "from version 2", 1}}));
}
