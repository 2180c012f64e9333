#pragma once
// Small helpers over the SQLite C interface shared by the store's sources. Every value goes
// in through a bound parameter; no SQL text is ever built from data.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "server/store_sqlite.h"

namespace hvserver {

struct SqliteStore::Connection {
  sqlite3* db = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements;  // keyed by the literal's address
  ~Connection();
};

class SqliteStore::Lease {
 public:
  explicit Lease(SqliteStore& store);
  ~Lease();
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection& operator*() { return *c_; }
  sqlite3* db() { return c_->db; }

 private:
  SqliteStore& store_;
  Connection* c_;
};

// A cached prepared statement, reset and cleared when the object goes away. sql must be a
// string literal: its address is the cache key.
class Stmt {
 public:
  Stmt(SqliteStore::Connection& c, const char* sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  bool ok() const { return st_ != nullptr; }
  Stmt& bind(int i, int64_t v);
  Stmt& bind(int i, const std::string& v);
  Stmt& bindBlob(int i, const std::string& v);
  Stmt& bindNull(int i);

  bool row();   // steps; true while a row is there
  bool done();  // steps to completion; false on any error
  int rc() const { return rc_; }

  int64_t i64(int col) const;
  std::string text(int col) const;
  bool null(int col) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  int rc_ = SQLITE_OK;
};

// BEGIN IMMEDIATE on construction; rolls back unless commit() succeeded.
class Tx {
 public:
  explicit Tx(sqlite3* db);
  ~Tx();
  bool ok() const { return begun_; }
  bool commit();

 private:
  sqlite3* db_;
  bool begun_ = false;
  bool done_ = false;
};

// Reports a storage failure once on stderr (the statement text only, never its values).
void ReportSqliteError(sqlite3* db, const char* what);

}  // namespace hvserver
