/*
 * Brings a SQLite database up to the newest schema in the list it is given. ApplyMigrations checks
 * the list, makes sure the bookkeeping table exists, asks SchemaVersion where the database stands
 * and runs the scripts above that version. Exec runs plain SQL and turns SQLite's error into text
 * for the caller.
 */
#include "server/migrations.h"

#include <sqlite3.h>

namespace hvserver {

const std::vector<Migration>& BuiltInMigrations() {
  static const std::vector<Migration> list = {
#include "schema_sql.inc"
  };
  return list;
}

namespace {

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  // SQLite allocated the message, so its own function must free it; null is accepted.
  sqlite3_free(message);
  return false;
}

}  // namespace

// COALESCE turns the NULL of an empty table into 0. When the query cannot be prepared,
// sqlite_master tells a database without the table (0) from one that cannot be read (-1).
int SchemaVersion(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  const char* sql = "SELECT COALESCE(MAX(version), 0) FROM schema_migrations";
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    // No table yet: a database that never saw a migration.
    sqlite3_finalize(st);
    sqlite3_stmt* probe = nullptr;
    const char* q = "SELECT COUNT(*) FROM sqlite_master WHERE name = 'schema_migrations'";
    int version = -1;
    if (sqlite3_prepare_v2(db, q, -1, &probe, nullptr) == SQLITE_OK && sqlite3_step(probe) == SQLITE_ROW &&
        sqlite3_column_int(probe, 0) == 0)
      version = 0;
    sqlite3_finalize(probe);
    return version;
  }
  int version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  return version;
}

bool ApplyMigrations(sqlite3* db, const std::vector<Migration>& migrations, std::string& error) {
  for (size_t i = 1; i < migrations.size(); ++i) {
    // Versions must rise strictly: 1, 2, 2 is refused before anything is written. Both the skip
    // test and newest below rely on this order.
    if (migrations[i].version <= migrations[i - 1].version) {
      error = std::string("migrations out of order at ") + migrations[i].name;
      return false;
    }
  }
  if (!Exec(db,
            "CREATE TABLE IF NOT EXISTS schema_migrations ("
            " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)",
            error))
    return false;
  int current = SchemaVersion(db);
  if (current < 0) {
    error = "cannot read the schema version";
    return false;
  }
  int newest = migrations.empty() ? 0 : migrations.back().version;
  if (current > newest) {
    error = "the database is at schema version " + std::to_string(current) +
            ", newer than this program knows (" + std::to_string(newest) + ")";
    return false;
  }
  for (const Migration& m : migrations) {
    if (m.version <= current) continue;
    // IMMEDIATE takes the write lock now rather than at the first write. A script must hold no
    // BEGIN or COMMIT of its own, or the version row would no longer share its transaction.
    if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
    std::string why;
    bool ok = Exec(db, m.sql, why);
    if (ok) {
      sqlite3_stmt* st = nullptr;
      ok = sqlite3_prepare_v2(db,
                              "INSERT INTO schema_migrations(version, name, applied_at) "
                              "VALUES (?, ?, strftime('%s','now'))",
                              -1, &st, nullptr) == SQLITE_OK;
      if (ok) {
        sqlite3_bind_int(st, 1, m.version);
        sqlite3_bind_text(st, 2, m.name, -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
      }
      if (!ok) why = sqlite3_errmsg(db);
      sqlite3_finalize(st);
    }
    if (ok) ok = Exec(db, "COMMIT", why);
    if (!ok) {
      std::string ignored;
      // The rollback's own error goes to a separate string, so why still holds the original
      // reason.
      Exec(db, "ROLLBACK", ignored);
      error = std::string("migration ") + m.name + " failed: " + why;
      return false;
    }
  }
  return true;
}

}  // namespace hvserver
