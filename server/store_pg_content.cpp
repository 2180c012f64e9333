// Operator content, logs, the social service and the operators' tools of the PostgreSQL store.
#include <algorithm>

#include "server/store_pg_internal.h"

namespace hvserver {

// Publishes operator content to players, records claims and log lines, and keeps social profiles
// and friend links, with no copy of them in memory. A method leases one connection, binds its
// values in $ order and turns rows into structs; changes of several steps run inside a PgTx, so an
// early return undoes them. The Add methods at the end write the rows that the List, ClaimGift and
// RedeemCoupon methods read. The Lease is declared before the queries so that they are destroyed
// while the connection is still held.
std::vector<Notice> PgStore::ListNotices(const std::string& language, int64_t now) {
  std::vector<Notice> list;
  Lease c(*this);
  // A notice with starts_at 100 and ends_at 200 is shown for now from 100 to 199; an ends_at of 0
  // sets no end. Gifts and coupons follow the same rule.
  PgQuery s(*c,
            "SELECT notice_no, notice_type, contents, image_url, link_url FROM notices "
            "WHERE (language = '' OR language = $1) AND starts_at <= $2 AND (ends_at = 0 OR ends_at > $2) "
            "ORDER BY notice_no LIMIT 50");
  s.bind(language).bind(now);
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.text(2), s.text(3), s.text(4)});
  return list;
}

std::vector<Ad> PgStore::ListAds() {
  std::vector<Ad> list;
  Lease c(*this);
  // Ads have no dates: one stays listed until its active column is set to 0.
  PgQuery s(*c,
            "SELECT ad_no, ad_type, banner_url, link_url, admob_key FROM ads WHERE active != 0 "
            "ORDER BY ad_no LIMIT 50");
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.text(2), s.text(3), s.text(4)});
  return list;
}

std::vector<Gift> PgStore::ListGifts(int64_t account, int64_t now) {
  std::vector<Gift> list;
  Lease c(*this);
  // A gift without a target_id is for everyone. NOT EXISTS drops what this account has claimed, so
  // a gift for everyone leaves one player's list and stays on the others'.
  PgQuery s(*c,
            "SELECT g.gift_no, g.item_id, g.item_count, g.sender, g.message FROM gifts g "
            "WHERE (g.target_id IS NULL OR g.target_id = $1) AND g.starts_at <= $2 "
            "AND (g.ends_at = 0 OR g.ends_at > $2) "
            "AND NOT EXISTS (SELECT 1 FROM gift_claims k WHERE k.gift_no = g.gift_no AND k.account_id = $1) "
            "ORDER BY g.gift_no LIMIT 50");
  s.bind(account).bind(now);
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.i64(2), s.text(3), s.text(4)});
  return list;
}

StoreStatus PgStore::ClaimGift(int64_t account, int64_t giftNo, int64_t now) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  {
    // The conditions of ListGifts are checked again, since the list a player saw may be old. A
    // gift that has ended or belongs to someone else gives NotFound.
    PgQuery offered(*c,
                    "SELECT 1 FROM gifts WHERE gift_no = $1 AND (target_id IS NULL OR target_id = $2) "
                    "AND starts_at <= $3 AND (ends_at = 0 OR ends_at > $3)");
    offered.bind(giftNo).bind(account).bind(now);
    if (!offered.row()) return offered.ok() ? StoreStatus::NotFound : StoreStatus::Error;
  }
  // The key (gift_no, account_id) lets one claim through: a second one running at the same time
  // waits for the first to commit, then inserts nothing and gives Used.
  PgQuery s(*c,
            "INSERT INTO gift_claims(gift_no, account_id, claimed_at) VALUES ($1, $2, $3) "
            "ON CONFLICT (gift_no, account_id) DO NOTHING");
  s.bind(giftNo).bind(account).bind(now);
  if (!s.done()) return StoreStatus::Error;
  if (s.affected() == 0) return StoreStatus::Used;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

std::vector<Coupon> PgStore::ListCoupons(int64_t now) {
  std::vector<Coupon> list;
  Lease c(*this);
  // Unlisted coupons are left out here but can still be redeemed, as RedeemCoupon does not look at
  // listed.
  PgQuery s(*c,
            "SELECT coupon_no, item_id, item_count, message, link_url, image_url FROM coupons "
            "WHERE listed != 0 AND starts_at <= $1 AND (ends_at = 0 OR ends_at > $1) "
            "ORDER BY coupon_no LIMIT 50");
  s.bind(now);
  while (s.row()) list.push_back({s.i64(0), s.i64(1), s.i64(2), s.text(3), s.text(4), s.text(5)});
  return list;
}

// Checks the code, records the redemption and counts the use in one transaction, so uses and
// coupon_redemptions move together. NotFound stands for an unknown code and for a coupon outside
// its dates.
StoreStatus PgStore::RedeemCoupon(int64_t account, const std::string& code, int64_t now, Coupon& reward) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  int64_t maxUses = 0, uses = 0;
  {
    // The code's row lock makes the use count exact when many players take it at once.
    PgQuery s(*c,
              "SELECT k.coupon_no, k.max_uses, k.uses, c.item_id, c.item_count, c.message, c.link_url, "
              "c.image_url FROM coupon_codes k JOIN coupons c ON c.coupon_no = k.coupon_no "
              "WHERE k.code = $1 AND c.starts_at <= $2 AND (c.ends_at = 0 OR c.ends_at > $2) FOR UPDATE OF k");
    s.bind(code).bind(now);
    if (!s.row()) return s.ok() ? StoreStatus::NotFound : StoreStatus::Error;
    // Columns 1 and 2 are the code's limit and count, so the reward takes 0 and then 3 to 7. It is
    // filled before the checks below and counts as given only with Ok.
    reward = {s.i64(0), s.i64(3), s.i64(4), s.text(5), s.text(6), s.text(7)};
    maxUses = s.i64(1);
    uses = s.i64(2);
  }
  // A maxUses of 0 or less sets no limit. With max_uses 3 and uses 2 the code passes and the count
  // becomes 3; the next player gets Used.
  if (maxUses > 0 && uses >= maxUses) return StoreStatus::Used;
  // Keyed by coupon and not by code: an account that redeemed one code gets Used for any other
  // code of the same coupon.
  PgQuery taken(*c,
                "INSERT INTO coupon_redemptions(coupon_no, account_id, code, redeemed_at) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (coupon_no, account_id) DO NOTHING");
  taken.bind(reward.no).bind(account).bind(code).bind(now);
  if (!taken.done()) return StoreStatus::Error;
  if (taken.affected() == 0) return StoreStatus::Used;
  PgQuery count(*c, "UPDATE coupon_codes SET uses = uses + 1 WHERE code = $1");
  count.bind(code);
  if (!count.done()) return StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::AddEventLog(const std::string& kind, int64_t number, int64_t account, int64_t now) {
  Lease c(*this);
  PgQuery s(*c, "INSERT INTO event_log(kind, number, account_id, at) VALUES ($1, $2, $3, $4)");
  s.bind(kind).bind(number);
  // An account of 0 or less is stored as NULL, a log line tied to no account.
  if (account > 0) s.bind(account);
  else s.bindNull();
  s.bind(now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

StoreStatus PgStore::AddCurrencyLog(int64_t account, const CurrencyLog& l, int64_t now) {
  Lease c(*this);
  PgQuery s(*c,
            "INSERT INTO currency_log(account_id, type, label, value, total, level, at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7)");
  s.bind(account).bind(l.type).bind(l.label).bind(l.value).bind(l.total).bind(l.level).bind(now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

// Deletes from both logs or from neither. Rows stamped exactly at the given time stay, as the
// comparison is strict.
StoreStatus PgStore::PruneLogs(int64_t before) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  PgQuery a(*c, "DELETE FROM event_log WHERE at < $1");
  a.bind(before);
  if (!a.done()) return StoreStatus::Error;
  PgQuery b(*c, "DELETE FROM currency_log WHERE at < $1");
  b.bind(before);
  if (!b.done()) return StoreStatus::Error;
  return tx.commit() ? StoreStatus::Ok : StoreStatus::Error;
}

// ---- the social service ----

namespace {

// Reads by position, so the statements used with it must select the same six columns in this
// order.
SocialProfile ReadProfile(const PgQuery& s) {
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

// Creates the profile on the first call and only renames it later; newSocialId and newInviteCode
// serve the creation alone. Conflict means the creation hit a unique or foreign key: nothing is
// kept then, and out is untouched.
StoreStatus PgStore::SetSocialProfile(int64_t account, const std::string& name, const std::string& newSocialId,
                                      const std::string& newInviteCode, int64_t now, SocialProfile& out) {
  Lease c(*this);
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  {
    // The row lock makes two first calls for one account take turns. Without it both could update
    // 0 rows and go on to insert; with it the second finds the profile and renames it.
    PgQuery lock(*c, "SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE");
    lock.bind(account);
    if (!lock.row()) return StoreStatus::Error;
  }
  PgQuery up(*c, "UPDATE social_profiles SET name = $1 WHERE account_id = $2");
  up.bind(name).bind(account);
  if (!up.done()) return StoreStatus::Error;
  if (up.affected() == 0) {
    PgQuery ins(*c,
                "INSERT INTO social_profiles(account_id, social_id, name, invite_code, created_at) "
                "VALUES ($1, $2, $3, $4, $5)");
    ins.bind(account).bind(newSocialId).bind(name).bind(newInviteCode).bind(now);
    if (!ins.done()) return ins.constraint() ? StoreStatus::Conflict : StoreStatus::Error;
    // The new social id becomes a cloud id of the account too. If cloud_ids refuses it, the
    // profile inserted above is rolled back with it.
    PgQuery bind(*c, "INSERT INTO cloud_ids(cloud_id, account_id, social_type, bound_at) VALUES ($1, $2, 10, $3)");
    bind.bind(newSocialId).bind(account).bind(now);
    if (!bind.done()) return bind.constraint() ? StoreStatus::Conflict : StoreStatus::Error;
  }
  // Read back because a rename keeps the stored ids, which differ from the arguments; uniqid and
  // level come from accounts.
  PgQuery get(*c,
              "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
              "FROM social_profiles p JOIN accounts a ON a.id = p.account_id WHERE p.account_id = $1");
  get.bind(account);
  if (!get.row()) return StoreStatus::Error;
  SocialProfile got = ReadProfile(get);
  if (!tx.commit()) return StoreStatus::Error;
  out = std::move(got);
  return StoreStatus::Ok;
}

std::optional<SocialProfile> PgStore::GetSocialProfile(int64_t account) {
  Lease c(*this);
  PgQuery s(*c,
            "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
            "FROM social_profiles p JOIN accounts a ON a.id = p.account_id WHERE p.account_id = $1");
  s.bind(account);
  if (!s.row()) return std::nullopt;
  return ReadProfile(s);
}

std::optional<SocialProfile> PgStore::FindSocialProfileByCode(const std::string& code) {
  Lease c(*this);
  PgQuery s(*c,
            "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
            "FROM social_profiles p JOIN accounts a ON a.id = p.account_id WHERE p.invite_code = $1");
  s.bind(code);
  if (!s.row()) return std::nullopt;
  return ReadProfile(s);
}

StoreStatus PgStore::AddFriends(int64_t a, int64_t b, int64_t now) {
  Lease c(*this);
  // Both directions go in with one statement, so a friendship is never half stored and ListFriends
  // needs to match account_id only. A pair already there keeps its added_at, and the result is
  // still Ok.
  PgQuery s(*c,
            "INSERT INTO social_friends(account_id, friend_id, added_at) VALUES ($1, $2, $3), ($2, $1, $3) "
            "ON CONFLICT DO NOTHING");
  s.bind(a).bind(b).bind(now);
  return s.done() ? StoreStatus::Ok : StoreStatus::Error;
}

std::vector<SocialProfile> PgStore::ListFriends(int64_t account, int limit) {
  std::vector<SocialProfile> out;
  Lease c(*this);
  // Friends added first come first, with friend_id settling ties. The inner join leaves out a
  // friend who has no social profile.
  PgQuery s(*c,
            "SELECT p.account_id, a.uniqid, p.social_id, p.name, p.invite_code, a.level "
            "FROM social_friends f JOIN social_profiles p ON p.account_id = f.friend_id "
            "JOIN accounts a ON a.id = f.friend_id WHERE f.account_id = $1 "
            "ORDER BY f.added_at, f.friend_id LIMIT $2");
  s.bind(account).bind(int64_t(limit));
  while (s.row()) out.push_back(ReadProfile(s));
  return out;
}

// ---- operators' tools ----

StoreStatus PgStore::AddNotice(const Notice& n, const std::string& language, int64_t startsAt, int64_t endsAt,
                               int64_t& no) {
  Lease c(*this);
  PgQuery s(*c,
            "INSERT INTO notices(notice_type, contents, image_url, link_url, language, starts_at, ends_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING notice_no");
  s.bind(n.type).bind(n.contents).bind(n.imageUrl).bind(n.linkUrl).bind(language).bind(startsAt).bind(endsAt);
  // The insert runs on this call and RETURNING gives one row back. Without a row it failed, and no
  // keeps its old value.
  if (!s.row()) return StoreStatus::Error;
  no = s.i64(0);
  return StoreStatus::Ok;
}

StoreStatus PgStore::AddAd(const Ad& ad, int64_t& no) {
  Lease c(*this);
  PgQuery s(*c, "INSERT INTO ads(ad_type, banner_url, link_url, admob_key) VALUES ($1, $2, $3, $4) RETURNING ad_no");
  s.bind(ad.type).bind(ad.bannerUrl).bind(ad.linkUrl).bind(ad.admobKey);
  if (!s.row()) return StoreStatus::Error;
  no = s.i64(0);
  return StoreStatus::Ok;
}

StoreStatus PgStore::AddGift(const Gift& g, const std::string& targetUniqid, int64_t startsAt, int64_t endsAt,
                             int64_t& no) {
  Lease c(*this);
  std::optional<int64_t> target;
  // An unknown uniqid must stop here: stored without a target, the gift would be offered to
  // everyone by ListGifts.
  if (!targetUniqid.empty()) {
    PgQuery who(*c, "SELECT id FROM accounts WHERE uniqid = $1");
    who.bind(targetUniqid);
    if (!who.row()) return who.ok() ? StoreStatus::NotFound : StoreStatus::Error;
    target = who.i64(0);
  }
  PgQuery s(*c,
            "INSERT INTO gifts(target_id, sender, item_id, item_count, message, starts_at, ends_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING gift_no");
  if (target) s.bind(*target);
  else s.bindNull();
  s.bind(g.sender).bind(g.itemId).bind(g.itemCount).bind(g.message).bind(startsAt).bind(endsAt);
  if (!s.row()) return StoreStatus::Error;
  no = s.i64(0);
  return StoreStatus::Ok;
}

StoreStatus PgStore::AddCoupon(const Coupon& cp, const std::string& code, int64_t maxUses, int64_t startsAt,
                               int64_t endsAt, int64_t& no) {
  Lease c(*this);
  // Coupon and code are stored together: a code already taken gives Conflict, and the coupon
  // inserted before it is rolled back.
  PgTx tx(*c);
  if (!tx.ok()) return StoreStatus::Error;
  int64_t added = 0;
  {
    PgQuery s(*c,
              "INSERT INTO coupons(item_id, item_count, message, link_url, image_url, starts_at, ends_at) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING coupon_no");
    s.bind(cp.itemId).bind(cp.itemCount).bind(cp.message).bind(cp.linkUrl).bind(cp.imageUrl);
    s.bind(startsAt).bind(endsAt);
    if (!s.row()) return StoreStatus::Error;
    added = s.i64(0);
  }
  PgQuery k(*c, "INSERT INTO coupon_codes(code, coupon_no, max_uses) VALUES ($1, $2, $3)");
  k.bind(code).bind(added).bind(maxUses);
  if (!k.done()) return k.constraint() ? StoreStatus::Conflict : StoreStatus::Error;
  if (!tx.commit()) return StoreStatus::Error;
  no = added;
  return StoreStatus::Ok;
}

std::vector<PlayerInfo> PgStore::ListPlayers(int64_t offset, int64_t limit) {
  std::vector<PlayerInfo> out;
  Lease c(*this);
  // Highest account id first. The left join keeps players without a social profile, with an empty
  // name.
  PgQuery s(*c,
            "SELECT a.uniqid, a.country, COALESCE(p.name, ''), a.level, a.gold, a.stars, a.created_at, "
            "a.last_login_at FROM accounts a LEFT JOIN social_profiles p ON p.account_id = a.id "
            "ORDER BY a.id DESC LIMIT $1 OFFSET $2");
  // A limit of 50000 becomes 10000; a negative limit or offset becomes 0, since PostgreSQL refuses
  // negative values for both.
  s.bind(std::clamp<int64_t>(limit, 0, 10000)).bind(std::max<int64_t>(offset, 0));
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
