// Operator content (notices, ads, gifts, coupons) and the logs of the SQLite store.
#include "server/store_sqlite_internal.h"

namespace hvserver {

// An empty list can mean either that nothing is live or that the query failed, since row() returns
// false for both. The same holds for the other List methods here. Each row is brace-initialised by
// position, so the order of the selected columns must follow the order of the struct's fields.
std::vector<Notice> SqliteStore::ListNotices(const std::string& language, int64_t now) {
  std::vector<Notice> list;
  Lease c(*this);
  Stmt s(*c,
         "SELECT notice_no, notice_type, contents, image_url, link_url FROM notices "
         "WHERE (language = '' OR language = ?1) AND starts_at <= ?2 AND (ends_at = 0 OR ends_at > ?2) "
         "ORDER BY notice_no LIMIT 50");
  // The numbered ?2 appears twice in the text but is bound once. With starts_at 100 and ends_at
  // 200, a notice shows for now from 100 to 199.
  s.bind(1, language).bind(2, now);
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.text(2), s.text(3), s.text(4)});
  return list;
}

std::vector<Ad> SqliteStore::ListAds() {
  std::vector<Ad> list;
  Lease c(*this);
  Stmt s(*c,
         "SELECT ad_no, ad_type, banner_url, link_url, admob_key FROM ads WHERE active != 0 "
         "ORDER BY ad_no LIMIT 50");
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.text(2), s.text(3), s.text(4)});
  return list;
}

// Claimed gifts are filtered out inside the query, before the LIMIT, so they never use up any of
// the 50 places and later gifts move up as earlier ones are claimed.
std::vector<Gift> SqliteStore::ListGifts(int64_t account, int64_t now) {
  std::vector<Gift> list;
  Lease c(*this);
  Stmt s(*c,
         "SELECT g.gift_no, g.item_id, g.item_count, g.sender, g.message FROM gifts g "
         "WHERE (g.target_id IS NULL OR g.target_id = ?1) AND g.starts_at <= ?2 "
         "AND (g.ends_at = 0 OR g.ends_at > ?2) "
         "AND NOT EXISTS (SELECT 1 FROM gift_claims k WHERE k.gift_no = g.gift_no AND k.account_id = ?1) "
         "ORDER BY g.gift_no LIMIT 50");
  s.bind(1, account).bind(2, now);
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.i64(2), s.text(3), s.text(4)});
  return list;
}

// The offer is checked again here because giftNo comes from the caller and may not be from a
// current list. Tx takes the write lock at the start, so no other connection can change the gift
// between the check and the insert.
StoreStatus SqliteStore::ClaimGift(int64_t account, int64_t giftNo, int64_t now) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  {
    Stmt offered(*c,
                 "SELECT 1 FROM gifts WHERE gift_no = ?1 AND (target_id IS NULL OR target_id = ?2) "
                 "AND starts_at <= ?3 AND (ends_at = 0 OR ends_at > ?3)");
    offered.bind(1, giftNo).bind(2, account).bind(3, now);
    // row() is false both at the end of the results and on an error; only rc() tells an absent
    // gift from a storage failure.
    if (!offered.row()) return offered.rc() == SQLITE_DONE ? StoreStatus::NotFound : StoreStatus::Error;
  }
  Stmt s(*c,
         "INSERT INTO gift_claims(gift_no, account_id, claimed_at) VALUES (?, ?, ?) "
         "ON CONFLICT(gift_no, account_id) DO NOTHING");
  s.bind(1, giftNo).bind(2, account).bind(3, now);
  if (!s.done()) return StoreStatus::Error;
  // DO NOTHING makes a repeated claim succeed without adding a row, so the change count is what
  // reveals it. The count belongs to the connection, which the lease keeps to this call.
  if (sqlite3_changes(c.db()) == 0) return StoreStatus::Used;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// The listed flag only affects this list. RedeemCoupon does not look at it, so an unlisted coupon
// can still be redeemed by its code.
std::vector<Coupon> SqliteStore::ListCoupons(int64_t now) {
  std::vector<Coupon> list;
  Lease c(*this);
  Stmt s(*c,
         "SELECT coupon_no, item_id, item_count, message, link_url, image_url FROM coupons "
         "WHERE listed != 0 AND starts_at <= ?1 AND (ends_at = 0 OR ends_at > ?1) "
         "ORDER BY coupon_no LIMIT 50");
  s.bind(1, now);
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.i64(2), s.text(3), s.text(4), s.text(5)});
  return list;
}

// Two limits apply: each code has its own use count, and an account can redeem a coupon once,
// whichever of its codes is used. The check, the redemption row and the count share one
// transaction, so they cannot drift apart.
StoreStatus SqliteStore::RedeemCoupon(int64_t account, const std::string& code, int64_t now,
                                      Coupon& reward) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  int64_t maxUses = 0, uses = 0;
  {
    Stmt s(*c,
           "SELECT k.coupon_no, k.max_uses, k.uses, c.item_id, c.item_count, c.message, c.link_url, "
           "c.image_url FROM coupon_codes k JOIN coupons c ON c.coupon_no = k.coupon_no "
           "WHERE k.code = ?1 AND c.starts_at <= ?2 AND (c.ends_at = 0 OR c.ends_at > ?2)");
    s.bind(1, code).bind(2, now);
    if (!s.row()) return s.rc() == SQLITE_DONE ? StoreStatus::NotFound : StoreStatus::Error;
    // Columns 1 and 2 are the code's limit and count, which is why the reward skips from column 0
    // to column 3.
    reward = {s.i64(0), s.i64(3), s.i64(4), s.text(5), s.text(6), s.text(7)};
    maxUses = s.i64(1);
    uses = s.i64(2);
  }
  // With max_uses 3 and uses 2 the redemption goes on and the count becomes 3; the next one stops
  // here. A limit of 0 skips the test.
  if (maxUses > 0 && uses >= maxUses) return StoreStatus::Used;
  Stmt taken(*c,
             "INSERT INTO coupon_redemptions(coupon_no, account_id, code, redeemed_at) VALUES (?, ?, ?, ?) "
             "ON CONFLICT(coupon_no, account_id) DO NOTHING");
  taken.bind(1, reward.no).bind(2, account).bind(3, code).bind(4, now);
  if (!taken.done()) return StoreStatus::Error;
  // Must come before the UPDATE below, which would replace the change count. Returning here leaves
  // uses untouched, so a repeat by the same account does not consume the code.
  if (sqlite3_changes(c.db()) == 0) return StoreStatus::Used;
  Stmt count(*c, "UPDATE coupon_codes SET uses = uses + 1 WHERE code = ?");
  count.bind(1, code);
  if (!count.done()) return StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::AddEventLog(const std::string& kind, int64_t number, int64_t account,
                                     int64_t now) {
  Lease c(*this);
  Stmt s(*c, "INSERT INTO event_log(kind, number, account_id, at) VALUES (?, ?, ?, ?)");
  s.bind(1, kind).bind(2, number);
  // An account of 0 or below means the event belongs to no account and is stored as NULL.
  if (account > 0) s.bind(3, account);
  else s.bindNull(3);
  s.bind(4, now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus SqliteStore::AddCurrencyLog(int64_t account, const CurrencyLog& l, int64_t now) {
  Lease c(*this);
  Stmt s(*c,
         "INSERT INTO currency_log(account_id, type, label, value, total, level, at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, account).bind(2, l.type).bind(3, l.label).bind(4, l.value).bind(5, l.total);
  s.bind(6, l.level).bind(7, now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

// Clears both logs in one transaction, so a failure in the second delete also restores the rows of
// the first. The bound is exclusive: with before 1000, an entry at 999 goes and one at 1000 stays.
StoreStatus SqliteStore::PruneLogs(int64_t before) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  Stmt a(*c, "DELETE FROM event_log WHERE at < ?");
  a.bind(1, before);
  Stmt b(*c, "DELETE FROM currency_log WHERE at < ?");
  b.bind(1, before);
  if (!a.done() || !b.done()) return StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

}  // namespace hvserver
