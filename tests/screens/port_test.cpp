// The port screen headless: the harbour of the port's size, the docked ship and its trucks,
// the gift ring, the arrival result with its doubling and payment, and the main ways out
// (cargo loading, the world map, the next ship).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <ostream>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "fleet/game_tick.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "screens/all_screens.h"
#include "screens/common/game_loop.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/port/port_scene.h"
#include "screens/world/world_scene.h"
#include "tests/screens/screen_fixture.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

namespace harness = engine::testing;
using engine::Vec2;

// The game starts in this port and open() shows it by default, so a test that edits this port's
// row or docks a ship here is changing what the screen will read.
constexpr int kStartPort = 125;

struct Opened {
  std::string name;
  int arg = 0;
};
std::vector<Opened> g_opened;

// Registers a factory that logs the call and returns an empty scene, so a test can check which
// screen a button asks for without running that screen. The lambda copies the name because the
// registry calls it after this function has returned.
void RegisterStandIn(const std::string& name) {
  RegisterScreen(name, [name](int arg) {
    g_opened.push_back({name, arg});
    return engine::Scene::create();
  });
}

class PortScreen : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    BindFleetHooks();
    LoadGameDataAll();
    LoadStartPortData();
    ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
    LoadEdit();
    StartGame(1, kStartPort);
    InitWorldMapState();
    g_opened.clear();
    RegisterWorldScreens();
    RegisterPortScreens();
  }

  // Runs the port scene and steps two frames before looking it up as the shared scene. The cast
  // gives null when some other scene is current, so callers assert on the result. What the screen
  // should show on entry must be set in the model before this call. A second call starts a new
  // scene, so use the pointer it returns, not the earlier one.
  GamePortScene* open(int port = kStartPort) {
    engine::Director::instance().runWithScene(GamePortScene::scene(port));
    harness::stepFrames(2);
    return dynamic_cast<GamePortScene*>(GameScene::sharedScene());
  }

  static std::string label(engine::Node* root, const char* path) {
    auto* l = engine::findLayoutNode<engine::Label>(root, path);
    return l ? l->getString() : std::string("<none>");
  }
};

TEST_F(PortScreen, ShowsTheHarbourOfItsSizeAndTheDockedShip) {
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  const _PORTDB* db = GetPortData(kStartPort);
  ASSERT_NE(port->harbour(), nullptr);
  // The harbour node carries its size level as its tag, which lets the tests tell the four
  // pictures apart.
  EXPECT_EQ(port->harbour()->getTag(), db->size);
  EXPECT_EQ(rm.portRank, kStartPort);
  ASSERT_NE(GetCurrentMyShip(), nullptr);
  EXPECT_EQ(GetCurrentMyShip()->portId, kStartPort);
  ASSERT_NE(port->dockedShip(), nullptr);
  EXPECT_TRUE(port->dockedShip()->isVisible());
  // The docked ship sits in the middle of the screen.
  engine::Node* ship = port->dockedShip();
  const Vec2 at = ship->getParent()->convertToWorldSpace(ship->getPosition());
  EXPECT_NEAR(at.x, scrCx, 200);
  EXPECT_EQ(label(port, "10/0"), GetLocalString(db->name));
  EXPECT_EQ(label(port, "10/1"), GetPortSizeName(db->size));
  // One node per size level sits under 10/13, and exactly the one matching the port's size may be
  // visible.
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(engine::findLayoutNode(port, "10/13/" + std::to_string(i))->isVisible(), i == db->size);
}

TEST_F(PortScreen, ARunningSizeUpgradeShowsItsTimeAndProgress) {
  _MYPORT* my = GetMyPort(kStartPort);
  ASSERT_NE(my, nullptr);
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(engine::findLayoutNode(port, "10/2")->isVisible());
  EXPECT_FALSE(engine::findLayoutNode(port, "20/1/3")->isVisible());
  const int total = GetPortSizeUpgradeSec(my->db->size);
  ASSERT_GT(total, 0);
  // A quarter of the time is left, so the bar should be three quarters full: with a total of 400
  // s, 100 s remain and the scale is (400 - 100) / 400 = 0.75.
  my->sizeUpgradeEnd = M_GetCurrentTimeSec() + total / 4;
  // The end time was set after the screen opened, so the labels and the bar are refreshed by hand
  // before they are checked.
  port->updatePortUI();
  EXPECT_TRUE(engine::findLayoutNode(port, "10/2")->isVisible());
  EXPECT_TRUE(engine::findLayoutNode(port, "20/1/3")->isVisible());
  EXPECT_EQ(label(port, "10/2/1"), M_GetTimeString(total / 4));
  EXPECT_NEAR(engine::findLayoutNode(port, "10/2/0/0")->getScaleX(),
              float(total - total / 4) / float(total), 0.01f);
  // The icon shown is the level being built, not the present one: a port of size 1 shows icon 2.
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(engine::findLayoutNode(port, "10/2/2/" + std::to_string(i))->isVisible(), i == my->size + 1);
}

TEST_F(PortScreen, EachSizeLevelHasItsHarbour) {
  _PORTDB* db = GetPortData(kStartPort);
  for (int size = 1; size <= 4; ++size) {
    SCOPED_TRACE(size);
    // This writes to the port's table row itself, and it must come before open(), which picks the
    // harbour picture from that size.
    db->size = size;
    GamePortScene* port = open();
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port->harbour(), nullptr);
    EXPECT_EQ(port->harbour()->getTag(), size);
    EXPECT_NE(port->truckLayer(), nullptr);
  }
}

TEST_F(PortScreen, PinchScalesTheHarbourWithinItsLimitsAndKeepsTheScreenCovered) {
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  engine::Node* harbour = port->harbour();
  // True when the harbour's box reaches all four screen edges. The box is in the parent's space,
  // so its origin is converted to world space first; the 0.01 allows for float rounding.
  auto covers = [&] {
    const engine::Rect box = harbour->getBoundingBox();
    const Vec2 a = harbour->getParent()->convertToWorldSpace(box.origin);
    return a.x <= 0.01f && a.y <= 0.01f && a.x + box.size.width >= scrWidth - 0.01f &&
           a.y + box.size.height >= scrHeight - 0.01f;
  };
  // Four pinches of 3 ask for 81 times the scale, far more than needed, so the result shows the
  // upper limit and not the sum of the gestures. The four pinches of 0.3 below do the same for the
  // lower limit.
  for (int i = 0; i < 4; ++i) harness::pinch(Vec2(scrCx, scrCy), 3.0f);
  EXPECT_FLOAT_EQ(harbour->getScale(), kPortPinchMax);
  EXPECT_TRUE(covers());
  for (int i = 0; i < 4; ++i) harness::pinch(Vec2(scrCx, scrCy), 0.3f);
  EXPECT_FLOAT_EQ(harbour->getScale(), kPortPinchMin);
  EXPECT_TRUE(covers());
  // Done at the smallest scale, where the picture has the least to spare. Moving 800 right and 300
  // up pulls the left and bottom edges towards the screen, so the clamp has to hold them.
  harness::drag(Vec2(100, 300), Vec2(900, 600), 5);
  EXPECT_TRUE(covers());
}

TEST_F(PortScreen, TrucksDriveOnlyWhileAShipIsInPort) {
  // Every ship away: no ship at the quay, no trucks.
  for (int i = 0; i < GetMyShipCount(); ++i) GetMyShipByIndex(i)->portId = 0;
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(port->dockedShip()->isVisible());
  // The next test expects trucks after this same number of frames with a ship in port, so an empty
  // layer here is down to the missing ship and not to too short a wait.
  harness::stepFrames(30 * 6);
  EXPECT_EQ(port->truckLayer()->getChildrenCount(), 0u);
}

TEST_F(PortScreen, TrucksComeAndAGoldTruckPaysOnce) {
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  harness::stepFrames(30 * 6);
  EXPECT_GT(port->truckLayer()->getChildrenCount(), 0u);

  engine::Node* gold = nullptr;
  engine::Node* plain = nullptr;
  // Asks for trucks with true and false in turn until one of each kind is found: tag 1 is a gold
  // truck, 0 or less a plain one. The cap of 200 keeps the loop finite, and the asserts after it
  // report a kind that never came.
  for (int i = 0; i < 200 && (!gold || !plain); ++i) {
    engine::Node* t = port->startTruck(i % 2 == 0);
    ASSERT_NE(t, nullptr);
    if (t->getTag() == 1 && !gold) gold = t;
    if (t->getTag() <= 0 && !plain) plain = t;
  }
  ASSERT_NE(gold, nullptr);
  ASSERT_NE(plain, nullptr);
  // The world point to touch: the middle of the truck's box, or its position when the box's middle
  // x is 0.
  auto centre = [](engine::Node* t) {
    return t->getParent()->convertToWorldSpace(t->getBoundingBox().getMidX() == 0
                                                   ? t->getPosition()
                                                   : Vec2(t->getBoundingBox().getMidX(),
                                                          t->getBoundingBox().getMidY()));
  };
  // Only the truck under the touch is asked; keep the others out of the way.
  for (const auto& t : port->truckLayer()->getChildren())
    if (t.get() != gold) t->setPosition(Vec2(-5000, -5000));
  const int before = GetGold();
  // The first touch pays between 10 and 29 gold and marks the truck as spent: its tag becomes -1
  // and its child 1 is hidden. The second touch finds that tag and must leave the gold as it was.
  EXPECT_TRUE(port->touchCar(centre(gold)));
  const int paid = GetGold() - before;
  EXPECT_GE(paid, 10);
  EXPECT_LE(paid, 29);
  EXPECT_EQ(gold->getTag(), -1);
  EXPECT_FALSE(gold->getChildByTag(1)->isVisible());
  EXPECT_FALSE(port->touchCar(centre(gold)));
  EXPECT_EQ(GetGold(), before + paid);

  // The trucks swap places, so the plain one is now the only truck under the touch, and a refusal
  // can't come from having missed it.
  gold->setPosition(Vec2(-5000, -5000));
  plain->setPosition(Vec2(1200, 600));
  EXPECT_FALSE(port->touchCar(centre(plain)));
  EXPECT_EQ(GetGold(), before + paid);
}

TEST_F(PortScreen, GiftRingDrawsTheTradeShare) {
  const struct {
    int now, next, pieces;
  } cases[] = {{250, 500, 60}, {0, 500, 0}, {500, 500, 120}, {900, 500, 120}, {10, 0, 0}, {-5, 10, 0}};
  // The full ring has 120 pieces: 250 of 500 gives 60, and 900 of 500 is held at 120. A target of
  // 0 gives no pieces rather than a division by zero, and a negative volume also gives none.
  for (const auto& c : cases) EXPECT_EQ(GiftRingPieceCount(c.now, c.next), c.pieces) << c.now << "/" << c.next;

  _MYPORT* my = GetMyPort(kStartPort);
  ASSERT_NE(my, nullptr);
  my->tradeNow = 250;
  my->tradeNext = 500;
  // With no gift waiting the screen shows the progress side, 12/1, and hides the gift side, 12/2.
  my->giftCount = 0;
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  engine::Node* ring = engine::findLayoutNode(port, "12/1/0/0");
  ASSERT_NE(ring, nullptr);
  // The ring node holds a single child, and the pieces are the children of that one.
  ASSERT_EQ(ring->getChildrenCount(), 1u);
  EXPECT_EQ(ring->getChildren()[0]->getChildrenCount(), 60u);
  EXPECT_EQ(label(port, "12/1/10"), "250/500");
  EXPECT_TRUE(engine::findLayoutNode(port, "12/1")->isVisible());
  EXPECT_FALSE(engine::findLayoutNode(port, "12/2")->isVisible());
}

TEST_F(PortScreen, OpeningTheGiftOpensOneBoxAndEmptiesTheCount) {
  _MYPORT* my = GetMyPort(kStartPort);
  my->giftCount = 2;
  my->giftReady = true;
  my->tradeLevel = 1;
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(engine::findLayoutNode(port, "12/2")->isVisible());
  EXPECT_EQ(label(port, "12/2/10/0"), "2");
  ASSERT_TRUE(harness::tapButton("press_OpenGiftBox"));
  // Both waiting gifts go with the one tap: the count drops from 2 to 0, not to 1.
  EXPECT_EQ(my->giftCount, 0);
  EXPECT_FALSE(my->giftReady);
  EXPECT_EQ(my->tradeNow, 0);
  EXPECT_TRUE(engine::findLayoutNode(port, "12/1")->isVisible());

  // With nothing earned yet the button explains the gift instead.
  const size_t queued = __popUpList.size();
  ASSERT_TRUE(harness::tapButton("press_OpenGiftBox"));
  EXPECT_EQ(my->giftCount, 0);
  // The explaining popup may still be queued or may already have been taken off the list and
  // shown, so an open popup counts as one more entry.
  EXPECT_GT(__popUpList.size() + (IsPopup() ? 1 : 0), queued);
}

TEST_F(PortScreen, ArrivalResultDoublesAfterAVideoAndPaysOnOK) {
  _SHIPDATA* ship = GetCurrentMyShip();
  ASSERT_NE(ship, nullptr);
  // An arrival port equal to the port being opened is what brings up the result panel on entry.
  ship->arrivalPortId = kStartPort;
  ship->voyageGold = 1000;
  ship->voyageStar = 0;
  ship->voyageMiles = 1234;
  ship->voyageStar = 3;
  // The record count and totals are read before open(), as the panel adds this voyage to them for
  // display while the record itself is written only on OK.
  const int records = GetDataRecordTotalCount();
  const int64_t incomeBefore = GetDataRecord_TotalIncomeCoin();
  const int64_t starsBefore = GetDataRecord_TotalIncomeStar();
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->isResultShown());
  // Entering clears the arrival port at once, before OK is pressed, so the same voyage can't bring
  // up a second result.
  EXPECT_EQ(ship->arrivalPortId, 0);
  engine::Node* panel = port->getChildByTag(kPortResultTag);
  EXPECT_EQ(label(panel, "0/0/10"), "1,000");
  EXPECT_EQ(label(panel, "0/0/12"), "1,234");
  EXPECT_EQ(port->resultGold(), 1000);
  // The totals already count this voyage.
  EXPECT_EQ(label(panel, "0/0/13"), M_ItoCost(long(incomeBefore + 1000)));
  EXPECT_EQ(label(panel, "0/0/23"), M_ItoCost(long(starsBefore + 3)));

  // Calls the end-of-video handler directly, so no video has to play. Only the gold doubles, 1000
  // to 2000; the stars stay at 3, as the totals at the end check.
  port->rewardVideoFinished();
  harness::stepFrames(1);
  EXPECT_FLOAT_EQ(port->resultMultiplier(), 2.0f);
  EXPECT_EQ(port->resultGold(), 2000);
  EXPECT_EQ(label(panel, "0/0/10"), "2,000");
  EXPECT_EQ(label(panel, "0/0/13"), M_ItoCost(long(incomeBefore + 2000)));
  // The video button does nothing once the result is doubled.
  port->press_ResultAD(nullptr, 0);
  harness::stepFrames(1);
  EXPECT_EQ(port->resultGold(), 2000);

  // Read after the doubling, so the difference checked below is what OK alone pays.
  const int gold = GetGold();
  ASSERT_TRUE(harness::tapButton("press_ResultOK"));
  harness::stepFrames(1);
  EXPECT_EQ(GetGold(), gold + 2000);
  EXPECT_FALSE(port->isResultShown());
  EXPECT_EQ(GetDataRecordTotalCount(), records + 1);
  // What the panel showed is what was paid and recorded.
  EXPECT_EQ(GetDataRecord_TotalIncomeCoin(), incomeBefore + 2000);
  EXPECT_EQ(GetDataRecord_TotalIncomeStar(), starsBefore + 3);
  // Entering again shows nothing more.
  harness::stepFrames(5);
  EXPECT_FALSE(port->isResultShown());
  EXPECT_EQ(GetGold(), gold + 2000);
}

TEST_F(PortScreen, PopupsWaitWhileTheArrivalResultIsUp) {
  _SHIPDATA* ship = GetCurrentMyShip();
  ASSERT_NE(ship, nullptr);
  ship->arrivalPortId = kStartPort;
  ship->voyageGold = 500;
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->isResultShown());
  // The limit lies 600 s ahead, so the popup can't run out during the test and its absence means
  // it is being held back.
  OpenPopupLimitSec("VIP 주문", "vip notice", M_GetCurrentTimeSec() + 600);
  harness::stepFrames(5);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  // A pause that ends meanwhile (a tutorial step going) does not let it through either.
  PausePopup();
  ResumePopup();
  harness::stepFrames(5);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);

  const int gold = GetGold();
  ASSERT_TRUE(harness::tapButton("press_ResultOK"));
  // Closing the result releases the hold, and these frames give the queued popup time to come up.
  harness::stepFrames(3);
  EXPECT_EQ(GetGold(), gold + 500);
  ASSERT_NE(PopupScene::sharedScene(), nullptr);
  EXPECT_STREQ(PopupScene::sharedScene()->request().message, "vip notice");
  EXPECT_FALSE(IsPopupHeld());
}

TEST_F(PortScreen, StarOnlyArrivalLeavesTheTradeVolumeAlone) {
  _SHIPDATA* ship = GetCurrentMyShip();
  ship->arrivalPortId = kStartPort;
  // Gold is 0 and only stars are earned, so a change in the trade volume could come only from
  // counting stars as trade.
  ship->voyageGold = 0;
  ship->voyageStar = 7;
  _MYPORT* my = GetMyPort(kStartPort);
  const int trade = my->tradeNow, total = my->tradeTotal;
  const int stars = GetCristal();
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->isResultShown());
  ASSERT_TRUE(harness::tapButton("press_ResultOK"));
  EXPECT_EQ(GetCristal(), stars + 7);
  EXPECT_EQ(my->tradeNow, trade);
  EXPECT_EQ(my->tradeTotal, total);
}

TEST_F(PortScreen, LoadOpensCargoLoadingWithTheCurrentShip) {
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  // Not built yet: a notice, and the port screen stays.
  ASSERT_TRUE(harness::tapButton("press_Load"));
  harness::stepFrames(2);
  EXPECT_EQ(GameScene::sharedScene(), port);

  // The same button is tapped again with a screen now registered under this name. One logged call
  // in total shows that the first tap opened nothing.
  RegisterStandIn("GameCargoScene");
  const int ship = rm.myShipID;
  ASSERT_NE(ship, 0);
  ASSERT_TRUE(harness::tapButton("press_Load"));
  harness::stepFrames(2);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0].name, "GameCargoScene");
  EXPECT_EQ(rm.portRank, kStartPort);
  EXPECT_EQ(rm.myShipID, ship);
}

TEST_F(PortScreen, WorldMapButtonLeavesForTheMapOfThisPortAndIgnoresTapsOnTheWay) {
  RegisterStandIn("GameCargoScene");
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(harness::tapButton("press_WorldMap"));
  EXPECT_TRUE(port->isState("close"));
  harness::tapButton("press_Load");
  EXPECT_TRUE(g_opened.empty());
  harness::stepFrames(20);
  auto* map = dynamic_cast<GameWorldScene*>(GameScene::sharedScene());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(__selectedWorldMapPort, kStartPort);
}

TEST_F(PortScreen, NextShipBecomesCurrentAndTheScreenFollowsIt) {
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  ASSERT_EQ(GetMyShipCount(), 2);
  const int first = rm.myShipID;
  ASSERT_TRUE(harness::tapButton("press_Next"));
  // Enough frames for the old scene to close and the new one to take its place.
  harness::stepFrames(20);
  EXPECT_NE(rm.myShipID, first);
  EXPECT_EQ(rm.portRank, kStartPort);
  auto* again = dynamic_cast<GamePortScene*>(GameScene::sharedScene());
  ASSERT_NE(again, nullptr);
  // The screen is rebuilt for the next ship, not updated in place. The old pointer is only
  // compared here and must not be dereferenced, since its scene has been replaced.
  EXPECT_NE(again, port);
  EXPECT_EQ(GetCurrentMyShip()->uid, rm.myShipID);
}

TEST_F(PortScreen, NewsOpensThePortsNewsOrSaysThereIsNone) {
  RegisterStandIn("GameCommunityScene");
  InitMyNews();
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  __popUpList.clear();
  ASSERT_TRUE(harness::tapButton("press_News"));
  bool said = false;
  for (const _POPUP& p : __popUpList) said |= std::string(p.message) == "해당 항구에 관련된 뉴스가 없습니다.";
  EXPECT_TRUE(said);
  EXPECT_TRUE(g_opened.empty());
  harness::stepFrames(2);
  // The notice has to be closed before the news button is tapped again.
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_CLOSE"));
  harness::stepFrames(2);
  AddMyNews("뉴스", "newsTitle1", "newsBody1", kStartPort);
  const _NEWSMANAGER* news = GetMyNewsInPort(kStartPort, 0);
  ASSERT_NE(news, nullptr);
  ASSERT_TRUE(harness::tapButton("press_News"));
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0].name, "GameCommunityScene");
  EXPECT_EQ(g_opened[0].arg, 4) << "the news page";
  // The page receives its number as the argument, while the news item to show travels through
  // rm.newsID.
  EXPECT_EQ(int(rm.newsID), news->id);
}

TEST_F(PortScreen, TheFlagTellsAboutThePort) {
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  engine::Node* flag = engine::findLayoutNode(port, "10/30");
  ASSERT_NE(flag, nullptr);
  ASSERT_TRUE(flag->isVisible());
  __popUpList.clear();
  const engine::Rect box = flag->getBoundingBox();
  // The flag is found by its layout path, so the tap goes to the middle of its box, converted from
  // the parent's space to world space.
  harness::tap(flag->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY())));
  ASSERT_FALSE(__popUpList.empty());
  EXPECT_EQ(std::string(__popUpList.back().title), GetPortData(kStartPort)->name);
  EXPECT_EQ(std::string(__popUpList.back().message), GetPortData(kStartPort)->desc);
}

TEST_F(PortScreen, TheStaffBadgeFollowsAllThreeRulesOfTheWorldMap) {
  clEmployeeManager* staff = clEmployeeManager::share();
  staff->removeEmployeeAll();
  staff->newBadge = false;
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(engine::findLayoutNode(port, "20/6/1")->isVisible());
  // An idle captain while a ship has none: the third rule.
  _EMPLOYEE captain = staff->makeData(kWorkCaptain, 1);
  // Made as a captain but then set idle and tied to no ship, which is the state the third rule
  // looks for.
  captain.workType = kWorkIdle;
  captain.workID = 0;
  staff->addEmployee(captain);
  // Cleared again after the hire, so a visible badge can come only from the idle captain and not
  // from the new-staff flag.
  staff->newBadge = false;
  ASSERT_GT(staff->getIdleCount(kWorkCaptain), 0);
  port = open();
  EXPECT_TRUE(engine::findLayoutNode(port, "20/6/1")->isVisible());
  // The manager is shared by the whole process, so the captain is removed rather than left for the
  // next test.
  staff->removeEmployeeAll();
}

TEST_F(PortScreen, ShipButtonWithoutAShipSaysSo) {
  for (int i = 0; i < GetMyShipCount(); ++i) GetMyShipByIndex(i)->portId = 0;
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  // With no ship in port, entering leaves no current ship, and that is the case the ship button
  // has to answer.
  EXPECT_EQ(rm.myShipID, 0);
  ASSERT_TRUE(harness::tapButton("press_Ship"));
  bool said = false;
  for (const _POPUP& p : __popUpList) said |= std::string(p.message) == "항구에 정박된 배가 없습니다.";
  EXPECT_TRUE(said || IsPopup());
}

}  // namespace

namespace {

// The port screen at the design size and a wide window, in Korean and English: the harbour
// picture fills the frame behind the menus. With HV_SCREENSHOT_DIR set the frames are kept
// there for a person to look at.
struct Look {
  // One window size and language to draw; the name goes into the screenshot files and the test's
  // name.
  int width;
  int height;
  int language;
  const char* name;
};

// gtest finds this by argument lookup and prints the name in failures in place of the struct's raw
// bytes.
void PrintTo(const Look& look, std::ostream* os) { *os << look.name; }

class PortScreenLook : public PortScreen, public ::testing::WithParamInterface<Look> {
 protected:
  int width() const override { return GetParam().width; }
  int height() const override { return GetParam().height; }
};

// Pixels within a tolerance of the colour, over the whole saved frame.
int CountColour(const std::string& png, uint8_t r, uint8_t g, uint8_t b, int tol) {
  // A file that can't be read gives -1, which differs from 0 matches and fails the checks that
  // expect more than 0.
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return -1;
  // Converting to one fixed format means the shifts by 16, 8 and 0 below give red, green and blue
  // whatever the PNG's own layout.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return -1;
  int n = 0;
  for (int y = 0; y < s->h; ++y) {
    // Rows are stepped by the pitch, which counts bytes and may exceed the width times four, so
    // the offset is added to a byte pointer before the cast.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const uint32_t v = row[x];
      if (std::abs(int((v >> 16) & 255) - r) <= tol && std::abs(int((v >> 8) & 255) - g) <= tol &&
          std::abs(int(v & 255) - b) <= tol)
        ++n;
    }
  }
  SDL_FreeSurface(s);
  return n;
}

// Does nothing when the variable is unset. The directory must already exist, as copy_file does not
// create it; a frame kept from an earlier run is overwritten.
void Keep(const std::string& png) {
  if (const char* keep = std::getenv("HV_SCREENSHOT_DIR"))
    std::filesystem::copy_file(png, std::filesystem::path(keep) / std::filesystem::path(png).filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_P(PortScreenLook, DrawsTheHarbourTheShipAndTheMenus) {
  // Set before open(), so the screen builds its labels in this language.
  SetLocalLanguage(GetParam().language);
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  harness::stepFrames(30 * 5);
  const std::string png = (dir_ / (std::string("port_") + GetParam().name + ".png")).string();
  ASSERT_TRUE(harness::saveScreenshot(png));
  Keep(png);
  // The harbour picture covers most of the frame; its sea is the only plain sea colour.
  EXPECT_LT(CountColour(png, 43, 159, 196, 0), GetParam().width * GetParam().height * 7 / 10);
  // Tolerance 0 counts exact matches only. At 960x640 the limit above is 430080 of 614400 pixels,
  // and this lower bound proves that some sea was drawn at all.
  EXPECT_GT(CountColour(png, 43, 159, 196, 0), 0);
  EXPECT_GT(CountColour(png, 0x1b, 0x2a, 0x4a, 10), 2000) << "navy of the menu buttons";

  // The arrival result over it.
  _SHIPDATA* ship = GetCurrentMyShip();
  ASSERT_NE(ship, nullptr);
  ship->arrivalPortId = kStartPort;
  ship->voyageGold = 12345;
  ship->voyageStar = 3;
  ship->voyageMiles = 2100;
  ship->collectedGold = 40;
  // The screen is already open, so the result that entry would normally bring up is asked for
  // directly.
  port->setResult();
  harness::stepFrames(15);
  ASSERT_TRUE(port->isResultShown());
  const std::string result = (dir_ / (std::string("port_result_") + GetParam().name + ".png")).string();
  ASSERT_TRUE(harness::saveScreenshot(result));
  Keep(result);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PortScreenLook,
                         ::testing::Values(Look{960, 640, LANG_KOREAN, "960_ko"},
                                           Look{960, 640, LANG_ENGLISH, "960_en"},
                                           Look{1138, 640, LANG_KOREAN, "1138_ko"},
                                           Look{1138, 640, LANG_ENGLISH, "1138_en"},
                                           Look{960, 720, LANG_ENGLISH, "960x720_en"}),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // everything but letters and digits is dropped: "960x720_en" becomes
                           // "960x720en". The names must still differ from each other afterwards.
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                           return n;
                         });

}  // namespace

namespace {

// With every screen of the game registered, the main path runs through the real screens.
TEST_F(PortScreen, MainPathReachesCargoLoadingAndTheMapAndBack) {
  // Drops what SetUp registered, so the path runs on the full set of real screens alone.
  ResetScreenRegistry();
  RegisterAllScreens();
  GamePortScene* port = open();
  ASSERT_NE(port, nullptr);
  const int ship = rm.myShipID;
  ASSERT_TRUE(harness::tapButton("press_Load"));
  harness::stepFrames(10);
  GameScene* cargo = GameScene::sharedScene();
  ASSERT_NE(cargo, nullptr);
  EXPECT_EQ(dynamic_cast<GamePortScene*>(cargo), nullptr);
  EXPECT_EQ(rm.myShipID, ship);
  EXPECT_EQ(rm.portRank, kStartPort);

  // Goes back to the port by replacing the scene, so the second half of the path doesn't depend on
  // the cargo screen's own way out.
  engine::Director::instance().replaceScene(GamePortScene::scene(kStartPort));
  harness::stepFrames(2);
  ASSERT_TRUE(harness::tapButton("press_WorldMap"));
  harness::stepFrames(20);
  auto* map = dynamic_cast<GameWorldScene*>(GameScene::sharedScene());
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(harness::tapButton("press_Back"));
  harness::stepFrames(20);
  auto* again = dynamic_cast<GamePortScene*>(GameScene::sharedScene());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->portId(), kStartPort);
}

}  // namespace
