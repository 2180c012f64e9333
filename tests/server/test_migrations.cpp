/*
 * Opens databases with chosen lists of migrations, then checks the version and tables left behind
 * or the error returned. The SQLite tests work on a file in a temporary folder of their own; where
 * its contents matter, they close the store first and read the file back through Db, so the check
 * doesn't rely on the store's own view. Calls to Open without a list act as the current program
 * with its built-in steps, while a list passed in plays an older, newer or broken program.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/migrations.h"
#include "server/store_pg.h"
#include "server/store_sqlite.h"
#include "server_test_util.h"

using hvserver::Migration;

namespace {

// A plain connection beside the store. Declared after the TempDir in each test, it closes before
// the folder is deleted.
struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~Db() { sqlite3_close(db); }
  std::string one(const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string v = "<none>";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // Finalizing a null statement does nothing, so this also serves a failed prepare.
    sqlite3_finalize(st);
    return v;
  }
};

}  // namespace

TEST(Migrations, BuiltInSchemaOpensInWalModeAndRecordsItsVersion) {
  hvtest::TempDir dir;
  std::string error;
  auto store = hvserver::SqliteStore::Open(dir.file("a.db"), 2, error);
  ASSERT_TRUE(store) << error;
  // WAL mode is stored in the database file, so a fresh connection still sees it after the store
  // has closed.
  store.reset();
  Db db(dir.file("a.db"));
  EXPECT_EQ(db.one("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.one("SELECT MAX(version) FROM schema_migrations"),
            std::to_string(hvserver::BuiltInMigrations().back().version));
  EXPECT_EQ(db.one("SELECT name FROM schema_migrations WHERE version = 1"), "001_init");
}

TEST(Migrations, LaterMigrationAppliesToAnExistingDatabaseAndKeepsItsData) {
  hvtest::TempDir dir;
  std::string path = dir.file("a.db"), error;
  std::vector<Migration> v1 = hvserver::BuiltInMigrations();
  {
    auto store = hvserver::SqliteStore::Open(path, 1, error, &v1);
    ASSERT_TRUE(store) << error;
    // This row exists before the new column does, so the later step has to fill it in.
    ASSERT_EQ(store->CreateAccount("hv1", std::string(32, 'k'), "guest", {}, 5), hvserver::StoreStatus::Ok);
  }
  std::vector<Migration> v2 = v1;
  // SQLite adds a NOT NULL column only with a non-null default, and existing rows then read as
  // that default.
  v2.push_back({v1.back().version + 1, "002_nickname",
                "ALTER TABLE accounts ADD COLUMN nickname TEXT NOT NULL DEFAULT 'sailor';"});
  {
    auto store = hvserver::SqliteStore::Open(path, 1, error, &v2);
    ASSERT_TRUE(store) << error;
    auto a = store->FindAccount("hv1");
    ASSERT_TRUE(a);
  }
  {
    // Opening again runs nothing twice (the ALTER would fail on a second run).
    auto store = hvserver::SqliteStore::Open(path, 1, error, &v2);
    ASSERT_TRUE(store) << error;
  }
  Db db(path);
  EXPECT_EQ(db.one("SELECT nickname FROM accounts WHERE uniqid = 'hv1'"), "sailor");
  // One row per step: a repeated run would either fail in Open or raise this count.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM schema_migrations"), std::to_string(v2.size()));
}

TEST(Migrations, FailedMigrationLeavesTheLastGoodVersion) {
  hvtest::TempDir dir;
  std::string path = dir.file("a.db"), error;
  std::vector<Migration> list = hvserver::BuiltInMigrations();
  int last = list.back().version;
  // The first statement succeeds and the second fails for want of a table, so "extra" would remain
  // if the step weren't one transaction.
  list.push_back({last + 1, "002_half", "CREATE TABLE extra(x INTEGER); INSERT INTO nowhere VALUES (1);"});
  EXPECT_FALSE(hvserver::SqliteStore::Open(path, 1, error, &list));
  EXPECT_NE(error.find("002_half"), std::string::npos) << error;
  Db db(path);
  EXPECT_EQ(db.one("SELECT MAX(version) FROM schema_migrations"), std::to_string(last));
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra'"), "0") << "rolled back whole";
}

TEST(Migrations, DatabaseFromANewerProgramIsRefused) {
  hvtest::TempDir dir;
  std::string path = dir.file("a.db"), error;
  std::vector<Migration> newer = hvserver::BuiltInMigrations();
  newer.push_back({newer.back().version + 1, "002_future", "CREATE TABLE future(x INTEGER);"});
  // Nothing keeps the returned store, so it is closed before the next Open.
  ASSERT_TRUE(hvserver::SqliteStore::Open(path, 1, error, &newer)) << error;
  // The built-in list ends one version below the one just recorded in the file.
  EXPECT_FALSE(hvserver::SqliteStore::Open(path, 1, error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST(Migrations, OutOfOrderListIsRefused) {
  hvtest::TempDir dir;
  std::string error;
  // Each statement is valid alone, leaving the order 2, 1 as the reason for refusal.
  std::vector<Migration> list = {{2, "002_b", "CREATE TABLE b(x);"}, {1, "001_a", "CREATE TABLE a(x);"}};
  EXPECT_FALSE(hvserver::SqliteStore::Open(dir.file("a.db"), 1, error, &list));
}

// Both stores carry one list of migrations: a PostgreSQL database and a SQLite file of the
// same version hold the same tables.
TEST(Migrations, PostgresStepsMatchTheSqliteSteps) {
  const auto& lite = hvserver::BuiltInMigrations();
  const auto& pg = hvserver::BuiltInPgMigrations();
  // Stops the test on a mismatch, since the loop indexes both lists by one counter.
  ASSERT_EQ(lite.size(), pg.size());
  for (size_t i = 0; i < lite.size(); ++i) {
    EXPECT_EQ(lite[i].version, pg[i].version);
    EXPECT_STREQ(lite[i].name, pg[i].name);
  }
}

TEST(Migrations, PostgresRefusesADatabaseANewerProgramMoved) {
  hvtest::TestDatabase db;
  if (!db.active()) GTEST_SKIP() << "runs against the PostgreSQL cluster only";
  std::string error;
  ASSERT_TRUE(hvserver::PgStore::Open(db.url(), 1, error)) << error;
  // Recording a high version by hand is enough to look newer; no table has to change.
  ASSERT_TRUE(hvtest::TestDatabase::exec(db.url(), "INSERT INTO schema_migrations VALUES (999, '999_later', 0)"));
  EXPECT_FALSE(hvserver::PgStore::Open(db.url(), 1, error));
  EXPECT_NE(error.find("newer than this program"), std::string::npos) << error;

  // A failing step leaves the database at the last good version.
  hvtest::TestDatabase fresh;
  // Step 2 creates a table that step 1 already made, so it fails after version 1 is recorded.
  std::vector<Migration> steps = {{1, "001_a", "CREATE TABLE a (x BIGINT)"}, {2, "002_b", "CREATE TABLE a (x BIGINT)"}};
  EXPECT_FALSE(hvserver::PgStore::Open(fresh.url(), 1, error, &steps));
  EXPECT_NE(error.find("002_b"), std::string::npos) << error;
  std::string version;
  hvtest::TestDatabase::exec(fresh.url(), "SELECT MAX(version) FROM schema_migrations", &version);
  EXPECT_EQ(version, "1");
}
