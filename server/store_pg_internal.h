#pragma once
// Small helpers over libpq shared by the PostgreSQL store's sources. Every value goes in as a
// bound parameter of a prepared statement; no SQL text is ever built from data.
#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/store_pg.h"

namespace hvserver {

struct PgStore::Connection {
  PGconn* conn = nullptr;
  std::unordered_map<const char*, std::string> prepared;  // keyed by the literal's address
  bool broken = false;  // reconnect before the next use
  ~Connection();
};

class PgStore::Lease {
 public:
  explicit Lease(PgStore& store);
  ~Lease();
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection& operator*() { return *c_; }
  bool ok() const { return c_->conn && !c_->broken; }

 private:
  PgStore& store_;
  Connection* c_;
};

// One prepared statement run with the values bound in order ($1, $2, ...). sql must be a
// string literal: its address is the cache key. Rows are read with row() as with a cursor.
class PgQuery {
 public:
  PgQuery(PgStore::Connection& c, const char* sql) : c_(c), sql_(sql) {}
  ~PgQuery();
  PgQuery(const PgQuery&) = delete;
  PgQuery& operator=(const PgQuery&) = delete;

  PgQuery& bind(int64_t v);
  PgQuery& bind(const std::string& v);
  PgQuery& bindBytes(const std::string& v);
  PgQuery& bindNull();

  bool done();  // runs; false on any failure
  bool row();   // runs on the first call; true while a row is there
  bool ok() const { return ok_; }  // ran without failure
  bool constraint() const { return constraint_; }  // refused by a unique or foreign key
  int64_t affected() const;

  int64_t i64(int col) const;
  std::string text(int col) const;
  bool null(int col) const;

 private:
  PgStore::Connection& c_;
  const char* sql_;
  std::vector<std::string> values_;
  std::vector<int> formats_, nulls_;
  PGresult* res_ = nullptr;
  bool ran_ = false, ok_ = false, constraint_ = false;
  int at_ = -1;
};

// BEGIN on construction (REPEATABLE READ when asked); rolls back unless commit() succeeded.
class PgTx {
 public:
  explicit PgTx(PgStore::Connection& c, bool snapshot = false);
  ~PgTx();
  bool ok() const { return begun_; }
  bool commit();

 private:
  PgStore::Connection& c_;
  bool begun_ = false, done_ = false;
};

bool PgExec(PgStore::Connection& c, const char* sql);

}  // namespace hvserver
