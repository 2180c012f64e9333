// A whole new game through the real launch, headless and offline: logo, title, the start port
// map (tap a region, confirm), the first secretary, and the first port; then a restart that
// continues the saved game instead of starting another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/save_document.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_document.h"
#include "engine/testing.h"
#include "screens/common/game_hooks.h"
#include "screens/common/game_scene.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/screen_registry.h"
#include "screens/staff/select_secretary_scene.h"
#include "screens/start/title_scene.h"
#include "screens/world/start_port_scene.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"

namespace {

namespace fs = std::filesystem;
namespace harness = engine::testing;

class NewGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hv-newgame-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    const char* assets = std::getenv("HV_ASSETS");
    ASSERT_NE(assets, nullptr);
    engine::FileUtils::instance().setSearchPaths({assets});
    ASSERT_TRUE(engine::FileUtils::instance().setWritablePath(dir.string()));
    engine::purgeLayoutDocumentCache();
  }
  void TearDown() override {
    harness::shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A cold start of the program: nothing of the last run in memory but the files.
  void launch() {
    harness::shutdown();
    InitPopup();
    InitPlayData();
    InitMyPortList();
    clEmployeeManager::share()->init();
    sys.gameLoaded = false;
    ASSERT_TRUE(harness::startHeadless(960, 640));
    app::LaunchSettings settings;
    settings.offline = true;
    settings.language = -1;
    delegate = std::make_unique<app::AppDelegate>(settings);
    delegate->applicationDidFinishLaunching();
    // The screens after the start-up are other folders' work; their stand-in is enough here.
    ResetScreenRegistry();
  }

  template <class F>
  bool stepUntil(F done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) harness::stepFrames(1);
    return done();
  }

  static std::vector<int> ownedPorts() {
    std::vector<int> ids;
    for (int i = 0; i < GetMyPortCount(); ++i)
      if (const _MYPORT* p = GetMyPortByIndex(i)) ids.push_back(p->id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  fs::path dir;
  std::unique_ptr<app::AppDelegate> delegate;
};

TEST_F(NewGame, FromLaunchToTheFirstPortAndBackAfterARestart) {
  launch();
  ASSERT_TRUE(stepUntil([] { return GameStartPortScene::sharedScene() != nullptr; }, 400))
      << "no save: the title hands over to the start port map";
  GameStartPortScene* map = GameStartPortScene::sharedScene();
  harness::stepFrames(5);

  // East Asia, on the map as the player sees it.
  const int region = 5;
  engine::Node* area = engine::findLayoutNode(map, "0/0/0/" + std::to_string(region));
  ASSERT_NE(area, nullptr);
  harness::tap(harness::nodeCentre(area));
  harness::stepFrames(10);
  ASSERT_TRUE(map->isState("popup"));
  ASSERT_TRUE(harness::tapButton("press_OK"));
  ASSERT_TRUE(stepUntil(
      [] { return dynamic_cast<GameSelectSecretaryScene*>(GameScene::sharedScene()); }, 30));
  harness::stepFrames(20);
  auto* choice = dynamic_cast<GameSelectSecretaryScene*>(GameScene::sharedScene());
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(choice, "10/2")));
  harness::stepFrames(15);
  ASSERT_TRUE(harness::tapButton("press_Select"));
  ASSERT_TRUE(stepUntil(
      [] { return dynamic_cast<GamePlaceholderScene*>(GameScene::sharedScene()) != nullptr; }, 30));

  std::vector<int> expected;
  for (int i = 0; i < GetStartPortCount(); ++i) {
    const __STARTPORT* row = GetStartPortByIndex(i);
    if (std::string(row->region) == contury[region]) expected.push_back(row->portId);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(ownedPorts(), expected);
  EXPECT_EQ(rm.portRank, GetStartPortByIndex(contury[region], 0)->portId);
  EXPECT_EQ(rm.mySecret, 2u);
  EXPECT_TRUE(IsSaveFile()) << "StartGame saved the new game";
  const int home = rm.portRank;

  // Restart: the title finds the save and continues it on the world map.
  launch();
  EXPECT_TRUE(ownedPorts().empty());
  ASSERT_TRUE(stepUntil(
      [] { return dynamic_cast<GamePlaceholderScene*>(GameScene::sharedScene()) != nullptr; }, 400))
      << "a saved game goes to the world map, not to a new game";
  EXPECT_EQ(GameStartPortScene::sharedScene(), nullptr);
  EXPECT_TRUE(sys.gameLoaded);
  EXPECT_EQ(ownedPorts(), expected);
  EXPECT_EQ(rm.portRank, home);
  EXPECT_EQ(rm.mySecret, 2u);
}

TEST_F(NewGame, ADamagedSaveSendsTheTitleBackToTheLogoAndStartsFresh) {
  // A play record that is not one.
  {
    const std::string path = (dir / kPlayRecordFile).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a save", f);
    std::fclose(f);
  }
  launch();
  ASSERT_TRUE(stepUntil([] { return GameStartPortScene::sharedScene() != nullptr; }, 800))
      << "after the restart of the sequence a new game starts";
  EXPECT_FALSE(sys.gameLoaded);
  EXPECT_FALSE(sys.saveDamaged);
  EXPECT_FALSE(fs::exists(dir / kPlayRecordFile)) << "the damaged record was dropped";
}

}  // namespace
