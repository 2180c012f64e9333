// Moving a company to another computer, in the PostgreSQL store.
#include "server/sha256.h"
#include "server/store_pg_internal.h"

namespace hvserver {
namespace {

// Each byte becomes two lowercase digits, high half first, so 0x1f gives "1f". That is the form
// encode(..., 'hex') returns in UseTransferCode, and the two strings are compared there. The loop
// variable must be unsigned: a negative char would index before the table.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

// Gives back the id already stored under social_type 20, or else stores fresh as that id. cloudId
// is written only after a successful commit, so on any other status the caller's string is
// unchanged.
StoreStatus PgStore::OwnCloudId(int64_t account, const std::string& fresh, int64_t now, std::string& cloudId) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  {
    // Two first asks of one account take turns here, so it never gets two own ids.
    PgQuery lock(*c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE");
    lock.bind(account);
    if (!lock.row()) return StoreStatus::Error;
    PgQuery get(*c, "SELECT cloud_id FROM cloud_ids WHERE account_id = $1 AND social_type = 20");
    get.bind(account);
    if (get.row()) {
      const std::string id = get.text(0);
      if (!tx.commit()) return StoreStatus::Error;
      cloudId = id;
      return StoreStatus::Ok;
    }
    if (!get.ok()) return StoreStatus::Error;
  }
  PgQuery ins(*c, "INSERT INTO cloud_ids(cloud_id, account_id, social_type, bound_at) VALUES ($1, $2, 20, $3)");
  ins.bind(fresh).bind(account).bind(now);
  // A constraint failure is told apart from a storage error, so the caller can see that this fresh
  // id was refused.
  if (!ins.done()) return ins.constraint() ? StoreStatus::Conflict : StoreStatus::Error;
  if (!tx.commit()) return StoreStatus::Error;
  cloudId = fresh;
  return StoreStatus::Ok;
}

StoreStatus PgStore::PutTransferCode(int64_t account, const std::string& codeHash, int64_t expiresAt,
                                     int64_t attempts, int64_t now) {
  Lease c(*this);
  // An account has one code at a time. A second request overwrites hash, expiry and attempts
  // together, so the earlier code stops working and the count starts again.
  PgQuery s(*c,
            "INSERT INTO transfer_codes(account_id, code_hash, expires_at, attempts_left, created_at) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id) DO UPDATE SET code_hash = excluded.code_hash, "
            "expires_at = excluded.expires_at, attempts_left = excluded.attempts_left, created_at = excluded.created_at");
  s.bind(account).bindBytes(codeHash).bind(expiresAt).bind(attempts).bind(now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::UseTransferCode(const std::string& uniqid, const std::string& codeHash,
                                     const std::string& newSecretHash, int64_t now, Account& account) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  std::string kept;
  {
    // The code's row lock makes guesses from several processes count one by one.
    PgQuery get(*c,
                "SELECT a.id, a.uniqid, a.level, a.country, encode(t.code_hash, 'hex') FROM accounts a "
                "JOIN transfer_codes t ON t.account_id = a.id WHERE a.uniqid = $1 AND t.expires_at > $2 "
                "AND t.attempts_left > 0 FOR UPDATE OF t");
    // A code whose expires_at equals now no longer matches. Unknown uniqid, expired code and
    // used-up attempts all give NotFound.
    get.bind(uniqid).bind(now);
    if (!get.row()) return get.ok() ? StoreStatus::NotFound : StoreStatus::Error;
    // account is filled before the code is checked, so its content counts only when the result is
    // Ok.
    account.id = get.i64(0);
    account.uniqid = get.text(1);
    account.level = int(get.i64(2));
    account.country = get.text(3);
    kept = get.text(4);
  }
  if (!ConstantTimeEqual(kept, Hex(codeHash))) {
    PgQuery miss(*c, "UPDATE transfer_codes SET attempts_left = attempts_left - 1 WHERE account_id = $1");
    miss.bind(account.id);
    if (!miss.done()) return StoreStatus::Error;
    PgQuery end(*c, "DELETE FROM transfer_codes WHERE account_id = $1 AND attempts_left <= 0");
    end.bind(account.id);
    if (!end.done()) return StoreStatus::Error;
    // A wrong guess must be committed although the answer is a refusal, or the attempt would not
    // be counted. With attempts_left at 1, the update makes it 0, the delete removes the row, and
    // the next try gets NotFound.
    return tx.commit() ? StoreStatus::Forbidden : StoreStatus::Error;
  }
  {
    // The code works once: its removal and the new secret become final in the same commit.
    PgQuery used(*c, "DELETE FROM transfer_codes WHERE account_id = $1");
    used.bind(account.id);
    if (!used.done()) return StoreStatus::Error;
  }
  PgQuery secret(*c, "UPDATE accounts SET secret_hash = $1 WHERE id = $2");
  secret.bindBytes(newSecretHash).bind(account.id);
  if (!secret.done()) return secret.constraint() ? StoreStatus::Conflict : StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

}  // namespace hvserver
