#pragma once
// An online copy of the SQLite database, taken while the server answers.
#include <string>

namespace hvserver {

// Copies the database at from into a new file to (written beside it and renamed when
// complete, so a half copy never carries the name). False with the reason.
bool BackupSqlite(const std::string& from, const std::string& to, std::string& error);

}  // namespace hvserver
