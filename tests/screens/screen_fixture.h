#pragma once
// A headless director over the repository's assets with a fresh writable folder, the shared
// sprite sheets loaded and the popup queues, hooks and screen table emptied; what every
// screen test starts from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_document.h"
#include "engine/sprite_frame.h"
#include "engine/testing.h"
#include "economy/new_game.h"
#include "foundation/local_text.h"
#include "screens/common/game_hooks.h"
#include "screens/common/live_notice.h"
#include "screens/common/online_hooks.h"
#include "screens/common/popup.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"

// The left and right edges of a node's box in world space.
inline std::pair<float, float> WorldSpanX(engine::Node* n) {
  const engine::Size size = n->getContentSize();
  const float left = n->convertToWorldSpace(engine::Vec2(0, 0)).x;
  const float right = n->convertToWorldSpace(engine::Vec2(size.width, 0)).x;
  return {std::min(left, right), std::max(left, right)};
}

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "hv-screens-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const char* assets = std::getenv("HV_ASSETS");
    ASSERT_NE(assets, nullptr) << "HV_ASSETS names the repository's assets";
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setSearchPaths({assets});
    ASSERT_TRUE(files.setWritablePath(dir_.string()));
    engine::purgeLayoutDocumentCache();
    ASSERT_TRUE(engine::testing::startHeadless(width(), height()));
    M_InitDesignResolutionSize();
    for (const char* sheet : {"textures/numbers.plist", "textures/ui.plist", "textures/icons.plist",
                              "textures/worldmapUI.plist", "textures/seaobject.plist",
                              "textures/ships_top.plist"})
      engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
    InitPopup();
    ResumePopup();
    clPopupManager::share()->clear();
    ResetGameHooks();
    ResetOnlineHooks();
    ResetScreenRegistry();
    ResetLocalText();
    SetLocalLanguage(LANG_KOREAN);
    InitPlayData();
  }

  void TearDown() override {
    engine::testing::shutdown();
    InitPopup();
    clPopupManager::share()->clear();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  virtual int width() const { return 960; }
  virtual int height() const { return 640; }

  // Steps frames until `done` holds or `limit` frames have run; the frames it took, or -1.
  template <class F>
  int stepUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      engine::testing::stepFrames(1);
    }
    return done() ? limit : -1;
  }

  std::filesystem::path dir_;
};
