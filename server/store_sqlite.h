/*
 * Implements the Store interface on SQLite. Callers get an instance from Open and use it through
 * the Store methods. The transfer methods show the usual path: take a Lease on one pooled
 * Connection, run statements cached on that connection, and wrap work of several steps in a Tx
 * that rolls back unless it is committed. Outcomes come back as StoreStatus, with results in
 * reference parameters. The pool is shared between threads, and so is an in-memory cache of
 * ranking boards that has a lock of its own.
 */
#pragma once
// The store in one SQLite database file (WAL mode), with a small pool of connections so
// that reads of different request threads run side by side.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "server/migrations.h"
#include "server/rank_cache.h"
#include "server/store.h"

namespace hvserver {

class SqliteStore final : public Store {
 public:
  // Opens or creates the database and brings its schema up to date with migrations (the
  // built-in ones when null). Nothing on failure, with the reason in error.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, int connections,
                                           std::string& error,
                                           const std::vector<Migration>* migrations = nullptr);
  // Connection is incomplete in this header, so the destructor must be defined in a source that
  // sees its full type; the unique_ptr elements of all_ need that to delete. A Lease keeps a
  // reference to the store, so no Lease may outlive it.
  ~SqliteStore() override;

  StoreStatus CreateAccount(const std::string& uniqid, const std::string& secretHash,
                            const std::string& keyword, const ClientInfo& info, int64_t now) override;
  std::optional<Account> FindAccountBySecretHash(const std::string& secretHash) override;
  // Turns the text id into an Account, whose integer id is what the int64_t account parameters of
  // the other methods expect. The two ids are not interchangeable.
  std::optional<Account> FindAccount(const std::string& uniqid) override;
  StoreStatus RecordLogin(int64_t account, const ClientInfo& info, int64_t now) override;
  StoreStatus SetSummary(int64_t account, const Summary& summary) override;
  StoreStatus SetPushToken(int64_t account, const std::string& token, const std::string& timezone,
                           const std::string& package) override;
  StoreStatus SetPing(int64_t account, int64_t pingMs, const std::string& timezone) override;

  // The caller chooses the social type here, while OwnCloudId works with the fixed type 20.
  StoreStatus BindCloudId(const std::string& cloudId, int64_t account, int64_t socialType,
                          int64_t now) override;
  std::optional<int64_t> CloudIdOwner(const std::string& cloudId) override;
  StoreStatus PutCloudSave(int64_t account, const std::string& cloudId, const std::string& keyword,
                           const CloudSave& save) override;
  StoreStatus GetCloudSave(int64_t account, const std::string& cloudId, const std::string& keyword,
                           CloudSave& out) override;

  // Writing names the player by the integer account id, reading by uniqid, so a reader needs no
  // account id to fetch a card.
  StoreStatus PutPlayerCard(int64_t account, const std::string& keyword, const std::string& data,
                            int64_t now) override;
  StoreStatus GetPlayerCard(const std::string& uniqid, const std::string& keyword,
                            std::string& out) override;
  std::vector<SocialMatch> FindSocialIds(int64_t socialType,
                                         const std::vector<std::string>& ids) override;

  StoreStatus SetScore(const BoardKey& board, int64_t account, int64_t score,
                       const ScoreEntry& entry, int64_t now) override;
  StoreStatus AddScore(const BoardKey& board, int64_t account, int64_t points,
                       const ScoreEntry& entry, int64_t now) override;
  RankRow GetRank(const BoardKey& board, int64_t account) override;
  std::vector<RankRow> ListRank(const BoardKey& board, int64_t first, int64_t last) override;
  std::vector<RankRow> ListRankAmong(const BoardKey& board,
                                     const std::vector<int64_t>& accounts) override;
  std::vector<RankEvent> ListRankEvents(int64_t first, int64_t last) override;

  StoreStatus AddTalk(int64_t account, const TalkPost& post, int64_t interval,
                      int64_t& talkNo) override;
  std::vector<TalkPost> ListTalk(int64_t first, int64_t last) override;

  StoreStatus SendMail(int64_t sender, int64_t receiver, const Mail& mail,
                       int64_t interval) override;
  std::vector<Mail> ListMail(int64_t receiver, int limit) override;
  StoreStatus CheckMail(int64_t receiver, int64_t mailNo, int64_t now) override;

  std::vector<Notice> ListNotices(const std::string& language, int64_t now) override;
  std::vector<Ad> ListAds() override;
  std::vector<Gift> ListGifts(int64_t account, int64_t now) override;
  StoreStatus ClaimGift(int64_t account, int64_t giftNo, int64_t now) override;
  std::vector<Coupon> ListCoupons(int64_t now) override;
  StoreStatus RedeemCoupon(int64_t account, const std::string& code, int64_t now,
                           Coupon& reward) override;

  StoreStatus AddEventLog(const std::string& kind, int64_t number, int64_t account,
                          int64_t now) override;
  StoreStatus AddCurrencyLog(int64_t account, const CurrencyLog& log, int64_t now) override;
  StoreStatus PruneLogs(int64_t before) override;

  StoreStatus SetSocialProfile(int64_t account, const std::string& name, const std::string& newSocialId,
                               const std::string& newInviteCode, int64_t now, SocialProfile& out) override;
  std::optional<SocialProfile> GetSocialProfile(int64_t account) override;
  std::optional<SocialProfile> FindSocialProfileByCode(const std::string& code) override;
  StoreStatus AddFriends(int64_t a, int64_t b, int64_t now) override;
  std::vector<SocialProfile> ListFriends(int64_t account, int limit) override;

  StoreStatus AddNotice(const Notice& n, const std::string& language, int64_t startsAt, int64_t endsAt,
                        int64_t& no) override;
  StoreStatus AddAd(const Ad& ad, int64_t& no) override;
  // The receiver is named by uniqid here, while ClaimGift takes the integer account id.
  StoreStatus AddGift(const Gift& g, const std::string& targetUniqid, int64_t startsAt, int64_t endsAt,
                      int64_t& no) override;
  StoreStatus AddCoupon(const Coupon& c, const std::string& code, int64_t maxUses, int64_t startsAt,
                        int64_t endsAt, int64_t& no) override;
  std::vector<PlayerInfo> ListPlayers(int64_t offset, int64_t limit) override;
  // On Ok, cloudId holds the id the account already had, or else fresh, which is now bound to it.
  // Repeating the call is harmless: a second call with another fresh value still returns the first
  // id. Conflict means that fresh broke a table constraint, so the caller can try again with a new
  // value.
  StoreStatus OwnCloudId(int64_t account, const std::string& fresh, int64_t now, std::string& cloudId) override;
  // Keeps one code per account: a new code replaces the old one together with its expiry and its
  // remaining attempts.
  StoreStatus PutTransferCode(int64_t account, const std::string& codeHash, int64_t expiresAt, int64_t attempts,
                              int64_t now) override;
  // NotFound means there is no usable code for that uniqid, Forbidden that the code was wrong and
  // an attempt was spent, Conflict that the new secret hash broke a constraint. Read account only
  // after Ok, because it is filled in before the code is compared.
  StoreStatus UseTransferCode(const std::string& uniqid, const std::string& codeHash,
                              const std::string& newSecretHash, int64_t now, Account& account) override;

  bool Ping() override;
  PoolUse Pool() override;

  // Only declared here, so that users of this header do not have to include sqlite3.h.
  struct Connection;
  class Lease;  // one pooled connection, handed back when it goes out of scope

 private:
  // Private, so that code outside the class has to go through Open and cannot hold a store without
  // a database.
  SqliteStore() = default;

  // The board, loaded on first use; null on a storage failure. Needs rankMutex_ held uniquely.
  RankBoard* loadBoard(Connection& c, const BoardKey& b);
  // Runs f on the board (null when it cannot be loaded) under the cache's lock.
  template <class F>
  auto withBoard(Connection& c, const BoardKey& b, F f);
  StoreStatus writeScore(const BoardKey& b, int64_t account, int64_t points, const ScoreEntry& e, int64_t now,
                         bool add);

  std::mutex mutex_;
  // Waits together with mutex_: a std::condition_variable works only with a std::mutex, so
  // rankMutex_ could not serve it.
  std::condition_variable available_;
  std::shared_mutex rankMutex_;  // guards ranks_; score writes hold it uniquely
  RankCache ranks_;
  // Owns the connections. Holding them by unique_ptr keeps each address fixed when the vector
  // grows, so the raw pointers in idle_ and in leases stay valid.
  std::vector<std::unique_ptr<Connection>> all_;
  // Borrowed pointers to connections owned by all_; never delete through them.
  std::vector<Connection*> idle_;
  int64_t waits_ = 0;  // guarded by mutex_
};

}  // namespace hvserver
