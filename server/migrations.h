#pragma once
// Schema migrations: numbered SQL scripts applied in order, each in its own transaction, with
// the applied versions recorded in the database itself (table schema_migrations).
#include <string>
#include <vector>

struct sqlite3;

namespace hvserver {

struct Migration {
  int version;
  const char* name;
  const char* sql;
};

// The scripts of server/schema, built into the program.
const std::vector<Migration>& BuiltInMigrations();

// Highest applied version; 0 for a new database, -1 when it cannot be read.
int SchemaVersion(sqlite3* db);

// Applies every migration above the database's version. Stops at the first failure, which
// leaves the database at the last good version. Refuses a database that a newer program
// already moved past the last migration known here.
bool ApplyMigrations(sqlite3* db, const std::vector<Migration>& migrations, std::string& error);

}  // namespace hvserver
