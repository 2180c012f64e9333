// The online services' dialogs headless: the social sign-in name dialog, the invite code
// dialog, the sponsor panel of a rewarded video and the ad banner, with the server stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "economy/currency.h"
#include "economy/text_format.h"
#include "engine/clock.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/http_client.h"
#include "engine/label.h"
#include "engine/open_url.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "engine/texture.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "online/ads.h"
#include "online/online_settings.h"
#include "online/online_view.h"
#include "online/quor_network.h"
#include "online/server_content.h"
#include "online/social.h"
#include "screens/all_screens.h"
#include "screens/common/game_loop.h"
#include "screens/common/game_scene.h"
#include "screens/online/ad_banner_node.h"
#include "screens/world/world_scene.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "fleet/game_tick.h"
#include "foundation/helpers.h"
#include "screens/online/invite_dialog.h"
#include "screens/online/name_dialog.h"
#include "screens/online/online_views.h"
#include "screens/online/sponsor_panel_view.h"
#include "tests/screens/screen_fixture.h"

namespace {

namespace harness = engine::testing;
using engine::Node;

// Fixture for the online dialogs. The network, sign-in, ads and sponsor panel are shared objects
// that outlive a test, so SetUp brings them to a known state and TearDown undoes what a test left
// in them. The views are not bound here: a test that wants the services to open dialogs by
// themselves calls BindOnlineViews first, while the others open a dialog directly with their own
// callbacks.
class OnlineViews : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetOnlineSettings();
    // Set before the services are initialised, so that they start without a server.
    SetOnlineOffline(true);
    // Stands in for the browser: the last argument, the address, is kept for the test to compare
    // and the launch is reported as done. The function holds this fixture, which is why TearDown
    // has to take it out again.
    engine::setUrlLauncher([this](const std::vector<std::string>& argv) {
      if (!argv.empty()) opened.push_back(argv.back());
      return true;
    });
    QuorNetwork::share()->init();
    InitServerContent();
    FBManager::share()->init();
    ResetOnlineView();
    ADManager::share()->init();
    ADManager::share()->hideBanner();
    SponsorPanel::instance().reset();
    // A plain screen below with a button of its own, to see that the dialogs keep taps.
    engine::RefPtr<engine::Scene> base = engine::Scene::create();
    below_ = engine::ControlButton::create("below", "", 20);
    // The button covers the whole 960 x 640 screen, so a tap that a dialog lets through is counted
    // wherever it lands.
    below_->setPreferredSize(engine::Size(960, 640));
    below_->setPosition(engine::Vec2(480, 320));
    below_->setCallback([this](Node*, int) { ++belowTaps; });
    base->addChild(below_);
    engine::Director::instance().runWithScene(base);
    harness::stepFrames(1);
  }
  void TearDown() override {
    // Requests still under way are dropped first, before the views and services their replies
    // would reach are reset.
    engine::HttpClient::instance().cancelAll();
    SponsorPanel::instance().reset();
    ADManager::share()->hideBanner();
    ResetOnlineView();
    FBManager::share()->logout();
    M_GetHostBridgeHooks() = HostBridgeHooks();
    engine::setUrlLauncher(nullptr);
    InitServerContent();
    ScreenFixture::TearDown();
  }

  // Text of the label at a path within the dialog. A missing label, a hidden one and an empty one
  // all give "", so comparing with "" means that no text is showing.
  static std::string line(Node* dialog, const char* path) {
    auto* l = engine::findLayoutNode<engine::Label>(dialog, path);
    return l && l->isVisible() ? l->getString() : std::string();
  }
  // Types into the dialog's box as a player would and then ends the editing. Tests empty a box
  // that already holds text before calling this. A failed ASSERT in here leaves this helper but
  // not the test that called it.
  static void setText(Node* dialog, const std::string& text) {
    auto* box = engine::findLayoutNode<engine::EditBox>(dialog, "0/3");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness::typeText(text, box));
    box->endEditing();
  }

  // Frames with the server client's replies handed over, as the game's frame duties do, until
  // done holds; false after two seconds.
  template <class F>
  bool pumpUntil(F done) {
    // 400 passes of at least 5 ms make up the two seconds. The sleep is real time, because replies
    // come from the HTTP client and not from the stepped frames.
    for (int i = 0; i < 400; ++i) {
      if (done()) return true;
      engine::HttpClient::instance().dispatchCompleted();
      harness::stepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, so that a reply handed over in the very last pass still counts.
    return done();
  }

  engine::RefPtr<engine::ControlButton> below_;
  // Taps that got past the dialogs to the button beneath. Stays at 0 as long as a dialog swallows
  // them.
  int belowTaps = 0;
  // Addresses handed to the launcher, oldest first.
  std::vector<std::string> opened;
};

// ---- the name dialog ----

TEST_F(OnlineViews, NameDialogRefusesEmptyNamesAndHandsOnTheTrimmedOne) {
  std::vector<std::string> submitted;
  OnlineNameDialog* d = OpenNameDialog("Captain", [&](const std::string& n) { submitted.push_back(n); });
  ASSERT_NE(d, nullptr);
  harness::stepFrames(2);
  EXPECT_EQ(d->editBox()->getText(), "Captain") << "the suggested name is filled in";
  EXPECT_EQ(line(d, "0/1"), GetLocalString("소셜 로그인"));

  // Nothing, spaces, and spaces with a tab all count as no name. The callback is not called, and
  // the same dialog object stays open with the refusal line showing.
  for (const char* blank : {"", "   ", " \t "}) {
    d->editBox()->setText(blank);
    ASSERT_TRUE(harness::tapButton("press_NameOK"));
    EXPECT_EQ(line(d, "0/4"), GetLocalString("이름을 입력해 주세요.")) << "[" << blank << "]";
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(SharedNameDialog(), d) << "the dialog stays for another try";
  }
  // The box still holds the last blank text, so it is emptied before the typing starts.
  d->editBox()->setText("");
  setText(d, "  Mara Voss ");
  ASSERT_TRUE(harness::tapButton("press_NameOK"));
  // Trimming takes the outer spaces and leaves the one between the words.
  EXPECT_EQ(submitted, std::vector<std::string>{"Mara Voss"});
  // The dialog is looked for after a further frame. It was opened without a state function, so it
  // has no result to wait for and goes once the name is handed on.
  harness::stepFrames(1);
  EXPECT_EQ(SharedNameDialog(), nullptr);
  EXPECT_EQ(belowTaps, 0) << "taps on the dialog never reach the screen beneath";
}

TEST_F(OnlineViews, NameDialogCancelAndBackSendNothing) {
  for (bool byKey : {false, true}) {
    int submits = 0;
    OnlineNameDialog* d = OpenNameDialog("Captain", [&](const std::string&) { ++submits; });
    ASSERT_NE(d, nullptr);
    harness::stepFrames(2);
    harness::tap(engine::Vec2(40, 40));  // outside the panel: swallowed, nothing happens
    EXPECT_EQ(SharedNameDialog(), d);
    // Both ways out must end alike: the dialog gone, and the callback not called.
    if (byKey) harness::pressBack();
    else ASSERT_TRUE(harness::tapButton("press_NameCancel"));
    harness::stepFrames(1);
    EXPECT_EQ(SharedNameDialog(), nullptr) << byKey;
    EXPECT_EQ(submits, 0) << byKey;
  }
  EXPECT_EQ(belowTaps, 0);
}

TEST_F(OnlineViews, NameDialogWaitsForTheSignInAndShowsAFailure) {
  int state = 0;
  int submits = 0;
  // The third argument lets the dialog follow the sign-in. In this test 1 stands for under way, 2
  // for signed in and 3 for failed; submitting sets 1, and the test then plays the server by
  // changing the number.
  OnlineNameDialog* d = OpenNameDialog("", [&](const std::string&) { ++submits; state = 1; },
                                       [&] { return state; });
  ASSERT_NE(d, nullptr);
  harness::stepFrames(2);
  setText(d, "Mara");
  ASSERT_TRUE(harness::tapButton("press_NameOK"));
  EXPECT_TRUE(d->isWaiting());
  ASSERT_TRUE(harness::tapButton("press_NameOK"));
  EXPECT_EQ(submits, 1) << "a second press while waiting sends nothing";
  state = 3;
  // The dialog picks up the new state during a frame, so one is stepped after each change.
  harness::stepFrames(1);
  EXPECT_FALSE(d->isWaiting());
  EXPECT_EQ(line(d, "0/4"), GetLocalString("로그인하지 못했습니다. 잠시 후 다시 시도해 주세요."));
  // After a failure the button works again, and the name is still in the box: the second submit
  // needs no typing.
  ASSERT_TRUE(harness::tapButton("press_NameOK"));
  EXPECT_EQ(submits, 2);
  state = 2;
  harness::stepFrames(1);
  EXPECT_EQ(SharedNameDialog(), nullptr) << "signed in: the dialog goes";
}

TEST_F(OnlineViews, SocialLoginAsksForTheNameAndSendsIt) {
  // Connects the services to the real dialogs, so that login() below opens the name dialog by
  // itself.
  BindOnlineViews();
  FBManager::share()->login();
  harness::stepFrames(2);
  OnlineNameDialog* d = SharedNameDialog();
  ASSERT_NE(d, nullptr) << "the login shows the dialog";
  setText(d, "Mara");
  ASSERT_TRUE(harness::tapButton("press_NameOK"));
  // Any state but 0 shows that the request was made. Whether it succeeds is a matter for the
  // frames pumped below.
  EXPECT_NE(QuorNetwork::share()->getState("social/login"), 0) << "the sign-in went out";
  // The server is stopped: the request fails and the dialog says so instead of hanging.
  ASSERT_TRUE(pumpUntil([&] { return !d->isWaiting(); }));
  // A failed sign-in leaves the same dialog open for another try, and the player stays logged out.
  EXPECT_EQ(SharedNameDialog(), d);
  EXPECT_EQ(line(d, "0/4"), GetLocalString("로그인하지 못했습니다. 잠시 후 다시 시도해 주세요."));
  EXPECT_FALSE(FBManager::share()->isLoggedIn());
}

// ---- the invite dialog ----

TEST_F(OnlineViews, InviteDialogShowsTheCodeAndAddsAFriendByCode) {
  std::vector<std::string> added;
  int result = 0;
  InviteActions actions;
  // Sending a code puts the result at 1, under way, until the test sets 3 for a failure or 2 for
  // success.
  actions.addFriend = [&](const std::string& c) { added.push_back(c); result = 1; };
  actions.addResult = [&] { return result; };
  // Held at 1 throughout, so a failed result is put down to the code that was typed. The test
  // without a server gets a different line for its failure.
  actions.requestState = [] { return 1; };
  // The code arrives with spaces around it and is shown without them.
  OnlineInviteDialog* d = OpenInviteDialog(" K7M2Q9XA ", actions);
  ASSERT_NE(d, nullptr);
  harness::stepFrames(2);
  EXPECT_EQ(line(d, "0/6/0"), "K7M2Q9XA");
  EXPECT_EQ(line(d, "0/4"), "");

  struct Case {
    const char* typed;
    const char* line;
  } refused[] = {{"", "친구의 초대 코드를 입력해 주세요."},
                 {"   ", "친구의 초대 코드를 입력해 주세요."},
                 {"k7m2q9xa", "자신의 초대 코드는 추가할 수 없습니다."}};
  for (const Case& c : refused) {
    d->editBox()->setText(c.typed);
    ASSERT_TRUE(harness::tapButton("press_InviteAdd"));
    EXPECT_EQ(line(d, "0/4"), GetLocalString(c.line)) << c.typed;
  }
  EXPECT_TRUE(added.empty());

  d->editBox()->setText("");
  setText(d, " ab12cd34 ");
  ASSERT_TRUE(harness::tapButton("press_InviteAdd"));
  // The friend's code is trimmed but keeps its small letters.
  EXPECT_EQ(added, std::vector<std::string>{"ab12cd34"});
  EXPECT_TRUE(d->isWaiting());
  result = 3;
  harness::stepFrames(1);
  EXPECT_EQ(line(d, "0/4"), GetLocalString("친구를 추가하지 못했습니다. 초대 코드를 확인해 주세요."));
  // The failure left the code in the box, so pressing again sends it once more and the result goes
  // back to 1.
  ASSERT_TRUE(harness::tapButton("press_InviteAdd"));
  result = 2;
  harness::stepFrames(1);
  EXPECT_EQ(line(d, "0/4"), GetLocalString("친구로 추가되었습니다."));
  // Success empties the box but keeps the dialog open. It goes when the close button is pressed.
  EXPECT_EQ(d->editBox()->getText(), "") << "ready for the next code";
  ASSERT_TRUE(harness::tapButton("press_InviteClose"));
  harness::stepFrames(1);
  EXPECT_EQ(SharedInviteDialog(), nullptr);
}

TEST_F(OnlineViews, InviteWithoutServerSaysSo) {
  BindOnlineViews();
  // An empty code is how a failed request for one reaches the dialog: a dash stands in its place
  // and the line below explains. A friend's code can still be entered.
  GetOnlineView().showInviteCode("");
  harness::stepFrames(2);
  OnlineInviteDialog* d = SharedInviteDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(line(d, "0/6/0"), "-");
  EXPECT_EQ(line(d, "0/4"), GetLocalString("초대 코드를 받지 못했습니다. 잠시 후 다시 시도해 주세요."));
  setText(d, "AB12CD34");
  ASSERT_TRUE(harness::tapButton("press_InviteAdd"));
  ASSERT_TRUE(pumpUntil([&] { return !d->isWaiting(); }));
  // The request itself failed here, so the line speaks of the connection and not of a wrong code.
  EXPECT_EQ(line(d, "0/4"), GetLocalString("서버에 연결할 수 없습니다. 잠시 후 다시 시도해 주세요."));
  harness::pressBack();
  harness::stepFrames(1);
  EXPECT_EQ(SharedInviteDialog(), nullptr);
}

// ---- the sponsor panel ----

// The host's ad state as each frame leaves it, without repeats.
struct StateTrail {
  std::vector<int> seen;
  void look() {
    const int s = M_AD_GetState();
    // A state that lasts for many frames is noted once. One that comes back after another would be
    // noted again, so the trail also shows a wrong order.
    if (seen.empty() || seen.back() != s) seen.push_back(s);
  }
};

TEST_F(OnlineViews, SponsorPanelReportsInOrderAndPaysOnlyWhenWatched) {
  BindOnlineViews();
  ADManager* ads = ADManager::share();
  ASSERT_TRUE(ads->isADMovie()) << "a panel can be drawn, so a video is on offer";
  struct Case {
    const char* what;
    // -1 asks for the plain reward, reported through isRewardSuccess. A positive amount is paid as
    // gold instead, and the success flag then stays false.
    int amount;
    int watchMs;
    bool byBack;
    std::vector<int> states;  // 2 started, 4 ended, 3 closed
    bool success;
    int gold;
  } cases[] = {
      {"watched to the end", -1, 5200, false, {2, 4, 3}, true, 0},
      {"watched, paying gold", 500, 5200, false, {2, 4, 3}, false, 500},
      {"closed after two seconds", -1, 2000, false, {2, 3}, false, 0},
      {"closed early with gold", 800, 3000, false, {2, 3}, false, 0},
      {"Back key before the end", -1, 1000, true, {2, 3}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case, since the gold paid in one case is still there in the next.
    const int gold = GetGold();
    StateTrail trail;
    // The first case leaves the flag set, which would otherwise show up as a success in the cases
    // after it.
    ads->setRewardSuccess(false);
    ads->showADMovie(c.amount);
    harness::stepFrames(1);
    OnlineOverlayRoot();
    ASSERT_NE(SharedSponsorPanel(), nullptr);
    trail.look();
    // Clock and frames move in steps of 100 ms with a look after each, so that state 4 is seen
    // before closing turns it into 3. 5200 ms makes 52 steps.
    for (int ms = 0; ms < c.watchMs; ms += 100) {
      harness::advanceClockMs(100);
      harness::stepFrames(1);
      trail.look();
    }
    EXPECT_EQ(ads->isShowingBanner(), false);
    if (c.byBack) harness::pressBack();
    else ASSERT_TRUE(harness::tapButton("press_SponsorClose"));
    harness::stepFrames(1);
    trail.look();
    EXPECT_EQ(trail.seen, c.states);
    EXPECT_EQ(SharedSponsorPanel(), nullptr);
    EXPECT_FALSE(SponsorPanel::instance().isRunning());
    EXPECT_EQ(ads->isRewardSuccess(), c.success);
    EXPECT_EQ(GetGold(), gold + c.gold);
    harness::advanceClockMs(60000);
  }
  EXPECT_EQ(belowTaps, 0);
}

TEST_F(OnlineViews, SponsorPanelCountsDownAndKeepsTapsFromTheScreen) {
  BindOnlineViews();
  ADManager::share()->showADMovie(-1);
  harness::stepFrames(1);
  OnlineSponsorPanel* p = SharedSponsorPanel();
  ASSERT_NE(p, nullptr);
  auto text = [&] { return engine::findLayoutNode<engine::Label>(p, "3")->getString(); };
  EXPECT_EQ(text(), FormatText(GetLocalString("%d초 뒤에 보상을 받습니다. 지금 닫으면 보상이 없습니다."), {5}));
  harness::advanceClockMs(3100);
  harness::stepFrames(1);
  // 3.1 of the 5 seconds are gone. The 1.9 left are rounded up, so the line says 2.
  EXPECT_EQ(text(), FormatText(GetLocalString("%d초 뒤에 보상을 받습니다. 지금 닫으면 보상이 없습니다."), {2}));
  harness::tap(engine::Vec2(100, 100));
  EXPECT_EQ(belowTaps, 0);
  // 5.1 seconds in all, just past the end of the countdown.
  harness::advanceClockMs(2000);
  harness::stepFrames(1);
  EXPECT_EQ(text(), GetLocalString("보상을 받았습니다. 창을 닫아 주세요."));
  // The overlay torn down under it still closes the video.
  p->removeFromParent();
  EXPECT_FALSE(SponsorPanel::instance().isRunning());
  EXPECT_EQ(M_AD_GetState(), 3);
  // The reward was earned before the panel went, so losing the panel does not take it back.
  EXPECT_TRUE(ADManager::share()->isRewardSuccess());
}

TEST_F(OnlineViews, SponsorPictureClickOpensTheSponsor) {
  M_Ad_Add(7, 20, "", "https://example.org/sponsor", "");
  ASSERT_EQ(M_Ad_GetCount(), 1);
  // The picture is put in place by hand, before the panel opens, because no server is there to
  // supply one.
  M_Ad_Get(7)->pictureTexture = engine::TextureCache::instance().addImage("textures/title_logo.png");
  BindOnlineViews();
  ADManager::share()->showADMovie(-1);
  harness::stepFrames(2);
  OnlineSponsorPanel* p = SharedSponsorPanel();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(engine::findLayoutNode(p, "2/1")->isVisible()) << "the sponsor's picture replaces the game's card";
  // The picture is added as a child of its holder, while the game's own card beside it is hidden.
  EXPECT_EQ(engine::findLayoutNode(p, "2/0")->getChildrenCount(), 1u);
  ASSERT_TRUE(harness::tapButton("press_Sponsor"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/sponsor"});
  // A click does two things: it opens the sponsor's address and it sends the server a report of
  // the click.
  EXPECT_NE(QuorNetwork::share()->getState("ad/setClick"), 0);
}

// ---- the banner ----

TEST_F(OnlineViews, BannerShowsTheServerAdsInTurnAcrossTheTop) {
  // The checks compare times a few milliseconds apart: a running clock could cross a second.
  engine::Clock::freeze(true);
  // Lets the clock run again when the test ends, even if an ASSERT leaves it early. A clock left
  // frozen would hold up the tests that follow.
  struct Thaw {
    ~Thaw() { engine::Clock::freeze(false); }
  } thaw;
  M_Ad_Add(1, 20, "", "https://example.org/one", "");
  M_Ad_Add(2, 20, "", "https://example.org/two", "");
  // Ad 1 gets a picture and ad 2 stays without one, so the turns below cover both looks of the
  // banner.
  M_Ad_Get(1)->pictureTexture = engine::TextureCache::instance().addImage("textures/title_logo.png");
  BindOnlineViews();
  OnlineAdBanner* banner = SharedAdBanner();
  ASSERT_NE(banner, nullptr);
  harness::stepFrames(1);
  EXPECT_FALSE(banner->isVisible()) << "hidden until a screen shows it";

  ADManager* ads = ADManager::share();
  ads->showBanner();
  harness::stepFrames(1);
  ASSERT_TRUE(banner->isVisible());
  const engine::Size size = ads->getBannerSize();
  EXPECT_FLOAT_EQ(banner->getContentSize().width, size.width);
  EXPECT_FLOAT_EQ(banner->getContentSize().height, size.height);
  // The banner's position is its lower edge, so position plus height must come to the top of the
  // window.
  EXPECT_FLOAT_EQ(banner->getPositionY() + size.height, engine::Director::instance().getWinSize().height);

  std::vector<int> shown;
  // With two ads, three turns show the first, the second and the first again. The banner must
  // agree with the ad manager on the ad in each turn.
  for (int turn = 0; turn < 3; ++turn) {
    shown.push_back(banner->shownAd());
    EXPECT_EQ(banner->shownAd(), ads->getBannerAd()->ID);
    const bool picture = banner->shownAd() == 1;
    // This node takes the place of a picture and so shows for ad 2 alone.
    EXPECT_EQ(engine::findLayoutNode(banner, "2")->isVisible(), !picture) << turn;
    harness::advanceClockMs(kBannerTurnSec * 1000);
    harness::stepFrames(1);
  }
  EXPECT_NE(shown[0], shown[1]) << "the ads take turns";
  EXPECT_EQ(shown[0], shown[2]);

  ASSERT_TRUE(harness::tapButton("press_Banner"));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(belowTaps, 0);
  ads->hideBanner();
  harness::stepFrames(1);
  EXPECT_FALSE(banner->isVisible());
  // Close to the top edge, where the banner was a frame ago. The tap now has to reach the button
  // beneath.
  harness::tap(engine::Vec2(480, 630));
  EXPECT_EQ(belowTaps, 1) << "a hidden banner takes no taps";
}

// ---- layout at both widths and in two languages ----

// Every dialog stays on screen with its buttons apart, at 960 x 640 and at the wide 1138 x 640,
// in Korean and English. With HV_SHOT_DIR set the frames are also saved there to be looked at.
TEST_F(OnlineViews, DialogsFitTheScreenAtBothWidths) {
  M_Ad_Add(3, 20, "", "https://example.org/three", "");
  const char* shots = std::getenv("HV_SHOT_DIR");
  BindOnlineViews();
  struct Size {
    int w, h;
  } sizes[] = {{960, 640}, {1138, 640}};
  for (const Size& size : sizes) {
    // The window is started afresh at each size, and the design resolution is worked out again
    // from it before a dialog is laid out.
    ASSERT_TRUE(harness::startHeadless(size.w, size.h));
    M_InitDesignResolutionSize();
    for (int language : {LANG_KOREAN, LANG_ENGLISH}) {
      // Chosen before the dialogs open, so that they are built and measured with the texts of this
      // language.
      SetLocalLanguage(language);
      const std::string tag = std::string(language == LANG_KOREAN ? "ko" : "en") + "_" +
                              std::to_string(size.w) + "x" + std::to_string(size.h);
      SCOPED_TRACE(tag);
      const engine::Size win = engine::Director::instance().getWinSize();
      // A node's box is given in its parent's space, so both corners are converted through the
      // parent before they are compared with the window. Half a unit of slack absorbs rounding.
      auto onScreen = [&](Node* n) {
        const engine::Rect r = n->getBoundingBox();
        const engine::Vec2 a = n->getParent()->convertToWorldSpace(r.origin);
        const engine::Vec2 b = n->getParent()->convertToWorldSpace(engine::Vec2(r.getMaxX(), r.getMaxY()));
        return a.x >= -0.5f && a.y >= -0.5f && b.x <= win.width + 0.5f && b.y <= win.height + 0.5f;
      };
      auto shoot = [&](const char* name) {
        if (shots) harness::saveScreenshot(std::string(shots) + "/" + name + "_" + tag + ".png");
      };

      ADManager::share()->showBanner();
      OnlineNameDialog* name = OpenNameDialog("", [](const std::string&) {});
      ASSERT_NE(name, nullptr);
      harness::stepFrames(10);
      ASSERT_TRUE(harness::tapButton("press_NameOK"));  // the refusal line shows too
      harness::stepFrames(1);
      EXPECT_TRUE(onScreen(engine::findLayoutNode(name, "0")));
      // The two buttons may not overlap, whichever language their captions are in.
      EXPECT_FALSE(engine::findLayoutNode(name, "0/40")->getBoundingBox().intersectsRect(
          engine::findLayoutNode(name, "0/41")->getBoundingBox()));
      shoot("name");
      name->close();

      InviteActions actions;
      actions.addFriend = [](const std::string&) {};
      // Failed from the start, so the longer failure line is showing when the dialog is measured
      // one frame after the press.
      actions.addResult = [] { return 3; };
      OnlineInviteDialog* invite = OpenInviteDialog("K7M2Q9XA", actions);
      ASSERT_NE(invite, nullptr);
      harness::stepFrames(10);
      setText(invite, "AB12CD34");
      ASSERT_TRUE(harness::tapButton("press_InviteAdd"));
      harness::stepFrames(1);
      EXPECT_TRUE(onScreen(engine::findLayoutNode(invite, "0")));
      // The box for the friend's code must stay clear of the button beside it.
      EXPECT_FALSE(engine::findLayoutNode(invite, "0/3")->getBoundingBox().intersectsRect(
          engine::findLayoutNode(invite, "0/42")->getBoundingBox()));
      shoot("invite");
      invite->close();
      // With both dialogs closed, this frame leaves the banner alone on the screen for its
      // picture.
      harness::stepFrames(1);
      shoot("banner");

      ADManager::share()->showADMovie(-1);
      harness::stepFrames(10);
      OnlineSponsorPanel* panel = SharedSponsorPanel();
      ASSERT_NE(panel, nullptr);
      // The banner was switched on at the top of this pass and never hidden by the test, so it is
      // the panel that keeps it away.
      EXPECT_FALSE(SharedAdBanner()->isVisible()) << "no banner over the sponsor panel";
      for (const char* path : {"2", "4", "3"}) EXPECT_TRUE(onScreen(engine::findLayoutNode(panel, path))) << path;
      shoot("sponsor");
      // The panel is closed before the next language or size begins, so that the next pass opens a
      // new one.
      ASSERT_TRUE(harness::tapButton("press_SponsorClose"));
      harness::stepFrames(1);
      harness::advanceClockMs(60000);
    }
  }
}

// ---- the world map's community badge ----

// The shop button's badge shows while news, mail or a free video wait in the community panel.
TEST_F(OnlineViews, WorldMapBadgeFollowsTheCommunityNotices) {
  BindFleetHooks();
  LoadGameDataAll();
  LoadStartPortData();
  ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
  LoadEdit();
  StartGame(1, 125);
  InitWorldMapState();
  RegisterWorldScreens();
  // The two other reasons for a badge are ruled out: no news, and the free video an hour away.
  // What the badge does from here on is down to the mail.
  rm.isNewNews = 0;
  rm.freeRewardSec = M_GetCurrentTimeSec() + 3600;
  engine::Director::instance().runWithScene(GameWorldScene::scene(125));
  harness::stepFrames(2);
  GameScene* world = GameScene::sharedScene();
  ASSERT_NE(world, nullptr);
  // Looks the node up afresh each time. A missing badge counts as one that is not showing.
  auto badge = [&] {
    Node* b = engine::findLayoutNode(world, "11/12");
    return b && b->isVisible();
  };
  EXPECT_FALSE(badge()) << "nothing waits";
  _MAILDATA mail;
  mail.mailNo = 1;
  mail.senderID = "u1";
  mail.senderName = "Sender";
  mail.itemID = 1;
  mail.itemCount = 1;
  QuorNetwork::share()->addMail(mail);
  // The badge is not asked to change at once: it gets a little over a second of clock time and 31
  // frames to notice the mail. The removal below is given the same.
  harness::advanceClockMs(1100);
  harness::stepFrames(31);
  EXPECT_TRUE(badge()) << "a mail waits in the post box";
  // Takes out the mail by the number it was given above, which leaves the post box as it was
  // before.
  QuorNetwork::share()->removeMail(1);
  rm.isNewNews = 0;  // a news the clock may have published meanwhile is not the point here
  harness::advanceClockMs(1100);
  harness::stepFrames(31);
  EXPECT_FALSE(badge()) << "the mail was taken";
}

}  // namespace
