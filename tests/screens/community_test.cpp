// The online screens headless: the community panel (pages, badges, shop, options and the
// language switch), the exit and notice screens and the talk board, all with the server
// stopped, which is how most players' games run much of the time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "economy/currency.h"
#include "economy/item.h"
#include "economy/play_record.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/testing.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "foundation/text_limits.h"
#include "online/online_settings.h"
#include "online/quor_network.h"
#include "online/server_content.h"
#include "screens/common/game_hooks.h"
#include "screens/common/screen_registry.h"
#include "screens/community/community_desktop_options.h"
#include "screens/community/community_hooks.h"
#include "screens/community/community_scene.h"
#include "screens/community/notice_scene.h"
#include "screens/community/rank_scene.h"
#include "online/rank.h"
#include "economy/progression.h"
#include "screens/community/talk_list_scene.h"
#include "tests/screens/company_fixture.h"

namespace {

namespace harness = engine::testing;

// Drives the community panel and the exit, notice, talk and rank screens with simulated taps, keys
// and frame steps, then checks label texts, visibility and the game values they change. A test
// typically puts a plain scene below, pushes a screen by name, steps frames so it can build, and
// reaches its nodes through slash-separated layout paths. Server data is written straight into the
// shared network and rank objects, because the online layer is set offline. Those objects, the
// hooks, the language and the sound settings are global, so the fixture resets part of them around
// each test and the tests put back other values they change.
class Community : public CompanyFixture {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the community state is reset while
    // the base state is still in place.
    CompanyFixture::SetUp();
    ResetOnlineSettings();
    // Set after the settings reset, so that the reset cannot overwrite the offline flag.
    SetOnlineOffline(true);
    QuorNetwork::share()->init();
    InitServerContent();
    // PushScreen finds a screen by its name, so the names have to be registered before a test
    // pushes one.
    RegisterCommunityScreens();
    ResetCommunityHooks();
    // Text keys are written in Korean, so in this language a label reads the same as its key. The
    // language test relies on this when it expects "설정" before the switch.
    SetLocalLanguage(LANG_KOREAN);
  }
  void TearDown() override {
    // Tests install hooks that capture their own locals by reference. Dropping the hooks here
    // keeps a later test from calling into variables that no longer exist.
    ResetCommunityHooks();
    // The network object is shared by the tests in the process, so it is initialised again to keep
    // mails and posts of this test from showing up in the next one.
    QuorNetwork::share()->init();
    InitServerContent();
    SetLocalLanguage(LANG_KOREAN);
    CompanyFixture::TearDown();
  }

  // A plain screen below, holding one label with a text key, then the panel pushed over it.
  GameCommunityScene* pushPanel(int arg) {
    engine::RefPtr<engine::Scene> base = engine::Scene::create();
    below_ = engine::Label::create(GetLocalString("설정"), "", 20);
    base->addChild(below_);
    engine::Director::instance().runWithScene(base);
    harness::stepFrames(1);
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
    // cannot be used in a function that returns a pointer. Callers check the result for null
    // themselves.
    EXPECT_TRUE(PushScreen("GameCommunityScene", arg));
    // The panel is looked up after these frames, once the pushed scene has had time to take over
    // and update.
    harness::stepFrames(2);
    return GameCommunityScene::sharedScene();
  }

  // The number also forms the sender id, so mail 7 comes from "u7". Item 0 makes a mail without a
  // gift: it counts for the badge but stays in the box when tapped.
  static void addMail(int no, int item) {
    _MAILDATA m;
    m.mailNo = no;
    m.senderID = "u" + std::to_string(no);
    m.senderName = "Sender";
    m.message = "hello";
    m.itemID = item;
    m.itemCount = 1;
    QuorNetwork::share()->addMail(m);
  }

  // Holding a reference keeps the label readable while the panel covers it and after the panel has
  // gone.
  engine::RefPtr<engine::Label> below_;
};

// The argument is either a tab number or a separate code. Options is opened by its own tab number,
// while the two shop codes map to the gold and time tabs and also turn on popup mode. Since 0
// means the status page, the post box has a code of its own, used in later tests.
TEST_F(Community, OpensOnStatusByDefaultOnOptionsWithTenAndShopAsPopup) {
  struct Case {
    int arg;
    int tab;
    bool popup;
    const char* state;
  } cases[] = {{0, kTabStatus, false, "default"},
               {kTabOption, kTabOption, false, "option"},
               {kCommunityShopGold, kTabGold, true, "bank popup"},
               {kCommunityShopToken, kTabTime, true, "timeshop popup"}};
  for (const Case& c : cases) {
    GameCommunityScene* s = pushPanel(c.arg);
    ASSERT_NE(s, nullptr) << c.arg;
    EXPECT_EQ(s->currentTab(), c.tab) << c.arg;
    EXPECT_EQ(s->isPopupMode(), c.popup) << c.arg;
    EXPECT_EQ(s->getStateName(), c.state) << c.arg;
    EXPECT_TRUE(visible(s, "0/" + std::to_string(c.tab))) << c.arg;
    // Looks at a page that must be hidden: the options page 10 when status is current, otherwise
    // the status page 5. The node checked is therefore never the current page, except that options
    // is compared with status.
    EXPECT_FALSE(visible(s, c.tab == kTabStatus ? "0/10" : "0/5")) << c.arg;
    EXPECT_TRUE(visible(s, "0/100/" + std::to_string(c.tab) + "/1")) << "highlight of the current tab";
  }
}

// The experience line holds two figures formatted one after the other: each keeps its own.
TEST_F(Community, StatusShowsExperienceAgainstTheNextLevel) {
  rm.level = 3;
  rm.exp = 123;
  GameCommunityScene* s = pushPanel(0);
  ASSERT_NE(s, nullptr);
  harness::stepFrames(2);
  std::string text;
  ASSERT_TRUE(harness::readText(engine::findLayoutNode(s, "0/5/0/3/1"), &text));
  EXPECT_EQ(text, std::string("123 / ") + M_ItoCost(GetNextExp(3)));
  // If both figures were equal, one overwriting the other in a shared buffer would go unnoticed,
  // so the test insists that they differ.
  EXPECT_NE(GetNextExp(3), 123);
}

TEST_F(Community, TabButtonsSwitchPagesAndASecondShopEntryOnlySwitches) {
  GameCommunityScene* s = pushPanel(0);
  ASSERT_NE(s, nullptr);
  // Node 0/100 is the tab bar, with one group per tab number. Within a group, child 0 takes the
  // tap, child 1 is the highlight and child 100 the badge.
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(s, "0/100/4/0")));
  EXPECT_EQ(s->currentTab(), kTabNews);
  harness::stepFrames(1);
  EXPECT_TRUE(visible(s, "0/4"));
  EXPECT_EQ(engine::findLayoutNode(s, "0/5")->getPositionY(), 10000) << "hidden pages leave the touch area";
  // With a panel already open in this scene, the shop entry reuses it: the shared pointer stays
  // the same and only the tab changes, so no second panel is stacked on top.
  EXPECT_TRUE(GameCommunityScene::openShopStar(s->getParent()));
  EXPECT_EQ(GameCommunityScene::sharedScene(), s);
  EXPECT_EQ(s->currentTab(), kTabStar);
}

TEST_F(Community, LanguageSwitchReplacesPanelAndTranslatesTheScreenBelow) {
  GameCommunityScene* s = pushPanel(kTabOption);
  ASSERT_NE(s, nullptr);
  // Fetched before a language is picked, because the panel is replaced then. After that step s is
  // only compared as an address and must not be dereferenced.
  engine::Node* scene = s->getParent();
  EXPECT_EQ(below_->getString(), "설정");
  ASSERT_TRUE(harness::tapButton("press_OptionLang"));
  EXPECT_EQ(s->getStateName(), "select language");
  harness::stepFrames(1);
  // Group 2 of the options page holds the language buttons, and their tags follow the button
  // order, in which 0 is English.
  engine::Node* english = engine::findLayoutNode(s, "0/10/2/0");
  ASSERT_NE(english, nullptr);
  ASSERT_TRUE(harness::tapNode(english));
  harness::stepFrames(2);

  EXPECT_EQ(GetLocalLanguage(), LANG_ENGLISH);
  GameCommunityScene* fresh = GameCommunityScene::sharedScene();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, s) << "the panel is replaced by a new one";
  EXPECT_EQ(fresh->getParent(), scene);
  // A count of one shows that the old panel was removed from the scene and not just covered by the
  // new one.
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(fresh->currentTab(), kTabOption);
  EXPECT_EQ(label(fresh, "0/100/10/2"), "Settings");
  ExpectNoKoreanLabels("community options in English");

  // Puts another value in memory, so that English can only come back from storage. This works
  // because SetLocalLanguage does not store the language by itself.
  SetLocalLanguage(LANG_KOREAN);
  LoadLocalLanguage();
  EXPECT_EQ(GetLocalLanguage(), LANG_ENGLISH) << "the choice is stored";

  ASSERT_TRUE(harness::tapButton("press_Back"));
  harness::stepFrames(2);
  EXPECT_EQ(below_->getString(), "Settings") << "the screen below speaks the new language";
}

TEST_F(Community, RetranslateLeavesUnknownTextsAlone) {
  engine::RefPtr<engine::Node> root = engine::Node::create();
  engine::RefPtr<engine::Label> known = engine::Label::create("Settings", "", 20);
  engine::RefPtr<engine::Label> typed = engine::Label::create("12,345", "", 20);
  root->addChild(known);
  root->addChild(typed);
  SetLocalLanguage(LANG_GERMAN);
  // The second argument is the language the labels are in now, while the target is the current
  // language, which is why German is set first. "Settings" is found among the English texts and
  // becomes "Einstellungen"; "12,345" matches no text and stays.
  RetranslateLabels(root.get(), LANG_ENGLISH);
  EXPECT_EQ(known->getString(), "Einstellungen");
  EXPECT_EQ(typed->getString(), "12,345");
}

TEST_F(Community, LanguageButtonsFollowTheNineLanguageOrder) {
  const int expected[] = {LANG_ENGLISH, LANG_KOREAN,  LANG_GERMAN,  LANG_FRENCH,  LANG_PORTUGUESE,
                          LANG_SPANISH, LANG_RUSSIAN, LANG_CHINESE, LANG_JAPANESE};
  for (int tag = 0; tag < 9; ++tag) EXPECT_EQ(CommunityLanguageOfButton(tag), expected[tag]) << tag;
  // Tags outside 0 to 8 give -1 at both ends, so a caller can tell them from a real language.
  EXPECT_EQ(CommunityLanguageOfButton(9), -1);
  EXPECT_EQ(CommunityLanguageOfButton(-1), -1);
}

TEST_F(Community, OptionTogglesAreSavedAndLoadedBack) {
  M_SetBGMVolume(1);
  M_MuteSound(false);
  M_Push_On();
  GameCommunityScene* s = pushPanel(kTabOption);
  ASSERT_NE(s, nullptr);
  harness::stepFrames(1);
  EXPECT_TRUE(visible(s, "0/10/0/0/1"));
  // Each switch on this page has two faces: child 1 is shown while it is on and child 0 while it
  // is off. Tapping child 1 of rows 0, 1 and 2 turns off music, effects and notifications in that
  // order.
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(s, "0/10/0/0/1")));
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(s, "0/10/0/1/1")));
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(s, "0/10/0/2/1")));
  harness::stepFrames(1);
  EXPECT_EQ(M_GetBGMVolume(), 0);
  EXPECT_TRUE(M_IsMuteSound());
  EXPECT_FALSE(M_Push_IsOn());
  EXPECT_FALSE(visible(s, "0/10/0/0/1"));
  EXPECT_TRUE(visible(s, "0/10/0/0/0"));

  rapidjson::Document doc;
  ASSERT_TRUE(M_LoadJsonFile(kOptionFile, doc));
  EXPECT_EQ(doc["mvol"].GetInt(), 0);
  // This field stores the mute flag and not a volume, so 1 means silent. The other two fields work
  // the other way round, with 0 meaning off.
  EXPECT_EQ(doc["svol"].GetInt(), 1);
  EXPECT_EQ(doc["noti"].GetInt(), 0);

  // Everything is switched back on in memory first, so the values checked after loadOption can
  // only come from the file.
  M_SetBGMVolume(1);
  M_MuteSound(false);
  M_Push_On();
  GameCommunityScene::loadOption();
  EXPECT_EQ(M_GetBGMVolume(), 0);
  EXPECT_TRUE(M_IsMuteSound());
  EXPECT_FALSE(M_Push_IsOn());
  // Mute and notification state are global, so they are turned back for the tests that follow.
  M_MuteSound(false);
  M_Push_On();
}

// The display and sound panel of the options page, driven by keys as a player without a mouse
// would: volumes by slider steps, the window mode and UI scale through the launch's hooks,
// the notification switch; all stored, and the volumes read back from the options file.
TEST_F(Community, DisplayAndSoundPanelByKeysIsStoredAndReadBack) {
  M_SetBGMVolume(1);
  M_MuteSound(false);
  M_SetEffectLevel(1);
  M_Push_On();
  std::vector<std::string> window;
  bool full = false;
  int scale = 100;
  // One is a copy and the next a reference to the live hooks: changes through the reference take
  // effect at once, and assigning the copy back at the end undoes them.
  DesktopOptionHooks saved = GetDesktopOptionHooks();
  DesktopOptionHooks& hooks = GetDesktopOptionHooks();
  hooks.canChangeWindow = [] { return true; };
  hooks.isFullscreen = [&] { return full; };
  // Besides changing the local value, each setter logs its call, so the test can check the order
  // and number of calls and not just the final state.
  hooks.setFullscreen = [&](bool on) { full = on; window.push_back(on ? "full" : "window"); };
  hooks.uiScale = [&] { return scale; };
  hooks.setUiScale = [&](int p) { scale = p; window.push_back("scale " + std::to_string(p)); };

  GameCommunityScene* s = pushPanel(kTabOption);
  ASSERT_NE(s, nullptr);
  engine::Node* open = s->page(kTabOption)->getChildByTag(7301);
  ASSERT_NE(open, nullptr) << "the page offers the panel";
  ASSERT_TRUE(harness::tapNode(open));
  harness::stepFrames(1);
  ASSERT_NE(GetDesktopOptionsPanel(), nullptr);

  using engine::KeyCode;
  // A slider step is 5 % and a UI scale step 25 %. Three steps left take music from 100 to 85, two
  // take effects to 90, and two steps right take the scale from 100 over 125 to 150, calling the
  // hook once per step.
  for (KeyCode k : {KeyCode::Left, KeyCode::Left, KeyCode::Left,     // music 85 %
                    KeyCode::Down, KeyCode::Left, KeyCode::Left,     // effects 90 %
                    KeyCode::Down, KeyCode::Enter,                   // full screen
                    KeyCode::Down, KeyCode::Right, KeyCode::Right,   // UI scale 150 %
                    KeyCode::Down, KeyCode::Enter})                  // notifications off
    harness::pressKey(k);
  EXPECT_FLOAT_EQ(M_GetBGMVolume(), 0.85f);
  EXPECT_FLOAT_EQ(M_GetEffectLevel(), 0.9f);
  EXPECT_FALSE(M_IsMuteSound());
  EXPECT_EQ(window, (std::vector<std::string>{"full", "scale 125", "scale 150"}));
  EXPECT_FALSE(M_Push_IsOn());

  rapidjson::Document doc;
  ASSERT_TRUE(M_LoadJsonFile(kOptionFile, doc));
  EXPECT_EQ(doc["mvol"].GetInt(), 1) << "a quieter music is still on";
  // The on/off flag and the level are stored apart: mvol stays 1 while mlevel keeps 0.85 as 85
  // percent. That is what lets the music return to its level after being switched off.
  EXPECT_EQ(doc["mlevel"].GetInt(), 85);
  EXPECT_EQ(doc["slevel"].GetInt(), 90);
  EXPECT_EQ(doc["noti"].GetInt(), 0);

  harness::pressBack();
  EXPECT_EQ(GetDesktopOptionsPanel(), nullptr) << "Back closes the panel first";
  EXPECT_EQ(GameCommunityScene::sharedScene(), s) << "and leaves the options page open";

  // Music off and on again on the page returns to the chosen level, also after a restart.
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(s, "0/10/0/0/1")));
  EXPECT_EQ(M_GetBGMVolume(), 0);
  // Sets both levels to full in memory, so that 0.85 and 0.9 further down must have been read from
  // the file.
  M_SetBGMVolume(1);
  M_SetEffectLevel(1);
  GameCommunityScene::loadOption();
  EXPECT_EQ(M_GetBGMVolume(), 0) << "stored off";
  // Child 0 is the face shown while music is off. Tapping it brings back the stored level of 85
  // percent, not full volume.
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(s, "0/10/0/0/0")));
  EXPECT_FLOAT_EQ(M_GetBGMVolume(), 0.85f);
  EXPECT_FLOAT_EQ(M_GetEffectLevel(), 0.9f);

  // The test hooks capture full, scale and window by reference, so they have to be replaced before
  // those locals go out of scope.
  hooks = saved;
  M_SetEffectLevel(1);
  M_SetBGMVolume(1);
  M_Push_On();
}

TEST_F(Community, DamagedOptionsFileChangesNothing) {
  M_SetBGMVolume(1);
  M_MuteSound(false);
  rapidjson::Document wrong;
  // An array at the root is valid JSON, so the file parses, but it has no named members to look
  // up. Loading has to check the type of the root before it reads a field.
  wrong.SetArray();
  ASSERT_TRUE(M_SaveJsonFile(kOptionFile, wrong));
  GameCommunityScene::loadOption();
  EXPECT_EQ(M_GetBGMVolume(), 1);
  EXPECT_FALSE(M_IsMuteSound());
  EXPECT_EQ(GameCommunityScene::_musicVolume, 1);
}

TEST_F(Community, PostBoxBadgeShowsBangForOneMailAndTheCountForMore) {
  GameCommunityScene* s = pushPanel(0);
  ASSERT_NE(s, nullptr);
  addMail(1, 0);
  // The badge is refreshed while frames run, so a frame has to pass between adding mail and
  // reading the label.
  harness::stepFrames(1);
  EXPECT_TRUE(visible(s, "0/100/0/100"));
  EXPECT_EQ(label(s, "0/100/0/100/2"), "!");
  addMail(2, 0);
  addMail(3, 0);
  harness::stepFrames(1);
  EXPECT_EQ(label(s, "0/100/0/100/2"), "3");
  EXPECT_FALSE(visible(s, "0/100/6/100")) << "no badge where nothing waits";
  EXPECT_TRUE(GameCommunityScene::isNotice());
}

TEST_F(Community, GoldShopMarksOnFirstPressBuysOnSecondAndATapBesideClears) {
  LoadItemData();
  const _ITEMDATA* bag = GetItemData(12);
  ASSERT_NE(bag, nullptr);
  // In the item data values[8] is the price in stars and values[6] the gold paid out. Price plus 7
  // pays for one purchase and leaves 7, which is too little for the second attempt further down.
  SetCristal(bag->values[8] + 7);
  const int gold = GetGold();
  GameCommunityScene* s = pushPanel(kTabGold);
  ASSERT_NE(s, nullptr);
  engine::Node* button = engine::findLayoutNode(s, "0/6/12/0");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(harness::tapNode(button));
  EXPECT_EQ(s->selectedItem(), 12);
  EXPECT_TRUE(visible(s, "0/6/12/11"));
  EXPECT_EQ(GetGold(), gold) << "the first press only marks";
  harness::tap(engine::Vec2(300, 120));
  EXPECT_EQ(s->selectedItem(), -1) << "a tap beside the items clears the mark";

  // The tap beside the items cleared the mark, so two presses are needed again: one to mark and
  // one to buy.
  ASSERT_TRUE(harness::tapNode(button));
  ASSERT_TRUE(harness::tapNode(button));
  EXPECT_EQ(GetCristal(), 7);
  EXPECT_EQ(GetGold(), gold + bag->values[6]);
  // One save for the whole sequence: buying saves, while marking and clearing do not.
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_TRUE(saves[0]);
  EXPECT_NE(popup(""), nullptr);

  saves.clear();
  // The pair of presses marks and then tries to buy with 7 stars left. The purchase is refused,
  // nothing is saved, and the panel moves to the star shop.
  s->pressShopItem(12);
  s->pressShopItem(12);
  EXPECT_EQ(GetCristal(), 7) << "too few stars take nothing";
  EXPECT_EQ(GetGold(), gold + bag->values[6]);
  EXPECT_EQ(s->currentTab(), kTabStar);
  EXPECT_TRUE(saves.empty());
}

TEST_F(Community, TokenShopBuysPassTokensAndFreeVideoWaitsWhenNoneIsReady) {
  SetCristal(100);
  const int tokens = GetPassToken();
  GameCommunityScene* s = pushPanel(kTabTime);
  ASSERT_NE(s, nullptr);
  // The time shop follows the same rule as the gold shop: the first press marks the item, the
  // second one buys it.
  s->pressTimeItem(21);
  s->pressTimeItem(21);
  const _ITEMDATA* box = GetItemData(21);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetPassToken(), tokens + box->values[6]);
  EXPECT_EQ(GetCristal(), 100 - box->values[8]);

  bool shown = false;
  GetCommunityHooks().showVideo = [&shown](int) { shown = true; };
  // Item 29 is the free video. Unlike the items that cost stars, it needs no marking press: once a
  // video is ready, a single press starts it.
  s->pressTimeItem(29);
  EXPECT_FALSE(shown) << "no video is ready offline";

  bool ready = true, rewarded = false;
  // These three hooks stand for the video provider. The screen reads the reward flag while frames
  // run and can clear it through the setter, so the flag lives in a local that both sides share.
  GetCommunityHooks().isVideoReady = [&ready] { return ready; };
  GetCommunityHooks().isRewardSuccess = [&rewarded] { return rewarded; };
  GetCommunityHooks().setRewardSuccess = [&rewarded](bool v) { rewarded = v; };
  // Zero means that no waiting time is left, so together with a ready video the offer becomes
  // available.
  rm.freeRewardSec = 0;
  harness::stepFrames(1);
  EXPECT_TRUE(s->isFreeVideoReady());
  s->pressTimeItem(29);
  EXPECT_TRUE(shown);
  const int before = GetPassToken();
  // Simulates a video watched to the end. The next frame sees the flag, pays the tokens and starts
  // the waiting time.
  rewarded = true;
  harness::stepFrames(1);
  EXPECT_FALSE(s->isFreeVideoReady());
  // The next free video is about 15 minutes away. Asking for 899 seconds leaves room for the clock
  // to move on between the reward and this check.
  EXPECT_GE(rm.freeRewardSec, M_GetCurrentTimeSec() + 899);
  EXPECT_GT(GetPassToken(), before) << "the free video pays a gift of pass tokens";
}

// The leading digit goes up by one and the rest becomes zero: 123 gives 200, and an exact 9000
// still moves on to 10000. Zero and negative values come back unchanged. For 2000000000 the next
// step would be 3000000000, which does not fit an int, so the result stops at 2147483647.
TEST(CommunityGraph, TopValueRoundsUpToTheNextLeadingDigit) {
  struct Case {
    int value, top;
  } cases[] = {{123, 200}, {95, 100}, {3456, 4000}, {9000, 10000}, {7, 8}, {0, 0}, {-5, -5},
               {2000000000, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(CommunityGraphTop(c.value), c.top) << c.value;
}

TEST_F(Community, OfflinePagesShowTheirEmptyState) {
  GameCommunityScene* s = pushPanel(kCommunityPostBox);
  ASSERT_NE(s, nullptr);
  harness::stepFrames(3);
  EXPECT_EQ(s->currentTab(), kTabPostBox);
  EXPECT_TRUE(visible(s, "0/0/300")) << "the empty post box says so";
  EXPECT_EQ(s->mailRowsBuilt(), 0);
  s->setTab(kTabFriends);
  harness::stepFrames(1);
  EXPECT_TRUE(visible(s, "0/1/200")) << "the sign-in hint";
  s->setTab(kTabTalk);
  harness::stepFrames(1);
  EXPECT_EQ(label(s, "0/2/101"), M_GetTimeString(30));
  ASSERT_NE(s->talkBox(), nullptr);
  s->setTab(kTabCoupon);
  harness::stepFrames(1);
  EXPECT_TRUE(visible(s, "0/3/2"));
  EXPECT_FALSE(visible(s, "0/3/100")) << "no arrows without coupons";
}

TEST_F(Community, PostBoxRowsAndCollectingAGift) {
  GameCommunityScene* s = pushPanel(kCommunityPostBox);
  ASSERT_NE(s, nullptr);
  addMail(7, 202);
  addMail(8, 0);
  addMail(9, 0);
  // Rows are built while frames run, so the test steps until all three exist before it measures
  // the list.
  stepUntil([s] { return s->mailRowsBuilt() == 3; }, 10);
  engine::ScrollView* view = s->listOf(kTabPostBox);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getContainerSize().height, 495) << "3 x 110 + 165";
  // Post box rows are tagged with the mail number, not with their position in the list.
  engine::Node* row = view->getContainer()->getChildByTag(7);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(visible(row, "0/10")) << "the gift mark";
  const int gold = GetGold();
  // Tapping a row with a gift collects it: the gold is paid and the mail leaves the list, even
  // with the server stopped.
  ASSERT_TRUE(harness::tapNode(row));
  EXPECT_EQ(QuorNetwork::share()->getMail(7), nullptr) << "the collected mail is gone";
  EXPECT_GT(GetGold(), gold);
  engine::Node* plain = view->getContainer()->getChildByTag(8);
  // Collecting the gift can change the list, so row 8 may be missing at this moment. The mail
  // itself has to remain either way.
  if (plain) harness::tapNode(plain);
  EXPECT_NE(QuorNetwork::share()->getMail(8), nullptr) << "a mail without an item stays";
}

TEST_F(Community, TalkPageBuildsRowsAndMarksTheOwnAndTheOperatorsEntries) {
  GameCommunityScene* s = pushPanel(kTabTalk);
  ASSERT_NE(s, nullptr);
  QuorNetwork* net = QuorNetwork::share();
  net->setUniqID("me-1");
  for (int i = 0; i < 3; ++i) {
    _TALKDATA t;
    // Entry 1 is both the player's own, by its user id, and an operator's, by talk type 10. The
    // other two are ordinary posts by someone else.
    t.userID = i == 1 ? "me-1" : "other";
    t.userName = "Name" + std::to_string(i);
    t.content = "line " + std::to_string(i);
    t.talkType = i == 1 ? 10 : 30;
    net->talkList.push_back(t);
  }
  stepUntil([s] { return s->talkRowsBuilt() == 3; }, 10);
  engine::ScrollView* view = s->listOf(kTabTalk);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getContainerSize().height, 400);
  // Talk rows are tagged with their index in the list, so 1 is the second post.
  engine::Node* mine = view->getContainer()->getChildByTag(1);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(label(mine, "2"), "line 1");
  EXPECT_TRUE(visible(mine, "11")) << "an operator's entry shows its badge";

  harness::typeText("hello", s->talkBox());
  EXPECT_EQ(s->talkText(), "hello");
  s->pressTalkSend();
  // Sending starts a wait of 15 and empties the input box, also while offline.
  EXPECT_EQ(net->talkPostWait, 15);
  EXPECT_TRUE(s->talkText().empty());
  s->pressTalkSend();
  EXPECT_EQ(net->talkPostWait, 15) << "nothing is posted during the wait";
}

TEST_F(Community, TypingInTheCouponBoxFillsTheCouponText) {
  GameCommunityScene* s = pushPanel(kTabCoupon);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->couponBox(), nullptr);
  harness::typeText("ABCD-1234", s->couponBox());
  EXPECT_EQ(s->couponText(), "ABCD-1234");
  // The panel holds both the coupon and the talk box, so this makes sure that typing reached only
  // the one it was meant for.
  EXPECT_TRUE(s->talkText().empty());
}

// ---- exit screen ----

TEST_F(Community, ExitScreenBackReturnsAndExitEndsTheGame) {
  engine::RefPtr<engine::Scene> base = engine::Scene::create();
  engine::Director::instance().runWithScene(base);
  harness::stepFrames(1);
  ASSERT_TRUE(PushScreen("GameExitAdScene", 0));
  harness::stepFrames(2);
  EXPECT_NE(engine::Director::instance().getRunningScene(), base.get());
  // The exit screen is a child of the running scene, found by the overlay tag, and not the scene
  // itself.
  auto* exit = dynamic_cast<GameExitAdScene*>(
      engine::Director::instance().getRunningScene()->getChildByTag(kNoticeOverlayTag));
  ASSERT_NE(exit, nullptr);
  // Nodes 100 and 102 are the arrows to the previous and next page. No ads were added here, so
  // there is nothing to page through and both stay hidden.
  EXPECT_FALSE(visible(exit, "0/0/10/100"));
  EXPECT_FALSE(visible(exit, "0/0/10/102"));
  int ended = 0;
  // Replaces the real handler, which would end the director and with it the test run, by a
  // counter.
  GameExitAdScene::exitHandler() = [&ended] { ++ended; };
  ASSERT_TRUE(harness::tapButton("press_Exit"));
  EXPECT_EQ(ended, 1);
  harness::pressBack();
  harness::stepFrames(1);
  EXPECT_EQ(engine::Director::instance().getRunningScene(), base.get()) << "Back keeps playing";
  // The counting handler refers to a local of this test, so the normal one is put back before that
  // local disappears.
  GameExitAdScene::exitHandler() = [] { engine::Director::instance().end(); };
}

TEST_F(Community, ExitScreenPageMarkers) {
  // Three ads give the pages 0, 1 and 2, while the label counts from one and shows "3/3" on page
  // 2.
  for (int no = 1; no <= 3; ++no) M_Ad_Add(no, 20, "", "", "");
  engine::RefPtr<GameExitAdScene> exit = GameExitAdScene::scene();
  ASSERT_NE(exit, nullptr);
  engine::RefPtr<engine::Scene> base = engine::Scene::create();
  base->addChild(exit, 99, kNoticeOverlayTag);
  engine::Director::instance().runWithScene(base);
  harness::stepFrames(2);
  EXPECT_FALSE(visible(exit.get(), "0/0/10/100"));
  EXPECT_TRUE(visible(exit.get(), "0/0/10/102"));
  // The first page hides its previous arrow, yet calling the method there still works and wraps
  // round to the last page. Next on the last page wraps to 0 in the same way.
  exit->press_Prev();
  harness::stepFrames(1);
  EXPECT_EQ(exit->page(), 2) << "back from the first wraps to the last";
  EXPECT_TRUE(visible(exit.get(), "0/0/10/100"));
  EXPECT_FALSE(visible(exit.get(), "0/0/10/102"));
  EXPECT_EQ(label(exit.get(), "0/0/5"), "3/3");
  exit->press_Next();
  EXPECT_EQ(exit->page(), 0);
  ASSERT_TRUE(harness::tapButton("press_Back"));
  // Closing takes the overlay out of its scene. The reference held by the test keeps the object
  // alive, so it can still be asked for its parent.
  EXPECT_EQ(exit->getParent(), nullptr);
}

// ---- notices ----

// The screen box of a node.
engine::Rect NoticeBox(engine::Node* n) {
  // Converts the node's own rectangle to world coordinates, so that nodes with different parents
  // can be compared directly.
  return n->getNodeToWorldTransform().applyRect(
      engine::Rect(0, 0, n->getContentSize().width, n->getContentSize().height));
}

TEST_F(Community, TheNoticeArrowsKeepClearOfDontShowAgainInEveryLanguage) {
  M_Notice_Add(11, 0, "first", "", "");
  M_Notice_Add(12, 0, "second", "", "");
  const int language = GetLocalLanguage();
  for (int lang : {LANG_KOREAN, LANG_ENGLISH, LANG_CHINESE, LANG_FRENCH, LANG_GERMAN, LANG_SPANISH,
                   LANG_RUSSIAN, LANG_JAPANESE, LANG_PORTUGUESE}) {
    SCOPED_TRACE(lang);
    // Has to come before the overlay is created, because its labels take their text, and so their
    // width, from the language set at that time.
    SetLocalLanguage(lang);
    engine::RefPtr<engine::Node> node = GetGameHooks().noticeOverlay();
    engine::RefPtr<engine::Scene> base = engine::Scene::create();
    base->addChild(node, 99, kNoticeOverlayTag);
    engine::Director::instance().runWithScene(base);
    harness::stepFrames(2);
    auto* notice = dynamic_cast<GameNoticeScene*>(node.get());
    ASSERT_NE(notice, nullptr);
    notice->press_Next();  // the last page: the previous-page arrow shows
    harness::stepFrames(1);
    ASSERT_TRUE(visible(notice, "0/0/10/100"));
    engine::Node* panel = engine::findLayoutNode(notice, "0/0");
    engine::Label* text = nullptr;
    std::vector<engine::Node*> arrows;
    // A std::function instead of a plain lambda, because the walk calls itself by name for the
    // children.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
      // The line has no fixed path here, so it is recognised by its text, translated into the
      // language under test.
      if (auto* l = dynamic_cast<engine::Label*>(n); l && l->getString() == GetLocalString("다시 보지 않기")) text = l;
      if (auto* b = dynamic_cast<engine::ControlButton*>(n)) arrows.push_back(b);
      for (const auto& c : n->getChildren()) walk(c.get());
    };
    walk(panel);
    ASSERT_NE(text, nullptr);
    // Guards the loop below: with no buttons found it would pass without checking anything.
    ASSERT_GE(arrows.size(), 3u);
    const engine::Rect box = NoticeBox(text);
    for (engine::Node* b : arrows) EXPECT_FALSE(NoticeBox(b).intersectsRect(box)) << text->getString();
    // The line and its check box lie inside the panel.
    engine::Node* frame = panel->getChildren().front().get();
    // The box is an upright rectangle, so two opposite corners inside the frame prove that all of
    // it is inside.
    EXPECT_TRUE(NoticeBox(frame).containsPoint(box.origin));
    EXPECT_TRUE(NoticeBox(frame).containsPoint(engine::Vec2(box.getMaxX(), box.getMaxY())));
  }
  SetLocalLanguage(language);
}

TEST_F(Community, NoticesPageAndCloseAfterTheLastOne) {
  M_Notice_Add(11, 0, "first", "", "");
  M_Notice_Add(12, 0, "second", "", "https://example.invalid/");
  M_Notice_Add(13, 0, "third", "", "");
  ASSERT_TRUE(GetGameHooks().noticeCount);
  EXPECT_EQ(GetGameHooks().noticeCount(), 3);
  engine::RefPtr<engine::Node> node = GetGameHooks().noticeOverlay();
  auto* notice = dynamic_cast<GameNoticeScene*>(node.get());
  ASSERT_NE(notice, nullptr);
  engine::RefPtr<engine::Scene> base = engine::Scene::create();
  base->addChild(node, 99, kNoticeOverlayTag);
  engine::Director::instance().runWithScene(base);
  harness::stepFrames(2);
  EXPECT_EQ(label(notice, "0/0/0"), "first");
  EXPECT_EQ(label(notice, "0/0/10/20"), "1/3");
  EXPECT_FALSE(visible(notice, "0/0/10/100"));

  // In the notices press_Next goes back and press_Prev goes forward, the reverse of the exit
  // screen. From index 0 it wraps to 2, and a later call steps to 1. Two calls of press_Prev then
  // go from 1 to 2 and past the end, which closes the overlay.
  notice->press_Next();
  harness::stepFrames(1);
  EXPECT_EQ(notice->index(), 2) << "back from the first shows the last";
  EXPECT_EQ(label(notice, "0/0/0"), "third");

  notice->press_Check();
  notice->press_Check();
  EXPECT_FALSE(notice->isChecked(2)) << "a second press clears the mark";
  // The mark toggles with each press, so the third press leaves it set for the report checked at
  // the end.
  notice->press_Check();
  EXPECT_TRUE(notice->isChecked(2));
  notice->press_Next();
  harness::stepFrames(1);
  EXPECT_EQ(notice->link(), "https://example.invalid/");
  notice->press_Prev();
  notice->press_Prev();
  EXPECT_EQ(notice->index(), 2);
  EXPECT_EQ(node->getParent(), nullptr) << "paging past the last closes the notices";
  EXPECT_EQ(QuorNetwork::share()->getState("notice/setLog"), 1) << "the checked notice is reported";
}

TEST_F(Community, LongTalkPostsStayInsideTheirRow) {
  GameCommunityScene* s = pushPanel(kTabTalk);
  ASSERT_NE(s, nullptr);
  QuorNetwork* net = QuorNetwork::share();
  // Two kinds of longest post: the wide letter W strains the row width, while the Korean syllable
  // takes three bytes in UTF-8, so cutting by bytes could split a character.
  std::string wide(kTalkPostChars, 'W'), korean;
  for (int i = 0; i < kTalkPostChars; ++i) korean += "항";
  for (const std::string& text : {wide, korean, std::string("short")}) {
    _TALKDATA t;
    // The longest name allowed, in a wide letter, together with a 32-character id makes the header
    // line as tight as it can get here.
    t.userName = std::string(kPlayerNameBytes, 'M');
    t.userID = "1234567890abcdef1234567890abcdef";
    t.content = text;
    t.writeDate = "2027-01-01 12:00:00";
    net->talkList.push_back(t);
  }
  stepUntil([s] { return s->talkRowsBuilt() == 3; }, 10);
  engine::ScrollView* view = s->listOf(kTabTalk);
  ASSERT_NE(view, nullptr);
  for (int n = 0; n < 3; ++n) {
    engine::Node* row = view->getContainer()->getChildByTag(n);
    ASSERT_NE(row, nullptr);
    const std::string full = net->talkList[size_t(n)].content;
    const std::string shown = label(row, "2");
    if (n == 2) {
      EXPECT_EQ(shown, full) << "a short post is shown whole";
      continue;
    }
    ASSERT_GE(shown.size(), 3u);
    // The ellipsis takes three bytes in UTF-8, which is why three bytes are compared here and
    // removed in the next check.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026") << shown;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // shown text without its ellipsis is a prefix of the full post.
    EXPECT_EQ(full.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << "cut at a whole character: " << shown;
    // Every text stays inside the row and clear of its neighbours.
    engine::Rect rowBox(0, -84, 420, 84);
    for (const char* tag : {"0", "1", "2", "5"}) {
      engine::Node* l = engine::findLayoutNode(row, tag);
      ASSERT_NE(l, nullptr);
      engine::Rect box = l->getBoundingBox();
      EXPECT_TRUE(box.getMinX() >= rowBox.getMinX() && box.getMaxX() <= rowBox.getMaxX() &&
                  box.getMinY() >= rowBox.getMinY() && box.getMaxY() <= rowBox.getMaxY() + 0.5f)
          << "row " << n << " label " << tag;
    }
    engine::Rect post = engine::findLayoutNode(row, "2")->getBoundingBox();
    for (const char* tag : {"0", "5"})
      EXPECT_FALSE(post.intersectsRect(engine::findLayoutNode(row, tag)->getBoundingBox())) << "row " << n << " " << tag;
    EXPECT_FALSE(engine::findLayoutNode(row, "0")->getBoundingBox().intersectsRect(
        engine::findLayoutNode(row, "1")->getBoundingBox()))
        << "the writer's name clears the id";
  }
}

// ---- talk overlay ----

TEST_F(Community, TalkOverlayContentHeightAndPostWait) {
  engine::RefPtr<engine::Scene> base = engine::Scene::create();
  engine::Director::instance().runWithScene(base);
  harness::stepFrames(1);
  ASSERT_TRUE(PushScreen("GameTalkListScene", 0));
  harness::stepFrames(12);
  engine::Node* running = engine::Director::instance().getRunningScene();
  // The overlay sits among the direct children of the running scene and is picked out by its type.
  GameTalkListScene* talk = nullptr;
  for (const auto& c : running->getChildren())
    if (auto* t = dynamic_cast<GameTalkListScene*>(c.get())) talk = t;
  ASSERT_NE(talk, nullptr);
  EXPECT_EQ(talk->getStateName(), "loading");
  QuorNetwork* net = QuorNetwork::share();
  for (int i = 0; i < 15; ++i) {
    _TALKDATA t;
    t.userName = "n";
    t.content = "c";
    net->talkList.push_back(t);
  }
  stepUntil([talk] { return talk->talkRowsBuilt() == 15; }, 30);
  ASSERT_NE(talk->listView(), nullptr);
  EXPECT_EQ(talk->listView()->getContainerSize().height, 1400) << "15 x 90 + 50";
  EXPECT_EQ(talk->getStateName(), "wait");

  harness::typeText("hi there", talk->talkBox());
  // Read before sending, so that the check at the end can show the refresh countdown did not move
  // during the wait.
  const int countdown = talk->talkCountdown();
  talk->pressTalkSend();
  EXPECT_EQ(net->talkPostWait, 15);
  harness::stepFrames(1);
  // While the wait runs, node 11 shows the remaining seconds and nodes 12 and 20 are hidden.
  EXPECT_TRUE(visible(talk, "0/1/11"));
  EXPECT_EQ(label(talk, "0/1/11/0"), "15");
  EXPECT_FALSE(visible(talk, "0/1/12"));
  EXPECT_FALSE(visible(talk, "0/1/20"));
  // Calls the one-second tick by hand, so the test does not depend on real time passing.
  talk->timerSec(1);
  EXPECT_EQ(net->talkPostWait, 14) << "the wait counts down outside loading";
  EXPECT_EQ(talk->talkCountdown(), countdown) << "the refresh countdown is held";
}

}  // namespace

namespace {

// ---- rank screen ----

class RankScreen : public Community {
 protected:
  GameRankScene* push(int arg) {
    engine::RefPtr<engine::Scene> base = engine::Scene::create();
    engine::Director::instance().runWithScene(base);
    harness::stepFrames(1);
    EXPECT_TRUE(PushScreen("GameRankScene", arg));
    harness::stepFrames(2);
    engine::Node* running = engine::Director::instance().getRunningScene();
    // Returns null when the running scene has no rank screen, and callers assert on that before
    // using the result.
    for (const auto& c : running->getChildren())
      if (auto* r = dynamic_cast<GameRankScene*>(c.get())) return r;
    return nullptr;
  }
  static void fillBoard(int rows) {
    QuorRank* rank = QuorRank::share();
    rank->rankList.clear();
    for (int i = 0; i < rows; ++i) {
      _RANKUSER u;
      // Row 3 gets rank 0 on purpose, to cover an entry without a rank. Its label must then fall
      // back to the position, 3 + 1 = 4.
      u.rank = i == 3 ? 0 : i + 1;
      u.uniqid = "p" + std::to_string(i);
      u.name = "Player " + std::to_string(i);
      u.score = 1000 - i;
      rank->rankList.push_back(u);
    }
  }
};

TEST_F(RankScreen, WorldOpensTheGradePageAndTopTheBoard) {
  GameRankScene* league = push(0);
  ASSERT_NE(league, nullptr);
  // Argument 0 opens page 2, the grades, and the top argument opens page 0, the board, with
  // "World" as keyword. A port number is turned into text and becomes the keyword itself.
  EXPECT_EQ(league->currentPage(), 2);
  EXPECT_EQ(__rankType, 0);
  GameRankScene* top = push(kRankArgTop);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->currentPage(), 0);
  EXPECT_EQ(__keyworkd, "World");
  GameRankScene* port = push(kStartPort);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(__keyworkd, std::to_string(kStartPort));
}

TEST_F(RankScreen, PlayerBelowTheTopTwentyGetsTheRowsAroundAfterAGap) {
  GameRankScene* s = push(kRankArgTop);
  ASSERT_NE(s, nullptr);
  fillBoard(20);
  // Rank 57 lies outside the 20 rows on the board, which is what makes the screen ask for the
  // players around it.
  QuorRank::share()->listRecord.rank = 57;
  stepUntil([s] { return s->rowsBuilt(0) == 20; }, 40);
  EXPECT_TRUE(s->extraRequested()) << "ranks 53 to 59 are asked for";
  engine::ScrollView* view = s->listOf(0);
  ASSERT_NE(view, nullptr);
  // Ranks 53 to 59 are 7 rows and the gap adds one, so 28 rows of 60 plus 20 make 1700. The list
  // is never shorter than its view, so a taller view sets the height instead.
  const float height = std::max(view->getViewSize().height, 1700.0f);
  EXPECT_EQ(view->getContainerSize().height, height) << "(20 + 8) x 60 + 20";
  engine::Node* zero = view->getContainer()->getChildByTag(3);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(label(zero, "0/0"), "4") << "a row without a rank shows its position";
  EXPECT_EQ(s->nextRowY(0), height - 40 - 60) << "one empty row after the top 20";
}

TEST_F(RankScreen, GradePickIsRefusedWhileLoadingAndSwitchesTheLeagueAfter) {
  GameRankScene* s = push(0);
  ASSERT_NE(s, nullptr);
  s->runState("loading");
  const int grade = s->selectedGrade();
  // Picks a grade that differs from the current one, so a change during loading could not go
  // unnoticed.
  s->pressRank(grade == 1 ? 2 : 1);
  EXPECT_EQ(s->selectedGrade(), grade) << "Please wait";
  // Gives the loading state time to finish, after which the same press is accepted and the keyword
  // follows the new grade.
  harness::stepFrames(100);
  s->pressRank(grade == 1 ? 2 : 1);
  EXPECT_EQ(s->selectedGrade(), grade == 1 ? 2 : 1);
  EXPECT_EQ(__keyworkd, GetGradeKeyword(s->selectedGrade()));
}

}  // namespace

namespace {

TEST_F(Community, EveryPageIsTranslatedInEnglish) {
  // Set before the push, so the panel is built in English from the start. This covers building the
  // pages, while the language switch test covers replacing an open panel.
  SetLocalLanguage(LANG_ENGLISH);
  GameCommunityScene* s = pushPanel(0);
  ASSERT_NE(s, nullptr);
  for (int tab : {kTabPostBox, kTabFriends, kTabTalk, kTabCoupon, kTabNews, kTabStatus, kTabGold, kTabStar,
                  kTabTime, kTabOption}) {
    // Each page is opened in turn and given frames to build before its labels are searched for
    // leftover Korean text.
    s->setTab(tab);
    harness::stepFrames(2);
    ExpectNoKoreanLabels("community page " + std::to_string(tab));
  }
}

}  // namespace
