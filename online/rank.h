#pragma once
// The ranking client: reports scores to the boards ("World", one per port id, one per grade
// keyword), reads board pages, the friends board and the ranking events, and keeps the
// player's own world record on disk so that a rise is celebrated once. Its replies never reach
// the server client's dispatcher; it tracks completion in its own lastState.
#include <cstdint>
#include <string>
#include <vector>

#include "online/quor_network.h"

constexpr const char* kRankRecordFile = "com.quorvix.harbovale.rkd";
constexpr int kRankRecordSize = 424;
constexpr int kRankPeriod = 20;  // the only period the game asks for

struct _RANKUSER {
  int32_t rank = 0;
  std::string uniqid;   // at most 127 bytes
  std::string name;     // at most 127 bytes
  std::string country;  // at most 127 bytes
  int32_t level = 0;
  int32_t score = 0;
  int32_t celebratedRank = 0;  // own world record: best world rank already celebrated
  bool badge = false;          // own world record: a change not yet seen on the rank screen
  std::string photoURL;
  engine::RefPtr<engine::Texture2D> picture;
  int32_t friendRank = 0;  // own list record: place among friends
  std::string info;
  int32_t modelType = 0;
};

struct _RANKEVENTREWARD {
  std::string item_name;
  int32_t reward_item = 0;
  int32_t item_count = 0;
  int32_t rank_from = 0;
  int32_t rank_to = 0;
  std::string message;
};

struct _RANKEVENT {
  std::string keyword;
  std::string date_start;
  std::string date_end;
  std::vector<_RANKEVENTREWARD> rewards;
};

class QuorRank : public QuorNetwork {
 public:
  static QuorRank* share();

  bool init() override;
  void onHttpRequestCompleted(const engine::HttpResponse& response) override;

  void load();
  void save();

  void setScore(const std::string& keyword, int64_t point, int level, const std::string& name);
  void addScore(const std::string& keyword, int point, int level, const std::string& name);
  // min 0 asks for the first page ("rank/getList"); the list starts over either way.
  void requestList(const std::string& keyword, const std::string& local, int min, int max);
  // The next page, appended to rankList.
  void requestAddList(const std::string& keyword, const std::string& local, int min, int max);
  void requestFriendsList(const std::string& keyword, int min, int max);
  void requestEventListAll();

  void clearList();
  _RANKUSER* getRankListByIndex(int i);
  int getRankListSize() const { return static_cast<int>(rankList.size()); }
  _RANKUSER* getFriendRankListByIndex(int i);
  int getFriendRankListSize() const { return static_cast<int>(friendRankList.size()); }
  _RANKEVENT* getEventList(const std::string& keyword);
  const _RANKEVENTREWARD* getEventListReward(const _RANKEVENT* event, int rank) const;
  const _RANKEVENTREWARD* getEventListReward(const std::string& keyword, int rank);
  void loadUserImage(const std::string& url, const std::string& uniqid);

  // The world rank was celebrated on the world map: remember it and mark the rank screen.
  void setWorldRankCelebrated(int rank);

  // Handles one reply body as the completion callback does (tests, fuzzing).
  void handleReply(const std::string& body);

  std::string keyword;
  std::string local;
  int32_t myWorldRank = 0;
  int32_t myPoint = 0;
  _RANKUSER worldRecord;
  _RANKUSER listRecord;
  std::vector<_RANKUSER> rankList;
  int32_t serverTime = 0;
  int32_t remainingTime = 0;
  std::vector<_RANKUSER> friendRankList;
  std::vector<_RANKEVENT> eventList;

 private:
  QuorRank() = default;
  void send(const std::string& cmd, rapidjson::Document& doc);
  void scoreStep(const rapidjson::Document& doc);
  void rowsStep(const rapidjson::Document& doc);
  void friendRowsStep(const rapidjson::Document& doc);
  void eventsStep(const rapidjson::Document& doc);
};

// The record file's 424 bytes of a world record, and back (false for a short block).
std::vector<uint8_t> EncodeRankRecord(const _RANKUSER& record);
bool DecodeRankRecord(const uint8_t* data, size_t size, _RANKUSER* record);

// A row's picture address: a bare social id becomes that player's picture address; another
// web address that is not such a picture address is dropped.
std::string RankRowPhotoURL(const std::string& photo);

// Binds the model's calls into the server and ranking clients (currency log, world rank
// celebrated, grade celebrated). Call once at launch.
void BindOnlineModelHooks();
