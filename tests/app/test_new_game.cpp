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
#include "save/save_document.h"
#include "save/save_files.h"
#include "economy/currency.h"
#include <functional>
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_document.h"
#include "engine/testing.h"
#include "screens/common/game_hooks.h"
#include "screens/community/community_scene.h"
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

// Each test plays in a temporary folder of its own, so no save carries over from one test to the
// next. The game's state lives in globals, which launch() resets; the folder is left alone between
// launches, and that is what makes a restart within one test possible.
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
    // Layouts cached by an earlier test are dropped, so they are read again through the search
    // path just set.
    engine::purgeLayoutDocumentCache();
  }
  void TearDown() override {
    // The engine stops before its folder is deleted, so nothing is still running on those files.
    harness::shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A cold start of the program: nothing of the last run in memory but the files.
  void launch() {
    // The order matters: the old run is stopped before the globals it uses are reset, and the
    // reset comes before the new delegate starts. Whatever state is seen later must then come from
    // the files or from the new run.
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
    // The condition is tested before each frame, so a state already reached costs no frame. It is
    // asked once more after the loop to catch a change made by the last frame, so done must be
    // free of side effects.
    for (int i = 0; i < limit && !done(); ++i) harness::stepFrames(1);
    return done();
  }

  static std::vector<int> ownedPorts() {
    std::vector<int> ids;
    for (int i = 0; i < GetMyPortCount(); ++i)
      if (const _MYPORT* p = GetMyPortByIndex(i)) ids.push_back(p->id);
    // Sorted, so that tests compare which ports are owned and not the order they were added in.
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
  // The same number picks the map node and, further down, the region name in contury, so the two
  // must keep the same order.
  engine::Node* area = engine::findLayoutNode(map, "0/0/0/" + std::to_string(region));
  ASSERT_NE(area, nullptr);
  harness::tap(harness::nodeCentre(area));
  harness::stepFrames(10);
  ASSERT_TRUE(map->isState("popup"));
  ASSERT_TRUE(harness::tapButton("press_OK"));
  ASSERT_TRUE(stepUntil(
      [] { return dynamic_cast<GameSelectSecretaryScene*>(GameScene::sharedScene()); }, 30));
  harness::stepFrames(20);
  // The wait above only reports that the scene is there, so the pointer is fetched again for the
  // tap.
  auto* choice = dynamic_cast<GameSelectSecretaryScene*>(GameScene::sharedScene());
  ASSERT_TRUE(harness::tapNode(engine::findLayoutNode(choice, "10/2")));
  harness::stepFrames(15);
  ASSERT_TRUE(harness::tapButton("press_Select"));
  ASSERT_TRUE(stepUntil(
      [] { return dynamic_cast<GamePlaceholderScene*>(GameScene::sharedScene()) != nullptr; }, 30));

  std::vector<int> expected;
  // The expected ports are collected from the start port table, so changed ids do not break the
  // test; only the count of three is fixed below.
  for (int i = 0; i < GetStartPortCount(); ++i) {
    const __STARTPORT* row = GetStartPortByIndex(i);
    if (std::string(row->region) == contury[region]) expected.push_back(row->portId);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(ownedPorts(), expected);
  // The home port is the region's first row in table order, which need not be the lowest id in the
  // sorted list.
  EXPECT_EQ(rm.portRank, GetStartPortByIndex(contury[region], 0)->portId);
  EXPECT_EQ(rm.mySecret, 2u);
  EXPECT_TRUE(IsSaveFile()) << "StartGame saved the new game";
  // Kept in a local because the next launch resets the play data.
  const int home = rm.portRank;

  // Restart: the title finds the save and continues it on the world map.
  launch();
  // No frame has run since the launch, so nothing is loaded yet. This shows that the ports found
  // below come from the save and not from leftover memory.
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

// Every text the running screen shows, popups over it included.
std::string ScreenText() {
  std::string text;
  engine::Node* root = engine::Director::instance().getRunningScene();
  if (!root) return text;
  // The filter asks each node for its own visibility flag. Labels are joined with line breaks, so
  // a search matches within one label and not across two.
  for (engine::Node* n : harness::collectNodes(root, [](engine::Node* n) { return n->isVisible(); })) {
    std::string label;
    if (harness::readText(n, &label)) text += label + "\n";
  }
  return text;
}

// Each case saves a company twice with different gold, damages the second save and starts again.
// The amount of gold afterwards tells which save is being played.
TEST_F(NewGame, ADamagedSaveIsNamedKeptAsideAndItsNewestWholeBackupOffered) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool backup;
  } cases[] = {
      {"one bit flipped", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x10; }, true},
      {"cut to half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, true},
      {"emptied", [](std::vector<uint8_t>& b) { b.clear(); }, true},
      {"emptied, no backup", [](std::vector<uint8_t>& b) { b.clear(); }, false},
  };
  // A company to damage: the tables come with the first start.
  launch();
  ASSERT_TRUE(stepUntil([] { return GameStartPortScene::sharedScene() != nullptr; }, 400));
  const int port = GetStartPortByIndex(0)->portId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folders of the case before are cleared, so the set found in "damaged" further down can
    // only be from this case.
    fs::remove_all(dir / "backups");
    fs::remove_all(dir / "damaged");
    StartGame(2, port);
    SetGold(1111);
    Save(false);
    // The backup is made between the two saves: it holds 1111 while the live file goes on to 2222.
    // Finding 1111 after the restart therefore proves that the backup was used.
    if (c.backup) ASSERT_TRUE(MakeSaveBackup());
    SetGold(2222);
    Save(false);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(engine::FileUtils::readFile((dir / kSaveDocumentFile).string(), bytes));
    // For a file of 100 bytes, the first case flips one bit of byte 50 and keeps the length, so
    // the size alone cannot give the damage away; the second keeps bytes 0 to 49. The result stays
    // in bytes to be compared with the copy set aside.
    c.damage(bytes);
    ASSERT_TRUE(engine::FileUtils::writeFileAtomic((dir / kSaveDocumentFile).string(), bytes.data(), bytes.size()));

    launch();
    ASSERT_TRUE(stepUntil([] { return ScreenText().find(kSaveDocumentFile) != std::string::npos; }, 600))
        << "the damaged file is named: " << ScreenText();
    EXPECT_NE(ScreenText().find("damaged/"), std::string::npos) << ScreenText();
    std::vector<uint8_t> kept;
    ASSERT_EQ(fs::exists(dir / "damaged"), true);
    // Taking the first entry is enough because "damaged" was emptied at the start of the case. The
    // check above matters, since the iterator throws when the folder is not there.
    const fs::path keptSet = fs::directory_iterator(dir / "damaged")->path();
    ASSERT_TRUE(engine::FileUtils::readFile((keptSet / kSaveDocumentFile).string(), kept));
    EXPECT_EQ(kept, bytes) << "the damaged file is kept as it was";
    // The play record is put aside together with the save, so the set stays complete.
    EXPECT_TRUE(fs::exists(keptSet / kPlayRecordFile));
    // These frames give the start-up time to move on by itself, which it must not do while the
    // popup waits.
    harness::stepFrames(30);
    EXPECT_EQ(GameStartPortScene::sharedScene(), nullptr) << "nothing goes on until the player chooses";

    // The same button accepts either offer: the backup when there is one, otherwise a new company.
    ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
    if (c.backup) {
      ASSERT_TRUE(stepUntil(
          [] { return dynamic_cast<GamePlaceholderScene*>(GameScene::sharedScene()) != nullptr; }, 600))
          << "the backup is played";
      EXPECT_TRUE(sys.gameLoaded);
      EXPECT_EQ(GetGold(), 1111);
    } else {
      ASSERT_TRUE(stepUntil([] { return GameStartPortScene::sharedScene() != nullptr; }, 600))
          << "a new company, as the player agreed";
      // launch() cleared this flag, and it stays false because no save was loaded.
      EXPECT_FALSE(sys.gameLoaded);
    }
  }
}

}  // namespace

namespace {

TEST_F(NewGame, ABackupIsRestoredFromTheSettingsPageAfterTheRestoreAsked) {
  launch();
  ASSERT_TRUE(stepUntil([] { return GameStartPortScene::sharedScene() != nullptr; }, 400));
  StartGame(2, GetStartPortByIndex(0)->portId);
  SetGold(3333);
  Save(false);
  // As in the damage test, the backup and the live save differ in gold: 3333 in the backup, 4444
  // in the save that the restore will replace.
  ASSERT_TRUE(MakeSaveBackup());
  SetGold(4444);
  Save(false);

  ASSERT_TRUE(GameCommunityScene::open(engine::Director::instance().getRunningScene(), kTabOption));
  harness::stepFrames(30);
  ASSERT_TRUE(harness::tapButton("press_Backups"));
  harness::stepFrames(20);
  // The page shows the amount with a thousands separator, so the text to look for is "3,333" and
  // not the plain number.
  EXPECT_NE(ScreenText().find("3,333 gold"), std::string::npos) << ScreenText();
  ASSERT_TRUE(harness::tapButton("press_BackupRestore"));
  harness::stepFrames(5);
  EXPECT_NE(ScreenText().find("Bring back the backup"), std::string::npos) << "it asks first: " << ScreenText();
  EXPECT_EQ(ReadLiveSaveSummary().gold, 4444) << "nothing restored before the answer";
  // Cancel first, then restore for real.
  ASSERT_TRUE(harness::tapButton("press_BackupClose"));
  harness::stepFrames(5);
  // Closing the question must leave the live save untouched and the page open, as the restore
  // button is tapped again next.
  EXPECT_EQ(ReadLiveSaveSummary().gold, 4444);
  ASSERT_TRUE(harness::tapButton("press_BackupRestore"));
  harness::stepFrames(5);
  // The restore button only opens the question; this second button is the one that carries it out.
  ASSERT_TRUE(harness::tapButton("press_BackupRestoreOK"));
  ASSERT_TRUE(stepUntil(
      [] { return dynamic_cast<GamePlaceholderScene*>(GameScene::sharedScene()) != nullptr; }, 800))
      << "the start-up runs again with the restored company";
  EXPECT_EQ(GetGold(), 3333);
  // One is the backup made above, the other the save with 4444 gold, so the restore itself can be
  // undone.
  EXPECT_EQ(ListSaveBackups().size(), 2u) << "the replaced save was kept too";
}

}  // namespace
