// The window's remembered settings: stored and read back, damaged values refused, and the UI
// scale turned into a window size that fits the display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/window_settings.h"
#include "engine/user_default.h"

namespace {

namespace fs = std::filesystem;

// Saves window settings through a UserDefault store and loads them again, feeds the loader missing
// and out-of-range values, and checks the size worked out for a UI scale. The fixture keeps the
// store's file in a temporary directory of its own, so the tests share no stored values.
class WindowSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hv-window-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string file() const { return (dir / "UserDefault.txt").string(); }
  fs::path dir;
};

TEST_F(WindowSettingsTest, RoundTripThroughTheSettingsFile) {
  app::WindowSettings s;
  s.geometry = {120, 80, 1400, 900};
  s.fullscreen = true;
  s.uiScale = 150;
  {
    // The inner block ends this store before the next one opens the same path, so the values
    // compared come from the file and not from this object.
    engine::UserDefault store(file());
    app::SaveWindowSettings(store, s);
  }
  engine::UserDefault again(file());
  app::WindowSettings back = app::LoadWindowSettings(again);
  EXPECT_EQ(back.geometry.x, 120);
  EXPECT_EQ(back.geometry.y, 80);
  EXPECT_EQ(back.geometry.width, 1400);
  EXPECT_EQ(back.geometry.height, 900);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_EQ(back.uiScale, 150);
}

TEST_F(WindowSettingsTest, NothingStoredOrDamagedGivesTheDefaults) {
  engine::UserDefault store(file());
  app::WindowSettings none = app::LoadWindowSettings(store);
  EXPECT_EQ(none.geometry.width, 0) << "never stored";
  EXPECT_EQ(none.geometry.x, engine::WindowGeometry::kCentred);
  EXPECT_FALSE(none.fullscreen);
  EXPECT_EQ(none.uiScale, 100);

  store.setInt("window.width", 20);  // too small to use
  store.setInt("window.height", 999999);
  store.setInt("window.uiScale", 900);
  app::WindowSettings bad = app::LoadWindowSettings(store);
  // An unusable size falls back to 0, as if never stored, while a scale out of range is kept at
  // its nearest limit: 900 becomes 200.
  EXPECT_EQ(bad.geometry.width, 0);
  EXPECT_EQ(bad.uiScale, 200) << "clamped";
}

TEST(WindowSizeForUiScale, ScalesTheDesignSizeAndFitsTheDisplay) {
  // A maximum of 0 means no limit. 130 snaps to 125, giving 960 * 1.25 = 1200 by 800. At 200 in
  // 1920x1040 the height is the limit, so the width is 1040 * 1.5 = 1560.
  struct Case {
    int scale, maxW, maxH, w, h;
  } cases[] = {
      {100, 0, 0, 960, 640},     {150, 0, 0, 1440, 960},    {200, 0, 0, 1920, 1280},
      {130, 0, 0, 1200, 800},    // snapped to 125 %
      {50, 0, 0, 960, 640},      // at least 100 %
      {200, 1920, 1040, 1560, 1040},  // a 1080p screen's usable area keeps 3:2
      {200, 1200, 2000, 1200, 800},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    app::WindowSizeForUiScale(c.scale, c.maxW, c.maxH, &w, &h);
    EXPECT_EQ(w, c.w) << c.scale << "% in " << c.maxW << "x" << c.maxH;
    EXPECT_EQ(h, c.h) << c.scale << "% in " << c.maxW << "x" << c.maxH;
  }
}

}  // namespace
