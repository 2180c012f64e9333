// Two players of one machine against a real game server on a free loopback port: they see
// each other on the boards and the talk board, become friends by invite code, mail each
// other, and a coupon pays once.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/file_utils.h"
#include "online/online_settings.h"
#include "online/quor_network.h"
#include "online/rank.h"
#include "online/server_content.h"
#include "online/social.h"
#include "server/admin.h"
#include "tests/online/services_fixture.h"
#include "tests/server/server_test_util.h"

namespace fs = std::filesystem;

namespace {

// Plays two people from one process against a live loopback server: each turn switches the data
// folder, starts the client services again and signs in. Commands are answered asynchronously, so
// a step sends one, pumps until its state settles, and only then reads the result; state 2 means a
// good answer and 3 a refusal or failure. The server keeps its data across the turns, so what one
// player scores, posts or mails is what the other one reads.
QuorNetwork* Net() { return QuorNetwork::share(); }
QuorRank* Rank() { return QuorRank::share(); }
FBManager* Fb() { return FBManager::share(); }

class TwoPlayersTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The zero settings are there so that the quick run of sign-ups, commands and talk posts in
    // one test is not held back.
    ASSERT_TRUE(server.start("rate_per_second = 0\nsignups_per_hour = 0\ntalk_interval_sec = 0\n"));
    // The port is read only after start(), so the address cannot be set any earlier.
    SetOnlineServerOverride("http://127.0.0.1:" + std::to_string(server.server.port()) + "/ip_release.json");
  }
  // The client side goes down before the server, the reverse of SetUp. A test that stops the
  // server itself leads to a second stop() here.
  void TearDown() override {
    ServicesTest::TearDown();
    server.server.stop();
  }

  // One player's game: its own data folder, the services started on it, signed in.
  void Play(const std::string& name) {
    // Requests of the previous player are dropped first, so that a late reply cannot land in
    // services already started for the next one.
    engine::HttpClient::instance().cancelAll();
    const std::string folder = dir() + "/" + name;
    fs::create_directories(folder);
    // The folder is switched before the init() calls because the player's id is kept in it: the
    // second Play("Ann") comes up with the id of the first.
    engine::FileUtils::instance().setWritablePath(folder);
    Net()->init();
    Rank()->init();
    Fb()->init();
    Net()->requestIP();
    ASSERT_TRUE(Pump([] { return Net()->getState("getIP") == 2; }));
    // A fresh folder has no id, so a player is signed up; a known player logs in with the id
    // found. Both paths must end with isLogin set.
    if (Net()->getUniqID().empty()) {
      Net()->requestUniqID();
    } else {
      Net()->login();
    }
    // State 3 ends the wait too, so a refused login fails at the next line at once instead of
    // using up the wait.
    ASSERT_TRUE(Pump([] { return Net()->isLogin || Net()->getState("user/login") == 3; }));
    ASSERT_TRUE(Net()->isLogin);
    Net()->setUserName(name);
  }

  // Waits for either answer and then accepts only the good one, so a refusal fails quickly. Call
  // it after the command has been sent: a state left at 2 by an earlier request would pass as
  // well.
  bool Done(const std::string& cmd) {
    return Pump([cmd] { return Net()->getState(cmd) >= 2; }) && Net()->getState(cmd) == 2;
  }
  // The rank service has one state for all its requests, so each must be waited for before the
  // next is sent.
  bool RankDone() {
    return Pump([] { return Rank()->getState() >= 2; }) && Rank()->getState() == 2;
  }

  hvtest::ServerHarness server;
};

}  // namespace

// Ann, Bo and Ann again take turns. Ann's score goes up before her social sign-in, and the check
// for an empty photoURL in Bo's turn depends on that order.
TEST_F(TwoPlayersTest, BoardsTalkFriendsAndMail) {
  Play("Ann");
  const std::string ann = Net()->getUniqID();
  Rank()->setScore("World", 9000, 20, "Ann");
  ASSERT_TRUE(RankDone());
  Net()->postTalk("Ann says hello");
  ASSERT_TRUE(Done("talk/post"));
  Fb()->loginWithName("Ann");
  ASSERT_TRUE(Done("social/login"));
  ASSERT_TRUE(Done("social/friends"));
  Fb()->doInvite();
  ASSERT_TRUE(Done("social/invite"));
  // Copied out because the next Play() starts FBManager anew for Bo.
  const std::string code = Fb()->inviteCode;
  ASSERT_EQ(code.size(), 8u);

  Play("Bo");
  const std::string bo = Net()->getUniqID();
  ASSERT_NE(bo, ann);
  Rank()->setScore("World", 500, 3, "Bo");
  ASSERT_TRUE(RankDone());
  // Bo's 500 is below Ann's 9000, so he stands second.
  EXPECT_EQ(Rank()->worldRecord.rank, 2);
  Rank()->requestList("World", "0", 0, 20);
  ASSERT_TRUE(RankDone());
  ASSERT_EQ(Rank()->getRankListSize(), 2);
  EXPECT_EQ(Rank()->getRankListByIndex(0)->uniqid, ann);
  EXPECT_EQ(Rank()->getRankListByIndex(0)->name, "Ann");
  EXPECT_EQ(Rank()->getRankListByIndex(1)->uniqid, bo);

  Net()->requestTalkList(0, 0, 15);
  ASSERT_TRUE(Done("talk/getList"));
  ASSERT_GE(Net()->getTalkDataSize(), 1);
  EXPECT_EQ(Net()->getTalkDataByIndex(0)->content, "Ann says hello");
  EXPECT_EQ(Net()->getTalkDataByIndex(0)->userID, ann);

  // Bo signs in and takes Ann's code: the friend check finds Ann's account.
  Fb()->loginWithName("Bo");
  ASSERT_TRUE(Done("social/login"));
  Fb()->addFriendByCode(code);
  ASSERT_TRUE(Done("social/addFriend"));
  // The friend arrives through follow-up requests after addFriend has answered, so the wait is for
  // the record and not for a command state.
  ASSERT_TRUE(Pump([&] { return Net()->getFriendData(ann) != nullptr; }));
  EXPECT_EQ(Net()->getFriendData(ann)->name, "Ann");
  Fb()->addFriendByCode("NOSUCH00");
  // Done() would report the refusal wanted here as a failure, so only the arrival of an answer is
  // awaited.
  ASSERT_TRUE(Pump([] { return Net()->getState("social/addFriend") >= 2; }));
  EXPECT_EQ(Fb()->addFriendResult, 3);

  // Signed in, Bo's score carries the social id, and the board row gets Bo's picture.
  Rank()->setScore("World", 600, 3, "Bo");
  ASSERT_TRUE(RankDone());
  Rank()->requestList("World", "0", 0, 20);
  ASSERT_TRUE(RankDone());
  ASSERT_EQ(Rank()->getRankListSize(), 2);
  _RANKUSER* boRow = Rank()->getRankListByIndex(1);
  EXPECT_EQ(boRow->photoURL, SocialPictureURL(Fb()->getUID()));
  // The picture is loaded after the list has come, which needs a wait of its own.
  ASSERT_TRUE(Pump([&] { return Rank()->getRankListByIndex(1)->picture.get() != nullptr; }));
  EXPECT_EQ(Rank()->getRankListByIndex(1)->picture->pixelsWide(), 55);
  EXPECT_EQ(Rank()->getRankListByIndex(0)->photoURL, "") << "Ann's score came before she signed in";

  Rank()->requestFriendsList("World", 0, 20);
  ASSERT_TRUE(RankDone());
  ASSERT_EQ(Rank()->getFriendRankListSize(), 2);
  EXPECT_EQ(Rank()->getFriendRankListByIndex(0)->uniqid, ann);
  EXPECT_EQ(Rank()->listRecord.friendRank, 2);

  // Mail to a friend, and the share of an achievement on the talk board.
  ASSERT_TRUE(Net()->canMailSend(ann));
  Net()->sendMail(ann, "Fair winds", "from Bo", 202, 1);
  ASSERT_TRUE(Done("pobox/send"));
  EXPECT_FALSE(Net()->canMailSend(ann));
  Fb()->doShare("Rank up", "Bo reached the board", "", "", 0, 0);
  ASSERT_TRUE(Done("social/share"));
  EXPECT_EQ(Fb()->shareState, 2);

  Play("Ann");
  EXPECT_EQ(Net()->getUniqID(), ann);
  Net()->requestMailList();
  ASSERT_TRUE(Done("pobox/getList"));
  ASSERT_EQ(Net()->getMailCount(), 1);
  EXPECT_EQ(Net()->getMailByIndex(0)->senderID, bo);
  EXPECT_EQ(Net()->getMailByIndex(0)->itemID, 202);
  // Takes the mail's own number, not its place in the list, and tells the server with pobox/check.
  Net()->removeMail(Net()->getMailByIndex(0)->mailNo);
  ASSERT_TRUE(Done("pobox/check"));
  // Ann was made Bo's friend too.
  Fb()->getFriends();
  ASSERT_TRUE(Pump([&] { return Net()->getFriendData(bo) != nullptr; }));
  Net()->requestTalkList(0, 0, 15);
  ASSERT_TRUE(Done("talk/getList"));
  // The newest entry is at index 0: Bo's share came after Ann's greeting, which held that place
  // before.
  EXPECT_EQ(Net()->getTalkDataByIndex(0)->talkType, kTalkTypeShare);
}

TEST_F(TwoPlayersTest, OperatorContentReachesTheGameAndCouponsPayOnce) {
  // Runs an admin command on the running server's data folder, at the harness's time. It returns 0
  // when done and 2 when the arguments are refused.
  auto admin = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", server.dir.path()});
    return hvserver::RunAdmin(args, stdout, stderr, server.now.load());
  };
  ASSERT_EQ(admin({"add-notice", "--text", "Welcome aboard", "--link", "https://harbovale.example"}), 0);
  ASSERT_EQ(admin({"add-ad", "--banner", "http://127.0.0.1:1/none.png", "--link", "https://harbovale.example/ad"}), 0);
  ASSERT_EQ(admin({"add-gift", "--item", "200", "--count", "500", "--sender", "Harbour master"}), 0);
  ASSERT_EQ(admin({"add-coupon", "--code", "sea-2024", "--item", "201", "--count", "30", "--uses", "0"}), 0);
  // The same code in capitals counts as a duplicate, so codes are compared without regard to case.
  EXPECT_EQ(admin({"add-coupon", "--code", "SEA-2024", "--item", "201", "--count", "30"}), 2);
  EXPECT_EQ(admin({"add-gift", "--item", "x", "--count", "1"}), 2);
  EXPECT_EQ(admin({"add-ad", "--banner", "javascript:alert(1)", "--link", "https://x"}), 2);
  EXPECT_EQ(admin({"list-players", "--limit", "5"}), 0);

  Play("Ann");
  Net()->requestNoticeList();
  Net()->requestAdList();
  Net()->requestGiftList();
  ASSERT_TRUE(Done("notice/getList"));
  ASSERT_TRUE(Done("ad/getList"));
  ASSERT_TRUE(Done("gift/getList"));
  ASSERT_EQ(M_Notice_GetCount(), 1);
  EXPECT_EQ(M_Notice_GetByIndex(0)->contents, "Welcome aboard");
  ASSERT_EQ(M_Ad_GetCount(), 1);
  EXPECT_EQ(M_Ad_GetByIndex(0)->linkURL, "https://harbovale.example/ad");
  ASSERT_EQ(M_Gift_GetCount(), 1);
  EXPECT_EQ(M_Gift_GetLast()->itemCount, 500);
  M_Gift_RemoveLast();
  ASSERT_TRUE(Done("gift/setLog"));

  // Outer spaces and letter case do not matter: this finds the coupon added as sea-2024.
  Net()->requestCheckCoupon(" Sea-2024 ");
  ASSERT_TRUE(Done("coupon/verify"));
  EXPECT_EQ(Net()->couponItemID, 201);
  EXPECT_EQ(Net()->couponItemCount, 30);
  Net()->requestCheckCoupon("SEA-2024");
  ASSERT_TRUE(Pump([] { return Net()->getState("coupon/verify") >= 2; }));
  EXPECT_EQ(Net()->getState("coupon/verify"), 3);
  // The refusal clears the 201 left by the first answer, so the item cannot be handed out again
  // from the old value.
  EXPECT_EQ(Net()->couponItemID, 0);
  ASSERT_EQ(popups.size(), 1u);  // the server's reason
}

TEST_F(TwoPlayersTest, TheGamePlaysOnWithTheServerStopped) {
  Play("Ann");
  // Stopped only after the sign-in, so the client holds a valid address and login and the commands
  // themselves are what fail.
  server.server.stop();
  Net()->requestTalkList(0, 0, 15);
  Rank()->requestList("World", "0", 0, 20);
  Fb()->loginWithName("Ann");
  ASSERT_TRUE(Pump([] { return Net()->getState("talk/getList") == 3 && Rank()->getState() == 3; }));
  ASSERT_TRUE(Pump([] { return Net()->getState("social/login") == 3; }));
  EXPECT_FALSE(Fb()->isLoggedIn());
  EXPECT_EQ(Net()->getTalkDataSize(), 0);
  EXPECT_EQ(Rank()->getRankListSize(), 0);
}
