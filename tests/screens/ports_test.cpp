// The company screens headless: port info (the size and order upgrades, finishing for stars,
// the advertising boost, the sale), port purchase from the map, the owned-port list and the
// finance charts. Money flows are checked as "the cost shown is the cost paid", refusals as
// "nothing changed", and every paid action as saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/play_record.h"
#include "engine/director.h"
#include "engine/layer_color.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "economy/text_format.h"
#include "world/news.h"
#include "engine/testing.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "screens/common/screen_registry.h"
#include "screens/finance/finance_scene.h"
#include "screens/ports/my_port_list_scene.h"
#include "screens/ports/open_port_info_scene.h"
#include "screens/ports/port_info_scene.h"
#include "tests/screens/company_fixture.h"
#include "world/my_port.h"

namespace {

namespace harness = engine::testing;
using engine::Vec2;

// A catalogue port the player does not own, other than `but`.
int NotOwnedPort(int but = 0) {
  // Ids start above 0, so 0 can mean that no port qualifies. Callers that depend on a port check
  // the result with ASSERT_GT. The entry by index is tested for null before its id is read.
  for (int i = 0; i < GetPortDataCount(); ++i) {
    const _PORTDB* db = GetPortDataByIndex(i);
    if (db && db->id != but && !IsMyPort(db->id)) return db->id;
  }
  return 0;
}

// Opens the port info screen on the start port. Tests set size, order level and gold before
// open(), so the first drawing already has the figures they compare with. A later change needs
// refresh() before a label is read.
class PortInfo : public CompanyFixture {
 protected:
  GamePortInfoScene* open() {
    run(GamePortInfoScene::scene());
    return GamePortInfoScene::sharedScene();
  }
  _MYPORT* port() { return GetMyPort(kStartPort); }
  // The size stands both in the owned-port record and in the catalogue entry. Both are written so
  // that they agree, whichever one a reader takes it from.
  void setSize(int size) {
    port()->size = size;
    GetPortData(kStartPort)->size = size;
  }
};

TEST_F(PortInfo, SizeUpgradePaysTheCostItShowsAndSaves) {
  setSize(2);
  const int cost = GetPortSizeUpgradeCost(port());
  // The extra 500 tells the exact payment apart from emptying the purse: after the upgrade 500
  // must be left, no more and no less.
  SetGold(cost + 500);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(harness::tapButton("press_IconSize"));
  EXPECT_EQ(s->tab(), GamePortInfoScene::kTabSize);
  // Node 20 on the size page is the upgrade offer and node 21, checked below, the running upgrade.
  // Just one of the two is visible at a time.
  EXPECT_EQ(label(s, "0/1/1/1/20/1"), M_ItoCost(cost));
  EXPECT_FALSE(visible(s, "0/1/1/1/20/3")) << "no confirm button before the preview";

  // Payment takes two presses. This one only sets the confirm mode and shows the next size, and
  // the OK press below takes the gold and starts the timer.
  ASSERT_TRUE(harness::tapButton("press_StartUpgradePortSize"));
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmSize);
  EXPECT_EQ(label(s, "0/0/1/1"), GetPortSizeName(3)) << "the preview shows the next size";
  EXPECT_TRUE(visible(s, "0/0/1/101/0"));
  EXPECT_EQ(GetGold(), cost + 500) << "nothing is paid by the preview";

  ASSERT_TRUE(harness::tapButton("press_StartUpgradePortSizeOK"));
  EXPECT_EQ(GetGold(), 500);
  EXPECT_GT(port()->sizeUpgradeEnd, 0);
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmNone);
  // The size is asserted fatally first, because reading saves[0] from an empty list would be
  // undefined. One paid action gives exactly one save.
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_TRUE(saves[0]);
  harness::stepFrames(1);
  EXPECT_TRUE(visible(s, "0/1/1/1/21")) << "the running panel replaces the upgrade panel";
  EXPECT_FALSE(visible(s, "0/1/1/1/20"));
}

TEST_F(PortInfo, TooLittleGoldChangesNothing) {
  setSize(2);
  // A copy, not a pointer, so the later comparison is against the values from before the presses
  // and not against the live record.
  const _MYPORT before = *port();
  // One gold short is the nearest refusal. The exact amount is accepted, as
  // OrderUpgradePreviewsThenPaysAndAnnounces shows with its balance of just the cost.
  SetGold(GetPortSizeUpgradeCost(port()) - 1);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  harness::tapButton("press_IconSize");
  harness::tapButton("press_StartUpgradePortSize");
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmNone);
  harness::tapButton("press_IconLoad");
  // The order upgrade has a price of its own, so the gold is set again to be one short of that
  // one.
  SetGold(GetPortOrderUpgradeCost(port()) - 1);
  harness::tapButton("press_StartUpgradePort");
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmNone);
  EXPECT_EQ(port()->sizeUpgradeEnd, before.sizeUpgradeEnd);
  EXPECT_EQ(port()->orderLevel, before.orderLevel);
  EXPECT_TRUE(saves.empty());
}

TEST_F(PortInfo, TopSizeOffersNoUpgradeAndRefusesIt) {
  // Size 4 is the top. The gold is far more than needed, so the refusal can only come from the
  // size.
  setSize(4);
  SetGold(100000000);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  harness::tapButton("press_IconSize");
  EXPECT_FALSE(visible(s, "0/1/1/1/20"));
  EXPECT_TRUE(visible(s, "0/1/1/1/3"));
  // The handler is called directly because the panel with its button is hidden at the top size.
  // The handler must refuse by itself and not rely on the button being out of reach.
  s->press_StartUpgradePortSize();
  const _POPUP* p = popup("항구 업그레이드");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->message, "최고 업그레이드 입니다.");
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmNone);
  EXPECT_EQ(GetGold(), 100000000);
}

TEST_F(PortInfo, FinishingForStarsPaysTheShownStars) {
  setSize(1);
  SetGold(100000000);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  s->selectTab(GamePortInfoScene::kTabSize);
  s->press_StartUpgradePortSize();
  s->press_StartUpgradePortSizeOK();
  // The rest of the test needs an upgrade in progress. A start that failed stops here instead of
  // showing up as a wrong star price.
  ASSERT_GT(port()->sizeUpgradeEnd, 0);
  // Mid-hour, so the seconds the test takes do not change the price.
  port()->sizeUpgradeEnd = M_GetCurrentTimeSec() + 5 * 3600 + 1800;
  // Read after the end time was moved to five and a half hours from now, since the price follows
  // the time left and not the upgrade's full length.
  const int stars = GetPortSizeUpgradeFinishCost(port());
  ASSERT_GT(stars, 0);
  SetCristal(stars + 7);
  // The panel was drawn before the end time and the stars were changed from outside, so it must be
  // redrawn before its price label is compared.
  s->refresh();
  EXPECT_EQ(label(s, "0/1/1/1/21/1"), M_ItoCost(stars));
  // Starting the upgrade has already saved once. Dropping that entry lets the comparison below
  // count the finish alone.
  saves.clear();
  ASSERT_TRUE(harness::tapButton("press_FinishUpgradePortSize"));
  ASSERT_TRUE(harness::tapButton("press_FinishUpgradePortSizeOK"));
  EXPECT_EQ(GetCristal(), 7);
  EXPECT_EQ(port()->sizeUpgradeEnd, 0);
  // Finishing applies the new size at once, 1 to 2, and clears the end time. Both belong together:
  // an end time of 0 means that no upgrade is running.
  EXPECT_EQ(port()->size, 2);
  EXPECT_EQ(saves, std::vector<bool>{true});
}

TEST_F(PortInfo, FinishingWithLessThanAnHourLeftIsFree) {
  setSize(1);
  SetGold(100000000);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  s->press_StartUpgradePortSize();
  s->press_StartUpgradePortSizeOK();
  // 1,800 seconds are left, half an hour, and the finish price for that is 0.
  port()->sizeUpgradeEnd = M_GetCurrentTimeSec() + 1800;
  EXPECT_EQ(GetPortSizeUpgradeFinishCost(port()), 0);
  // With no stars at all, the finish must still go through. A check that asked for at least one
  // star would fail here.
  SetCristal(0);
  s->press_FinishUpgradePortSize();
  s->press_FinishUpgradePortSizeOK();
  EXPECT_EQ(port()->sizeUpgradeEnd, 0);
  EXPECT_EQ(port()->size, 2);
}

TEST_F(PortInfo, OrderUpgradePreviewsThenPaysAndAnnounces) {
  port()->orderLevel = 0;
  const int cost = GetPortOrderUpgradeCost(port());
  // Exactly the cost, the lower edge of what is accepted, so the balance must end at 0.
  SetGold(cost);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  harness::tapButton("press_IconLoad");
  EXPECT_EQ(label(s, "0/1/1/2/20/1"), M_ItoCost(cost));
  harness::tapButton("press_StartUpgradePort");
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmOrders);
  // The second argument asks for the count at a given level. The port is at level 0, so the
  // preview shows level 1 while the record is still unchanged.
  EXPECT_EQ(label(s, "0/0/1/2"), M_ItoCost(GetPortOrderMaxCount(port(), 1)));
  ASSERT_TRUE(harness::tapButton("press_StartUpgradePortOK"));
  EXPECT_EQ(GetGold(), 0);
  EXPECT_EQ(port()->orderLevel, 1);
  EXPECT_EQ(saves, std::vector<bool>{true});
  ASSERT_NE(popup("업그레이드"), nullptr);
  // Now the count is asked for without a level, so it follows the port's own orderLevel. The same
  // label that held the preview must agree with the raised record.
  EXPECT_EQ(label(s, "0/0/1/2"), M_ItoCost(GetPortOrderMaxCount(port())));
}

TEST_F(PortInfo, OrderLevelStopsAtItsTop) {
  port()->orderLevel = GetPortOrderMaxLevel();
  SetGold(100000000);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  s->selectTab(GamePortInfoScene::kTabOrders);
  EXPECT_FALSE(visible(s, "0/1/1/2/20"));
  // Called directly, as the upgrade panel is hidden at the top level. The level must stay where it
  // is even with plenty of gold.
  s->press_StartUpgradePort();
  EXPECT_NE(popup("항구 업그레이드"), nullptr);
  EXPECT_EQ(port()->orderLevel, GetPortOrderMaxLevel());
}

TEST_F(PortInfo, AnotherTouchCancelsThePreview) {
  // Gold is plentiful, so a preview that ends without payment was cancelled and not refused for
  // its price.
  SetGold(100000000);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  harness::tapButton("press_IconLoad");
  harness::tapButton("press_StartUpgradePort");
  ASSERT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmOrders);
  harness::tap(Vec2(200, 300));  // the figures panel: no button there
  harness::stepFrames(1);
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmNone);
  EXPECT_EQ(GetGold(), 100000000);
  // A tab also cancels it.
  harness::tapButton("press_StartUpgradePort");
  harness::tapButton("press_IconAD");
  EXPECT_EQ(s->confirmMode(), GamePortInfoScene::kConfirmNone);
  EXPECT_TRUE(saves.empty());
}

TEST_F(PortInfo, AdvertisingNeedsAVideoAndExtendsTheBoost) {
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  s->selectTab(GamePortInfoScene::kTabAD);
  // The label gives refreshes per hour, that is 3,600 divided by the seconds between two. A port
  // refreshing every 120 seconds would show 30.00, and 60.00 in the preview of its first boost.
  const double rate = 3600.0 / GetMyPortRefreshSec(port());
  s->press_PortAD();
  char doubled[32];
  std::snprintf(doubled, sizeof doubled, "%.2f", rate * 2);
  EXPECT_EQ(label(s, "0/0/1/3"), doubled) << "the preview of a port without a boost doubles";
  s->press_PortADOK();
  EXPECT_NE(popup("광고하기"), nullptr) << "no video service: no boost";
  EXPECT_EQ(port()->adEnd, 0);

  // The hook stands in for the video service, and its true means that the video was watched. Until
  // it is set, the OK press ends in a popup and adEnd stays 0.
  GetCompanyHooks().showRewardedVideo = [] { return true; };
  // Taken before the presses, so the clock may tick during them and the lower bound of now + 300
  // still holds.
  const int32_t now = M_GetCurrentTimeSec();
  s->press_PortAD();
  s->press_PortADOK();
  EXPECT_GE(port()->adEnd, now + 300);
  const int32_t first = port()->adEnd;
  s->press_PortAD();
  char same[32];
  std::snprintf(same, sizeof same, "%.2f", 3600.0 / GetMyPortRefreshSec(port()));
  EXPECT_EQ(label(s, "0/0/1/3"), same) << "a running boost is not doubled again in the preview";
  s->press_PortADOK();
  // A second video adds its 300 seconds to the end already reached, not to the current time. That
  // is why this can be an exact equality: 600 seconds in two steps, however long the test takes
  // between them.
  EXPECT_EQ(port()->adEnd, first + 300);
  EXPECT_FALSE(saves.empty());
}

TEST_F(PortInfo, SaleIsRefusedWhileAShipIsDockedThenSells) {
  // The start game docks both ships here.
  ASSERT_NE(GetMyShipInPort(kStartPort), nullptr);
  // The second port gives the ships a place to move to, and it is the port that must become
  // current once the start port is sold.
  const int other = NotOwnedPort(kStartPort);
  ASSERT_GT(other, 0);
  AddMyPort(other);
  GamePortInfoScene* s = open();
  ASSERT_NE(s, nullptr);
  s->selectTab(GamePortInfoScene::kTabSell);
  // The sale brings 40% of the price with the fraction cut off, not rounded: a price of 1,234
  // would give 493.
  EXPECT_EQ(label(s, "0/1/1/4/1"), M_ItoCost(int(GetPortPrice(kStartPort) * 0.4)));
  s->press_PortSell();
  const _POPUP* refused = popup("항구 판매");
  ASSERT_NE(refused, nullptr);
  // The refusal and the question share a title and differ in type. Type 0 carries no sale, while
  // kPopupSell is the value that doPopupOK acts on.
  EXPECT_EQ(refused->type, 0);
  s->doPopupOK(GamePortInfoScene::kPopupSell);  // a stale answer sells nothing
  EXPECT_TRUE(IsMyPort(kStartPort));

  // The refusal has the same title as the question to come. Without emptying the popups, the next
  // lookup could find the old one.
  InitPopup();
  // Writing the port of each ship directly undocks them without a voyage, which removes the reason
  // for the refusal.
  for (int i = 0; i < GetMyShipCount(); ++i) GetMyShipByIndex(i)->portId = other;
  const int gold = GetGold();
  // Both figures are read before the sale, because afterwards the start port is no longer owned.
  const int price = s->salePrice();
  s->press_PortSell();
  const _POPUP* ask = popup("항구 판매");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->type, GamePortInfoScene::kPopupSell);
  s->doPopupOK(GamePortInfoScene::kPopupSell);
  EXPECT_EQ(GetGold(), gold + price);
  EXPECT_FALSE(IsMyPort(kStartPort));
  EXPECT_EQ(rm.portRank, other);
  EXPECT_FALSE(saves.empty());
  // stepUntil gives a value of 0 or more when the condition came true within the limit. The change
  // of screen takes some frames, so it cannot be checked right after the answer.
  EXPECT_GE(stepUntil([] { return GamePortInfoScene::sharedScene() == nullptr; }, 60), 0)
      << "the screen gives way to the world map";
}

class PortPurchase : public CompanyFixture {
 protected:
  // The panel is a node and not a scene, so an empty scene is run to carry it. The RefPtr ends
  // with this method, and the parent scene keeps the panel alive behind the returned raw pointer.
  // That pointer must not be used once the panel has closed.
  GameOpenPortInfoScene* open(int port) {
    run(engine::Scene::create());
    engine::RefPtr<GameOpenPortInfoScene> panel = GameOpenPortInfoScene::createNode(port);
    if (!panel) return nullptr;
    engine::Director::instance().getRunningScene()->addChild(panel);
    harness::stepFrames(2);
    return panel.get();
  }
};

TEST_F(PortPurchase, ConfirmedPriceIsPaidAfterTheOpeningAndTheNewPortIsCurrent) {
  // The level is also the number of ports allowed, so 10 leaves room for one more and is the
  // second figure in the count label.
  rm.level = 10;
  const int port = NotOwnedPort();
  ASSERT_GT(port, 0);
  const int price = GetPortPrice(port);
  SetGold(price + 1234);
  GameOpenPortInfoScene* panel = open(port);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(label(panel, "0/0/4"), M_ItoCost(price));
  EXPECT_EQ(label(panel, "0/1/10/0"), std::to_string(GetMyPortCount()) + "/10");
  ASSERT_TRUE(harness::tapButton("press_Buy"));
  const _POPUP* ask = popup(GetPortData(port)->name);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->cost, price);
  EXPECT_EQ(ask->costType, 0);
  // The answer only starts the "open" state. Gold, ownership, current port and save all follow
  // when the opening has run, so the checks come in two groups, before and after the wait.
  panel->doPopupOK(GameOpenPortInfoScene::kPopupBuy);
  EXPECT_TRUE(panel->isState("open"));
  EXPECT_EQ(GetGold(), price + 1234) << "nothing is paid before the opening ends";
  EXPECT_FALSE(IsMyPort(port));
  ASSERT_GE(stepUntil([port] { return IsMyPort(port); }, 60), 0);
  EXPECT_EQ(GetGold(), 1234);
  EXPECT_EQ(rm.portRank, port);
  EXPECT_EQ(saves, std::vector<bool>{true});
  EXPECT_NE(popup("새로운 항구 오픈!"), nullptr);
}

TEST_F(PortPurchase, CancelOrTooLittleGoldChangesNothing) {
  rm.level = 5;
  const int port = NotOwnedPort();
  SetGold(GetPortPrice(port) - 1);
  GameOpenPortInfoScene* panel = open(port);
  ASSERT_NE(panel, nullptr);
  // Two ways out are tried on one panel: first the answer no, then an OK that arrives with one
  // gold too few.
  panel->press_Buy();
  panel->doPopupNO(GameOpenPortInfoScene::kPopupBuy);
  panel->doPopupOK(GameOpenPortInfoScene::kPopupBuy);
  // A purchase pays some frames after its answer. Checking at once would pass even if an opening
  // had been started, so time is given for it to show.
  harness::stepFrames(40);
  EXPECT_FALSE(IsMyPort(port));
  EXPECT_EQ(GetGold(), GetPortPrice(port) - 1);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(GameOpenPortInfoScene::sharedScene(), panel) << "the panel stays open";
}

TEST_F(PortPurchase, AtThePortLimitThePanelClosesWithTheCounts) {
  rm.level = GetMyPortCount();  // every port the level allows is owned
  // Owned and allowed are the same number here: with two ports the text sought is ": 2/2".
  const std::string counts = ": " + std::to_string(rm.level) + "/" + std::to_string(rm.level);
  SetGold(100000000);
  GameOpenPortInfoScene* panel = open(NotOwnedPort());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(harness::tapButton("press_Buy"));
  const _POPUP* p = popup("레벨 부족");
  ASSERT_NE(p, nullptr);
  EXPECT_NE(std::string(p->message).find(counts), std::string::npos) << p->message;
  // This refusal closes the panel, unlike too little gold, which leaves it open. The panel pointer
  // is not used after the tap for that reason.
  EXPECT_EQ(GameOpenPortInfoScene::sharedScene(), nullptr);
  EXPECT_EQ(GetGold(), 100000000);
}

TEST_F(PortPurchase, APortSoldBeforeShowsItsSecondLook) {
  rm.level = 5;
  const int port = NotOwnedPort();
  // The port is marked as sold before the panel is made, since the panel takes its state from that
  // mark when it opens.
  AddMyPortSold(port);
  GameOpenPortInfoScene* panel = open(port);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isState("second"));
  EXPECT_EQ(panel->price(), GetPortPrice(port)) << "buying again costs the full price";
}

TEST_F(PortPurchase, UnknownPortMakesNoPanelAndNewslessPortSaysSo) {
  // An id without a port gives a null panel. Since NotOwnedPort returns 0 when it finds nothing, a
  // test that runs out of ports gets null here too.
  EXPECT_EQ(GameOpenPortInfoScene::createNode(0), nullptr);
  EXPECT_EQ(GameOpenPortInfoScene::createNode(199), nullptr);
  GameOpenPortInfoScene* panel = open(NotOwnedPort());
  ASSERT_NE(panel, nullptr);
  // The list is global and is emptied after the panel is up, so the press has to look at the news
  // as it is now.
  __newsList.clear();
  panel->press_News();
  const _POPUP* p = popup("");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->message, "해당 항구에 관련된 뉴스가 없습니다.");
}

TEST_F(PortPurchase, TheMapCanLayThePanelOverItselfByName) {
  rm.level = 10;
  run(engine::Scene::create());
  engine::Node* map = engine::Director::instance().getRunningScene();
  // AddOverlay reports false both when the screen cannot be made for the port and when the name is
  // not registered. Neither may leave a panel on the map.
  EXPECT_FALSE(AddOverlay("GameOpenPortInfoScene", map, 0)) << "no port, no panel";
  EXPECT_FALSE(AddOverlay("NoSuchPanel", map, NotOwnedPort()));
  ASSERT_TRUE(AddOverlay("GameOpenPortInfoScene", map, NotOwnedPort()));
  harness::stepFrames(2);
  GameOpenPortInfoScene* panel = GameOpenPortInfoScene::sharedScene();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getParent(), map);
  ASSERT_TRUE(harness::tapButton("press_Back"));
  EXPECT_EQ(GameOpenPortInfoScene::sharedScene(), nullptr);
  EXPECT_EQ(engine::Director::instance().getRunningScene(), map) << "closing leaves the map as it was";
}

class PortList : public CompanyFixture {
 protected:
  // Returns null if the panel could not be made. Otherwise the running scene holds it, so the raw
  // pointer lasts as long as the panel stays open.
  GameMyPortListScene* open() {
    run(engine::Scene::create());
    engine::RefPtr<GameMyPortListScene> panel = GameMyPortListScene::scene();
    if (!panel) return nullptr;
    engine::Director::instance().getRunningScene()->addChild(panel);
    harness::stepFrames(12);
    return panel.get();
  }
  // The tags in child order stand for the list: a row of an owned port carries the port's id, an
  // empty place carries -1.
  std::vector<int> rowTags(GameMyPortListScene* panel) {
    std::vector<int> tags;
    for (const auto& row : panel->listView()->getContainer()->getChildren()) tags.push_back(row->getTag());
    return tags;
  }
};

TEST_F(PortList, OwnedRowsThenEmptyPlacesUpToTheLevel) {
  const int a = NotOwnedPort();
  AddMyPort(a);
  std::vector<int> expected;
  for (int i = 0; i < GetMyPortCount(); ++i) expected.push_back(GetMyPortByIndex(i)->id);
  // Counted after the port was added, so the level leaves exactly two free places and the list
  // must end in two rows tagged -1.
  rm.level = GetMyPortCount() + 2;
  expected.push_back(-1);
  expected.push_back(-1);
  GameMyPortListScene* panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(rowTags(panel), expected);
  // With y pointing up, the top shows when the container's upper edge meets the view's. For a view
  // of 400 and a container of 900 that offset is -500, while 0 would show the bottom.
  EXPECT_EQ(panel->listView()->getContentOffset().y,
            panel->listView()->getViewSize().height - panel->listView()->getContainerSize().height)
      << "the list starts at its top";
  // An empty row does nothing; a port row opens that port.
  engine::Node* empty = panel->listView()->getContainer()->getChildren().back().get();
  harness::tapNode(empty);
  EXPECT_FALSE(panel->isState("next"));
  // The last owned row, just before the empty places, which holds the port added above. Its tap
  // must make that port the current one.
  engine::Node* row = panel->listView()->getContainer()->getChildren()[size_t(GetMyPortCount() - 1)].get();
  harness::tapNode(row);
  EXPECT_TRUE(panel->isState("next"));
  EXPECT_EQ(rm.portRank, a);
}

TEST_F(PortList, MorePortsThanTheLevelAllowsGiveOneRowEach) {
  rm.level = 1;
  AddMyPort(NotOwnedPort());
  GameMyPortListScene* panel = open();
  ASSERT_NE(panel, nullptr);
  ASSERT_GT(GetMyPortCount(), 1);
  // The number of rows is the larger of ports owned and ports allowed. Here more are owned than
  // level 1 allows, so no port may be cut off and no empty row added.
  EXPECT_EQ(panel->rowCount(), GetMyPortCount());
  EXPECT_EQ(int(rowTags(panel).size()), GetMyPortCount());
  for (int tag : rowTags(panel)) EXPECT_GT(tag, 0);
}

TEST_F(PortList, ADragDoesNotOpenAPort) {
  rm.level = 3;
  AddMyPort(NotOwnedPort());
  GameMyPortListScene* panel = open();
  ASSERT_NE(panel, nullptr);
  // The second row is an owned port, so a plain tap on it would open that port. The drag must be
  // taken as scrolling instead.
  engine::Node* row = panel->listView()->getContainer()->getChildren()[1].get();
  harness::dragNode(row, Vec2(0, 40));
  EXPECT_FALSE(panel->isState("next"));
  EXPECT_EQ(rm.portRank, kStartPort);
}

TEST_F(PortList, HelpWaitsUntilThePanelClosesAndShowsOnce) {
  rm.level = 3;
  GameMyPortListScene* panel = open();
  ASSERT_NE(panel, nullptr);
  // The help is queued while the panel opens but held back by the pause. Closing the panel has to
  // lift the pause, or popups would stay blocked on the map.
  EXPECT_TRUE(IsPausePopup());
  ASSERT_NE(popup("항구"), nullptr);
  EXPECT_EQ(rm.portListFlag2, 1);
  panel->press_Back(panel, 0);
  harness::stepFrames(1);
  EXPECT_FALSE(IsPausePopup());
  // Removes the first help, so whatever the lookup finds after the second opening would be new.
  // portListFlag2, set by the first opening, is what keeps it away.
  InitPopup();
  open();
  EXPECT_EQ(popup("항구"), nullptr) << "the help is shown once";
}

// --- finance -----------------------------------------------------------------------------

struct ChartCase {
  const char* name;
  // The cases use 1 for daily gold, 2 for gold per 100 miles, 4 for cumulative income and 5 for
  // gold held. The kind decides the full height, 260 for 1 and 2 and 320 for 4 and 5, and also the
  // label rules.
  int kind;
  // Thirty days, oldest first: point 29 is today.
  std::vector<double> values;
  // The top is the value drawn at full height. The cases give both numbers the same value.
  double top, guard;
  std::vector<std::pair<int, float>> heights;      // point, y
  std::vector<std::pair<int, std::string>> labels;  // point, text ("" = none)
};

TEST(FinanceCharts, HeightsAndValueLabels) {
  std::vector<double> flat(30, 0.0);
  std::vector<double> onePercent(30, 0.0);
  // 100 of 10,000 would be 3.2 of the 320 units, too low to tell from the base line, so it is
  // lifted to 10. A value of 0 stays at 0.
  onePercent[10] = 100;
  onePercent[29] = 10000;
  std::vector<double> daily(30, 0.0);
  daily[2] = 900;  // the best day, early in the rhythm
  for (int i = 3; i < 30; ++i) daily[size_t(i)] = 100;
  std::vector<double> perMile(30, 0.0);
  perMile[4] = 200;  // 5,000 gold over 2,500 miles
  std::vector<double> steady(30, 7052.0);  // one record: every day holds the same, top, gold
  std::vector<double> earned(30, 0.0);     // income stopped after day 3
  for (int i = 3; i < 30; ++i) earned[size_t(i)] = 4000;
  // Labels fall on every fifth point, 4, 9 and so on up to 29, and on the peak. When the peak
  // repeats, only its latest day counts as the peak, which is why point 3 stays without a label in
  // the last two cases.
  const ChartCase cases[] = {
      {"no records", 5, flat, 0, 0, {{0, 0}, {29, 0}}, {{4, ""}, {9, ""}}},
      {"1% of the top is lifted to 10", 5, onePercent, 10000, 10000, {{10, 10}, {29, 320}, {0, 0}},
       {{29, "10,000"}}},
      {"daily gold labels the best day without restarting the rhythm", 1, daily, 900, 900,
       {{2, 260}}, {{2, "900"}, {4, "100"}, {9, "100"}}},
      {"per 100 miles with one decimal", 2, perMile, 200, 200, {{4, 260}}, {{4, "200.0"}}},
      {"a steady top: every fifth point, and today as the latest peak", 5, steady, 7052, 7052,
       {{0, 320}, {29, 320}},
       {{0, ""}, {1, ""}, {4, "7,052"}, {5, ""}, {9, "7,052"}, {28, ""}, {29, "7,052"}}},
      {"cumulative income held at the total", 4, earned, 4000, 4000, {{3, 320}},
       {{3, ""}, {4, "4,000"}, {8, ""}, {9, "4,000"}, {29, "4,000"}}},
      {"daily gold repeating its best day", 1, earned, 4000, 4000, {{3, 260}},
       {{3, ""}, {4, "4,000"}, {5, ""}, {9, "4,000"}, {28, ""}, {29, "4,000"}}},
  };
  for (const ChartCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FinanceChartPoint> points = FinanceChartPoints(c.kind, c.values, c.top, c.guard);
    ASSERT_EQ(points.size(), 30u);
    // The last point sits at the right end, at the same x where the finance screen puts its day
    // label for today.
    EXPECT_FLOAT_EQ(points[29].position.x, 783);
    for (auto [i, y] : c.heights) EXPECT_NEAR(points[size_t(i)].position.y, y, 0.01) << "point " << i;
    for (const auto& [i, text] : c.labels) EXPECT_EQ(points[size_t(i)].label, text) << "point " << i;
  }
  // A company three days old: the days before it are not drawn and take no label; today, at
  // the peak, is labelled.
  const auto young = FinanceChartPoints(5, steady, 7052, 7052, FinanceFirstPoint(86400 * 103 + 7, 86400 * 100 + 50));
  ASSERT_EQ(young.size(), 30u);
  // The start is on day 100 and now is on day 103. Midnights are counted, not elapsed time, which
  // is 43 seconds short of three days, so the first drawn point is 29 - 3 = 26.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(young[size_t(i)].drawn, i >= 26) << i;
  EXPECT_EQ(young[25].label, "");
  EXPECT_EQ(young[29].label, "7,052");
  EXPECT_EQ(FinanceFirstPoint(86400 * 100 + 7, 86400 * 100), 29);
  EXPECT_EQ(FinanceFirstPoint(86400 * 200, 86400 * 100), 0);
  // On the gold-held chart the top value restarts the rhythm.
  std::vector<double> held(30, 50.0);
  // The peak at point 2 takes a label and the count of five begins again from there, so point 4
  // loses its label and point 7 gets the next one.
  held[2] = 500;
  const auto points = FinanceChartPoints(5, held, 500, 500);
  EXPECT_EQ(points[2].label, "500");
  EXPECT_EQ(points[4].label, "");
  EXPECT_EQ(points[7].label, "50");
}

TEST(FinanceCharts, DayNumbersCountFromTheStartDay) {
  const int32_t start = 100 * 86400 + 500;
  // The start day is day 1, not 0. Point 24 lies five days earlier, before the company existed,
  // and days before the start give 0.
  EXPECT_EQ(FinanceDayNumber(start + 10, start, 29), 1);
  EXPECT_EQ(FinanceDayNumber(start + 10, start, 24), 0);
  // Forty days on, today is day 41. Point 4 lies 25 days back, so 41 - 25 = 16.
  EXPECT_EQ(FinanceDayNumber(start + 40 * 86400, start, 4), 16);
}

class Finance : public CompanyFixture {};

TEST_F(Finance, ChartsAreDrawnFromTheRecordsWithHeadlines) {
  InitDataRecord();
  rm.gameStartSec = M_GetCurrentTimeSec();
  AddDataRecord(5000, 3, 2500);
  GameFinanceScene* s = nullptr;
  // makeScene hands back the scene and fills s with the typed screen inside it. The scene must be
  // held in the RefPtr until it runs, as s owns nothing.
  engine::RefPtr<engine::Scene> scene =
      GameScene::makeScene<GameFinanceScene>("scenes/GameFinanceScene.ccbi", "GameFinanceScene", &s);
  run(scene);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->maxIncomeCoin(), 5000);
  EXPECT_EQ(label(s, "0/10/0"), FormatText("%s : %s", {GetLocalString("누적 매출"), M_ItoCost(5000)}));
  // A game started today: one day label, "1", at the right end.
  engine::Node* days = engine::findLayoutNode(s, "0/0");
  ASSERT_EQ(days->getChildrenCount(), 1u);
  EXPECT_FLOAT_EQ(days->getChildren()[0]->getPositionX(), 783);
  // Sorts a chart's children into lines, labels and dots. A node counts once, under the first type
  // that matches. The two counters are reset on entry but labels are appended, so callers clear
  // the vector before using it again.
  const auto count = [](engine::Node* chart, int* dots, int* lines, std::vector<engine::Label*>* labels) {
    *dots = *lines = 0;
    for (const auto& c : chart->getChildren()) {
      if (dynamic_cast<engine::LayerColor*>(c.get())) ++*lines;
      else if (auto* l = dynamic_cast<engine::Label*>(c.get())) labels->push_back(l);
      else if (dynamic_cast<engine::Sprite*>(c.get())) ++*dots;
    }
  };
  // A company of today: one dot, today's, labelled with today's peak.
  engine::Node* daily = engine::findLayoutNode(s, "0/1");
  int dots = 0, lines = 0;
  std::vector<engine::Label*> labels;
  count(daily, &dots, &lines, &labels);
  EXPECT_EQ(dots, 1);
  EXPECT_EQ(lines, 0);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->getString(), "5,000");
  // The headline per 100 miles is the chart's figure: 5,000 gold over 2,550 miles is 196.1,
  // not the 250.0 that whole hundreds of miles would give.
  InitDataRecord();
  AddDataRecord(5000, 3, 2550);
  // A start 40 days back puts the first drawn point at 0, so the full 30 days appear although only
  // today has a record.
  rm.gameStartSec = M_GetCurrentTimeSec() - 40 * 86400;
  // The records and the start day were changed behind the screen, so the charts and headlines have
  // to be built again.
  s->setChart();
  EXPECT_NEAR(s->maxIncomeDist(), 5000.0 / 25.5, 0.01);
  EXPECT_EQ(label(s, "0/12/0"), FormatText("%s : %s", {GetLocalString("거리 매출"), "196.1 Gold/mile"}));
  // An older company: 30 dots, a line for each pair after the first dot that left the base line.
  labels.clear();
  count(daily, &dots, &lines, &labels);
  EXPECT_EQ(dots, 30);
  EXPECT_EQ(lines, 28) << "the first dot lies on the origin, so the first pair is not joined";
  // No value label of a chart covers a headline figure shown with it.
  engine::Node* panel = s->getChildByTag(0);
  // Indexed by chart number. The charts are tagged 1 to 5, so entry 0 is empty and only keeps the
  // positions right.
  const std::vector<std::vector<const char*>> headlines = {{}, {"11/0", "11/1"}, {"12/0"}, {"11/0", "11/1"}, {"10/0"}, {"13/0"}};
  for (int chart = 1; chart <= 5; ++chart) {
    labels.clear();
    count(panel->getChildByTag(chart), &dots, &lines, &labels);
    for (engine::Label* l : labels)
      for (const char* path : headlines[size_t(chart)]) {
        engine::Node* h = engine::findLayoutNode(panel, path);
        if (!h) continue;
        // A bounding box is given in the space of the node's parent, and headline and label have
        // different parents. Both corners of each box are taken to world space before the boxes
        // are compared.
        const engine::Rect a = h->getBoundingBox();
        const engine::Rect b = l->getBoundingBox();
        const Vec2 a0 = h->getParent()->convertToWorldSpace(a.origin);
        const Vec2 a1 = h->getParent()->convertToWorldSpace(Vec2(a.getMaxX(), a.getMaxY()));
        const Vec2 b0 = l->getParent()->convertToWorldSpace(b.origin);
        const Vec2 b1 = l->getParent()->convertToWorldSpace(Vec2(b.getMaxX(), b.getMaxY()));
        EXPECT_FALSE(engine::Rect(a0.x, a0.y, a1.x - a0.x, a1.y - a0.y)
                         .intersectsRect(engine::Rect(b0.x, b0.y, b1.x - b0.x, b1.y - b0.y)))
            << chart << " " << l->getString() << " under " << path;
      }
  }
  // Drawing again does not stack the charts.
  const size_t once = daily->getChildrenCount();
  // Nothing has changed since the last drawing, so the number of children must be the same. A
  // setChart that did not remove the old nodes would add to it.
  s->setChart();
  EXPECT_EQ(daily->getChildrenCount(), once);
}

}  // namespace

namespace {

// Each screen in Korean and English at the design size and a wide window: every label is
// filled from the text table (no Korean key left in the English screen), and the frame is
// saved, into HV_SCREENSHOT_DIR when it is set.
struct LookCase {
  int width;
  int language;
  // Part of the screenshot name and of the test name.
  const char* code;
};

class CompanyLooks : public CompanyFixture, public ::testing::WithParamInterface<LookCase> {
 protected:
  int width() const override { return GetParam().width; }

  // Popups are removed and one frame is stepped first, so that the picture shows the bare screen.
  // The picture always goes to the fixture's directory, and a second copy is written when the
  // variable is set. Names look like port_info_sell_ko_960.png.
  void check(const std::string& name) {
    InitPopup();
    harness::stepFrames(1);
    SetLocalLanguage(GetParam().language);
    if (GetParam().language == LANG_ENGLISH) ExpectNoKoreanLabels(name);
    const std::string file = name + "_" + GetParam().code + "_" + std::to_string(GetParam().width) + ".png";
    EXPECT_TRUE(harness::saveScreenshot((dir_ / file).string()));
    if (const char* out = std::getenv("HV_SCREENSHOT_DIR"))
      harness::saveScreenshot((std::filesystem::path(out) / file).string());
  }
  void prepare() {
    // Set before a screen is made, so that its labels are filled in the language of the case from
    // the start.
    SetLocalLanguage(GetParam().language);
    rm.level = 8;
    SetGold(2500000);
    SetCristal(140);
    AddMyPort(NotOwnedPort());
  }
};

TEST_P(CompanyLooks, PortInfoPages) {
  prepare();
  GetMyPort(kStartPort)->orderLevel = 2;
  GetMyPort(kStartPort)->size = GetPortData(kStartPort)->size = 2;
  run(GamePortInfoScene::scene());
  GamePortInfoScene* s = GamePortInfoScene::sharedScene();
  ASSERT_NE(s, nullptr);
  harness::stepFrames(2);
  check("port_info_manager");
  s->selectTab(GamePortInfoScene::kTabSize);
  // Leaves the preview open for the second picture. Choosing the next tab cancels it, so the
  // orders page is shown without a confirm button.
  s->press_StartUpgradePortSize();
  harness::stepFrames(2);
  check("port_info_size_confirm");
  s->selectTab(GamePortInfoScene::kTabOrders);
  harness::stepFrames(2);
  check("port_info_orders");
  s->selectTab(GamePortInfoScene::kTabSell);
  harness::stepFrames(2);
  check("port_info_sell");
}

TEST_P(CompanyLooks, PortPurchaseAndList) {
  prepare();
  run(engine::Scene::create());
  engine::RefPtr<GameOpenPortInfoScene> panel = GameOpenPortInfoScene::createNode(NotOwnedPort());
  ASSERT_NE(panel, nullptr);
  engine::Director::instance().getRunningScene()->addChild(panel);
  harness::stepFrames(3);
  check("port_purchase");
  // The local RefPtr still holds the panel here, so it outlives its own closing and the removal
  // from the scene.
  panel->press_Back(panel.get(), 0);
  // Marks the help as already shown, so the list opens without it.
  rm.portListFlag2 = 1;
  engine::RefPtr<GameMyPortListScene> list = GameMyPortListScene::scene();
  engine::Director::instance().getRunningScene()->addChild(list);
  harness::stepFrames(15);
  check("port_list");
}

TEST_P(CompanyLooks, FinanceCharts) {
  prepare();
  InitDataRecord();
  const int32_t now = M_GetCurrentTimeSec();
  rm.gameStartSec = now - 40 * 86400;
  // Builds 30 days of records from the oldest to today. The clock and the gold are set before each
  // record is added, so it is made under that day's values. Gold runs from 23,000 on the first day
  // to 136,000 today, and the remainders make the other charts uneven but the same on each run.
  for (int d = 29; d >= 0; --d) {
    SetNow(now - d * 86400);
    SetGold(20000 + (29 - d) * 4000 + (d % 4) * 3000);
    AddDataRecord(3000 + ((d * 37) % 11) * 900, d % 3, 1200 + ((d * 13) % 7) * 300);
  }
  // The clock goes back to the real end of the series before the screen is made, so that the
  // charts end with the last record.
  SetNow(now);
  run(GameFinanceScene::scene());
  harness::stepFrames(2);
  check("finance_gold");
  harness::tapButton("press_Income");
  harness::stepFrames(4);
  check("finance_income");
}

INSTANTIATE_TEST_SUITE_P(Screens, CompanyLooks,
                         ::testing::Values(LookCase{960, LANG_KOREAN, "ko"}, LookCase{960, LANG_ENGLISH, "en"},
                                           LookCase{1138, LANG_KOREAN, "ko"}, LookCase{1138, LANG_ENGLISH, "en"}),
                         [](const auto& info) {
                           // Each code occurs at both widths, so the width is needed to keep the
                           // names unique, as in ko960 and ko1138.
                           return std::string(info.param.code) + std::to_string(info.param.width);
                         });

}  // namespace

// --- end to end from the world map ---------------------------------------------------------

#include "screens/world/world_scene.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

class FromTheWorldMap : public CompanyFixture {
 protected:
  void SetUp() override {
    CompanyFixture::SetUp();
    // A failed ASSERT in SetUp keeps the test body from running, so a missing map is reported here
    // and not as a port that cannot be reached.
    ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
    LoadEdit();
    InitWorldMapState();
    // Screens are opened from the map by name, so both groups must be registered before the map
    // runs.
    RegisterWorldScreens();
    RegisterPortScreens();
  }
  // A port a sail path from an owned port reaches, not owned yet.
  int reachablePort() {
    for (int i = 0; i < GetPortDataCount(); ++i) {
      const _PORTDB* db = GetPortDataByIndex(i);
      // Owned ports are skipped, and a count above 0 means that a sail path to the port is open.
      // The answer depends on the ports owned at the time of the call.
      if (db && !IsMyPort(db->id) && GetOpendSailPathCount(db->id) > 0) return db->id;
    }
    return 0;
  }
};

TEST_F(FromTheWorldMap, APortIsBoughtWithTapsAndItsScreenOpens) {
  rm.level = 10;
  SetGold(50000000);
  run(GameWorldScene::scene(kStartPort));
  auto* world = dynamic_cast<GameWorldScene*>(GameScene::sharedScene());
  ASSERT_NE(world, nullptr);
  const int port = reachablePort();
  ASSERT_GT(port, 0);
  const int price = GetPortPrice(port);
  // The map's own handler is called in place of a tap on the port. From the purchase panel on, the
  // test uses real taps.
  world->buyPort(port);
  harness::stepFrames(3);
  ASSERT_NE(GameOpenPortInfoScene::sharedScene(), nullptr) << "the purchase panel is up";
  ASSERT_TRUE(harness::tapButton("press_Buy"));
  harness::stepFrames(3);
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK")) << "the cost popup";
  ASSERT_GE(stepUntil([port] { return IsMyPort(port); }, 90), 0);
  harness::stepFrames(3);
  EXPECT_EQ(GetGold(), 50000000 - price);
  EXPECT_EQ(rm.portRank, port);
  // A depth of 1 shows that the port screen replaced the map. Had it been pushed on top, the map
  // would still be waiting below it.
  EXPECT_EQ(engine::Director::instance().getSceneStackDepth(), 1u) << "the map gave way to the port";
  EXPECT_EQ(GameOpenPortInfoScene::sharedScene(), nullptr);
  // The old map may be gone by now, so the pointer is only compared and never followed. The cast
  // gives null when the shared screen is not a map.
  EXPECT_NE(dynamic_cast<GameWorldScene*>(GameScene::sharedScene()), world);
}

TEST_F(FromTheWorldMap, ThePortListOpensAnOwnedPort) {
  rm.level = 10;
  rm.portListFlag2 = 1;
  const int other = reachablePort();
  AddMyPort(other);
  run(GameWorldScene::scene(kStartPort));
  ASSERT_TRUE(harness::tapButton("press_PortCountInfo"));
  harness::stepFrames(15);
  ASSERT_TRUE(IsScreenRegistered("GameMyPortListScene"));
  engine::Node* running = engine::Director::instance().getRunningScene();
  GameMyPortListScene* list = nullptr;
  // The list lies over the map as a child node and the map is still the shared screen, so the list
  // has to be searched for in the running scene's tree.
  for (engine::Node* n : harness::collectNodes(running, [](engine::Node* n) {
         return dynamic_cast<GameMyPortListScene*>(n) != nullptr;
       }))
    list = dynamic_cast<GameMyPortListScene*>(n);
  ASSERT_NE(list, nullptr);
  engine::Node* row = nullptr;
  for (const auto& r : list->listView()->getContainer()->getChildren())
    if (r->getTag() == other) row = r.get();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(harness::tapNode(row));
  // The current port alone is not enough, because it is set while the map is still up. The shared
  // screen may also be null in between, so the wait ends only when a screen exists and is not the
  // map.
  ASSERT_GE(stepUntil([other] { return rm.portRank == other && GameScene::sharedScene() != nullptr &&
                                        !dynamic_cast<GameWorldScene*>(GameScene::sharedScene()); },
                      60),
            0);
  EXPECT_EQ(engine::Director::instance().getSceneStackDepth(), 1u);
}

}  // namespace
