#pragma once
// The store in a PostgreSQL database, for several server processes over one database. Every
// operation is one statement or one transaction; the ranking boards a process is asked about
// are kept in its memory and brought up to date from the database's change log before each
// answer, so every process sees every other's score writes at once.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

#include "server/migrations.h"
#include "server/rank_cache.h"
#include "server/store.h"

namespace hvserver {

// The scripts of server/schema_pg: the same versions and names as server/schema.
const std::vector<Migration>& BuiltInPgMigrations();

class PgStore final : public Store {
 public:
  // Connects (url: a libpq connection address, "postgresql://user@host:port/db") and brings
  // the schema up to date; processes starting together take turns at that. Nothing on
  // failure, with the reason in error (never the password).
  static std::unique_ptr<PgStore> Open(const std::string& url, int connections, std::string& error,
                                       const std::vector<Migration>* migrations = nullptr);
  ~PgStore() override;

  StoreStatus CreateAccount(const std::string& uniqid, const std::string& secretHash,
                            const std::string& keyword, const ClientInfo& info, int64_t now) override;
  std::optional<Account> FindAccountBySecretHash(const std::string& secretHash) override;
  std::optional<Account> FindAccount(const std::string& uniqid) override;
  StoreStatus RecordLogin(int64_t account, const ClientInfo& info, int64_t now) override;
  StoreStatus SetSummary(int64_t account, const Summary& summary) override;
  StoreStatus SetPushToken(int64_t account, const std::string& token, const std::string& timezone,
                           const std::string& package) override;
  StoreStatus SetPing(int64_t account, int64_t pingMs, const std::string& timezone) override;

  StoreStatus BindCloudId(const std::string& cloudId, int64_t account, int64_t socialType,
                          int64_t now) override;
  std::optional<int64_t> CloudIdOwner(const std::string& cloudId) override;
  StoreStatus PutCloudSave(int64_t account, const std::string& cloudId, const std::string& keyword,
                           const CloudSave& save) override;
  StoreStatus GetCloudSave(int64_t account, const std::string& cloudId, const std::string& keyword,
                           CloudSave& out) override;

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
  StoreStatus AddGift(const Gift& g, const std::string& targetUniqid, int64_t startsAt, int64_t endsAt,
                      int64_t& no) override;
  StoreStatus AddCoupon(const Coupon& c, const std::string& code, int64_t maxUses, int64_t startsAt,
                        int64_t endsAt, int64_t& no) override;
  std::vector<PlayerInfo> ListPlayers(int64_t offset, int64_t limit) override;

  StoreStatus OwnCloudId(int64_t account, const std::string& fresh, int64_t now, std::string& cloudId) override;
  StoreStatus PutTransferCode(int64_t account, const std::string& codeHash, int64_t expiresAt, int64_t attempts,
                              int64_t now) override;
  StoreStatus UseTransferCode(const std::string& uniqid, const std::string& codeHash,
                              const std::string& newSecretHash, int64_t now, Account& account) override;

  bool Ping() override;
  PoolUse Pool() override;

  struct Connection;
  class Lease;  // one pooled connection, handed back when it goes out of scope

 private:
  PgStore() = default;

  // One board in this process's memory; guarded by boardsMutex_.
  struct Board {
    bool loaded = false;
    RankBoard order{{}};
  };
  using BoardId = std::tuple<std::string, int64_t, std::string>;  // keyword, season, country

  // Runs f(RankBoard*) on the board brought up to date (null when that failed).
  template <class F>
  auto withBoard(Connection& c, const BoardKey& b, F f);
  // Under feedMutex_: applies the score changes this process has not seen yet.
  bool syncFeed(Connection& c, double asked);
  bool startFeed(Connection& c);
  bool loadBoard(Connection& c, const BoardKey& b, Board& board);
  StoreStatus writeScore(const BoardKey& b, int64_t account, int64_t points, const ScoreEntry& e, int64_t now,
                         bool add);

  std::string url_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
  std::atomic<int64_t> waits_{0}, scoreWrites_{0};
  // The health check has a connection of its own, so a busy pool does not read as a dead
  // database.
  std::mutex healthMutex_;
  std::unique_ptr<Connection> health_;

  // The change feed: the highest change applied, the lower numbers not seen yet (writes that
  // were still committing, or never will: each waits until its deadline), and when the last
  // reading of the feed began.
  std::mutex feedMutex_;
  int64_t feedSeq_ = -1;  // -1: not started
  std::map<int64_t, double> missing_;
  double feedFrom_ = -1;

  std::shared_mutex boardsMutex_;
  std::map<BoardId, std::shared_ptr<Board>> boards_;
};

}  // namespace hvserver
