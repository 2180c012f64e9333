/*
 * Runs the store's operations against PostgreSQL through libpq. An operation takes a Lease, which
 * waits for an idle connection and remakes it if it was lost, then runs PgQuery statements on it,
 * inside a PgTx where several must succeed together. Open connects and brings the schema up to
 * date before it hands out a store. A connection marked broken stays in the pool until a later
 * Lease replaces it. Unique and foreign key violations stay out of the failure note, so that
 * callers can answer Conflict.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "server/store_pg_internal.h"

namespace hvserver {

const std::vector<Migration>& BuiltInPgMigrations() {
  static const std::vector<Migration> list = {
#include "schema_pg_sql.inc"
  };
  return list;
}

// ---- plumbing -------------------------------------------------------------------------

namespace {

// Storage failures go to stderr with the statement and PostgreSQL's primary message, which
// names constraints and columns but never the values.
void ReportPgError(const char* what, const PGresult* res, PGconn* conn) {
  NoteStorageFailure();
  // A result can be null or carry no primary message, as when the connection drops; the
  // connection's own text then stands in, and it ends in a newline that is trimmed below.
  const char* why = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string message = why ? why : (conn ? PQerrorMessage(conn) : "no connection");
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  std::fprintf(stderr, "harbovale-server: storage error in \"%.80s\": %s\n", what, message.c_str());
}

PGconn* Connect(const std::string& url, std::string& error) {
  // The address comes last so that what it says wins; a dead server is noticed in seconds.
  const char* keys[] = {"connect_timeout", "application_name", "options", "dbname", nullptr};
  // The server cancels a statement after 15000 ms, so a stuck one cannot hold its connection for
  // good. An address with its own options parameter replaces this whole string, timeout included.
  const char* values[] = {"3", "harbovale-server", "-c statement_timeout=15000 -c client_min_messages=warning", url.c_str(), nullptr};
  // The 1 lets libpq expand dbname, so a full connection URI is accepted there.
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    // The message belongs to conn, so it is copied before PQfinish frees it.
    error = conn ? PQerrorMessage(conn) : "out of memory";
    while (!error.empty() && error.back() == '\n') error.pop_back();
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}

bool IsUniqueOrForeignKey(const PGresult* res) {
  // SQLSTATE 23505 is a unique violation and 23503 a foreign key violation: both come from the
  // data sent, not from a failing database.
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  return state && (std::strcmp(state, "23505") == 0 || std::strcmp(state, "23503") == 0);
}

}  // namespace

PgStore::Connection::~Connection() { PQfinish(conn); }

PgStore::Lease::Lease(PgStore& store) : store_(store) {
  {
    std::unique_lock lock(store_.mutex_);
    // Counted once per lease, before the wait, however often the wait wakes up.
    if (store_.idle_.empty()) ++store_.waits_;
    store_.available_.wait(lock, [&] { return !store_.idle_.empty(); });
    // Leases also return connections at the back, so a quiet server keeps reusing the same few.
    c_ = store_.idle_.back();
    store_.idle_.pop_back();
  }
  // A connection lost with the database (a restart, a network cut) is made again here; while
  // the database stays away every request fails fast with a storage error.
  if (c_->broken || !c_->conn || PQstatus(c_->conn) != CONNECTION_OK) {
    std::string error;
    // The connection has already left idle_, so reconnecting needs no lock and a slow connect does
    // not hold up other leases. PQfinish accepts null.
    PQfinish(c_->conn);
    // Prepared statements die with their session; names left in the map would be unknown to the
    // new one.
    c_->prepared.clear();
    c_->conn = Connect(store_.url_, error);
    // The lease is handed out even when this fails. PgQuery and PgExec check broken and fail
    // without touching the connection.
    c_->broken = c_->conn == nullptr;
    if (c_->broken) NoteStorageFailure();
  }
}

PgStore::Lease::~Lease() {
  // A transaction still open here must not leak into the next lease. Marking the connection broken
  // makes that lease reconnect, which ends the transaction on the server. A lost connection
  // reports an unknown state and is marked too.
  if (c_->conn && PQtransactionStatus(c_->conn) != PQTRANS_IDLE) c_->broken = true;
  {
    std::lock_guard lock(store_.mutex_);
    store_.idle_.push_back(c_);
  }
  // One connection came back, so waking one waiter is enough.
  store_.available_.notify_one();
}

PgQuery::~PgQuery() { PQclear(res_); }

// Calls fill $1, $2 and so on in order. Format 0 means text; the server converts it to the type it
// inferred for the parameter.
PgQuery& PgQuery::bind(int64_t v) {
  values_.push_back(std::to_string(v));
  formats_.push_back(0);
  nulls_.push_back(0);
  return *this;
}
PgQuery& PgQuery::bind(const std::string& v) {
  values_.push_back(v);
  formats_.push_back(0);
  nulls_.push_back(0);
  return *this;
}
// Format 1 sends the bytes raw with their length. libpq ignores lengths for text parameters and
// stops at the first zero byte, so binary values such as hashes must be bound here.
PgQuery& PgQuery::bindBytes(const std::string& v) {
  values_.push_back(v);
  formats_.push_back(1);
  nulls_.push_back(0);
  return *this;
}
PgQuery& PgQuery::bindNull() {
  // The empty value is a placeholder that keeps the three vectors the same length.
  values_.emplace_back();
  formats_.push_back(0);
  nulls_.push_back(1);
  return *this;
}

// Runs the statement at most once; later calls repeat the first outcome. On false, constraint()
// tells a violated constraint from a storage failure.
bool PgQuery::done() {
  if (ran_) return ok_;
  ran_ = true;
  PGconn* conn = c_.conn;
  if (!conn || c_.broken) {
    NoteStorageFailure();
    return false;
  }
  auto it = c_.prepared.find(sql_);
  if (it == c_.prepared.end()) {
    // Names count up with the map: the first statement on a connection is s1, the next s2. A
    // failed prepare adds no entry, so its name is used again, and after a reconnect s1 is free in
    // the new session.
    std::string name = "s" + std::to_string(c_.prepared.size() + 1);
    PGresult* p = PQprepare(conn, name.c_str(), sql_, 0, nullptr);
    const bool prepared = PQresultStatus(p) == PGRES_COMMAND_OK;
    if (!prepared) ReportPgError(sql_, p, conn);
    PQclear(p);
    if (!prepared) {
      // A rejected statement leaves the connection usable; it is given up only when the connection
      // itself is gone.
      if (PQstatus(conn) != CONNECTION_OK) c_.broken = true;
      return false;
    }
    it = c_.prepared.emplace(sql_, name).first;
  }
  // These pointers borrow from values_, which must not change until PQexecPrepared returns. A null
  // pointer stands for SQL NULL.
  std::vector<const char*> values;
  std::vector<int> lengths;
  for (size_t i = 0; i < values_.size(); ++i) {
    values.push_back(nulls_[i] ? nullptr : values_[i].data());
    lengths.push_back(int(values_[i].size()));
  }
  // The last 0 asks for results as text, which is what i64() and text() expect.
  res_ = PQexecPrepared(conn, it->second.c_str(), int(values.size()), values.data(), lengths.data(),
                        formats_.data(), 0);
  const ExecStatusType st = PQresultStatus(res_);
  ok_ = st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK;
  if (!ok_) {
    // A violated constraint is an answer for the caller, so it is neither logged nor noted. Inside
    // a transaction PostgreSQL still refuses further statements until a rollback.
    constraint_ = IsUniqueOrForeignKey(res_);
    if (!constraint_) ReportPgError(sql_, res_, conn);
    if (PQstatus(conn) != CONNECTION_OK) c_.broken = true;
  }
  return ok_;
}

// Runs the statement if needed, then steps to the next row. False means either no more rows or a
// failure; ok() tells them apart. Columns may be read only after true.
bool PgQuery::row() {
  if (!ran_ && !done()) return false;
  if (!ok_) return false;
  ++at_;
  return at_ < PQntuples(res_);
}

int64_t PgQuery::affected() const {
  // PQcmdTuples gives an empty string for commands that count no rows, which becomes 0, as does a
  // missing result.
  const char* n = res_ ? PQcmdTuples(res_) : "";
  return *n ? std::strtoll(n, nullptr, 10) : 0;
}

int64_t PgQuery::i64(int col) const {
  const char* v = PQgetvalue(res_, at_, col);
  // SQL NULL arrives as an empty string and reads as 0; use null() where the difference matters.
  if (!v || !*v) return 0;
  if (*v == 't') return 1;  // booleans
  if (*v == 'f') return 0;
  return std::strtoll(v, nullptr, 10);
}

std::string PgQuery::text(int col) const {
  return std::string(PQgetvalue(res_, at_, col), size_t(PQgetlength(res_, at_, col)));
}

bool PgQuery::null(int col) const { return PQgetisnull(res_, at_, col) != 0; }

// For statements without parameters, such as BEGIN and COMMIT. Unlike PgQuery, it reports
// constraint violations as storage failures too.
bool PgExec(PgStore::Connection& c, const char* sql) {
  if (!c.conn || c.broken) {
    NoteStorageFailure();
    return false;
  }
  PGresult* r = PQexec(c.conn, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  if (!ok) {
    ReportPgError(sql, r, c.conn);
    if (PQstatus(c.conn) != CONNECTION_OK) c.broken = true;
  }
  PQclear(r);
  return ok;
}

PgTx::PgTx(PgStore::Connection& c, bool snapshot) : c_(c) {
  // With snapshot, the queries of the transaction see one state of the data and writes are
  // refused. Without it, under PostgreSQL's default level, a statement sees what was committed
  // before it began.
  begun_ = PgExec(c_, snapshot ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN");
}

PgTx::~PgTx() {
  // Leaving the scope without commit() undoes the work, so early returns need no cleanup. If even
  // ROLLBACK fails, the connection's state is unknown and it is replaced.
  if (begun_ && !done_ && !PgExec(c_, "ROLLBACK")) c_.broken = true;
}

bool PgTx::commit() {
  if (!begun_ || done_) return false;
  // Set before COMMIT is sent, so the destructor does not follow it with a ROLLBACK. Call commit()
  // only after the statements succeeded: PostgreSQL ends a failed transaction with a rollback and
  // reports no error.
  done_ = true;
  // When the connection breaks during COMMIT nobody knows whether it took: a failure, never
  // a success we cannot vouch for.
  return PgExec(c_, "COMMIT");
}

namespace {

bool ApplyPgMigrations(PgStore::Connection& c, const std::vector<Migration>& migrations, std::string& error) {
  // Versions must rise strictly, because the last entry is taken as the newest and the loop below
  // runs in list order. Versions 1, 2, 2 stop at the third entry, before the database is touched.
  for (size_t i = 1; i < migrations.size(); ++i) {
    if (migrations[i].version <= migrations[i - 1].version) {
      error = std::string("migrations out of order at ") + migrations[i].name;
      return false;
    }
  }
  // Puts the server's message into error for the caller, where PgExec would send it to stderr.
  auto exec = [&](const char* sql) {
    PGresult* r = PQexec(c.conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) {
      error = PQresultErrorMessage(r);
      while (!error.empty() && error.back() == '\n') error.pop_back();
    }
    PQclear(r);
    return ok;
  };
  // Processes that start together take turns; the lock goes with the session.
  if (!exec("SELECT pg_advisory_lock(7461001)")) return false;
  // Created after the lock is held, so every later return releases it. That has to be explicit: a
  // session lock outlasts COMMIT and ROLLBACK, and this connection goes on to serve the pool.
  struct Unlock {
    PGconn* conn;
    ~Unlock() { PQclear(PQexec(conn, "SELECT pg_advisory_unlock(7461001)")); }
  } unlock{c.conn};
  if (!exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
            " version BIGINT PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)"))
    return false;
  int64_t current = -1;
  {
    // An empty table counts as version 0, so a migration needs a version above 0 to run.
    PgQuery q(c, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (!q.row()) {
      error = "cannot read the schema version";
      return false;
    }
    current = q.i64(0);
  }
  const int newest = migrations.empty() ? 0 : migrations.back().version;
  // An older program must not work on a schema it does not know: a database at 5 stops a program
  // whose newest migration is 4.
  if (current > newest) {
    error = "the database is at schema version " + std::to_string(current) +
            ", newer than this program knows (" + std::to_string(newest) + ")";
    return false;
  }
  for (const Migration& m : migrations) {
    if (m.version <= current) continue;
    if (!exec("BEGIN")) return false;
    // The schema change and its version row commit together, so a migration that fails leaves
    // neither and is tried again at the next start. The statement timeout set in Connect applies
    // here too.
    bool ok = exec(m.sql);
    if (ok) {
      PgQuery q(c,
                "INSERT INTO schema_migrations(version, name, applied_at) "
                "VALUES ($1, $2, extract(epoch FROM now())::bigint)");
      q.bind(int64_t(m.version)).bind(std::string(m.name));
      ok = q.done();
      // PgQuery has already sent the details to stderr, so error gets a short text.
      if (!ok) error = "cannot record the version";
    }
    if (ok) ok = exec("COMMIT");
    if (!ok) {
      std::string why = error;
      // Undoes the failed migration only; those before it have committed and stay.
      PQclear(PQexec(c.conn, "ROLLBACK"));
      error = std::string("migration ") + m.name + " failed: " + why;
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<PgStore> PgStore::Open(const std::string& url, int connections, std::string& error,
                                       const std::vector<Migration>* migrations) {
  std::unique_ptr<PgStore> store(new PgStore());
  store->url_ = url;
  auto first = std::make_unique<Connection>();
  first->conn = Connect(url, error);
  if (!first->conn) {
    error = "cannot reach the database: " + error;
    return nullptr;
  }
  // Migrations run on this one connection before the pool is filled. Returning null below destroys
  // the store and closes the connection.
  if (!ApplyPgMigrations(*first, migrations ? *migrations : BuiltInPgMigrations(), error)) {
    error = "database: " + error;
    return nullptr;
  }
  // all_ owns the connections and idle_ only points at them, so leases must end before the store
  // does.
  store->idle_.push_back(first.get());
  store->all_.push_back(std::move(first));
  // The rest connect on first use, so a start does not wait for a whole pool.
  for (int i = 1; i < connections; ++i) {
    auto more = std::make_unique<Connection>();
    // This mark makes Lease connect. With connections = 16 the pool starts with one live
    // connection and 15 marked ones; a value below 2 leaves just the first.
    more->broken = true;
    store->idle_.push_back(more.get());
    store->all_.push_back(std::move(more));
  }
  return store;
}

PgStore::~PgStore() = default;

bool PgStore::Ping() {
  // The health check has a connection of its own, so it answers even when the pool is exhausted
  // and does not add to the wait count. The mutex lets one check run at a time.
  std::lock_guard lock(healthMutex_);
  if (!health_) health_ = std::make_unique<Connection>();
  Connection& c = *health_;
  if (c.broken || !c.conn || PQstatus(c.conn) != CONNECTION_OK) {
    std::string error;
    PQfinish(c.conn);
    c.prepared.clear();
    c.conn = Connect(url_, error);
    c.broken = c.conn == nullptr;
    if (c.broken) return false;
  }
  // PQstatus knows only what the client last saw, so a real round trip is needed. If the server
  // restarted meanwhile, this query fails and marks the connection, and the next Ping reconnects.
  PgQuery q(c, "SELECT 1");
  return q.row();
}

PoolUse PgStore::Pool() {
  std::lock_guard lock(mutex_);
  // Both sizes are read under one lock and so fit together: 16 connections with 13 idle give 3 in
  // use.
  return {int(all_.size()), int(all_.size() - idle_.size()), waits_.load()};
}

// ---- accounts -------------------------------------------------------------------------

StoreStatus PgStore::CreateAccount(const std::string& uniqid, const std::string& secretHash,
                                   const std::string& keyword, const ClientInfo& info, int64_t now) {
  Lease c(*this);
  PgQuery s(*c,
            "INSERT INTO accounts(uniqid, secret_hash, keyword, created_at, appver, appvc, country, "
            "language, market) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)");
  s.bind(uniqid).bindBytes(secretHash).bind(keyword).bind(now).bind(info.appver);
  s.bind(info.appvc).bind(info.country).bind(info.language).bind(info.market);
  if (s.done()) return StoreStatus::Ok;
  // The insert itself finds a taken uniqid or hash. Looking first would leave a gap in which two
  // sign-ups could both find it free.
  return s.constraint() ? StoreStatus::Conflict : StoreStatus::Error;
}

namespace {

// Expects the columns id, uniqid, level, country in this order, so both callers' SELECT lists must
// match. A failed query also gives nothing, but leaves the failure note.
std::optional<Account> ReadAccount(PgQuery& s) {
  if (!s.row()) return std::nullopt;
  Account a;
  a.id = s.i64(0);
  a.uniqid = s.text(1);
  a.level = int(s.i64(2));
  a.country = s.text(3);
  return a;
}

}  // namespace

std::optional<Account> PgStore::FindAccountBySecretHash(const std::string& secretHash) {
  Lease c(*this);
  PgQuery s(*c, "SELECT id, uniqid, level, country FROM accounts WHERE secret_hash = $1");
  s.bindBytes(secretHash);
  return ReadAccount(s);
}

std::optional<Account> PgStore::FindAccount(const std::string& uniqid) {
  Lease c(*this);
  PgQuery s(*c, "SELECT id, uniqid, level, country FROM accounts WHERE uniqid = $1");
  s.bind(uniqid);
  return ReadAccount(s);
}

StoreStatus PgStore::RecordLogin(int64_t account, const ClientInfo& info, int64_t now) {
  Lease c(*this);
  PgQuery s(*c,
            "UPDATE accounts SET last_login_at = $1, appver = $2, appvc = $3, country = $4, language = $5, "
            "market = $6 WHERE id = $7");
  s.bind(now).bind(info.appver).bind(info.appvc).bind(info.country);
  s.bind(info.language).bind(info.market).bind(account);
  // An UPDATE that matches no row still succeeds, so Ok does not prove that the account exists.
  // The same holds for the three setters below.
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::SetSummary(int64_t account, const Summary& v) {
  Lease c(*this);
  PgQuery s(*c,
            "UPDATE accounts SET level = $1, stars = $2, gold = $3, port_count = $4, ship_count = $5 "
            "WHERE id = $6");
  s.bind(v.level).bind(v.stars).bind(v.gold).bind(v.ports).bind(v.ships).bind(account);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::SetPushToken(int64_t account, const std::string& token, const std::string& timezone,
                                  const std::string& package) {
  Lease c(*this);
  PgQuery s(*c, "UPDATE accounts SET push_token = $1, timezone = $2, package_name = $3 WHERE id = $4");
  s.bind(token).bind(timezone).bind(package).bind(account);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::SetPing(int64_t account, int64_t pingMs, const std::string& timezone) {
  Lease c(*this);
  // SetPushToken writes the same timezone column, so the later call wins.
  PgQuery s(*c, "UPDATE accounts SET ping_ms = $1, timezone = $2 WHERE id = $3");
  s.bind(pingMs).bind(timezone).bind(account);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

// ---- cloud ids and saves ----------------------------------------------------------------

namespace {

// Inside a transaction: binds an unbound id to the account, then tells whose it is. A
// concurrent first bind of the same id waits at the insert and then finds the winner.
StoreStatus BindLocked(PgStore::Connection& c, const std::string& cloudId, int64_t account, int64_t socialType,
                       int64_t now) {
  PgQuery ins(c,
              "INSERT INTO cloud_ids(cloud_id, account_id, social_type, bound_at) VALUES ($1, $2, $3, $4) "
              "ON CONFLICT (cloud_id) DO NOTHING");
  // A taken id is skipped rather than raised as an error, which would spoil the caller's
  // transaction.
  ins.bind(cloudId).bind(account).bind(socialType).bind(now);
  if (!ins.done()) return StoreStatus::Error;
  // A separate statement gets a fresh snapshot and so sees a row another transaction has just
  // committed. If account 7 holds the id and 9 asks, 9 gets Forbidden.
  PgQuery owner(c, "SELECT account_id FROM cloud_ids WHERE cloud_id = $1");
  owner.bind(cloudId);
  if (!owner.row()) return StoreStatus::Error;
  if (owner.i64(0) != account) return StoreStatus::Forbidden;
  // Type 0 leaves the stored type as it is, so a plain save upload does not erase one set earlier.
  if (socialType != 0) {
    PgQuery up(c, "UPDATE cloud_ids SET social_type = $1 WHERE cloud_id = $2");
    up.bind(socialType).bind(cloudId);
    if (!up.done()) return StoreStatus::Error;
  }
  return StoreStatus::Ok;
}

}  // namespace

StoreStatus PgStore::BindCloudId(const std::string& cloudId, int64_t account, int64_t socialType, int64_t now) {
  Lease c(*this);
  // Declared after the lease, so it is destroyed first and the connection goes back with no
  // transaction open.
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  StoreStatus st = BindLocked(*c, cloudId, account, socialType, now);
  // Forbidden and Error skip the commit, and tx rolls back.
  if (st == StoreStatus::Ok && !tx.commit()) return StoreStatus::Error;
  return st;
}

std::optional<int64_t> PgStore::CloudIdOwner(const std::string& cloudId) {
  Lease c(*this);
  PgQuery s(*c, "SELECT account_id FROM cloud_ids WHERE cloud_id = $1");
  s.bind(cloudId);
  if (!s.row()) return std::nullopt;
  return s.i64(0);
}

StoreStatus PgStore::PutCloudSave(int64_t account, const std::string& cloudId, const std::string& keyword,
                                  const CloudSave& save) {
  Lease c(*this);
  // One statement: bind the id when it is free, and write the save only when the id is (now)
  // the caller's. The answer says which of the three it was.
  PgQuery s(*c,
            "WITH bound AS (INSERT INTO cloud_ids(cloud_id, account_id, social_type, bound_at) "
            "  VALUES ($1, $2, 0, $5) ON CONFLICT (cloud_id) DO NOTHING RETURNING account_id), "
            "owner AS (SELECT account_id FROM bound UNION ALL "
            "  SELECT account_id FROM cloud_ids WHERE cloud_id = $1), "
            "saved AS (INSERT INTO cloud_saves(cloud_id, keyword, version, payload, updated_at) "
            "  SELECT $1, $3, $4, $6, $5 WHERE (SELECT account_id FROM owner LIMIT 1) = $2 "
            "  ON CONFLICT (cloud_id, keyword) DO UPDATE SET version = excluded.version, "
            "  payload = excluded.payload, updated_at = excluded.updated_at RETURNING 1) "
            "SELECT (SELECT account_id FROM owner LIMIT 1), (SELECT COUNT(*) FROM saved)");
  // The bind order follows the numbers, not the columns: $5 is the time for both tables and $6 the
  // payload. The parts of the statement share one snapshot, so a newly bound id shows up only
  // through RETURNING, which is why owner joins bound with the table.
  s.bind(cloudId).bind(account).bind(keyword).bind(save.version).bind(save.updatedAt).bind(save.payload);
  if (!s.row()) return StoreStatus::Error;
  // A null owner means that the insert met a taken id which the snapshot could not see.
  if (!s.null(0)) {
    if (s.i64(0) != account) return StoreStatus::Forbidden;
    // The upsert returns a row whether it inserted or updated, so a stored save counts exactly 1.
    return s.i64(1) == 1 ? StoreStatus::Ok : StoreStatus::Error;
  }
  // Another first upload under this id committed while the statement ran, unseen by its
  // snapshot: the same steps again, one statement each, see it.
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  StoreStatus st = BindLocked(*c, cloudId, account, 0, save.updatedAt);
  if (st != StoreStatus::Ok) return st;
  PgQuery up(*c,
             "INSERT INTO cloud_saves(cloud_id, keyword, version, payload, updated_at) VALUES ($1, $2, $3, $4, $5) "
             "ON CONFLICT (cloud_id, keyword) DO UPDATE SET version = excluded.version, "
             "payload = excluded.payload, updated_at = excluded.updated_at");
  up.bind(cloudId).bind(keyword).bind(save.version).bind(save.payload).bind(save.updatedAt);
  // The order matters: commit() is reached only when the upsert succeeded; otherwise the new
  // binding is rolled back with it.
  return up.done() && tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::GetCloudSave(int64_t account, const std::string& cloudId, const std::string& keyword,
                                  CloudSave& out) {
  Lease c(*this);
  PgQuery s(*c,
            "SELECT i.account_id, s.version, s.payload, s.updated_at FROM cloud_ids i "
            "LEFT JOIN cloud_saves s ON s.cloud_id = i.cloud_id AND s.keyword = $1 WHERE i.cloud_id = $2");
  s.bind(keyword).bind(cloudId);
  // The LEFT JOIN gives a row for any bound id, even one without a save, so no row means that the
  // id is unbound.
  if (!s.row()) return s.ok() ? StoreStatus::NotFound : StoreStatus::Error;
  // Checked before the save is looked at, so another account gets Forbidden whether or not a save
  // exists.
  if (s.i64(0) != account) return StoreStatus::Forbidden;
  // For the owner, a null payload means that the join found no save under this keyword. out is
  // left untouched unless the answer is Ok.
  if (s.null(2)) return StoreStatus::NotFound;
  out.version = s.i64(1);
  out.payload = s.text(2);
  out.updatedAt = s.i64(3);
  return StoreStatus::Ok;
}

// ---- player cards and social ids ----------------------------------------------------------

StoreStatus PgStore::PutPlayerCard(int64_t account, const std::string& keyword, const std::string& data,
                                   int64_t now) {
  Lease c(*this);
  PgQuery s(*c,
            "INSERT INTO player_cards(account_id, keyword, data, updated_at) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (account_id, keyword) DO UPDATE SET data = excluded.data, "
            "updated_at = excluded.updated_at");
  // A second card under the same account and keyword replaces the first.
  s.bind(account).bind(keyword).bind(data).bind(now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::GetPlayerCard(const std::string& uniqid, const std::string& keyword, std::string& out) {
  Lease c(*this);
  PgQuery s(*c,
            "SELECT p.data FROM player_cards p JOIN accounts a ON a.id = p.account_id "
            "WHERE a.uniqid = $1 AND p.keyword = $2");
  s.bind(uniqid).bind(keyword);
  // An unknown uniqid and a player without a card under this keyword look the same here: NotFound.
  if (!s.row()) return s.ok() ? StoreStatus::NotFound : StoreStatus::Error;
  out = s.text(0);
  return StoreStatus::Ok;
}

std::vector<SocialMatch> PgStore::FindSocialIds(int64_t socialType, const std::vector<std::string>& ids) {
  std::vector<SocialMatch> found;
  Lease c(*this);
  // One lease serves the whole list, and the statement is prepared once and reused. Matches follow
  // the order of ids, an id given twice is found twice, and an empty list runs no query.
  for (const std::string& id : ids) {
    PgQuery s(*c,
              "SELECT a.uniqid, a.level FROM cloud_ids i JOIN accounts a ON a.id = i.account_id "
              "WHERE i.cloud_id = $1 AND i.social_type = $2");
    s.bind(id).bind(socialType);
    // Ids without a match are left out. A failed lookup is skipped as well, but its note tells the
    // server that the list is incomplete.
    if (s.row()) found.push_back({id, s.text(0), socialType, s.i64(1)});
  }
  return found;
}

}  // namespace hvserver
