// The demo scene, headless: known colours at known places, the five-script greeting drawn,
// at the design size and at a wider window; and its widgets answer the harness.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/script.h"
#include "engine/testing.h"

namespace {

namespace fs = std::filesystem;
namespace harness = engine::testing;
using engine::Color3B;
using engine::Rect;
using engine::Vec2;

// A decoded screenshot with the view mapping needed to look up its pixels by design coordinates.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  engine::ViewMapping view;

  bool load(const std::string& png) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return false;
    // One fixed format, whatever the PNG holds, lets the shifts by 16, 8 and 0 below pick out red,
    // green and blue.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    width = s->w;
    height = s->h;
    argb.resize(size_t(width) * size_t(height));
    // Rows are copied one at a time because the surface's pitch may include padding beyond width *
    // 4 bytes.
    for (int y = 0; y < height; ++y)
      std::memcpy(&argb[size_t(y) * size_t(width)],
                  static_cast<uint8_t*>(s->pixels) + y * s->pitch, size_t(width) * 4);
    SDL_FreeSurface(s);
    // The mapping comes from the running director, not from the PNG, so load the picture before
    // the window changes or the harness shuts down.
    view = engine::Director::instance().viewMapping();
    return true;
  }
  // Design y grows upwards and picture rows grow downwards, hence the flip. With height 640, scale
  // 1 and no origin offset, y = 60 lands on row 580.
  void toPixel(Vec2 p, int* px, int* py) const {
    *px = int(view.originX + p.x * view.scale);
    *py = int(float(height) - (view.originY + p.y * view.scale));
  }
  Color3B at(Vec2 p) const {
    int px, py;
    toPixel(p, &px, &py);
    // A point off the picture gives this odd near-black instead of reading outside the vector.
    if (px < 0 || py < 0 || px >= width || py >= height) return Color3B(1, 2, 3);
    uint32_t v = argb[size_t(py) * size_t(width) + size_t(px)];
    return Color3B(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
  }
  // Counts the pixels in which at least one channel is more than tol away from the background, so
  // slight shading is not taken for drawing.
  int countDiffering(const Rect& r, Color3B bg, int tol = 40) const {
    int x0, y0, x1, y1;
    // After the flip the rectangle's top edge has the smaller row, so the first corner takes
    // getMaxY. For y from 100 to 120 at height 640 and scale 1, the rows run from 520 up to but
    // not including 540.
    toPixel(Vec2(r.getMinX(), r.getMaxY()), &x0, &y0);
    toPixel(Vec2(r.getMaxX(), r.getMinY()), &x1, &y1);
    int n = 0;
    // Clamping to the picture keeps a partly hidden rectangle from indexing outside the pixels.
    for (int py = std::max(0, y0); py < std::min(height, y1); ++py)
      for (int px = std::max(0, x0); px < std::min(width, x1); ++px) {
        uint32_t v = argb[size_t(py) * size_t(width) + size_t(px)];
        if (std::abs(int((v >> 16) & 255) - bg.r) > tol ||
            std::abs(int((v >> 8) & 255) - bg.g) > tol || std::abs(int(v & 255) - bg.b) > tol)
          ++n;
      }
    return n;
  }
};

::testing::AssertionResult near(Color3B got, Color3B want, int tol) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  // The casts make the channels print as numbers; a uint8_t would be streamed as a character.
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
         << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
}

// The parameter is the window's width and height. Each test gets a fresh scene and its own
// temporary directory, so taps and texts do not carry over.
class DemoScene : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs this writable string, which then
    // holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "hv-demo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Both file paths are set before the scene is created, because its layouts are read from the
    // assets.
    engine::FileUtils::instance().setWritablePath(dir.string());
    const char* assets = std::getenv("HV_ASSETS");
    ASSERT_NE(assets, nullptr) << "the demo's layouts are assets";
    engine::FileUtils::instance().setSearchPaths({assets});
    auto [w, h] = GetParam();
    ASSERT_TRUE(harness::startHeadless(w, h));
    engine::Director::instance().runWithScene(app::CreateDemoScene());
    harness::stepFrames(1);
  }
  void TearDown() override {
    harness::shutdown();
    // With an error code remove_all reports failure without throwing, so a cleanup problem cannot
    // abort the test run.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_P(DemoScene, ScreenshotShowsEveryPart) {
  // With the one frame from SetUp, the picture is taken after 30 frames.
  harness::stepFrames(29);
  engine::Size design = engine::Director::instance().getWinSize();
  app::DemoLayout layout = app::GetDemoLayout(design);
  std::string png = (dir / "demo.png").string();
  ASSERT_TRUE(harness::saveScreenshot(png));
  Picture pic;
  ASSERT_TRUE(pic.load(png));
  EXPECT_EQ(pic.width, GetParam().first);
  EXPECT_EQ(pic.height, GetParam().second);

  EXPECT_TRUE(near(pic.at(Vec2(layout.list.getMinX() - 15, 60)), app::demo::kSea, 4)) << "sea";
  EXPECT_TRUE(near(pic.at(Vec2(layout.list.getMinX() - 15, design.height - 20)),
                   app::demo::kSky, 4))
      << "sky";
  EXPECT_TRUE(near(pic.at(layout.sun), app::demo::kSunColor, 8)) << "sun";
  EXPECT_TRUE(near(pic.at(Vec2(layout.panel.getMaxX() - 8, layout.panel.getMinY() + 8)),
                   app::demo::kPanelColor, 4))
      << "panel";
  EXPECT_TRUE(near(pic.at(layout.button - Vec2(70, 0)), Color3B(230, 120, 40), 12)) << "button";
  // The first row of the list at its top, tinted.
  EXPECT_TRUE(near(pic.at(Vec2(layout.list.getMinX() + 20, layout.list.getMaxY() - 30)),
                   Color3B(225, 235, 245), 12))
      << "first row";
  // The hull of the bobbing boat, wherever the bob has taken it.
  engine::Node* boat = harness::findByTagPath("0/7");
  // No frame is stepped between the screenshot and this lookup, so the boat's position still
  // matches the picture although it moves.
  ASSERT_NE(boat, nullptr);
  EXPECT_TRUE(near(pic.at(boat->getPosition() - Vec2(0, 32)), Color3B(170, 60, 40), 40)) << "hull";

  // The greeting: every one of its five lines has drawn letters in it.
  engine::Node* greeting = harness::findByTagPath("0/2/1");
  ASSERT_NE(greeting, nullptr);
  // The label's own box is carried to world coordinates, the space in which Picture takes its
  // points.
  Rect box = greeting->getNodeToWorldTransform().applyRect(
      Rect(Vec2(), greeting->getContentSize()));
  ASSERT_GT(box.size.height, 100) << "five lines of 26-unit text";
  ASSERT_LT(box.getMaxX(), layout.panel.getMaxX()) << "the longest line fits the panel";
  float band = box.size.height / 5;
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    // Each line owns a fifth of the box, counted from the top, and 15% is trimmed at both its
    // edges so that a neighbour's letters are not counted. In a box 150 high the band is 30, and
    // the first line is searched from 25.5 to 4.5 below the top.
    Rect r(box.getMinX(), box.getMaxY() - band * float(line + 1) + band * 0.15f,
           box.size.width, band * 0.7f);
    EXPECT_GT(pic.countDiffering(r, app::demo::kPanelColor), 300);
  }
}

TEST_P(DemoScene, WidgetsAnswerTheHarness) {
  EXPECT_TRUE(harness::tapButton("press_Demo"));
  std::string text;
  ASSERT_TRUE(harness::readText(harness::findByTagPath("0/4"), &text));
  EXPECT_EQ(text, "Taps: 1");

  // The third row, through the list's container.
  engine::Node* row = harness::findByTagPath("0/5/3");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(harness::tapNode(row));
  ASSERT_TRUE(harness::readText(harness::findByTagPath("0/6"), &text));
  // The row's answer appears in label 0/6, which the name entry below later overwrites.
  EXPECT_EQ(text, "Row 3 selected");
  EXPECT_TRUE(static_cast<engine::ControlButton*>(row)->isSelected());

  // Wheel towards the user moves the list on.
  auto* list = static_cast<engine::ScrollView*>(harness::findByTagPath("0/5"));
  // Only the direction of the scroll is checked, so the test does not depend on the distance of a
  // wheel step.
  float before = list->getContentOffset().y;
  harness::wheel(harness::nodeCentre(list), -2);
  EXPECT_GT(list->getContentOffset().y, before);

  auto* name = static_cast<engine::EditBox*>(harness::findByTagPath("0/8"));
  ASSERT_TRUE(harness::typeText("Mira", name));
  // The greeting is read only after Enter has followed the typed name.
  harness::pressKey(engine::KeyCode::Enter);
  ASSERT_TRUE(harness::readText(harness::findByTagPath("0/6"), &text));
  EXPECT_EQ(text, "Ahoy, Mira!");
}

// Drives the same widgets through the text script: parsing must succeed before the run, and both
// steps print the script's own error on failure.
TEST_P(DemoScene, ScriptPlaysTheDemo) {
  engine::testing::Script script;
  ASSERT_TRUE(script.parse("tap-button press_Demo\n"
                           "tap-button press_Demo\n"
                           "expect-label 0/4 Taps: 2\n"
                           "tap-node 0/5/1\n"
                           "expect-label 0/6 Row 1 selected\n"
                           "frames 10\n"))
      << script.error();
  EXPECT_TRUE(script.run()) << script.error();
}

// Runs each test of the fixture at both sizes; the second is wider at the same height, which shows
// whether positions follow the layout.
INSTANTIATE_TEST_SUITE_P(Windows, DemoScene,
                         ::testing::Values(std::make_pair(960, 640), std::make_pair(1138, 640)),
                         [](const auto& info) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores, so the sizes are joined by an x, as in 960x640.
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
