/*
 * A non-empty database setting selects PostgreSQL; otherwise harbovale.db in dataDir is opened
 * with SQLite, and both get the same connection limit and error string.
 */
#include "server/store_open.h"

#include <filesystem>

#include "server/store_pg.h"
#include "server/store_sqlite.h"

namespace hvserver {

std::unique_ptr<Store> OpenStore(const Settings& settings, const std::string& dataDir, int connections,
                                 std::string& error) {
  if (!settings.database.empty()) return PgStore::Open(settings.database, connections, error);
  return SqliteStore::Open((std::filesystem::path(dataDir) / "harbovale.db").string(), connections, error);
}

}  // namespace hvserver
