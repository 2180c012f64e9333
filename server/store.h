#pragma once
// Everything the game server keeps, behind one interface. The SQLite store serves one
// process; a store over a database server can take its place when many processes share the
// data. Every operation is safe to call from several request threads at once and is atomic
// on its own. Failures of the storage itself come back as StoreStatus::Error.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hvserver {

enum class StoreStatus { Ok, NotFound, Conflict, Forbidden, Used, Error };

struct Account {
  int64_t id = 0;
  std::string uniqid;
  int level = 0;
  std::string country;
};

struct ClientInfo {  // the common fields worth keeping, refreshed at login
  std::string appver, country, language;
  int64_t appvc = 0, market = 0;
};

struct Summary {  // "user/setInfo"
  int64_t level = 0, stars = 0, gold = 0, ports = 0, ships = 0;
};

struct CloudSave {
  int64_t version = 0;
  std::string payload;
  int64_t updatedAt = 0;
};

struct SocialMatch {  // a social id found among our accounts
  std::string socialId, uniqid;
  int64_t socialType = 0, level = 0;
};

struct ScoreEntry {  // what a score report carries beside the points
  std::string name, country, photoUrl, info;
  int64_t level = 0;
};

struct RankRow {
  int64_t rank = 0;
  std::string uniqid, name, country, photoUrl, info;
  int64_t level = 0, score = 0;
};

struct BoardKey {
  std::string keyword;
  int64_t season = 0;
  std::string country;  // empty: the whole world; else only players of that country
};

struct RankReward {
  std::string itemName, message;
  int64_t item = 0, count = 0, rankFrom = 0, rankTo = 0;
};

struct RankEvent {
  std::string keyword, dateStart, dateEnd;
  std::vector<RankReward> rewards;
};

struct TalkPost {
  int64_t talkNo = 0, parentNo = 0, talkType = 0, groupNo = 0;
  std::string country, uniqid, userName, userPhoto, title, content;
  int64_t writtenAt = 0, subCount = 0, viewCount = 0;
};

struct Mail {
  int64_t mailNo = 0, mailType = 0, itemId = 0, itemCount = 0, sentAt = 0;
  std::string senderUniqid, senderName, title, message;
};

struct Notice {
  int64_t no = 0, type = 0;
  std::string contents, imageUrl, linkUrl;
};

struct Ad {
  int64_t no = 0, type = 0;
  std::string bannerUrl, linkUrl, admobKey;
};

struct Gift {
  int64_t no = 0, itemId = 0, itemCount = 0;
  std::string sender, message;
};

struct Coupon {
  int64_t no = 0, itemId = 0, itemCount = 0;
  std::string message, linkUrl, imageUrl;
};

struct SocialProfile {  // the game's own social service
  int64_t account = 0;
  std::string uniqid, socialId, name, inviteCode;
  int64_t level = 0;
};

struct PlayerInfo {  // what the operators' player list shows
  std::string uniqid, country, socialName;
  int64_t level = 0, gold = 0, stars = 0, createdAt = 0, lastLoginAt = 0;
};

struct PoolUse {  // the database connections of this process
  int size = 0, inUse = 0;
  int64_t waits = 0;  // requests that found every connection taken
};

struct CurrencyLog {
  std::string type, label;
  int64_t value = 0, total = 0, level = 0;
};

// Reads answer with empty lists and rows when the storage fails; so that such an answer is
// never taken for "nothing there", every failure is also noted for the request thread that
// met it. The server clears the note before a command and turns a success into a storage
// failure when one was noted.
void NoteStorageFailure();
bool TakeStorageFailure();  // whether one was noted since the last call; clears the note

class Store {
 public:
  virtual ~Store() = default;

  // Accounts. uniqid and secret hash must both be new; Conflict when either is taken.
  virtual StoreStatus CreateAccount(const std::string& uniqid, const std::string& secretHash,
                                    const std::string& keyword, const ClientInfo& info,
                                    int64_t now) = 0;
  virtual std::optional<Account> FindAccountBySecretHash(const std::string& secretHash) = 0;
  virtual std::optional<Account> FindAccount(const std::string& uniqid) = 0;
  virtual StoreStatus RecordLogin(int64_t account, const ClientInfo& info, int64_t now) = 0;
  virtual StoreStatus SetSummary(int64_t account, const Summary& summary) = 0;
  virtual StoreStatus SetPushToken(int64_t account, const std::string& token,
                                   const std::string& timezone, const std::string& package) = 0;
  virtual StoreStatus SetPing(int64_t account, int64_t pingMs, const std::string& timezone) = 0;

  // Cloud ids: Ok when the id is now (or already was) the account's, Forbidden when another
  // account holds it. A non-zero social type is remembered for the friend check.
  virtual StoreStatus BindCloudId(const std::string& cloudId, int64_t account, int64_t socialType,
                                  int64_t now) = 0;
  // The owner's account id, or nothing for an unbound id.
  virtual std::optional<int64_t> CloudIdOwner(const std::string& cloudId) = 0;
  // Both check the owner inside the same transaction: Forbidden for another's cloud id.
  virtual StoreStatus PutCloudSave(int64_t account, const std::string& cloudId,
                                   const std::string& keyword, const CloudSave& save) = 0;
  virtual StoreStatus GetCloudSave(int64_t account, const std::string& cloudId,
                                   const std::string& keyword, CloudSave& out) = 0;

  virtual StoreStatus PutPlayerCard(int64_t account, const std::string& keyword,
                                    const std::string& data, int64_t now) = 0;
  virtual StoreStatus GetPlayerCard(const std::string& uniqid, const std::string& keyword,
                                    std::string& out) = 0;

  // The accounts that bound these social ids (of that social type).
  virtual std::vector<SocialMatch> FindSocialIds(int64_t socialType,
                                                 const std::vector<std::string>& ids) = 0;

  // Rankings. A board's rows are ordered by score, then by who got there first.
  virtual StoreStatus SetScore(const BoardKey& board, int64_t account, int64_t score,
                               const ScoreEntry& entry, int64_t now) = 0;
  virtual StoreStatus AddScore(const BoardKey& board, int64_t account, int64_t points,
                               const ScoreEntry& entry, int64_t now) = 0;
  // The account's row on the board (rank 0 and score 0 when it has none).
  virtual RankRow GetRank(const BoardKey& board, int64_t account) = 0;
  // Rows of places first..last (1-based, inclusive).
  virtual std::vector<RankRow> ListRank(const BoardKey& board, int64_t first, int64_t last) = 0;
  // The rows of these accounts only, ranked among themselves.
  virtual std::vector<RankRow> ListRankAmong(const BoardKey& board,
                                             const std::vector<int64_t>& accounts) = 0;
  virtual std::vector<RankEvent> ListRankEvents(int64_t first, int64_t last) = 0;

  // Talk: top-level posts newest first; first..last as for ranks. AddTalk gives Conflict
  // when the account posted less than interval seconds before post.writtenAt, NotFound for
  // a parent that does not exist.
  virtual StoreStatus AddTalk(int64_t account, const TalkPost& post, int64_t interval,
                              int64_t& talkNo) = 0;
  virtual std::vector<TalkPost> ListTalk(int64_t first, int64_t last) = 0;

  // Post box. SendMail gives Conflict when the sender mailed that receiver less than
  // interval seconds before mail.sentAt.
  virtual StoreStatus SendMail(int64_t sender, int64_t receiver, const Mail& mail,
                               int64_t interval) = 0;
  virtual std::vector<Mail> ListMail(int64_t receiver, int limit) = 0;
  virtual StoreStatus CheckMail(int64_t receiver, int64_t mailNo, int64_t now) = 0;

  // Content the operators put in.
  virtual std::vector<Notice> ListNotices(const std::string& language, int64_t now) = 0;
  virtual std::vector<Ad> ListAds() = 0;
  virtual std::vector<Gift> ListGifts(int64_t account, int64_t now) = 0;
  // Ok once per gift and account; Used when taken before; NotFound when not offered.
  virtual StoreStatus ClaimGift(int64_t account, int64_t giftNo, int64_t now) = 0;
  virtual std::vector<Coupon> ListCoupons(int64_t now) = 0;
  // Ok with the reward; NotFound for an unknown or expired code; Used when this account
  // took that coupon before or the code has no uses left.
  virtual StoreStatus RedeemCoupon(int64_t account, const std::string& code, int64_t now,
                                   Coupon& reward) = 0;

  // Logs. account 0: not signed in.
  virtual StoreStatus AddEventLog(const std::string& kind, int64_t number, int64_t account,
                                  int64_t now) = 0;
  virtual StoreStatus AddCurrencyLog(int64_t account, const CurrencyLog& log, int64_t now) = 0;
  virtual StoreStatus PruneLogs(int64_t before) = 0;

  // Social profiles. SetSocialProfile renames the account's profile, or creates it with the
  // given social id and invite code (binding the social id as the account's cloud id of
  // social type 10); Conflict when a new id or code is taken.
  virtual StoreStatus SetSocialProfile(int64_t account, const std::string& name,
                                       const std::string& newSocialId,
                                       const std::string& newInviteCode, int64_t now,
                                       SocialProfile& out) = 0;
  virtual std::optional<SocialProfile> GetSocialProfile(int64_t account) = 0;
  virtual std::optional<SocialProfile> FindSocialProfileByCode(const std::string& code) = 0;
  // Makes the two accounts friends of each other.
  virtual StoreStatus AddFriends(int64_t a, int64_t b, int64_t now) = 0;
  // The profiles of the account's friends, first added first.
  virtual std::vector<SocialProfile> ListFriends(int64_t account, int limit) = 0;

  // Operators' tools.
  virtual StoreStatus AddNotice(const Notice& n, const std::string& language, int64_t startsAt,
                                int64_t endsAt, int64_t& no) = 0;
  virtual StoreStatus AddAd(const Ad& ad, int64_t& no) = 0;
  virtual StoreStatus AddGift(const Gift& g, const std::string& targetUniqid, int64_t startsAt,
                              int64_t endsAt, int64_t& no) = 0;
  // A coupon with one code (upper case); Conflict when the code exists.
  virtual StoreStatus AddCoupon(const Coupon& c, const std::string& code, int64_t maxUses,
                                int64_t startsAt, int64_t endsAt, int64_t& no) = 0;
  // Newest sign-ups first.
  virtual std::vector<PlayerInfo> ListPlayers(int64_t offset, int64_t limit) = 0;

  // Moving a company to another computer.
  // The account's own cloud id (social type 20); binds `fresh` when it has none yet. Conflict
  // when `fresh` is taken (draw another).
  virtual StoreStatus OwnCloudId(int64_t account, const std::string& fresh, int64_t now,
                                 std::string& cloudId) = 0;
  // Replaces the account's transfer code; only the code's hash is kept.
  virtual StoreStatus PutTransferCode(int64_t account, const std::string& codeHash,
                                      int64_t expiresAt, int64_t attempts, int64_t now) = 0;
  // In one transaction: Ok when uniqid has a live code with this hash, which is used up, and
  // the account's secret becomes newSecretHash (the old secret stops working), account filled;
  // NotFound when the account or a live code is missing; Forbidden for a wrong code, which
  // costs one attempt (the last one ends the code).
  virtual StoreStatus UseTransferCode(const std::string& uniqid, const std::string& codeHash,
                                      const std::string& newSecretHash, int64_t now,
                                      Account& account) = 0;

  // Operations: whether the database answers now, and how busy the connections are.
  virtual bool Ping() = 0;
  virtual PoolUse Pool() = 0;
};

}  // namespace hvserver
