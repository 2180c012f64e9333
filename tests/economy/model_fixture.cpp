/*
 * Gives each model test the same start: new asset and save folders under the temporary directory,
 * a clock without offset and rebuilt global state. SetUp creates the folders that the Write
 * methods fill, so those work only after it. ResetModelState runs before and after each test,
 * because the model lives in globals that outlast the fixture.
 */
#include "tests/economy/model_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "economy/celebration_view.h"
#include "economy/gift_view.h"
#include "economy/item.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/progression.h"
#include "economy/resource_bar_view.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "world/humor.h"
#include "world/my_port.h"
#include "world/my_port_view.h"
#include "world/news.h"
#include "world/news_view.h"
#include "world/sail_path.h"
#include "world/skill_hooks.h"
#include "world/world_hooks.h"
#include "world/world_port.h"

namespace fs = std::filesystem;

// Hooks and views are dropped first, so none from an earlier test is still attached while the data
// is rebuilt.
void ResetModelState() {
  ResetModelHooks();
  ResetWorldHooks();
  ResetStaffHooks();
  SetCelebrationView({});
  SetCelebrationShareLinks("", "");
  SetResourceBarView({});
  UpdateResourceUI(nullptr, true);
  SetGiftCardView({});
  SetMyPortView({});
  SetNewsToastView({});
  SetHumorView({});
  SetHumorNode(nullptr);
  InitLevelData();
  InitItemData();
  InitPortData();
  InitWorldPortData();
  _isFirstLoadEdit = true;
  InitSailPath();
  InitMyPortList();
  __startPortList.clear();
  __portDistList.clear();
  __newsList.clear();
  InitMyNews();
  __humorList.clear();
  ResetLocalText();
  SetLocalLanguage(LANG_ENGLISH);
  InitPlayData();
  // Seeding comes last, so random draws made by the steps above cannot shift the sequence a test
  // sees.
  M_SeedRand(1);
}

void ModelTest::SetUp() {
  _debug_no_sound = 1;
  std::string pattern = (fs::temp_directory_path() / "hv_model_XXXXXX").string();
  // mkdtemp writes the real name over the XXXXXX in pattern, so dir_ is taken from it only
  // afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  fs::create_directories(dir_ + "/assets/data");
  fs::create_directories(dir_ + "/save");
  engine::FileUtils::instance().setWritablePath(dir_ + "/save");
  engine::FileUtils::instance().setSearchPaths({dir_ + "/assets"});
  engine::Clock::setOffsetMs(0);
  ResetModelState();
}

void ModelTest::TearDown() {
  ResetModelState();
  engine::Clock::setOffsetMs(0);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void ModelTest::WriteAsset(const std::string& name, const std::string& text) {
  WriteAssetBytes(name, std::vector<uint8_t>(text.begin(), text.end()), false);
}

void ModelTest::WriteAssetBytes(const std::string& name, const std::vector<uint8_t>& bytes, bool scrambled) {
  std::vector<uint8_t> data = bytes;
  // Scrambling works in place, hence the copy of the caller's bytes.
  if (scrambled) M_ScrambleBytes(data.data(), data.size(), 0);
  const fs::path path = fs::path(dir_) / "assets" / name;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Unlike WriteAssetBytes this creates no parent folders, so name should be a plain file name.
void ModelTest::WriteWritable(const std::string& name, const std::vector<uint8_t>& bytes, bool scrambled) {
  std::vector<uint8_t> data = bytes;
  if (scrambled) M_ScrambleBytes(data.data(), data.size(), 0);
  std::ofstream out(fs::path(dir_) / "save" / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

bool ModelTest::UseRealAssets(const std::string& mustHave) {
  const char* assets = std::getenv("HV_ASSETS");
  if (!assets || !*assets || !fs::exists(fs::path(assets) / mustHave)) return false;
  // Replaces the search path, so files written with WriteAsset are no longer found; the save
  // folder stays the temporary one.
  engine::FileUtils::instance().setSearchPaths({assets});
  return true;
}

void ModelTest::SetNow(int32_t sec) {
  engine::Clock::setOffsetMs(0);
  // Widening before multiplying avoids 32-bit overflow. SetNow(5) holds the clock at 5100 ms.
  engine::Clock::holdAt(static_cast<int64_t>(sec) * 1000 + 100);
}

// {{"1", "a"}, {"2"}} becomes "1\ta\n2\n"; an empty row becomes a blank line.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) text += '\t';
      text += row[i];
    }
    text += '\n';
  }
  return text;
}
