// The start-up screens headless and offline: the logo's steps into the title, the title's
// loading and waiting states, the update notice, the start port map and the first secretary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "economy/play_record.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "foundation/local_text.h"
#include "screens/common/game_loop.h"
#include "screens/common/online_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup_scene.h"
#include "screens/staff/select_secretary_scene.h"
#include "screens/start/logo_scene.h"
#include "screens/start/title_scene.h"
#include "screens/start/update_scene.h"
#include "screens/world/start_port_scene.h"
#include "staff/employee.h"
#include "tests/screens/screen_fixture.h"
#include "world/port_db.h"
#include "world/world_port.h"

namespace {

namespace harness = engine::testing;
using engine::Vec2;

// The cast gives null when the shared scene is of another type or there is none, so tests use the
// result both as a pointer and as the question "is this screen up?".
template <class T>
T* current() {
  return dynamic_cast<T*>(GameScene::sharedScene());
}

// "Load Game Data...(n/8)" -> n; -1 when the text is not of that form.
int statusCount(const std::string& text) {
  // Searching from the end skips earlier brackets in the text. The npos test must come first in
  // the condition below, because the offset is added to the text pointer before scanning.
  const size_t open = text.rfind('(');
  int n = -1, of = -1;
  // Two converted numbers are needed: "Load Game Data...(3/8)" gives n = 3 and of = 8, while "(3)"
  // converts only one and returns -1.
  if (open == std::string::npos || std::sscanf(text.c_str() + open, "(%d/%d)", &n, &of) != 2)
    return -1;
  // A total other than kTitleStepCount also gives -1, which the n >= 1 check of the loading test
  // turns into a failure.
  return of == kTitleStepCount ? n : -1;
}

class StartScreens : public ScreenFixture {};

TEST_F(StartScreens, OfflineLogoReachesTheTitleAndTheTitleLoadsIntoANewGame) {
  engine::Director::instance().runWithScene(GameLogoScene::scene());
  harness::stepFrames(1);
  GameLogoScene* logo = current<GameLogoScene>();
  ASSERT_NE(logo, nullptr);
  engine::Node* bar = logo->getChildByTag(0);
  ASSERT_NE(bar, nullptr);
  // Starting below zero lets the first sample pass even when the bar is still empty.
  float lastWidth = -1;
  // Offline every wait ends at once: only the logo animation holds the title back.
  const int frames = stepUntil(
      [&] {
        // The bar belongs to the logo scene, so its width is read only while that scene is
        // current; the predicate still runs in the frame where the title has taken over.
        if (current<GameLogoScene>()) {
          EXPECT_GE(bar->getContentSize().width, lastWidth) << "the bar never shrinks";
          lastWidth = bar->getContentSize().width;
        }
        return current<GameTitleScene>() != nullptr;
      },
      150);
  // stepUntil reports a negative number when the condition has not come true within the given
  // frames.
  ASSERT_GE(frames, 0) << "no title after 150 frames";
  // Fails when the bar stayed empty, and also when it was never sampled, since the start value is
  // -1.
  EXPECT_GT(lastWidth, 0);

  int highest = 0;
  const int toMap = stepUntil(
      [&] {
        // The title can already be gone in the frame that brings the map, so it is looked up
        // afresh each time instead of being kept from outside.
        if (GameTitleScene* title = current<GameTitleScene>()) {
          auto* status = engine::findLayoutNode<engine::Label>(title, "0/3");
          // An empty label has no step to parse yet; without this test statusCount would return -1
          // and fail the range check.
          if (status && !status->getString().empty()) {
            const int n = statusCount(status->getString());
            EXPECT_GE(n, 1) << status->getString();
            EXPECT_LE(n, kTitleStepCount) << status->getString();
            highest = std::max(highest, n);
          }
        }
        return GameStartPortScene::sharedScene() != nullptr;
      },
      200);
  ASSERT_GE(toMap, 0) << "the title did not hand over to the start port map";
  // The maximum is compared because the label is gone with the title by now. It shows that the
  // last step was displayed, not that each step in between was.
  EXPECT_EQ(highest, kTitleStepCount);
  EXPECT_GT(GetStartPortCount(), 0) << "the title read the tables";
}

TEST_F(StartScreens, TitleWithoutLoadingWaitsForATap) {
  engine::Director::instance().runWithScene(GameTitleScene::scene(false));
  harness::stepFrames(60);
  GameTitleScene* title = current<GameTitleScene>();
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->isState("title wait"));
  // Sixty frames have passed by now, so the title is really waiting and not just about to begin
  // its loading.
  EXPECT_FALSE(title->isLoading());
  EXPECT_EQ(title->step(), 0) << "no loading step ran";
  EXPECT_FALSE(engine::findLayoutNode(title, "1000")->isVisible());
  EXPECT_TRUE(engine::findLayoutNode(title, "0/2")->isVisible()) << "Korean only node, in Korean";
  harness::tap(Vec2(scrCx, scrCy));
  const int frames = stepUntil([] { return GameStartPortScene::sharedScene() != nullptr; }, 60);
  EXPECT_GE(frames, 0);
}

TEST_F(StartScreens, KoreanOnlyNodeIsHiddenInOtherLanguages) {
  // The language is set before the scene is built. The previous test finds the same node "0/2"
  // visible in Korean.
  SetLocalLanguage(LANG_ENGLISH);
  engine::Director::instance().runWithScene(GameTitleScene::scene(false));
  harness::stepFrames(2);
  GameTitleScene* title = current<GameTitleScene>();
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(engine::findLayoutNode(title, "0/2")->isVisible());
}

TEST_F(StartScreens, ARequiredUpdateHasNoCloseControl) {
  for (int type : {0, kUpdateTypeRequired}) {
    // The type is captured by value because the hook stays installed after this pass of the loop
    // has ended.
    GetOnlineHooks().updateType = [type] { return type; };
    engine::Director::instance().runWithScene(GameTitleScene::scene(false));
    harness::stepFrames(1);
    // This reference keeps the notice alive after Back has taken it out of the scene, so its
    // parent can still be asked for below.
    engine::RefPtr<GameUpdateScene> notice = GameUpdateScene::scene();
    ASSERT_NE(notice, nullptr);
    GameScene::sharedScene()->addChild(notice, 99, kTitleOverlayTag);
    harness::stepFrames(2);
    engine::Node* close = engine::findLayoutNode(notice.get(), "#0/#0/20");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->isVisible(), type != kUpdateTypeRequired) << type;
    harness::pressBack();
    harness::stepFrames(2);
    // A null parent means the notice was removed: Back closes it for type 0 and leaves it standing
    // for kUpdateTypeRequired.
    EXPECT_EQ(notice->getParent() != nullptr, type == kUpdateTypeRequired) << type;
    // The engine is restarted so that the second type meets neither the title nor the notice of
    // the first.
    harness::shutdown();
    ASSERT_TRUE(harness::startHeadless(960, 640));
  }
}

TEST_F(StartScreens, AServerThatNeverAnswersCostsTheLogoItsTimeOutOnly) {
  // The address request goes out and stays "sent" for ever.
  GetOnlineHooks().requestIP = [] {};
  GetOnlineHooks().requestState = [](const char*) { return kRequestSent; };
  engine::Director::instance().runWithScene(GameLogoScene::scene());
  harness::stepFrames(1);
  ASSERT_NE(current<GameLogoScene>(), nullptr);
  // Stops ten frames short of the limit to show that the logo is still held; the 40 frames below
  // then cover the rest of the wait and the change to the title.
  harness::stepFrames(kLogoServerWaitFrames - 10);
  ASSERT_NE(current<GameLogoScene>(), nullptr) << "still waiting for the address";
  EXPECT_EQ(current<GameLogoScene>()->step(), LOGO_SERVER);
  const int more = stepUntil([] { return current<GameTitleScene>() != nullptr; }, 40);
  EXPECT_GE(more, 0) << "the wait ends after its frames";
}

TEST_F(StartScreens, ADemandedUpdateHoldsTheTitleBehindItsPopup) {
  OnlineHooks& online = GetOnlineHooks();
  // Only the update check succeeds and every other request fails. The command is wrapped in a
  // string so that its characters are compared, not its address.
  online.requestState = [](const char* command) {
    return std::string(command) == "app/checkUpdate" ? kRequestDone : kRequestFailed;
  };
  online.updateDemanded = [] { return true; };
  online.updateMessage = [] { return std::string("A new version is out."); };
  engine::Director::instance().runWithScene(GameTitleScene::scene(true));
  harness::stepFrames(30);
  GameTitleScene* title = current<GameTitleScene>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->step(), TITLE_VERSION);
  EXPECT_TRUE(title->isLoading());
  PopupScene* popup = PopupScene::sharedScene();
  ASSERT_NE(popup, nullptr);
  EXPECT_STREQ(popup->request().title, "UPDATE");
  EXPECT_EQ(popup->getType(), kPopupUpdate);
  // The start control does nothing while the tables are not in.
  title->KEY_NEXT(title, 0);
  harness::stepFrames(30);
  // The same scene object at the same step shows that KEY_NEXT neither left the title nor moved
  // the loading on.
  EXPECT_EQ(current<GameTitleScene>(), title);
  EXPECT_EQ(title->step(), TITLE_VERSION);
}

// ---- start port map ----

class StartPortMap : public ScreenFixture {
 protected:
  // The tables are loaded before the map scene is created. A fatal failure directly in SetUp makes
  // GoogleTest skip the test body, so the tests use screen without a null check of their own.
  void SetUp() override {
    ScreenFixture::SetUp();
    LoadGameDataAll();
    LoadEdit();
    engine::Director::instance().runWithScene(GameStartPortScene::scene());
    harness::stepFrames(2);
    screen = GameStartPortScene::sharedScene();
    ASSERT_NE(screen, nullptr);
  }
  // The centre of a region area of the first copy.
  Vec2 regionPoint(int region) const {
    // The region number is the last part of the layout path: region 2 is looked up as "0/0/0/2".
    engine::Node* area = engine::findLayoutNode(screen, "0/0/0/" + std::to_string(region));
    return area ? harness::nodeCentre(area) : Vec2();
  }
  // Not owned here: the director runs the scene, and the pointer holds only as long as that scene
  // lives.
  GameStartPortScene* screen = nullptr;
};

TEST_F(StartPortMap, TappingARegionChoosesItsFirstStartPort) {
  const Vec2 eu = regionPoint(2);
  ASSERT_GT(eu.x, 0);
  ASSERT_LT(eu.x, scrWidth);
  harness::tap(eu);
  harness::stepFrames(1);
  EXPECT_TRUE(screen->isState("popup"));
  // contury translates the map's region number into the key under which start ports are listed;
  // index 0 is the first port of that region.
  const __STARTPORT* first = GetStartPortByIndex(contury[2], 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rm.portRank, first->portId);
  auto* label = engine::findLayoutNode<engine::Label>(screen, "0/101/0");
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->getString().find(GetLocalString(GetPortData(first->portId)->name)),
            std::string::npos)
      << label->getString();
  EXPECT_TRUE(engine::findLayoutNode(screen, "0/101")->isVisible());

  // While asking, the map ignores taps; Back returns to the map and keeps the choice.
  harness::tap(regionPoint(5));
  EXPECT_EQ(rm.portRank, first->portId);
  harness::pressBack();
  harness::stepFrames(10);
  EXPECT_TRUE(screen->isState("world"));
  EXPECT_FALSE(engine::findLayoutNode(screen, "0/101")->isVisible());
  EXPECT_EQ(GameStartPortScene::sharedScene(), screen) << "Back from the question stays here";
}

TEST_F(StartPortMap, EveryRegionLeadsToItsOwnStartPort) {
  for (int region = 0; region < kStartRegionCount; ++region) {
    // Cleared so that the port chosen for the previous region cannot satisfy the check.
    rm.portRank = 0;
    harness::tap(regionPoint(region));
    harness::stepFrames(1);
    const __STARTPORT* first = GetStartPortByIndex(contury[region], 0);
    ASSERT_NE(first, nullptr) << region;
    EXPECT_EQ(rm.portRank, first->portId) << contury[region];
    // The map ignores taps while the question is up, so it must be closed, and given frames to go,
    // before the next region is tapped.
    screen->press_Back(screen, 0);
    harness::stepFrames(8);
  }
}

TEST_F(StartPortMap, PinchStaysWithinTheScaleLimits) {
  engine::Node* map = screen->mapNode();
  ASSERT_NE(map, nullptr);
  // Repeated to run well past the limit: if each pinch multiplied the scale by 3, four would make
  // it 81 times larger. The small tolerance below allows for float rounding.
  for (int i = 0; i < 4; ++i) harness::pinch(Vec2(scrCx, scrCy), 3.0f);
  EXPECT_LE(map->getScale(), kStartMapMaxScale + 1e-5f);
  EXPECT_GT(map->getScale(), kStartMapMinScale);
  for (int i = 0; i < 6; ++i) harness::pinch(Vec2(scrCx, scrCy), 0.3f);
  EXPECT_GE(map->getScale(), kStartMapMinScale - 1e-5f);
  EXPECT_FALSE(screen->isState("popup")) << "a pinch is no tap";
}

TEST_F(StartPortMap, DraggingWrapsSidewaysAndStaysOnScreenVertically) {
  engine::Node* map = screen->mapNode();
  for (int i = 0; i < 12; ++i) {
    harness::drag(Vec2(100, 300), Vec2(900, 600), 8);
    const engine::Rect box = map->getBoundingBox();
    // Together with the next check this means the map covers the full width after every drag,
    // although twelve drags of 800 add up to 9600 sideways.
    EXPECT_LE(box.getMinX(), 0.0f);
    EXPECT_GE(box.getMaxX(), scrWidth);
    EXPECT_LE(box.getMaxY(), box.size.height);  // y never above 0: the top may not come down
    // The map's top edge may not drop below the top of the screen, and its bottom edge may not
    // rise above the bottom; 0.01 absorbs rounding.
    EXPECT_GE(box.getMaxY(), scrHeight - 0.01f);
    EXPECT_LE(box.getMinY(), 0.01f);
  }
  // The same limits from the opposite side, with each drag going 800 left and 560 down.
  for (int i = 0; i < 12; ++i) {
    harness::drag(Vec2(900, 600), Vec2(100, 40), 8);
    const engine::Rect box = map->getBoundingBox();
    EXPECT_LE(box.getMinX(), 0.0f);
    EXPECT_GE(box.getMaxX(), scrWidth);
    EXPECT_GE(box.getMaxY(), scrHeight - 0.01f);
    EXPECT_LE(box.getMinY(), 0.01f);
  }
  EXPECT_FALSE(screen->isState("popup")) << "a drag that ends on a region does not choose it";
}

TEST_F(StartPortMap, ConfirmOpensTheSecretaryChoiceAndItsBackReturns) {
  harness::tap(regionPoint(5));
  harness::stepFrames(10);
  ASSERT_TRUE(harness::tapButton("press_OK"));
  harness::stepFrames(2);
  GameSelectSecretaryScene* choice = current<GameSelectSecretaryScene>();
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(screen->isState("wait"));
  ASSERT_TRUE(harness::tapButton("press_Back"));
  harness::stepFrames(2);
  // The pointer is compared, not just the type: Back returns to the very map object that was
  // waiting underneath, not to a new one.
  EXPECT_EQ(GameScene::sharedScene(), screen);
}

// ---- first secretary ----

TEST_F(StartPortMap, ChoosingASecretaryStartsTheGameInThePortOfTheRegion) {
  harness::tap(regionPoint(2));
  harness::stepFrames(10);
  // Kept to check at the end that choosing a secretary leaves the chosen port alone.
  const int port = rm.portRank;
  ASSERT_GT(port, 0);
  ASSERT_TRUE(harness::tapButton("press_OK"));
  harness::stepFrames(20);
  GameSelectSecretaryScene* choice = current<GameSelectSecretaryScene>();
  ASSERT_NE(choice, nullptr);
  // Each card carries the name of its costume's secretary.
  auto* name = engine::findLayoutNode<engine::Label>(choice, "10/3/1");
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->getString().empty());
  // The start button is only there once a card was chosen.
  EXPECT_FALSE(engine::findLayoutNode(choice, "20")->isVisible());
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(choice, "10/3")));
  harness::stepFrames(15);
  EXPECT_TRUE(choice->isState("select"));
  // The last part of the card's path is the number stored: card "10/3" gives 3.
  EXPECT_EQ(rm.mySecret, 3u);
  EXPECT_EQ(engine::findLayoutNode<engine::Label>(choice, "20/2")->getString(),
            name->getString());
  // Saves a picture only when the environment variable names a folder; an ordinary run writes
  // nothing.
  if (const char* keep = std::getenv("HV_SCREENSHOT_DIR"))
    harness::saveScreenshot(std::string(keep) + "/secretary-confirm.png");
  // Back from the confirmation returns to the cards; choose another.
  harness::pressBack();
  harness::stepFrames(10);
  EXPECT_FALSE(choice->isState("select"));
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(choice, "10/1")));
  harness::stepFrames(15);
  ASSERT_TRUE(harness::tapButton("press_Select"));
  harness::stepFrames(3);
  // The second choice replaces the 3 stored by the first card, so going back leaves no trace of
  // it.
  EXPECT_EQ(rm.mySecret, 1u);
  EXPECT_EQ(rm.portRank, port);
  EXPECT_EQ(GameStartPortScene::sharedScene(), nullptr) << "nothing of the start-up stays";
  auto* placeholder = current<GamePlaceholderScene>();
  ASSERT_NE(placeholder, nullptr) << "no port screen registered: the placeholder stands in";
  // The chosen secretary must also exist as an employee, found by kind of work and the same number
  // as in mySecret.
  const _EMPLOYEE* secretary = clEmployeeManager::share()->getByWork(kWorkSecretary, 1);
  ASSERT_NE(secretary, nullptr);
}

}  // namespace
