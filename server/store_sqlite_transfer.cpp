// Moving a company to another computer, in the SQLite store.
#include "server/sha256.h"
#include "server/store_sqlite_internal.h"

namespace hvserver {

StoreStatus SqliteStore::OwnCloudId(int64_t account, const std::string& fresh, int64_t now, std::string& cloudId) {
  Lease c(*this);
  // The write lock is taken before the lookup, so no other connection can bind an id for this
  // account between the SELECT and the INSERT.
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  {
    // The type 20 here must match the one in the INSERT below, or the next call would miss the row
    // and try to add another.
    Stmt get(*c, "SELECT cloud_id FROM cloud_ids WHERE account_id = ? AND social_type = 20");
    get.bind(1, account);
    if (get.row()) {
      cloudId = get.text(0);
      return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
    }
  }
  Stmt ins(*c, "INSERT INTO cloud_ids(cloud_id, account_id, social_type, bound_at) VALUES (?, ?, 20, ?)");
  ins.bind(1, fresh).bind(2, account).bind(3, now);
  // The low byte of an extended result code is the primary code: 2067 (unique constraint) & 0xff
  // gives 19, SQLITE_CONSTRAINT.
  if (!ins.done()) return (ins.rc() & 0xff) == SQLITE_CONSTRAINT ? StoreStatus::Conflict : StoreStatus::Error;
  cloudId = fresh;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::PutTransferCode(int64_t account, const std::string& codeHash, int64_t expiresAt,
                                         int64_t attempts, int64_t now) {
  Lease c(*this);
  // A single statement is atomic in SQLite by itself, so no Tx is needed.
  Stmt s(*c,
         "INSERT INTO transfer_codes(account_id, code_hash, expires_at, attempts_left, created_at) "
         "VALUES (?, ?, ?, ?, ?) ON CONFLICT(account_id) DO UPDATE SET code_hash = excluded.code_hash, "
         "expires_at = excluded.expires_at, attempts_left = excluded.attempts_left, created_at = excluded.created_at");
  s.bind(1, account).bindBlob(2, codeHash).bind(3, expiresAt).bind(4, attempts).bind(5, now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::UseTransferCode(const std::string& uniqid, const std::string& codeHash,
                                         const std::string& newSecretHash, int64_t now, Account& account) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  std::string kept;
  {
    Stmt get(*c,
             "SELECT a.id, a.uniqid, a.level, a.country, t.code_hash FROM accounts a "
             "JOIN transfer_codes t ON t.account_id = a.id WHERE a.uniqid = ? AND t.expires_at > ? "
             "AND t.attempts_left > 0");
    get.bind(1, uniqid).bind(2, now);
    // An unknown uniqid, an absent code, an expired one and one without attempts all end here
    // alike. The expiry is exclusive: a code with expires_at 100 is refused when now is 100.
    if (!get.row()) return StoreStatus::NotFound;
    account.id = get.i64(0);
    account.uniqid = get.text(1);
    account.level = int(get.i64(2));
    account.country = get.text(3);
    kept = get.text(4);
  }
  // The hash is compared here and not in the WHERE clause, so that a wrong code can be told from
  // an absent one and counted.
  if (!ConstantTimeEqual(kept, codeHash)) {
    Stmt miss(*c,
              "UPDATE transfer_codes SET attempts_left = attempts_left - 1 WHERE account_id = ?");
    miss.bind(1, account.id);
    if (!miss.done()) return StoreStatus::Error;
    Stmt end(*c, "DELETE FROM transfer_codes WHERE account_id = ? AND attempts_left <= 0");
    end.bind(1, account.id);
    if (!end.done()) return StoreStatus::Error;
    // A miss must commit, or the rollback would restore the attempt. With 3 attempts the count
    // goes 3, 2, 1, and the third miss brings it to 0 and deletes the row.
    return tx.commit() ? StoreStatus::Forbidden : StoreStatus::Error;
  }
  {
    // Deleting the code makes it work once. It shares the transaction with the new secret, so if a
    // later step fails the code is still there.
    Stmt used(*c, "DELETE FROM transfer_codes WHERE account_id = ?");
    used.bind(1, account.id);
    if (!used.done()) return StoreStatus::Error;
  }
  Stmt secret(*c, "UPDATE accounts SET secret_hash = ? WHERE id = ?");
  secret.bindBlob(1, newSecretHash).bind(2, account.id);
  if (!secret.done()) return (secret.rc() & 0xff) == SQLITE_CONSTRAINT ? StoreStatus::Conflict : StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

}  // namespace hvserver
