/*
 * Keeps accounts, cloud ids, saves and player cards in a SQLite database, reached through a fixed
 * pool of connections. A query method takes a Lease, which waits for an idle connection, runs Stmt
 * objects on it and turns their outcome into a status or an optional value. Writes that need
 * several steps also open a Tx, which rolls back unless it was committed. Declare them in the
 * order Lease, Tx, Stmt: destruction runs backwards, so statements are reset before a rollback,
 * and both happen before the connection goes back to the pool.
 */
#include <chrono>
#include <cstdio>
#include <thread>

#include "server/store_sqlite_internal.h"

namespace hvserver {

// ---- plumbing -------------------------------------------------------------------------

SqliteStore::Connection::~Connection() {
  // Cached statements go first, because sqlite3_close_v2 keeps a connection alive as long as it
  // has unfinalized statements.
  for (auto& [sql, st] : statements) sqlite3_finalize(st);
  sqlite3_close_v2(db);
}

// Blocks without a time limit until a connection is idle. A thread that already holds a Lease
// should not take a second one: with a pool of one it would wait for itself. Helpers such as
// BindLocked therefore receive the connection.
SqliteStore::Lease::Lease(SqliteStore& store) : store_(store) {
  std::unique_lock lock(store_.mutex_);
  // Counts a lease that had to wait once, however often it is woken.
  if (store_.idle_.empty()) ++store_.waits_;
  store_.available_.wait(lock, [&] { return !store_.idle_.empty(); });
  c_ = store_.idle_.back();
  store_.idle_.pop_back();
}

SqliteStore::Lease::~Lease() {
  {
    std::lock_guard lock(store_.mutex_);
    store_.idle_.push_back(c_);
  }
  // Notifying after the mutex is released lets the woken thread take it at once.
  store_.available_.notify_one();
}

// Call this straight after the failure: sqlite3_errmsg describes the latest call on the
// connection, so another call in between could replace the message. At most 80 bytes of the
// statement are printed.
void ReportSqliteError(sqlite3* db, const char* what) {
  NoteStorageFailure();
  std::fprintf(stderr, "harbovale-server: storage error in \"%.80s\": %s\n", what, sqlite3_errmsg(db));
}

// Prepares each SQL text once per connection and reuses it from the cache. Two live Stmt objects
// with the same text on one connection would share a single statement and disturb each other's
// bindings and position, so end one before making the next.
Stmt::Stmt(SqliteStore::Connection& c, const char* sql) : db_(c.db) {
  auto it = c.statements.find(sql);
  if (it != c.statements.end()) {
    st_ = it->second;
    return;
  }
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK) {
    ReportSqliteError(db_, sql);
    sqlite3_finalize(st_);
    // With a null statement the bind calls do nothing and row() and done() return false, so
    // callers need no separate check. rc_ makes this look like an error, not an empty result.
    st_ = nullptr;
    rc_ = SQLITE_ERROR;
    return;
  }
  c.statements[sql] = st_;
}

Stmt::~Stmt() {
  if (!st_) return;
  // The statement stays in the cache, so only its state is cleaned up. The reset ends a read that
  // stopped after its first row; clearing the bindings makes a parameter that the next user
  // forgets NULL instead of an old value.
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
}

Stmt& Stmt::bind(int i, int64_t v) {
  if (st_) sqlite3_bind_int64(st_, i, v);
  return *this;
}
Stmt& Stmt::bind(int i, const std::string& v) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may be gone before the statement
  // is stepped.
  if (st_) sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::bindBlob(int i, const std::string& v) {
  // SQLite never treats a blob as equal to a text value, even with the same bytes. secret_hash is
  // therefore bound as a blob both when it is stored and when it is looked up.
  if (st_) sqlite3_bind_blob(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::bindNull(int i) {
  if (st_) sqlite3_bind_null(st_, i);
  return *this;
}

// False means either no more rows or a failure; callers that must tell them apart compare rc()
// with SQLITE_DONE.
bool Stmt::row() {
  if (!st_) return false;
  rc_ = sqlite3_step(st_);
  if (rc_ == SQLITE_ROW) return true;
  if (rc_ != SQLITE_DONE) ReportSqliteError(db_, sqlite3_sql(st_));
  return false;
}

// Runs a statement to its end and drops any rows it returns.
bool Stmt::done() {
  if (!st_) return false;
  while ((rc_ = sqlite3_step(st_)) == SQLITE_ROW) {
  }
  if (rc_ == SQLITE_DONE) return true;
  // A broken constraint can be an ordinary answer, such as a duplicate uniqid, so it is left to
  // the caller and not logged as a storage failure.
  if (rc_ != SQLITE_CONSTRAINT) ReportSqliteError(db_, sqlite3_sql(st_));
  return false;
}

int64_t Stmt::i64(int col) const { return sqlite3_column_int64(st_, col); }

bool Stmt::null(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }

std::string Stmt::text(int col) const {
  // The text is fetched before its length, because that call may convert the value and the length
  // must belong to the converted form. NULL becomes an empty string; use null() first where the
  // difference matters.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
  return p ? std::string(p, size_t(sqlite3_column_bytes(st_, col))) : std::string();
}

Tx::Tx(sqlite3* db) : db_(db) {
  // IMMEDIATE takes the write lock at the start, where the busy handler can wait for it. A plain
  // BEGIN would take it at the first write, and a transaction that had already read could then
  // fail as busy without a retry.
  begun_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!begun_) ReportSqliteError(db_, "BEGIN IMMEDIATE");
}

Tx::~Tx() {
  if (begun_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Tx::commit() {
  if (!begun_ || done_) return false;
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    ReportSqliteError(db_, "COMMIT");
    return false;
  }
  // Set only on success, so after a failed COMMIT the destructor still rolls back and the
  // connection returns to the pool without an open transaction.
  done_ = true;
  return true;
}

namespace {

bool Pragma(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

// Another connection of ours holds the write lock. SQLite's own busy timeout sleeps in steps
// of up to 100 ms, which is what a request then waits even when the lock is free again
// after a fraction of a millisecond; retrying every 100 us keeps writers in step with
// each other. Gives up after about ten seconds, as the timeout did.
int BusyRetry(void*, int count) {
  // Returning 0 ends the waiting, and the blocked call fails with SQLITE_BUSY.
  if (count >= 100000) return 0;
  // The first ten sleeps take 200 us together, for locks that are freed almost at once. The
  // remaining 99,990 sleeps of 100 us make up the ten seconds, or more where the system sleeps
  // longer than asked.
  std::this_thread::sleep_for(std::chrono::microseconds(count < 10 ? 20 : 100));
  return 1;
}

sqlite3* OpenOne(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own lock around a connection. This relies on Lease handing each
  // connection to one user at a time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    // A failed open can still leave a handle, which has to be closed; closing null does nothing.
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_handler(db, BusyRetry, nullptr);
  // Both settings belong to the connection, not to the file, so every connection in the pool has
  // to set them.
  if (!Pragma(db, "PRAGMA foreign_keys = ON", error) ||
      !Pragma(db, "PRAGMA synchronous = NORMAL", error)) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, int connections,
                                               std::string& error,
                                               const std::vector<Migration>* migrations) {
  std::unique_ptr<SqliteStore> store(new SqliteStore());
  sqlite3* first = OpenOne(path, error);
  if (!first) return nullptr;
  auto c = std::make_unique<Connection>();
  // From here the Connection owns the handle, so the early returns below close it.
  c->db = first;
  // WAL lets readers go on while one writer works; the setting stays with the file.
  sqlite3_stmt* st = nullptr;
  bool wal = sqlite3_prepare_v2(first, "PRAGMA journal_mode = WAL", -1, &st, nullptr) == SQLITE_OK &&
             sqlite3_step(st) == SQLITE_ROW &&
             std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "wal";
  sqlite3_finalize(st);
  if (!wal) {
    error = path + ": cannot switch the database to WAL mode";
    return nullptr;
  }
  // Migrations run while the pool has only this connection, so the others open on a finished
  // schema.
  if (!ApplyMigrations(first, migrations ? *migrations : BuiltInMigrations(), error)) {
    error = path + ": " + error;
    return nullptr;
  }
  // all_ owns the connections, while idle_ only points at those not leased.
  store->idle_.push_back(c.get());
  store->all_.push_back(std::move(c));
  // Starts at 1 because the first connection is already in: 4 opens three more, and 0 or less
  // still leaves one.
  for (int i = 1; i < connections; ++i) {
    sqlite3* db = OpenOne(path, error);
    if (!db) return nullptr;
    auto more = std::make_unique<Connection>();
    more->db = db;
    store->idle_.push_back(more.get());
    store->all_.push_back(std::move(more));
  }
  return store;
}

SqliteStore::~SqliteStore() = default;

bool SqliteStore::Ping() {
  Lease c(*this);
  Stmt s(*c, "SELECT 1");
  return s.row();
}

PoolUse SqliteStore::Pool() {
  std::lock_guard lock(mutex_);
  // The total, those in use and the waits so far: with 4 connections and 1 idle, 3 are in use.
  return {int(all_.size()), int(all_.size() - idle_.size()), waits_};
}

// ---- accounts -------------------------------------------------------------------------

StoreStatus SqliteStore::CreateAccount(const std::string& uniqid, const std::string& secretHash,
                                       const std::string& keyword, const ClientInfo& info,
                                       int64_t now) {
  Lease c(*this);
  Stmt s(*c,
         "INSERT INTO accounts(uniqid, secret_hash, keyword, created_at, appver, appvc, country, "
         "language, market) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, uniqid).bindBlob(2, secretHash).bind(3, keyword).bind(4, now).bind(5, info.appver);
  s.bind(6, info.appvc).bind(7, info.country).bind(8, info.language).bind(9, info.market);
  if (s.done()) return StoreStatus::Ok;
  // The low byte of an extended result code is its primary code: 2067, a broken UNIQUE constraint,
  // gives 19, which is SQLITE_CONSTRAINT.
  return (s.rc() & 0xff) == SQLITE_CONSTRAINT ? StoreStatus::Conflict : StoreStatus::Error;
}

namespace {

// Columns are read by position, so a query passed here must select id, uniqid, level and country
// in that order. A failed read gives nullopt just as a missing account does.
std::optional<Account> ReadAccount(Stmt& s) {
  if (!s.row()) return std::nullopt;
  Account a;
  a.id = s.i64(0);
  a.uniqid = s.text(1);
  a.level = int(s.i64(2));
  a.country = s.text(3);
  return a;
}

}  // namespace

std::optional<Account> SqliteStore::FindAccountBySecretHash(const std::string& secretHash) {
  Lease c(*this);
  Stmt s(*c, "SELECT id, uniqid, level, country FROM accounts WHERE secret_hash = ?");
  s.bindBlob(1, secretHash);
  return ReadAccount(s);
}

std::optional<Account> SqliteStore::FindAccount(const std::string& uniqid) {
  Lease c(*this);
  Stmt s(*c, "SELECT id, uniqid, level, country FROM accounts WHERE uniqid = ?");
  s.bind(1, uniqid);
  return ReadAccount(s);
}

StoreStatus SqliteStore::RecordLogin(int64_t account, const ClientInfo& info, int64_t now) {
  Lease c(*this);
  Stmt s(*c,
         "UPDATE accounts SET last_login_at = ?, appver = ?, appvc = ?, country = ?, language = ?, "
         "market = ? WHERE id = ?");
  s.bind(1, now).bind(2, info.appver).bind(3, info.appvc).bind(4, info.country);
  s.bind(5, info.language).bind(6, info.market).bind(7, account);
  // An UPDATE that matches no row still finishes normally, so an unknown account id gives Ok here
  // and in the setters below.
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::SetSummary(int64_t account, const Summary& v) {
  Lease c(*this);
  Stmt s(*c,
         "UPDATE accounts SET level = ?, stars = ?, gold = ?, port_count = ?, ship_count = ? "
         "WHERE id = ?");
  s.bind(1, v.level).bind(2, v.stars).bind(3, v.gold).bind(4, v.ports).bind(5, v.ships).bind(6, account);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::SetPushToken(int64_t account, const std::string& token,
                                      const std::string& timezone, const std::string& package) {
  Lease c(*this);
  Stmt s(*c, "UPDATE accounts SET push_token = ?, timezone = ?, package_name = ? WHERE id = ?");
  s.bind(1, token).bind(2, timezone).bind(3, package).bind(4, account);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::SetPing(int64_t account, int64_t pingMs, const std::string& timezone) {
  Lease c(*this);
  Stmt s(*c, "UPDATE accounts SET ping_ms = ?, timezone = ? WHERE id = ?");
  s.bind(1, pingMs).bind(2, timezone).bind(3, account);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

// ---- cloud ids and saves ----------------------------------------------------------------

namespace {

// Inside a transaction: binds an unbound id to the account, then tells whose it is.
StoreStatus BindLocked(SqliteStore::Connection& c, const std::string& cloudId, int64_t account,
                       int64_t socialType, int64_t now) {
  // Inserting first and reading afterwards covers both cases: a free id gets this account, and a
  // taken one keeps its row, whose owner the SELECT then shows.
  Stmt ins(c,
           "INSERT INTO cloud_ids(cloud_id, account_id, social_type, bound_at) VALUES (?, ?, ?, ?) "
           "ON CONFLICT(cloud_id) DO NOTHING");
  ins.bind(1, cloudId).bind(2, account).bind(3, socialType).bind(4, now);
  if (!ins.done()) return StoreStatus::Error;
  Stmt owner(c, "SELECT account_id FROM cloud_ids WHERE cloud_id = ?");
  owner.bind(1, cloudId);
  if (!owner.row()) return StoreStatus::Error;
  if (owner.i64(0) != account) return StoreStatus::Forbidden;
  // Type 0 leaves the recorded type alone. PutCloudSave passes 0, so an id bound earlier with type
  // 20 stays 20 after an upload.
  if (socialType != 0) {
    Stmt up(c, "UPDATE cloud_ids SET social_type = ? WHERE cloud_id = ?");
    up.bind(1, socialType).bind(2, cloudId);
    if (!up.done()) return StoreStatus::Error;
  }
  return StoreStatus::Ok;
}

}  // namespace

StoreStatus SqliteStore::BindCloudId(const std::string& cloudId, int64_t account, int64_t socialType,
                                     int64_t now) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  StoreStatus st = BindLocked(*c, cloudId, account, socialType, now);
  // Any status but Ok skips the commit, and Tx rolls back.
  if (st == StoreStatus::Ok && !tx.commit()) return StoreStatus::Error;
  return st;
}

std::optional<int64_t> SqliteStore::CloudIdOwner(const std::string& cloudId) {
  Lease c(*this);
  Stmt s(*c, "SELECT account_id FROM cloud_ids WHERE cloud_id = ?");
  s.bind(1, cloudId);
  // An unbound id and a failed read both give nullopt.
  if (!s.row()) return std::nullopt;
  return s.i64(0);
}

StoreStatus SqliteStore::PutCloudSave(int64_t account, const std::string& cloudId,
                                      const std::string& keyword, const CloudSave& save) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  // The first upload to an unbound id also binds it. Both writes share the transaction, so a
  // failed save leaves no new binding behind.
  StoreStatus st = BindLocked(*c, cloudId, account, 0, save.updatedAt);
  if (st != StoreStatus::Ok) return st;
  Stmt s(*c,
         "INSERT INTO cloud_saves(cloud_id, keyword, version, payload, updated_at) VALUES (?, ?, ?, ?, ?) "
         "ON CONFLICT(cloud_id, keyword) DO UPDATE SET version = excluded.version, "
         "payload = excluded.payload, updated_at = excluded.updated_at");
  s.bind(1, cloudId).bind(2, keyword).bind(3, save.version).bind(4, save.payload).bind(5, save.updatedAt);
  if (!s.done() || !tx.commit()) return StoreStatus::Error;
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::GetCloudSave(int64_t account, const std::string& cloudId,
                                      const std::string& keyword, CloudSave& out) {
  Lease c(*this);
  // The LEFT JOIN tells three cases apart in one read: no row for an unbound id, a row with NULL
  // save columns for an id without this keyword, and a full row.
  Stmt s(*c,
         "SELECT i.account_id, s.version, s.payload, s.updated_at FROM cloud_ids i "
         "LEFT JOIN cloud_saves s ON s.cloud_id = i.cloud_id AND s.keyword = ? WHERE i.cloud_id = ?");
  s.bind(1, keyword).bind(2, cloudId);
  if (!s.row()) return s.rc() == SQLITE_DONE ? StoreStatus::NotFound : StoreStatus::Error;
  // Ownership is checked before the payload, so another account gets Forbidden whether or not a
  // save exists.
  if (s.i64(0) != account) return StoreStatus::Forbidden;
  if (s.null(2)) return StoreStatus::NotFound;  // bound, but nothing uploaded under it yet
  out.version = s.i64(1);
  out.payload = s.text(2);
  out.updatedAt = s.i64(3);
  return StoreStatus::Ok;
}

// ---- player cards and social ids ----------------------------------------------------------

StoreStatus SqliteStore::PutPlayerCard(int64_t account, const std::string& keyword,
                                       const std::string& data, int64_t now) {
  Lease c(*this);
  // Each account has one card per keyword, and a later upload replaces it.
  Stmt s(*c,
         "INSERT INTO player_cards(account_id, keyword, data, updated_at) VALUES (?, ?, ?, ?) "
         "ON CONFLICT(account_id, keyword) DO UPDATE SET data = excluded.data, "
         "updated_at = excluded.updated_at");
  s.bind(1, account).bind(2, keyword).bind(3, data).bind(4, now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::GetPlayerCard(const std::string& uniqid, const std::string& keyword,
                                       std::string& out) {
  Lease c(*this);
  Stmt s(*c,
         "SELECT p.data FROM player_cards p JOIN accounts a ON a.id = p.account_id "
         "WHERE a.uniqid = ? AND p.keyword = ?");
  s.bind(1, uniqid).bind(2, keyword);
  // NotFound covers both an unknown uniqid and a player without a card under this keyword.
  if (!s.row()) return s.rc() == SQLITE_DONE ? StoreStatus::NotFound : StoreStatus::Error;
  out = s.text(0);
  return StoreStatus::Ok;
}

std::vector<SocialMatch> SqliteStore::FindSocialIds(int64_t socialType,
                                                    const std::vector<std::string>& ids) {
  std::vector<SocialMatch> found;
  Lease c(*this);
  // Matches keep the order of ids, and an id given twice is looked up twice. Ids without a match,
  // or whose read failed, are left out, so use the id in each match and not its position. One
  // connection is held throughout, and its cache means the query is prepared only once.
  for (const std::string& id : ids) {
    Stmt s(*c,
           "SELECT a.uniqid, a.level FROM cloud_ids i JOIN accounts a ON a.id = i.account_id "
           "WHERE i.cloud_id = ? AND i.social_type = ?");
    s.bind(1, id).bind(2, socialType);
    if (s.row()) found.push_back({id, s.text(0), socialType, s.i64(1)});
  }
  return found;
}

}  // namespace hvserver
