// The ranking client on recorded replies: the world rank toasts and record, port boards,
// rows and their pictures, events and rewards, the friends board, the record file.
#include <gtest/gtest.h>

#include "economy/model_hooks.h"
#include "economy/text_format.h"
#include "foundation/data_file.h"
#include "foundation/local_text.h"
#include "online/json_helpers.h"
#include "online/rank.h"
#include "online/social.h"
#include "staff/employee.h"
#include "tests/online/services_fixture.h"
#include "world/my_port.h"

namespace {

QuorRank* Rank() { return QuorRank::share(); }

// Puts the same number in my_worldrank and my_rank, so a test built on this reply can't tell which
// of the two was read. The fixed remaining_time and server_time are the values WorldRankReplies
// checks afterwards.
std::string WorldReply(int rank, int point = 5000) {
  return R"({"result":0,"cmd":"rank/setScore","keyword":"World","local":"0","my_worldrank":)" + std::to_string(rank) +
         R"(,"my_rank":)" + std::to_string(rank) + R"(,"my_point":)" + std::to_string(point) +
         R"(,"remaining_time":3600,"server_time":1700000000})";
}

// The Korean text is the lookup key. The expected toast goes through the string table as well, so
// the comparison is not tied to the Korean wording.
std::string Toast(const char* key, int rank) { return FormatText(GetLocalString(key), {rank}); }

}  // namespace

// A smaller number is a better place, so 150 to 120 is a rise and 120 to 150 a fall. Each case
// seeds the stored record, feeds one reply, then compares the toast, the badge and the record, the
// last also after reading it back from disk.
TEST_F(ServicesTest, WorldRankReplies) {
  const char* rise = "월드 순위가 %d위로 상승하였습니다.";
  const char* fall = "월드 순위가 %d위로 하락하였습니다.";
  const char* same = "현재 월드 순위는 %d위 입니다.";
  struct Case {
    const char* what;
    // The rank held before the reply, the last rank celebrated (0 for none) and the rank the reply
    // brings. The celebrated rank follows a fall only if one was set: 120/120 with reply 150 ends
    // at 150, while 120/0 with the same reply stays at 0.
    int stored, celebrated, reply;
    std::string toast;  // empty: none
    bool badge;
    int celebratedAfter;
  } cases[] = {
      {"a rise", 150, 0, 120, Toast(rise, 120), true, 0},
      {"the same place", 150, 0, 150, Toast(same, 150), false, 0},
      {"a fall without a celebration", 120, 0, 150, Toast(fall, 150), false, 0},
      {"a fall after a celebration", 120, 120, 150, Toast(fall, 150), false, 150},
      {"the first report", 0, 0, 300, Toast(same, 300), false, 0},
      {"not on the board", 40, 0, 0, "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rank()->init();
    toasts.clear();
    // init() reads the saved record back, and the previous case saved one, so every field the
    // outcome depends on is set by hand here.
    Rank()->worldRecord.rank = c.stored;
    Rank()->worldRecord.celebratedRank = c.celebrated;
    Rank()->worldRecord.badge = false;
    Rank()->handleReply(WorldReply(c.reply, 777));
    EXPECT_EQ(Rank()->getState(), 2);
    if (c.toast.empty()) {
      EXPECT_TRUE(toasts.empty());
    } else {
      ASSERT_EQ(toasts.size(), 1u);
      EXPECT_EQ(toasts[0], c.toast);
    }
    EXPECT_EQ(Rank()->worldRecord.badge, c.badge);
    EXPECT_EQ(Rank()->worldRecord.rank, c.reply);
    EXPECT_EQ(Rank()->worldRecord.score, 777);
    EXPECT_EQ(Rank()->worldRecord.celebratedRank, c.celebratedAfter);
    EXPECT_EQ(Rank()->remainingTime, 3600);
    EXPECT_EQ(Rank()->serverTime, 1700000000);
    // The record went to disk.
    Rank()->load();
    EXPECT_EQ(Rank()->worldRecord.rank, c.reply);
  }
}

// State 2 means the reply was accepted, 3 that it failed. A missing result counts as success, but
// a missing cmd fails even with result 0. An empty body is accepted all the same.
TEST_F(ServicesTest, RankReplyStates) {
  struct Case {
    const char* what;
    std::string body;
    int state;
  } cases[] = {
      {"accepted", WorldReply(5), 2},
      {"no result is accepted", R"({"cmd":"rank/getList","keyword":"7"})", 2},
      {"a negative result", R"({"result":-4,"cmd":"rank/getList"})", 3},
      {"no command", R"({"result":0})", 3},
      {"not JSON", "<html>", 3},
      {"quotes as '@'", "{@result@:0,@cmd@:@rank/getList@,@rank_list@:[{@uniqid@:@hvA@}]}", 2},
      {"an empty body", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case afresh, so a state left by the previous reply can't satisfy the check.
    Rank()->init();
    Rank()->handleReply(c.body);
    EXPECT_EQ(Rank()->getState(), c.state);
  }
  // The last case was an empty body after an init(), so the row from the '@' case must be gone.
  EXPECT_EQ(Rank()->getRankListSize(), 0);
  Rank()->init();
  // Sent again on its own to show that the row is really read, not just that the reply is
  // accepted.
  Rank()->handleReply("{@result@:0,@cmd@:@rank/getList@,@rank_list@:[{@uniqid@:@hvA@}]}");
  ASSERT_EQ(Rank()->getRankListSize(), 1);
  EXPECT_EQ(Rank()->getRankListByIndex(0)->uniqid, "hvA");
  // A failed transfer.
  engine::HttpResponse failed;
  // The state was 2 after the reply above, so the 3 has to come from this call.
  Rank()->onHttpRequestCompleted(failed);
  EXPECT_EQ(Rank()->getState(), 3);
}

TEST_F(ServicesTest, PortBoardRepliesReachOwnedPorts) {
  LoadFixtureWorld();
  AddMyPort(4);
  Rank()->handleReply(R"({"result":0,"cmd":"rank/addScore","keyword":"4","my_worldrank":3,"my_point":900})");
  EXPECT_EQ(GetMyPort(4)->rank, 3);
  EXPECT_EQ(GetMyPort(4)->score, 900);
  EXPECT_EQ(Rank()->listRecord.score, 900);
  // A port the player does not own, and keywords that only look like port ids.
  for (const char* keyword : {"5", "4x", "-4", "0004", ""}) {
    // The keyword comes last so that it can be appended and the object closed behind it. These
    // replies carry rank 1, so if "4x", "-4" or "0004" were taken for port 4, its rank would
    // change from 3 to 1.
    Rank()->handleReply(std::string(R"({"result":0,"cmd":"rank/addScore","my_worldrank":1,"my_point":1,"keyword":")") +
                        keyword + "\"}");
  }
  EXPECT_EQ(GetMyPort(4)->rank, 3);
  EXPECT_FALSE(IsMyPort(5));
}

TEST_F(ServicesTest, RankRows) {
  // Set before the reply because picture addresses are built on this base and checked against it
  // while the rows are read.
  QuorNetwork::_serverIP = "http://127.0.0.1:1/v1.2/";
  Rank()->handleReply(
      R"({"result":0,"cmd":"rank/getList","keyword":"3","rank_list":[)"
      R"({"uniqid":"hvA","rank":1,"name":"Ann","country":"kr","level":30,"score":9000,"photo_url":"sn12ab","info":"7"},)"
      R"({"uniqid":"hvB","rank":2,"name":"Bo","photo_url":"https://evil.example/x.png","info":"4"},)"
      R"({"uniqid":"hvC","rank":3,"photo_url":"http://127.0.0.1:1/v1.2/../../etc","info":"_"},)"
      R"("not a row",)"
      R"({"uniqid":"hvD","rank":"4","score":1e20,"photo_url":"","info":""}]})");
  // The array has five entries, but the plain string is skipped, so hvD ends up at index 3.
  ASSERT_EQ(Rank()->getRankListSize(), 4);
  const _RANKUSER* a = Rank()->getRankListByIndex(0);
  EXPECT_EQ(a->photoURL, "http://127.0.0.1:1/v1.2/social/sn12ab/picture?width=55");
  // info says 7, yet the model stays 0 because a row with a picture doesn't use it.
  EXPECT_EQ(a->modelType, 0);  // it has a picture
  EXPECT_EQ(a->score, 9000);
  const _RANKUSER* b = Rank()->getRankListByIndex(1);
  // An absolute address on another host is dropped, and the row then takes its model from info,
  // here 4.
  EXPECT_EQ(b->photoURL, "");
  EXPECT_EQ(b->modelType, 4);
  // This address begins with the server base but climbs out of it with "..", so it is dropped too.
  // The info "_" is no number and gives model 0.
  EXPECT_EQ(Rank()->getRankListByIndex(2)->photoURL, "");
  EXPECT_EQ(Rank()->getRankListByIndex(2)->modelType, 0);
  // A rank sent as the string "4" is not converted and reads as 0. The score 1e20 is beyond 32
  // bits and is clamped to 2147483647 rather than wrapping.
  EXPECT_EQ(Rank()->getRankListByIndex(3)->rank, 0);
  EXPECT_EQ(Rank()->getRankListByIndex(3)->score, INT32_MAX);
  EXPECT_EQ(Rank()->getRankListByIndex(4), nullptr);

  // The next page is appended; a new first page starts over; rows stay bounded.
  Rank()->requestAddList("3", "0", 5, 8);
  Rank()->handleReply(R"({"result":0,"cmd":"rank/getRangeList","rank_list":[{"uniqid":"hvE","rank":5}]})");
  EXPECT_EQ(Rank()->getRankListSize(), 5);
  // The old rows go when the request is made, before a reply arrives.
  Rank()->requestList("3", "0", 0, 20);
  EXPECT_EQ(Rank()->getRankListSize(), 0);
  std::string many = R"({"result":0,"cmd":"rank/getRangeList","rank_list":[)";
  // Two replies of 700 rows with no new request between them are appended to each other, and 1400
  // rows are cut at 1000.
  for (int i = 0; i < 700; ++i) many += std::string(i ? "," : "") + R"({"uniqid":"hv","rank":1})";
  many += "]}";
  Rank()->handleReply(many);
  Rank()->handleReply(many);
  EXPECT_EQ(Rank()->getRankListSize(), 1000);
}

TEST_F(ServicesTest, EventsAndRewards) {
  Rank()->handleReply(
      R"({"result":0,"cmd":"rank/getEventList","event_list":[)"
      R"({"keyword":"World","date_start":"2024-05-01","date_end":"2024-05-31","reward":[)"
      R"({"item_name":"Stars","reward_item":201,"item_count":50,"rank_from":1,"rank_to":3,"message":"Top three"},)"
      R"({"item_name":"Gold","reward_item":200,"item_count":1000,"rank_from":4,"rank_to":10,"message":""}]},)"
      R"({"keyword":"World","date_start":"later","reward":[]},)"
      R"({"keyword":"7","reward":"none"}, 12]})");
  // The first World event and "7" remain. The bare 12 and the second World entry, whose start is
  // "later", are not kept. A reward that is not an array leaves its event in place with no
  // rewards.
  ASSERT_EQ(Rank()->eventList.size(), 2u);
  const _RANKEVENT* world = Rank()->getEventList("World");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->date_start, "2024-05-01");
  EXPECT_EQ(Rank()->getEventList("7")->rewards.size(), 0u);
  struct Case {
    int rank;
    // Both ends of a reward range count: ranks 1 to 3 give item 201 and 4 to 10 give 200. Rank 11,
    // zero and negative ranks fall in no range and return null.
    int item;  // 0: no reward
  } cases[] = {{1, 201}, {3, 201}, {4, 200}, {10, 200}, {11, 0}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) {
    const _RANKEVENTREWARD* r = Rank()->getEventListReward("World", c.rank);
    EXPECT_EQ(r ? r->reward_item : 0, c.item) << c.rank;
  }
  EXPECT_EQ(Rank()->getEventListReward("nobody", 1), nullptr);
  Rank()->requestEventListAll();
  EXPECT_TRUE(Rank()->eventList.empty());
}

TEST_F(ServicesTest, FriendsBoard) {
  QuorNetwork* net = QuorNetwork::share();
  // Stale rows, so that the request can be seen to clear the list even when it sends nothing.
  Rank()->friendRankList.resize(3);
  Rank()->requestFriendsList("World", 0, 20);
  EXPECT_TRUE(Rank()->friendRankList.empty());
  EXPECT_EQ(Rank()->getState(), 0) << "nothing is sent without friends";

  UseRecordingServer();
  net->setUniqID("hvMe");
  _FRIENDDATA a, b;
  a.socialID = "snA";
  a.uniqid = "hvA";
  b.socialID = "snB";  // not matched to an account: sent as an empty id
  net->addFriendData(a);
  net->addFriendData(b);
  // Registered before the request, since the server answers an unknown command with a bare "{}",
  // which carries no cmd.
  recorder->reply("rank/getFriendList",
                  R"({"result":0,"cmd":"rank/getFriendList","keyword":"World","my_rank":2,"rank_list":[)"
                  R"({"uniqid":"hvA","rank":1,"name":"Ann","score":50},{"uniqid":"hvMe","rank":2,"score":10}]})");
  Rank()->requestFriendsList("World", 0, 20);
  ASSERT_TRUE(Pump([] { return Rank()->getState() >= 2; }));
  EXPECT_EQ(Rank()->getState(), 2);
  EXPECT_EQ(Rank()->listRecord.friendRank, 2);
  ASSERT_EQ(Rank()->getFriendRankListSize(), 2);
  EXPECT_EQ(Rank()->getFriendRankListByIndex(0)->name, "Ann");
  rapidjson::Document sent = recorder->last("rank/getFriendList");
  // The friends travel as a JSON object packed into a string, keyed by their position in the order
  // they were added. The player's own id goes separately as uniqid.
  EXPECT_EQ(GetJsonString(sent, "friend_list"), R"({"0":"hvA","1":""})");
  EXPECT_EQ(GetJsonString(sent, "local"), "0");
  EXPECT_EQ(GetJsonInt(sent, "period"), 20);
  EXPECT_EQ(GetJsonString(sent, "uniqid"), "hvMe");
}

TEST_F(ServicesTest, ScoreRequestMembers) {
  UseRecordingServer();
  QuorNetwork::share()->setUniqID("hvMe");
  QuorNetwork::share()->secret = "s3cret";
  playRec = 12;
  recorder->reply("rank/setScore", WorldReply(9));
  // The score is larger than 32 bits can hold, so a narrowing anywhere on the way to the request
  // would show in point.
  Rank()->setScore("World", 5000000000LL, 33, "Captain");
  // Waits for either outcome, so a failed request ends the wait at once instead of running into
  // the timeout.
  ASSERT_TRUE(Pump([] { return Rank()->getState() >= 2; }));
  rapidjson::Document sent = recorder->last("rank/setScore");
  EXPECT_EQ(GetJsonLong(sent, "point"), 5000000000LL);
  EXPECT_EQ(GetJsonString(sent, "keyword"), "World");
  EXPECT_EQ(GetJsonString(sent, "info"), "12");
  EXPECT_EQ(GetJsonString(sent, "photo_url"), "");  // not signed in to the social service
  EXPECT_EQ(GetJsonString(sent, "secret"), "s3cret");
  EXPECT_EQ(GetJsonInt(sent, "period"), 20);
  EXPECT_EQ(Rank()->worldRecord.rank, 9);

  recorder->reply("rank/getRangeList", R"({"result":0,"cmd":"rank/getRangeList"})");
  Rank()->requestList("World", "kr", 21, 40);
  ASSERT_TRUE(Pump([] { return Rank()->getState() >= 2; }));
  EXPECT_EQ(recorder->requests("rank/getRangeList").size(), 1u);
  EXPECT_EQ(GetJsonInt(recorder->last("rank/getRangeList"), "range_min"), 21);
  EXPECT_EQ(GetJsonString(recorder->last("rank/getRangeList"), "local"), "kr");
}

TEST_F(ServicesTest, RankRecordFile) {
  _RANKUSER r;
  r.rank = 42;
  r.uniqid = "hvMe";
  r.name = std::string(300, 'n');  // longer than the field
  r.country = "kr";
  r.level = 7;
  r.score = 123456;
  r.celebratedRank = 40;
  r.badge = true;
  r.modelType = 9;
  // Numbers are stored low byte first at fixed offsets: rank at 0, uniqid from 4, name from 132,
  // badge at 400, model at 420. Moving a field would misread records already on disk.
  const std::vector<uint8_t> bytes = EncodeRankRecord(r);
  ASSERT_EQ(bytes.size(), 424u);
  EXPECT_EQ(bytes[0], 42);
  EXPECT_EQ(bytes[4], 'h');
  EXPECT_EQ(bytes[400], 1);
  EXPECT_EQ(bytes[420], 9);
  // The name field covers bytes 132 to 259. Its last byte is kept for the terminator, so 300
  // letters are cut to 127.
  EXPECT_EQ(bytes[132 + 127], 0);  // names end inside their field

  Rank()->worldRecord = r;
  Rank()->save();
  // init() loads the record itself, so the values below come from the file without a call to
  // load().
  Rank()->init();
  EXPECT_EQ(Rank()->worldRecord.rank, 42);
  EXPECT_EQ(Rank()->worldRecord.name, std::string(127, 'n'));
  EXPECT_EQ(Rank()->worldRecord.celebratedRank, 40);
  EXPECT_TRUE(Rank()->worldRecord.badge);
  EXPECT_EQ(Rank()->worldRecord.modelType, 9);

  // A short record is read into a zeroed one; a damaged length reads nothing.
  struct Case {
    // The length written in front of the record, and how many record bytes really follow it.
    // Either may cut the read short: 8/8 and 424/100 both reach the rank but not the score. Of the
    // wrong lengths only -1 reads nothing; 5000 is more than a record holds and still yields all
    // of it.
    int32_t length;
    size_t bodyBytes;
    int rank, score;
  } cases[] = {{8, 8, 42, 0}, {424, 100, 42, 0}, {-1, 424, 0, 0}, {5000, 424, 42, 123456}};
  for (const Case& c : cases) {
    std::vector<uint8_t> file(4 + c.bodyBytes);
    // Writes the length low byte first, so 424 becomes A8 01 00 00. The unsigned cast makes -1
    // four FF bytes.
    for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(static_cast<uint32_t>(c.length) >> (8 * i));
    std::copy(bytes.begin(), bytes.begin() + std::min(c.bodyBytes, bytes.size()), file.begin() + 4);
    WriteWritable(kRankRecordFile, file, true);
    Rank()->load();
    // The record still holds the previous case's values here, so the 0 expected for length -1
    // shows that load() clears it first.
    EXPECT_EQ(Rank()->worldRecord.rank, c.rank) << c.length << "/" << c.bodyBytes;
    EXPECT_EQ(Rank()->worldRecord.score, c.score) << c.length << "/" << c.bodyBytes;
  }
}

TEST_F(ServicesTest, ModelCallsReachTheRankingRecord) {
  BindOnlineModelHooks();
  // The hook reaches the ranking record only once BindOnlineModelHooks() has run. It also saves,
  // as the load() below proves.
  GetModelHooks().worldRankAnnounced(17);
  EXPECT_EQ(Rank()->worldRecord.celebratedRank, 17);
  EXPECT_TRUE(Rank()->worldRecord.badge);
  Rank()->load();
  EXPECT_EQ(Rank()->worldRecord.celebratedRank, 17);
}
