// The social service and the operators' tools of the SQLite store.
#include <algorithm>

#include "server/store_sqlite_internal.h"

namespace hvserver {
namespace {

// Extended result codes keep the primary code in their low byte, so the mask works whether or not
// they are enabled. For example, SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19,
// SQLITE_CONSTRAINT.
bool IsConstraint(int rc) { return (rc & 0xff) == SQLITE_CONSTRAINT; }

// Reads by position, so every query passed here must select account id, uniqid, social id, name,
// invite code and level in that order. The four queries in this source that use it have to change
// together with it.
SocialProfile ReadProfile(const Stmt& s) {
  SocialProfile p;
  p.account = s.i64(0);
  p.uniqid = s.text(1);
  p.socialId = s.text(2);
  p.name = s.text(3);
  p.inviteCode = s.text(4);
  p.level = s.i64(5);
  return p;
}

}  // namespace

// Tries the update first and inserts only when no row matched. The profile is then read back
// inside the same transaction, so out carries the ids really stored, which for an existing profile
// are not the candidates passed in.
StoreStatus SqliteStore::SetSocialProfile(int64_t account, const std::string& name, const std::string& newSocialId,
                                          const std::string& newInviteCode, int64_t now, SocialProfile& out) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  {
    Stmt up(*c, "UPDATE social_profiles SET name = ? WHERE account_id = ?");
    up.bind(1, name).bind(2, account);
    if (!up.done()) return StoreStatus::Error;
  }
  // SQLite counts the rows an UPDATE matches, even when the value stays the same, so saving an
  // unchanged name gives 1 and does not fall into the insert. Nothing else may write on this
  // connection between the update and this test.
  if (sqlite3_changes(c.db()) == 0) {
    Stmt ins(*c,
             "INSERT INTO social_profiles(account_id, social_id, name, invite_code, created_at) "
             "VALUES (?, ?, ?, ?, ?)");
    ins.bind(1, account).bind(2, newSocialId).bind(3, name).bind(4, newInviteCode).bind(5, now);
    if (!ins.done()) return IsConstraint(ins.rc()) ? StoreStatus::Conflict : StoreStatus::Error;
    // The new social id is also entered in cloud_ids as belonging to this account. If that id is
    // already bound there, the Conflict return rolls back the profile row as well, so neither
    // table keeps half of the pair.
    Stmt bind(*c, "INSERT INTO cloud_ids(cloud_id, account_id, social_type, bound_at) VALUES (?, ?, 10, ?)");
    bind.bind(1, newSocialId).bind(2, account).bind(3, now);
    if (!bind.done()) return IsConstraint(bind.rc()) ? StoreStatus::Conflict : StoreStatus::Error;
  }
  Stmt get(*c,
           "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
           "FROM social_profiles p JOIN accounts a ON a.id = p.account_id WHERE p.account_id = ?");
  get.bind(1, account);
  if (!get.row()) return StoreStatus::Error;
  out = ReadProfile(get);
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// nullopt covers both an account without a profile and a failed query.
std::optional<SocialProfile> SqliteStore::GetSocialProfile(int64_t account) {
  Lease c(*this);
  Stmt s(*c,
         "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
         "FROM social_profiles p JOIN accounts a ON a.id = p.account_id WHERE p.account_id = ?");
  s.bind(1, account);
  if (!s.row()) return std::nullopt;
  return ReadProfile(s);
}

// Matches the code exactly as passed; any trimming or change of case is up to the caller. As in
// GetSocialProfile, a failed query looks the same as no match.
std::optional<SocialProfile> SqliteStore::FindSocialProfileByCode(const std::string& code) {
  Lease c(*this);
  Stmt s(*c,
         "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
         "FROM social_profiles p JOIN accounts a ON a.id = p.account_id WHERE p.invite_code = ?");
  s.bind(1, code);
  if (!s.row()) return std::nullopt;
  return ReadProfile(s);
}

// Friendship is stored as two rows, one for each direction, because ListFriends looks only at
// account_id. For accounts 3 and 8 the rows are (3, 8) and (8, 3), and the transaction keeps one
// from being stored without the other.
StoreStatus SqliteStore::AddFriends(int64_t a, int64_t b, int64_t now) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    // OR IGNORE skips a row that clashes with a stored one instead of failing, so adding an
    // existing friend again still ends in Ok and leaves the old row as it was.
    Stmt s(*c, "INSERT OR IGNORE INTO social_friends(account_id, friend_id, added_at) VALUES (?, ?, ?)");
    s.bind(1, from).bind(2, to).bind(3, now);
    if (!s.done()) return StoreStatus::Error;
  }
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// The inner join leaves out friends who have no social profile. Friends added in the same instant
// are ordered by friend_id, which keeps the order stable between calls.
std::vector<SocialProfile> SqliteStore::ListFriends(int64_t account, int limit) {
  std::vector<SocialProfile> out;
  Lease c(*this);
  Stmt s(*c,
         "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
         "FROM social_friends f JOIN social_profiles p ON p.account_id = f.friend_id "
         "JOIN accounts a ON a.id = f.friend_id WHERE f.account_id = ? ORDER BY f.added_at, f.friend_id LIMIT ?");
  s.bind(1, account).bind(2, limit);
  while (s.row()) out.push_back(ReadProfile(s));
  return out;
}

// ---- operators' tools ----

StoreStatus SqliteStore::AddNotice(const Notice& n, const std::string& language, int64_t startsAt, int64_t endsAt,
                                   int64_t& no) {
  // A single INSERT commits by itself, so no Tx is needed. The lease must last until the row id is
  // read, since SQLite keeps the last id per connection.
  Lease c(*this);
  Stmt s(*c,
         "INSERT INTO notices(notice_type, contents, image_url, link_url, language, starts_at, ends_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, n.type).bind(2, n.contents).bind(3, n.imageUrl).bind(4, n.linkUrl).bind(5, language);
  s.bind(6, startsAt).bind(7, endsAt);
  if (!s.done()) return StoreStatus::Error;
  no = sqlite3_last_insert_rowid(c.db());
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::AddAd(const Ad& ad, int64_t& no) {
  Lease c(*this);
  // The active flag is not set here, so the column's default decides whether ListAds shows the new
  // ad.
  Stmt s(*c, "INSERT INTO ads(ad_type, banner_url, link_url, admob_key) VALUES (?, ?, ?, ?)");
  s.bind(1, ad.type).bind(2, ad.bannerUrl).bind(3, ad.linkUrl).bind(4, ad.admobKey);
  if (!s.done()) return StoreStatus::Error;
  no = sqlite3_last_insert_rowid(c.db());
  return StoreStatus::Ok;
}

StoreStatus SqliteStore::AddGift(const Gift& g, const std::string& targetUniqid, int64_t startsAt, int64_t endsAt,
                                 int64_t& no) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  // Stays empty for a gift to everyone and is then stored as NULL, which ListGifts and ClaimGift
  // accept for any account.
  std::optional<int64_t> target;
  if (!targetUniqid.empty()) {
    Stmt who(*c, "SELECT id FROM accounts WHERE uniqid = ?");
    who.bind(1, targetUniqid);
    // An unknown uniqid must stop here; going on with an empty target would offer the gift to
    // every account.
    if (!who.row()) return who.rc() == SQLITE_DONE ? StoreStatus::NotFound : StoreStatus::Error;
    target = who.i64(0);
  }
  Stmt s(*c,
         "INSERT INTO gifts(target_id, sender, item_id, item_count, message, starts_at, ends_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)");
  if (target) {
    s.bind(1, *target);
  } else {
    s.bindNull(1);
  }
  s.bind(2, g.sender).bind(3, g.itemId).bind(4, g.itemCount).bind(5, g.message).bind(6, startsAt).bind(7, endsAt);
  if (!s.done()) return StoreStatus::Error;
  no = sqlite3_last_insert_rowid(c.db());
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// Stores the coupon and its first code as two rows in one transaction, so a refused code leaves no
// coupon behind without one.
StoreStatus SqliteStore::AddCoupon(const Coupon& cp, const std::string& code, int64_t maxUses, int64_t startsAt,
                                   int64_t endsAt, int64_t& no) {
  Lease c(*this);
  Tx tx(c.db());
  if (!tx.ok()) return StoreStatus::Error;
  {
    Stmt s(*c,
           "INSERT INTO coupons(item_id, item_count, message, link_url, image_url, starts_at, ends_at) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, cp.itemId).bind(2, cp.itemCount).bind(3, cp.message).bind(4, cp.linkUrl).bind(5, cp.imageUrl);
    s.bind(6, startsAt).bind(7, endsAt);
    if (!s.done()) return StoreStatus::Error;
  }
  // Read before the next INSERT, which can replace the connection's last row id. The code row
  // needs this number to point at its coupon.
  no = sqlite3_last_insert_rowid(c.db());
  Stmt k(*c, "INSERT INTO coupon_codes(code, coupon_no, max_uses) VALUES (?, ?, ?)");
  k.bind(1, code).bind(2, no).bind(3, maxUses);
  // A constraint failure, such as a code already in use, is told apart from a storage failure so
  // the operator can pick another code. The coupon row above is rolled back in both cases.
  if (!k.done()) return IsConstraint(k.rc()) ? StoreStatus::Conflict : StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// Lists the newest accounts first. The left join keeps accounts that have no social profile, and
// COALESCE gives them a text name instead of NULL.
std::vector<PlayerInfo> SqliteStore::ListPlayers(int64_t offset, int64_t limit) {
  std::vector<PlayerInfo> out;
  Lease c(*this);
  Stmt s(*c,
         "SELECT a.uniqid, a.country, COALESCE(p.name, ''), a.level, a.gold, a.stars, a.created_at, "
         "a.last_login_at FROM accounts a LEFT JOIN social_profiles p ON p.account_id = a.id "
         "ORDER BY a.id DESC LIMIT ? OFFSET ?");
  // SQLite takes a negative LIMIT as no limit at all, so the value is clamped: -1 gives 0 rows and
  // 20000 gives 10000. A negative offset starts at the first row.
  s.bind(1, std::clamp<int64_t>(limit, 0, 10000)).bind(2, std::max<int64_t>(offset, 0));
  while (s.row()) {
    PlayerInfo p;
    p.uniqid = s.text(0);
    p.country = s.text(1);
    p.socialName = s.text(2);
    p.level = s.i64(3);
    p.gold = s.i64(4);
    p.stars = s.i64(5);
    p.createdAt = s.i64(6);
    p.lastLoginAt = s.i64(7);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace hvserver
