/*
 * Runs the store against real SQLite files and checks what must hold across transactions: data
 * survives a reopen, a failed write leaves nothing behind, and seeding twice changes nothing. Each
 * test makes a TempDir first and the Store after it, so the store is destroyed before its folder
 * is removed. Writes and reads go through callbacks that receive a Tx.
 */
#include <gtest/gtest.h>

#include "seed.h"
#include "store.h"
#include "test_support.h"

using namespace vexal::gs;
using vexal::gs::testing::TempDir;

// Needs a database on disk, since SQLite has no write-ahead log for one in memory.
TEST(GameServerStore, UsesWriteAheadLogging) {
    TempDir dir;
    Store store(dir.path() / "s.sqlite3");
    EXPECT_EQ(store.journal_mode(), "wal");
}

TEST(GameServerStore, KeepsGamesAcrossReopening) {
    TempDir dir;
    Game g;
    g.id = "g1";
    g.round = 7;
    g.status = kStatusFinished;
    g.balls = {73, 5, 40};
    g.started_at = 1000;
    g.ended_at = 241000;
    {
        Store store(dir.path() / "s.sqlite3");
        store.write([&](Tx& tx) { tx.insert_game(g); });
    }
    Store store(dir.path() / "s.sqlite3");
    const auto back = store.read([](Tx& tx) { return tx.game_by_id("g1"); });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->balls, g.balls);  // draw order kept
    EXPECT_EQ(back->round, 7);
    EXPECT_EQ(back->ended_at, 241000);
}

TEST(GameServerStore, AllowsOnlyOnePendingGame) {
    TempDir dir;
    Store store(dir.path() / "s.sqlite3");
    Game a;
    a.id = "a";
    a.round = 1;
    store.write([&](Tx& tx) { tx.insert_game(a); });
    // The copy has its own id and round, so what still clashes is the status that both games
    // share.
    Game b = a;
    b.id = "b";
    b.round = 2;
    EXPECT_THROW(store.write([&](Tx& tx) { tx.insert_game(b); }), SqliteError);
    EXPECT_EQ(store.read([](Tx& tx) { return tx.game_count(); }), 1);  // rolled back
}

TEST(GameServerStore, TextWithQuotesIsStoredAsData) {
    TempDir dir;
    Store store(dir.path() / "s.sqlite3");
    seed_store(store, CashierCredentials{"o'brien\"; DROP TABLE users; --", "pw"});
    const auto u =
        store.read([](Tx& tx) { return tx.user_by_name("o'brien\"; DROP TABLE users; --"); });
    ASSERT_TRUE(u);
    EXPECT_EQ(u->user.role, "CASHIER");
}

TEST(GameServerStore, SeedsTheClubAndTheCashierOnce) {
    TempDir dir;
    Store store(dir.path() / "s.sqlite3");
    const SeedResult first = seed_store(store, std::nullopt);
    EXPECT_TRUE(first.cashier_created);
    EXPECT_EQ(first.cashier_username, "cajero");
    // The second run must report no new cashier and leave one club, not two.
    const SeedResult again = seed_store(store, std::nullopt);
    EXPECT_FALSE(again.cashier_created);
    const auto clubs = store.read([](Tx& tx) { return tx.clubs(); });
    ASSERT_EQ(clubs.size(), 1u);
    EXPECT_EQ(clubs[0].jackpot_min, 50000);
    EXPECT_EQ(clubs[0].jackpot_max, 250000);
    EXPECT_EQ(clubs[0].jackpot_value, clubs[0].configuration.value_initial);
    const auto cashier = store.read([](Tx& tx) { return tx.user_by_name("cajero"); });
    ASSERT_TRUE(cashier);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(cashier->password_hash.rfind("$argon2id$", 0), 0u) << "stored as a slow hash";
    EXPECT_EQ(cashier->password_hash.find("vexal-demo"), std::string::npos);
}
