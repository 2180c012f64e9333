#include "server/backup.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace hvserver {

bool BackupSqlite(const std::string& from, const std::string& to, std::string& error) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  const std::string partial = to + ".partial";
  std::filesystem::remove(partial);
  bool ok = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_open_v2(partial.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(source, 10000);
    // Steps of 256 pages let the server's writers in between; a write meanwhile restarts
    // the copy from the start, so what lands is one consistent moment of the database.
    sqlite3_backup* b = sqlite3_backup_init(target, "main", source, "main");
    ok = b != nullptr;
    while (ok) {
      const int rc = sqlite3_backup_step(b, 256);
      if (rc == SQLITE_DONE) break;
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        sqlite3_sleep(5);
        continue;
      }
      ok = rc == SQLITE_OK;
    }
    if (b) sqlite3_backup_finish(b);
    if (!ok) error = sqlite3_errmsg(target);
  } else {
    error = sqlite3_errmsg(source ? (target ? target : source) : source);
    if (!source) error = from + ": cannot open";
  }
  sqlite3_close(source);
  sqlite3_close(target);
  std::error_code ec;
  if (ok) std::filesystem::rename(partial, to, ec);
  if (ok && ec) {
    error = to + ": " + ec.message();
    ok = false;
  }
  if (!ok) std::filesystem::remove(partial, ec);
  return ok;
}

}  // namespace hvserver
