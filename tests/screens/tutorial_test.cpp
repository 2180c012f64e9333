// The tutorial headless over the real world: a new player's first voyage from the port through
// the cargo, the route and the sea back to a port, step by step and each step once (also after
// a restart); the rules of starting a step; Next and OK; popups held back while a step shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/layout_anim.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/testing.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/route.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "screens/all_screens.h"
#include "screens/common/game_hooks.h"
#include "screens/common/game_loop.h"
#include "screens/common/popup.h"
#include "screens/common/popup_scene.h"
#include "screens/common/screen_registry.h"
#include "screens/port/port_scene.h"
#include "screens/tutorial/tutorial.h"
#include "screens/tutorial/tutorial_hint.h"
#include "screens/voyage/port_load_scene.h"
#include "screens/voyage/select_sail_scene.h"
#include "screens/voyage/ship_sail_scene.h"
#include "staff/employee.h"
#include "tests/screens/screen_fixture.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

namespace harness = engine::testing;
using engine::Node;
using engine::Vec2;

constexpr int kStartPort = 125;  // New York; Norfolk and Savannah are owned with it

GameTutorialScene* Step() { return GameTutorialScene::sharedScene(); }
int StepOnScreen() { return Step() ? Step()->step() : -1; }

bool PopupQueued(const std::string& message) {
  for (const _POPUP& p : __popUpList)
    if (message == p.message) return true;
  return false;
}

class Tutorial : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    BindFleetHooks();
    BindSaveDocument();
    InitSaveDocument();
    LoadGameDataAll();
    ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
    LoadEdit();
    LoadStartPortData();
    clEmployeeManager::share()->init();
    clEmployeeManager::share()->removeEmployeeAll();
    StartGame(1, kStartPort);
    sys.gameLoaded = true;
    sys.simulationRunning = true;
    RegisterAllScreens();
    BindTutorial();
    // An owned port one sail path away, within the ship's range.
    for (int i = 0; i < GetMyPortCount() && !second_; ++i) {
      const int id = GetMyPortByIndex(i)->id;
      const clSailPath* path = GetSailPath(kStartPort, id);
      if (id != kStartPort && path && path->miles > 0 &&
          path->miles < GetMyShipDistanceMile(GetCurrentMyShip()))
        second_ = id;
    }
    ASSERT_NE(second_, 0);
  }

  void TearDown() override {
    clEmployeeManager::share()->removeEmployeeAll();
    GetModelHooks().save = nullptr;
    ScreenFixture::TearDown();
  }

  _SHIPDATA* ship() { return GetCurrentMyShip(); }

  GamePortScene* openPort() {
    engine::Director::instance().runWithScene(MakeScreen("GamePortScene", kStartPort));
    harness::stepFrames(2);
    return GamePortScene::sharedScene();
  }

  // Presses Next until the step on screen is gone; false when it never goes.
  bool nextUntilGone() {
    for (int i = 0; i < 10 && Step(); ++i) {
      Step()->press_Next(nullptr, 0);
      harness::stepFrames(12);
    }
    return Step() == nullptr;
  }

  // A new order at the start port for the reachable port, of a type the ship carries.
  int addOrderForSecond() {
    const int type = GetShipCategoryID(ship());
    for (const _GOODSDATA& g : __goodsDB)
      if (g.type == type && g.star <= 0) {
        if (!AddGoodsOrderList(g.id, kStartPort, second_, 0, 1)) return 0;
        return __goodsOrderList.back().uniqId;
      }
    return 0;
  }

  int second_ = 0;
};

// ---- the first voyage ----

TEST_F(Tutorial, ANewPlayerIsTakenThroughTheFirstVoyageStepByStep) {
  std::vector<int> shown;
  auto note = [&shown] {
    const int s = StepOnScreen();
    if (s >= 0 && (shown.empty() || shown.back() != s)) shown.push_back(s);
  };

  // The port: the welcome, and OK opens the cargo loading.
  ASSERT_NE(openPort(), nullptr);
  note();
  ASSERT_EQ(StepOnScreen(), 0);
  EXPECT_FALSE(IsDoneTutorial(6));
  ASSERT_TRUE(harness::tapButton("press_Next"));
  ASSERT_TRUE(harness::tapButton("press_Next"));
  EXPECT_TRUE(Step()->isWaitingOK());
  ASSERT_TRUE(harness::tapButton("press_OK"));
  ASSERT_GE(stepUntil([] { return GamePortLoadScene::sharedScene() != nullptr; }, 60), 0);
  GamePortLoadScene* load = GamePortLoadScene::sharedScene();
  note();
  ASSERT_EQ(StepOnScreen(), 1);

  // The cargo screen explains itself; until an order is on board the player stays here.
  ASSERT_TRUE(nextUntilGone());
  ASSERT_TRUE(harness::tapButton("press_Back"));
  harness::stepFrames(30);
  EXPECT_TRUE(PopupQueued("tutorial 7-1"));
  EXPECT_EQ(GamePortLoadScene::sharedScene(), load);
  InitPopup();
  if (PopupScene* p = PopupScene::sharedScene()) p->removeFromParent();
  harness::stepFrames(1);
  load->press_Start(nullptr, 0);
  EXPECT_TRUE(PopupQueued("tutorial 7-4"));
  EXPECT_FALSE(load->isState("close"));
  InitPopup();
  if (PopupScene* p = PopupScene::sharedScene()) p->removeFromParent();

  // Loading an order brings the next step; its OK sets sail to the route selection.
  const int order = addOrderForSecond();
  ASSERT_NE(order, 0);
  load->selectOrder(order);
  ASSERT_EQ(GetMyGoodsLoadCount(ship()->uid), 1);
  note();
  ASSERT_EQ(StepOnScreen(), 2);
  ASSERT_TRUE(harness::tapButton("press_Next"));
  ASSERT_TRUE(harness::tapButton("press_OK"));
  ASSERT_GE(stepUntil([] { return GameShipSelectSailScene::sharedScene() != nullptr; }, 90), 0);
  EXPECT_EQ(StepOnScreen(), -1);

  // The route: a port the cargo is for brings the step whose OK departs.
  GameShipSelectSailScene* route = GameShipSelectSailScene::sharedScene();
  ASSERT_TRUE(route->tapPort(second_));
  note();
  ASSERT_EQ(StepOnScreen(), 4);
  ASSERT_TRUE(harness::tapButton("press_OK"));
  ASSERT_GE(stepUntil([] { return GameShipSailScene::sharedScene() != nullptr; }, 90), 0);
  GameShipSailScene* sail = GameShipSailScene::sharedScene();
  EXPECT_EQ(ship()->portId, 0);

  // At sea: OK opens the time shop, whose own step spends the tokens; the ship arrives.
  note();
  ASSERT_EQ(StepOnScreen(), 5);
  ASSERT_TRUE(harness::tapButton("press_Next"));
  ASSERT_TRUE(harness::tapButton("press_OK"));
  EXPECT_TRUE(sail->isState("sailing time"));
  ASSERT_GE(stepUntil([] { return StepOnScreen() == 7; }, 60), 0);
  note();
  const int tokens = GetPassToken();
  ASSERT_TRUE(harness::tapButton("press_OK"));
  EXPECT_LT(GetPassToken(), tokens);
  ASSERT_GE(stepUntil([] { return GamePortScene::sharedScene() != nullptr; }, 240), 0);
  EXPECT_EQ(rm.portRank, second_);

  // Back in a port: the welcome back first, then the result, and nothing more after it. The
  // two never show their secretaries at once, and a popup that comes meanwhile waits for both.
  harness::stepFrames(2);
  note();
  ASSERT_EQ(StepOnScreen(), 6);
  GamePortScene* port = GamePortScene::sharedScene();
  EXPECT_FALSE(port->isResultShown());
  OpenPopupLimitSec("VIP 주문", "vip notice", M_GetCurrentTimeSec() + 600);
  ASSERT_TRUE(nextUntilGone());
  harness::stepFrames(3);
  ASSERT_TRUE(port->isResultShown());
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  // A step asked for over the result does not start (and stays to be shown another time).
  EXPECT_FALSE(RunTutorial(port, 14, false));
  EXPECT_FALSE(IsDoneTutorial(14));
  harness::stepFrames(30);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  ASSERT_TRUE(harness::tapButton("press_ResultOK"));
  harness::stepFrames(3);
  ASSERT_NE(PopupScene::sharedScene(), nullptr);
  EXPECT_STREQ(PopupScene::sharedScene()->request().message, "vip notice");
  PopupScene::sharedScene()->removeFromParent();
  InitPopup();
  EXPECT_EQ(shown, std::vector<int>({0, 1, 2, 4, 5, 7, 6}));
  for (int s : shown) EXPECT_TRUE(IsDoneTutorial(s)) << s;

  engine::Director::instance().replaceScene(MakeScreen("GamePortScene", second_));
  harness::stepFrames(3);
  EXPECT_EQ(StepOnScreen(), -1);
}

// The first instruction is always possible: a home port with no order the ship can load and
// sail in one leg gets one, and the pointer leads the player to it and then to its port.
TEST_F(Tutorial, TheFirstLoadingAlwaysHasAnOrderAndThePointerLeadsThrough) {
  RemoveGoodsOrderInPort(kStartPort);
  // An order the ship could load but not sail in one leg does not count.
  int far = 0;
  for (int i = 0; i < GetPortDataCount() && !far; ++i) {
    const _PORTDB* p = GetPortDataByIndex(i);
    if (p && p->id != kStartPort && !CanShipSailDirect(ship(), kStartPort, p->id)) far = p->id;
  }
  ASSERT_NE(far, 0);
  const int type = GetShipCategoryID(ship());
  for (const _GOODSDATA& g : __goodsDB)
    if (g.type == type && g.star <= 0) {
      ASSERT_EQ(AddGoodsOrderList(g.id, kStartPort, far, 0, 1), 1);
      break;
    }
  engine::Director::instance().runWithScene(MakeScreen("GameCargoScene"));
  harness::stepFrames(2);
  GamePortLoadScene* load = GamePortLoadScene::sharedScene();
  ASSERT_NE(load, nullptr);
  const int order = load->tutorialOrder();
  ASSERT_NE(order, 0);
  const _GOODSORDER* o = GetGoodsOrder(order);
  ASSERT_NE(o, nullptr);
  EXPECT_NE(o->finishPortId, far);
  EXPECT_TRUE(CanShipSailDirect(ship(), kStartPort, o->finishPortId));
  const int destination = o->finishPortId;

  // While the step explains the screen the pointer waits; then it lies on the order's row.
  ASSERT_EQ(StepOnScreen(), 1);
  Node* hint = GetTutorialHint(load);
  ASSERT_NE(hint, nullptr);
  harness::stepFrames(2);
  EXPECT_FALSE(hint->isVisible());
  ASSERT_TRUE(nextUntilGone());
  ASSERT_GE(stepUntil([hint] { return hint->isVisible(); }, 60), 0);
  ASSERT_TRUE(harness::tapNode(hint));
  harness::stepFrames(2);
  ASSERT_EQ(GetMyGoodsLoadCount(ship()->uid), 1);
  EXPECT_EQ(GetMyGoodsLoadByIndex(ship()->uid, 0)->uniqId, order);
  ASSERT_EQ(StepOnScreen(), 2);
  harness::stepFrames(2);
  EXPECT_EQ(GetTutorialHint(load), nullptr) << "the pointer has done its job";

  ASSERT_TRUE(harness::tapButton("press_Next"));
  ASSERT_TRUE(harness::tapButton("press_OK"));
  ASSERT_GE(stepUntil([] { return GameShipSelectSailScene::sharedScene() != nullptr; }, 90), 0);
  GameShipSelectSailScene* route = GameShipSelectSailScene::sharedScene();
  Node* toPort = nullptr;
  ASSERT_GE(stepUntil([&] {
              toPort = GetTutorialHint(route);
              return toPort && toPort->isVisible();
            }, 60), 0);
  ASSERT_TRUE(harness::tapNode(toPort));
  harness::stepFrames(2);
  EXPECT_EQ(route->route(), std::vector<int32_t>({destination}));
  EXPECT_EQ(StepOnScreen(), 4);
}

TEST_F(Tutorial, AStepShownOnceStaysDoneAfterARestart) {
  ASSERT_NE(openPort(), nullptr);
  ASSERT_EQ(StepOnScreen(), 0);
  // The game ends while the step is up: its flag was saved when it appeared.
  engine::Director::instance().replaceScene(engine::Scene::create());
  harness::stepFrames(2);
  InitPlayData();
  ASSERT_FALSE(IsDoneTutorial(0));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(IsDoneTutorial(0));
  EXPECT_FALSE(IsDoneTutorial(6));

  // The next port screen skips the welcome and shows the welcome back, once.
  ASSERT_NE(openPort(), nullptr);
  EXPECT_EQ(StepOnScreen(), 6);
  ASSERT_TRUE(nextUntilGone());
  engine::Director::instance().replaceScene(MakeScreen("GamePortScene", kStartPort));
  harness::stepFrames(3);
  EXPECT_EQ(StepOnScreen(), -1);
}

TEST_F(Tutorial, ComingBackFromAPushedScreenDoesNotStartTheNextStep) {
  ASSERT_NE(openPort(), nullptr);
  ASSERT_EQ(StepOnScreen(), 0);
  // Leaves the port screen for a pushed one and comes back to the same screen object.
  engine::Director::instance().pushScene(engine::Scene::create());
  harness::stepFrames(2);
  EXPECT_EQ(StepOnScreen(), -1);
  engine::Director::instance().popScene();
  harness::stepFrames(2);
  EXPECT_EQ(StepOnScreen(), 0);
  EXPECT_FALSE(IsDoneTutorial(6));
}

// ---- starting a step ----

TEST_F(Tutorial, RunTutorialStartsOnlyAShownForTheFirstTimeStepWhenNoneIsUp) {
  rm.tuto[0] = 1;
  rm.tuto[6] = 1;
  GamePortScene* port = openPort();
  ASSERT_NE(port, nullptr);
  ASSERT_EQ(StepOnScreen(), -1);
  const size_t children = port->getChildrenCount();

  struct Case {
    int step;
    bool force;
    bool started;
  };
  const Case cases[] = {
      {0, false, false},    // done before
      {-1, false, false},   // no such step
      {512, false, false},  // no such step
      {3, false, false},    // a step without a layout
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTutorial(port, c.step, c.force), c.started) << c.step;
    EXPECT_EQ(port->getChildrenCount(), children) << c.step;
  }
  EXPECT_FALSE(IsDoneTutorial(3));

  // While one step is up no other starts, not even one never shown.
  ASSERT_TRUE(RunTutorial(port, 0, true));
  EXPECT_EQ(StepOnScreen(), 0);
  EXPECT_FALSE(IsDoneTutorial(8));
  EXPECT_FALSE(RunTutorial(port, 8, false));
  EXPECT_FALSE(IsDoneTutorial(8));
  EXPECT_EQ(port->getChildrenCount(), children + 1);
}

TEST_F(Tutorial, WithoutTheTutorialBoundTheScreensActAsForAnExperiencedPlayer) {
  ResetGameHooks();
  EXPECT_TRUE(IsTutorialStepDone(2));
  EXPECT_FALSE(RunTutorialStep(nullptr, 0));
  ASSERT_NE(openPort(), nullptr);
  EXPECT_EQ(StepOnScreen(), -1);
  EXPECT_FALSE(IsDoneTutorial(0));
}

// ---- Next and OK ----

TEST_F(Tutorial, NextWaitsForOkWhichActsOnTheScreenBelowAndMovesOn) {
  ASSERT_NE(openPort(), nullptr);
  GameTutorialScene* step = Step();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->sequence(), 0);
  step->press_Next(nullptr, 0);
  step->press_Next(nullptr, 0);
  harness::stepFrames(1);
  EXPECT_EQ(step->sequence(), 2);
  EXPECT_TRUE(step->isWaitingOK());
  // The screen below is out of reach while the step is up.
  harness::tap(Vec2(scrWidth - 110, 56));
  harness::stepFrames(5);
  EXPECT_NE(GamePortScene::sharedScene(), nullptr);

  step->press_Next(nullptr, 0);
  harness::stepFrames(1);
  EXPECT_EQ(step->sequence(), 2);
  EXPECT_TRUE(step->isWaitingOK());

  step->press_OK(nullptr, 0);
  EXPECT_EQ(step->sequence(), 3);
  ASSERT_GE(stepUntil([] { return GamePortLoadScene::sharedScene() != nullptr; }, 60), 0);
}

TEST_F(Tutorial, WithoutASecretaryTheStepKeepsItsOwnPicture) {
  ASSERT_NE(openPort(), nullptr);
  ASSERT_NE(Step(), nullptr);
  EXPECT_FALSE(Step()->showsSecretary());
}

TEST_F(Tutorial, TheSecretaryOfSlotOneLooksOutOfTheStep) {
  clEmployeeManager* staff = clEmployeeManager::share();
  _EMPLOYEE secretary = staff->makeData(kWorkSecretary, 1);
  secretary.workType = kWorkSecretary;
  secretary.workID = 1;
  staff->addEmployee(secretary);
  ASSERT_NE(staff->getByWork(1, 1), nullptr);
  ASSERT_NE(openPort(), nullptr);
  ASSERT_NE(Step(), nullptr);
  EXPECT_TRUE(Step()->showsSecretary());
}

TEST_F(Tutorial, ArrivingNowTakesAwayThePopupOnScreenAndSpendsTheTokens) {
  rm.tuto[5] = 1;
  ASSERT_TRUE(SailMyShipRoute(ship()->uid, kStartPort, {second_}));
  engine::Director::instance().runWithScene(MakeScreen("GameShipSailScene"));
  harness::stepFrames(2);
  GameShipSailScene* sail = GameShipSailScene::sharedScene();
  ASSERT_NE(sail, nullptr);
  ASSERT_EQ(StepOnScreen(), -1);
  OpenPopup("", "실을 수 없습니다.", nullptr, 0, -1);
  harness::stepFrames(2);
  ASSERT_NE(PopupScene::sharedScene(), nullptr);

  sail->press_Finish(nullptr, 0);
  ASSERT_GE(stepUntil([] { return StepOnScreen() == 7; }, 10), 0);
  harness::stepFrames(30);
  const int tokens = GetPassToken();
  Step()->press_OK(nullptr, 0);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  EXPECT_TRUE(__popUpList.empty());
  EXPECT_LT(GetPassToken(), tokens);
  EXPECT_TRUE(sail->isState("sailing"));
}

// ---- popups wait ----

TEST_F(Tutorial, PopupsQueuedDuringAStepAppearOnlyAfterItEnds) {
  rm.tuto[0] = 1;
  ASSERT_NE(openPort(), nullptr);
  ASSERT_EQ(StepOnScreen(), 6);
  OpenPopup("", "항구에 정박된 배가 없습니다.", nullptr, 0, -1);
  OpenPopup("", "실을 수 없습니다.", nullptr, 0, -1);
  harness::stepFrames(30);
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  EXPECT_TRUE(GetGameHooks().isTutorialRunning());

  ASSERT_TRUE(nextUntilGone());
  harness::stepFrames(3);
  ASSERT_NE(PopupScene::sharedScene(), nullptr);
  EXPECT_STREQ(PopupScene::sharedScene()->request().message, "항구에 정박된 배가 없습니다.");
  EXPECT_FALSE(GetGameHooks().isTutorialRunning());
}

TEST_F(Tutorial, PopupsStayHeldWhenTheNextScreensStepTakesOver) {
  ASSERT_NE(openPort(), nullptr);
  ASSERT_EQ(StepOnScreen(), 0);
  Step()->press_Next(nullptr, 0);
  Step()->press_Next(nullptr, 0);
  Step()->press_OK(nullptr, 0);
  OpenPopup("", "실을 수 없습니다.", nullptr, 0, -1);
  // The port and its step go, the cargo screen's step comes: the popup still waits.
  ASSERT_GE(stepUntil([] { return StepOnScreen() == 1; }, 60), 0);
  harness::stepFrames(10);
  EXPECT_TRUE(IsPausePopup());
  EXPECT_EQ(PopupScene::sharedScene(), nullptr);
  ASSERT_TRUE(nextUntilGone());
  harness::stepFrames(3);
  EXPECT_NE(PopupScene::sharedScene(), nullptr);
}

// ---- looks: every step's texts in both languages at both widths ----

class TutorialLooks : public Tutorial, public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  int width() const override { return std::get<0>(GetParam()); }
};

bool HasHangul(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0xEA && c <= 0xED) return true;  // U+AC00..U+D7A3 start with these bytes
  return false;
}

// Each text of each step stays inside its panel, clear of the buttons at the panel's foot, and
// is translated. With HV_SHOTS naming a folder, every text is also saved as a picture there.
TEST_P(TutorialLooks, EveryStepsTextsFitTheirPanel) {
  const int language = std::get<1>(GetParam());
  SetLocalLanguage(language);
  rm.tuto[0] = rm.tuto[6] = 1;
  GamePortScene* port = openPort();
  ASSERT_NE(port, nullptr);
  const char* shots = std::getenv("HV_SHOTS");
  for (int step : {0, 1, 2, 4, 5, 6, 7, 8, 10, 14}) {
    ASSERT_TRUE(RunTutorial(port, step, true)) << step;
    GameTutorialScene* t = Step();
    auto* manager = engine::LayoutAnimationManager::of(t);
    ASSERT_NE(manager, nullptr);
    Node* panel = engine::findLayoutNode(t, "0/20");
    ASSERT_NE(panel, nullptr);
    int texts = 0;
    while (manager->hasSequence(std::to_string(texts + 1))) ++texts;
    ASSERT_GE(texts, 1) << step;
    for (int i = 0; i < texts; ++i) {
      SCOPED_TRACE("step " + std::to_string(step) + " text " + std::to_string(i));
      manager->runSequence(std::to_string(i));
      harness::stepFrames(15);
      Node* label = engine::findLayoutNode(panel, std::to_string(100 + i));
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->isVisible());
      std::string text;
      ASSERT_TRUE(harness::readText(label, &text));
      EXPECT_FALSE(text.empty());
      if (language != LANG_KOREAN) {
        EXPECT_FALSE(HasHangul(text)) << text;
      }
      const engine::Rect box = label->getBoundingBox();
      EXPECT_GE(box.getMinY(), 30.0f) << text;
      EXPECT_LE(box.getMaxX(), panel->getContentSize().width - 16) << text;
      // The buttons of the text stand on the screen.
      for (const auto& child : panel->getChildren()) {
        if (!child->isVisible() || !dynamic_cast<engine::ControlButton*>(child.get())) continue;
        const Vec2 centre = harness::nodeCentre(child.get());
        EXPECT_TRUE(centre.x > 0 && centre.x < scrWidth && centre.y > 0 && centre.y < scrHeight);
        std::string title;
        harness::readText(child.get(), &title);
        if (language != LANG_KOREAN) {
          EXPECT_FALSE(HasHangul(title)) << title;
        }
      }
      if (shots) {
        char file[160];
        std::snprintf(file, sizeof file, "%s/step%d-%d-%s-%d.png", shots, step, i,
                      language == LANG_KOREAN ? "ko" : "en", width());
        harness::saveScreenshot(file);
      }
    }
    t->removeFromParent();
    harness::stepFrames(1);
    ASSERT_EQ(Step(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, TutorialLooks,
                         ::testing::Combine(::testing::Values(960, 1138),
                                            ::testing::Values(int(LANG_KOREAN), int(LANG_ENGLISH))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == LANG_KOREAN ? "Korean" : "English");
                         });

}  // namespace
