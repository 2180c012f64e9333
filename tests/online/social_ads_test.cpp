// The social service (sign-in, "me", friends, shares), rewarded videos through the sponsor
// panel, the banner, the store review and the desktop game service.
#include <gtest/gtest.h>

#include "economy/currency.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "engine/clock.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "online/ads.h"
#include "online/json_helpers.h"
#include "online/online_settings.h"
#include "online/online_view.h"
#include "online/rank.h"
#include "online/server_content.h"
#include "online/social.h"
#include "tests/online/services_fixture.h"

namespace {

// Drives the social, ad, review and game service singletons by starting a call, handing in a
// canned reply with Reply, and checking states, balances and collected popups straight afterwards.
// No reply is waited for, so a state of 1 holds until the test itself delivers one. Time-dependent
// tests move the clock with SetNow and then call the service again, as nothing advances by itself.
// View callbacks are replaced by lambdas that write into the test's locals. The services are
// shared singletons, so the tests lean on the fixture's reset between them.
QuorNetwork* Net() { return QuorNetwork::share(); }
FBManager* Fb() { return FBManager::share(); }

}  // namespace

TEST_F(ServicesTest, ShareRewardsOnlyWhatWasPromised) {
  LoadFixtureWorld();
  StartGame(1, 1);
  const int stars = GetCristal(), gold = GetGold();
  // The last two arguments are the promised gold and stars. With 0 and 5, the accepted reply must
  // add five stars and leave gold alone; the reply itself carries no amount.
  Fb()->doShare("Rank up", "I made it", "https://harbovale.example", "", 0, 5);
  EXPECT_EQ(Fb()->shareState, 1);
  Reply("social/share", R"({"result":0,"cmd":"social/share","talk_no":3})");
  EXPECT_EQ(GetCristal(), stars + 5);
  EXPECT_EQ(GetGold(), gold);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].second,
            FormatText(GetLocalString("축하드립니다!! 세계 각지에서 당신의 업적을 축하하며 축하금을 보내왔습니다. "
                                      "%d스타를 축하금으로 지급받았습니다."),
                       {5}));
  // shareState is 1 while the request is out, 2 once it is accepted and 3 when it is refused. The
  // repeated reply below arrives in state 2, with the promise already paid.
  EXPECT_EQ(Fb()->shareState, 2);
  // A second report of the same share pays nothing more.
  Reply("social/share", R"({"result":0,"cmd":"social/share","talk_no":3})");
  EXPECT_EQ(GetCristal(), stars + 5);

  popups.clear();
  // 300 gold is promised this time, but a non-zero result must leave the balance as it was and
  // show the failure popup in place of the reward.
  Fb()->doShare("t", "x", "", "", 300, 0);
  Reply("social/share", R"({"result":-8,"cmd":"social/share","result_message":"wait"})");
  EXPECT_EQ(Fb()->shareState, 3);
  EXPECT_EQ(GetGold(), gold);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].first, GetLocalString("공유 실패!"));
}

TEST_F(ServicesTest, SignInMeAndFriends) {
  // This base address is also the prefix of the picture links checked below, so changing it means
  // changing those expectations too.
  QuorNetwork::_serverIP = "http://127.0.0.1:1/v1.2/";
  Net()->setUniqID("hvMe");
  // The dash tells "never asked" apart from "asked with an empty name".
  std::string asked = "-";
  GetOnlineView().askDisplayName = [&](const std::string& s) { asked = s; };
  Net()->setUserName("Captain Kim");
  Fb()->login();
  EXPECT_EQ(asked, "Captain Kim");
  EXPECT_TRUE(Fb()->loginRequested);
  EXPECT_FALSE(Fb()->isLoggedIn());
  Fb()->loginWithName("   ");  // nothing to sign in with
  EXPECT_EQ(Net()->getState("social/login"), 0);
  Fb()->loginWithName("  Captain Kim ");
  EXPECT_EQ(Net()->getState("social/login"), 1);

  Reply("social/login", R"({"result":0,"cmd":"social/login","id":"sn00aa","name":"Captain Kim"})");
  EXPECT_TRUE(Fb()->isLoggedIn());
  EXPECT_EQ(Fb()->getUID(), "sn00aa");
  // An accepted login starts both follow-up requests by itself; the test makes no call for them.
  EXPECT_EQ(Net()->getState("social/me"), 1);
  EXPECT_EQ(Net()->getState("social/friends"), 1);
  EXPECT_EQ(Fb()->getImageURL(), "http://127.0.0.1:1/v1.2/social/sn00aa/picture");

  // "me" without a picture: no download, the player joins the friend list, the id is bound.
  Reply("social/me", R"({"result":0,"cmd":"social/me","id":"sn00aa","name":"Captain Kim"})");
  EXPECT_EQ(Fb()->me.pictureURL, "");
  EXPECT_EQ(Net()->getPictureURL(), "http://127.0.0.1:1/v1.2/social/sn00aa/picture?width=55");
  ASSERT_EQ(Net()->getFriendDataSize(), 1);
  EXPECT_EQ(Net()->getFriendDataByIndex(0)->uniqid, "hvMe");
  EXPECT_EQ(Net()->getState("user/bindSNS"), 1);

  // Two of the four entries are dropped: the one with an empty id and the bare number 7. The
  // player already holds index 0 from "me", so the size is 1 + 2 = 3, with Ann at 1 and Bo at 2.
  // Ann has no level and gets 1; Bo's picture link is a number, so it reads as empty without
  // costing him his place.
  Reply("social/friends",
        R"({"result":0,"cmd":"social/friends","data":[{"id":"snF1","name":"Ann","installed":true},)"
        R"({"id":"","name":"nobody"},7,{"id":"snF2","name":"Bo","picture":{"data":{"url":5}}}]})");
  ASSERT_EQ(Net()->getFriendDataSize(), 3);
  EXPECT_EQ(Net()->getFriendDataByIndex(1)->name, "Ann");
  EXPECT_EQ(Net()->getFriendDataByIndex(1)->level, 1);
  EXPECT_EQ(Net()->getFriendDataByIndex(2)->pictureURL, "");
  EXPECT_EQ(Net()->getState("user/verifyFriends"), 1);

  // Remembered between runs.
  Fb()->init();
  EXPECT_TRUE(Fb()->isLoggedIn());
  EXPECT_EQ(Fb()->getUserName(), "Captain Kim");
  EXPECT_EQ(Fb()->getUID(), "sn00aa");

  Fb()->logout();
  EXPECT_EQ(Fb()->getUserName(), "guest");
  EXPECT_EQ(Net()->getFriendDataSize(), 0);
  QuorRank::share()->requestFriendsList("World", 0, 20);
  EXPECT_EQ(QuorRank::share()->getState(), 0);
  // Reading the stored sign-in again shows that logout cleared the remembered copy as well as the
  // one in memory.
  Fb()->init();
  EXPECT_FALSE(Fb()->isLoggedIn());
}

TEST_F(ServicesTest, InviteCodes) {
  std::string shown;
  GetOnlineView().showInviteCode = [&](const std::string& code) { shown = code; };
  Fb()->doInvite();
  Reply("social/invite", R"({"result":0,"cmd":"social/invite","code":"K7M2Q9XA"})");
  EXPECT_EQ(shown, "K7M2Q9XA");
  Fb()->addFriendByCode(" k7m2q9xa ");
  EXPECT_EQ(Fb()->addFriendResult, 1);
  Reply("social/addFriend", R"({"result":-1,"cmd":"social/addFriend","result_message":"no player has this invite code"})");
  EXPECT_EQ(Fb()->addFriendResult, 3);
  ASSERT_EQ(popups.size(), 1u);
  // Set by hand because this test never signs in; the accepted reply below then leads to a new
  // friend list request.
  Fb()->loggedIn = true;
  Reply("social/addFriend", R"({"result":0,"cmd":"social/addFriend","id":"snX","name":"X"})");
  EXPECT_EQ(Fb()->addFriendResult, 2);
  EXPECT_EQ(Net()->getState("social/friends"), 1);  // the friend list is fetched again
}

// The rewarded "video": the sponsor panel reports opened, started, ended and closed.
TEST_F(ServicesTest, SponsorPanelPaysOnceWhenWatched) {
  // The checks compare times a few milliseconds apart: a running clock could cross a second.
  engine::Clock::freeze(true);
  // The frozen clock is global. A destructor thaws it even when a failed ASSERT returns from the
  // test early, which a call at the end would miss.
  struct Thaw {
    ~Thaw() { engine::Clock::freeze(false); }
  } thaw;
  LoadFixtureWorld();
  StartGame(1, 1);
  SetNow(1700000000);
  ADManager* ads = ADManager::share();
  std::vector<int> states;
  EXPECT_FALSE(ads->isADMovie()) << "no panel to show it on";
  // Records the movie state at the moment the panel opens, so the single 2 expected below proves
  // both one opening and the state it opened in.
  GetOnlineView().showSponsorPanel = [&] { states.push_back(ads->getADMovieState()); };
  const int gold = GetGold();
  ASSERT_TRUE(ads->isADMovie());
  ads->showADMovie(500);
  SponsorPanel& panel = SponsorPanel::instance();
  EXPECT_TRUE(panel.isRunning());
  EXPECT_EQ(states, std::vector<int>{2});
  EXPECT_EQ(panel.remainingSec(), 5);
  SetNow(1700000003);
  panel.update();
  EXPECT_EQ(ads->getADMovieState(), 2);
  EXPECT_EQ(panel.remainingSec(), 2);
  EXPECT_EQ(GetGold(), gold);
  // The panel runs five seconds from 1700000000: at +3 two remain and nothing is paid, at +5 it
  // ends. The gold arrives at this update, before close moves the state from 4 to 3.
  SetNow(1700000005);
  panel.update();
  EXPECT_EQ(ads->getADMovieState(), 4);
  EXPECT_EQ(GetGold(), gold + 500);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].second, FormatText(GetLocalString("%d 골드를 축하금으로 지급받았습니다."), {500}));
  panel.close();
  EXPECT_EQ(ads->getADMovieState(), 3);
  EXPECT_TRUE(M_AD_isRewared());
  // Another ended report, or the banner's dismiss, pays nothing more.
  Host_onADEnded();
  ads->adViewDidDismissScreen("home");
  EXPECT_EQ(GetGold(), gold + 500);
  EXPECT_EQ(popups.size(), 1u);
}

TEST_F(ServicesTest, VideoRewardKinds) {
  LoadFixtureWorld();
  StartGame(1, 1);
  ADManager* ads = ADManager::share();
  SponsorPanel& panel = SponsorPanel::instance();
  const int gold = GetGold();
  // An amount of -1 reports success without paying gold, while 0 fails even when watched to the
  // end. Against the five-second panel, 6 seconds is a full view and 2 or 4 is an early close, so
  // the 800 is never paid.
  struct Case {
    const char* what;
    int amount;
    int watchSec;
    bool success;
  } cases[] = {
      {"report success", -1, 6, true},
      {"nothing to pay", 0, 6, false},
      {"closed early", -1, 2, false},
      {"closed early with gold", 800, 4, false},
  };
  int now = 1700000000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetNow(now);
    ads->showADMovie(c.amount);
    SetNow(now + c.watchSec);
    panel.update();
    panel.close();
    EXPECT_EQ(ads->isRewardSuccess(), c.success);
    EXPECT_EQ(ads->getADMovieState(), 3);
    EXPECT_EQ(GetGold(), gold);
    now += 100;
  }
  EXPECT_TRUE(popups.empty());
}

TEST_F(ServicesTest, BannerSizeAndTurns) {
  // The width is 1080 * 1136 / 1920 = 639. The height is a little more than the proportional 639 *
  // 50 / 320 = 99.84, so it is not a plain scaling of the ad.
  const engine::Size s = BannerSizeFor(320, 50, 1080, 1920, 1136);
  EXPECT_NEAR(s.width, 639.0f, 0.01f);
  EXPECT_NEAR(s.height, 102.21f, 0.01f);
  EXPECT_EQ(BannerSizeFor(320, 0, 1080, 1920, 1136).height, 0.0f);
  EXPECT_EQ(BannerSizeFor(0, 50, 1080, 1920, 1136).width, 0.0f);

  ADManager* ads = ADManager::share();
  EXPECT_EQ(ads->getBannerAd(), nullptr);
  ads->showBanner();
  EXPECT_TRUE(ads->isShowingBanner());
  M_Ad_Add(1, 20, "", "https://one", "");
  M_Ad_Add(2, 20, "", "https://two", "");
  SetNow(1700000000);
  const int first = ads->getBannerAd()->ID;
  // With two ads registered, a different ID after one full turn can only be the other ad.
  SetNow(1700000000 + kBannerTurnSec);
  EXPECT_NE(ads->getBannerAd()->ID, first);
  ads->showADMovie(-1);
  EXPECT_FALSE(ads->isShowingBanner());
}

TEST_F(ServicesTest, StoreReviewAsksOnTheFifteenthEntry) {
  SetNow(1700000000);
  rm.isReview = 0;
  rm.reviewSec = 0;
  rm.reviewCount = 0;
  for (int i = 1; i <= 14; ++i) M_Review_Open(nullptr);
  EXPECT_TRUE(popups.empty());
  M_Review_Open(nullptr);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popupTypes[0], kReviewPopupType);
  EXPECT_EQ(popups[0].first, GetLocalString("Review"));
  EXPECT_EQ(rm.reviewSec, 1700000000 + 86400);
  // The next day's wait: no entry counts.
  for (int i = 0; i < 30; ++i) M_Review_Open(nullptr);
  SetNow(1700000000 + 86399);
  M_Review_Open(nullptr);
  EXPECT_EQ(popups.size(), 1u);
  // The wait ends exactly at 86400 seconds; one second earlier an entry still does nothing.
  // Fifteen new entries are then needed for the second popup.
  SetNow(1700000000 + 86400);
  for (int i = 0; i < 15; ++i) M_Review_Open(nullptr);
  EXPECT_EQ(popups.size(), 2u);
  // Answered: never again.
  M_Review_OK();
  EXPECT_EQ(rm.isReview, 1);
  ASSERT_EQ(openedURLs.size(), 1u);
  EXPECT_EQ(openedURLs[0], GetOnlineSettings().reviewURL);
  // Far beyond the one-day wait, so the silence comes from isReview being 1 and not from the
  // timer.
  SetNow(1800000000);
  for (int i = 0; i < 40; ++i) M_Review_Open(nullptr);
  EXPECT_EQ(popups.size(), 2u);
}

TEST_F(ServicesTest, GameServiceTakesAPlatformIdentityOnlyWhenThereIsOne) {
  // Neither the machine nor the login name makes a player on the desktop.
  std::string id, name;
  EXPECT_FALSE(DesktopIdentity(&id, &name));
  GPGManager::Reset();
  GPGManager::Init();
  QuorGPG* service = QuorGPG::share();
  service->connect();
  EXPECT_EQ(service->getState(), 4);
  EXPECT_EQ(Net()->getCloudID(), "");
  GPGManager::Reset();

  GPGManager::Init([](std::string* i, std::string* n) {
    *i = "dkplayer";
    *n = "sailor";
    return true;
  });
  Net()->setUniqID("hvMe");
  // The name equals the account id here, and the platform's name replaces it. Further down, a name
  // that differs from the id is kept.
  Net()->setUserName("hvMe");
  QuorGPG* gpg = QuorGPG::share();
  EXPECT_TRUE(gpg->connect());
  EXPECT_EQ(gpg->getState(), 3);
  EXPECT_TRUE(gpg->isConnect());
  EXPECT_EQ(gpg->getPlayerID(), "dkplayer");
  EXPECT_EQ(Net()->getCloudID(), "dkplayer");
  EXPECT_EQ(Net()->getUserName(), "sailor");

  // A cloud id and a chosen name are kept.
  GPGManager::Reset();
  GPGManager::Init([](std::string* i, std::string* n) {
    *i = "dkother";
    *n = "other";
    return true;
  });
  Net()->setUserName("Captain");
  gpg->connect();
  EXPECT_EQ(Net()->getCloudID(), "dkplayer");
  EXPECT_EQ(Net()->getUserName(), "Captain");

  // No user to sign in as, and no service at all.
  GPGManager::Reset();
  GPGManager::Init([](std::string*, std::string*) { return false; });
  // connect tells whether there was a service to ask, not whether a player signed in. A provider
  // that finds no user gives true with state 4; after Reset without Init it gives false, also with
  // state 4.
  EXPECT_TRUE(gpg->connect());
  EXPECT_EQ(gpg->getState(), 4);
  GPGManager::Reset();
  EXPECT_FALSE(gpg->connect());
  EXPECT_EQ(gpg->getState(), 4);
}
