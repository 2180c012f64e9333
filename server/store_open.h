#pragma once
// Picks the store the settings name: SQLite in the data folder, or a PostgreSQL database.
#include <memory>
#include <string>

#include "server/settings.h"
#include "server/store.h"

namespace hvserver {

// connections: the most database connections this process keeps. Nothing on failure, with
// the reason in error.
std::unique_ptr<Store> OpenStore(const Settings& settings, const std::string& dataDir, int connections,
                                 std::string& error);

}  // namespace hvserver
