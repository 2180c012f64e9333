// Layout, sprite-sheet, sprite, bar and digit helpers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_anim.h"
#include "engine/layout_document.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/testing.h"
#include "engine/texture.h"
#include "foundation/layout_helpers.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;
namespace harness = engine::testing;

// The custom class that Popup.ccbi names. A layout that uses it loads when a loader for "Popup" is
// supplied with the call.
class Popup : public engine::Layer, public engine::LayoutOwner {
 public:
  static RefPtr<Popup> create() {
    RefPtr<Popup> p(new Popup());
    // A failed init gives the caller a null handle instead of a half-built popup.
    return p->init() ? p : nullptr;
  }
  bool init() override {
    // The key has to match the "callback" of the button in the Popup.ccbi text that SetUp writes.
    bindLayoutCallback("KEY_POPUP_OK", [](Node*, int) {});
    return Layer::init();
  }
};

// Collects finished sequence names in the order they are reported, so a test can check both which
// ones ended and how often.
struct Listener : engine::LayoutAnimationListener {
  std::vector<std::string> done;
  void completedAnimationSequenceNamed(const std::string& name) override { done.push_back(name); }
};

// Runs the helpers against a headless engine with a live scene and a small layout written to a
// temporary folder. Frames advance when a test calls stepFrames, so animation results don't depend
// on waiting in real time.
class LayoutHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-helpers-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern + "/";
    std::filesystem::create_directories(root_ + "assets/scenes");
    saved_ = engine::FileUtils::instance().searchPaths();
    std::vector<std::string> paths{root_ + "assets/"};
    // The temporary folder comes first in the list. Files the fixture doesn't write, such as
    // textures/numbers.plist, have to be found through this extra folder.
    if (const char* repo = std::getenv("HV_ASSETS")) paths.push_back(std::string(repo) + "/");
    engine::FileUtils::instance().setSearchPaths(paths);
    engine::FileUtils::instance().setWritablePath(root_ + "save/");
    // Layouts are written anew for each test under the same relative names, so documents parsed
    // earlier must not be reused.
    engine::purgeLayoutDocumentCache();
    ASSERT_TRUE(harness::startHeadless(960, 640));
    scene_ = engine::Scene::create();
    engine::Director::instance().runWithScene(scene_);
    harness::stepFrames(1);
    write("scenes/Popup.ccbi", R"({
      "type": "layer", "class": "Popup",
      "sequences": [{"name": "select", "duration": 0.1}, {"name": "share", "duration": 0.1}],
      "children": [{"type": "button", "tag": 1, "callback": "KEY_POPUP_OK"},
                   {"tag": 2, "animations": {"select": {"visible": [{"time": 0, "value": false}]}}}]})");
  }
  void TearDown() override {
    // The fixture's own reference goes before the harness shuts down, so that it doesn't hold a
    // scene past the engine's end.
    scene_ = nullptr;
    harness::shutdown();
    engine::SpriteFrameCache::instance().removeAll();
    engine::purgeLayoutDocumentCache();
    engine::FileUtils::instance().setSearchPaths(saved_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(root_ + "assets/" + name, std::ios::binary) << text;
  }

  // Digit frames "0.png".."9.png" of an in-memory picture: digit d is 20 + d units wide.
  static void addDigits() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xffffffffu);
    RefPtr<engine::Texture2D> tex = engine::Texture2D::createFromSurface(s);
    for (int d = 0; d <= 9; ++d)
      engine::SpriteFrameCache::instance().addSpriteFrame(
          engine::SpriteFrame::create(tex, engine::Rect(0, 0, float(20 + d), 16)),
          std::to_string(d) + ".png");
  }

  RefPtr<engine::Scene> scene_;
  std::string root_;

 private:
  std::vector<std::string> saved_;
};

// Loads the same file without, with and again without a loader. The last load must fail like the
// first, which shows that the registration made for the middle call doesn't stay behind.
TEST_F(LayoutHelpersTest, MakeCcbiRegistersTheClassForThatLoadOnly) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(M_MakeCCBI("scenes/Popup.ccbi"), nullptr) << "Popup is not known without its loader";
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("unknown class 'Popup'"), std::string::npos) << printed;

  RefPtr<Node> popup = M_MakeCCBI("scenes/Popup.ccbi", "Popup", engine::LayoutLoaderFor<Popup>::loader());
  ASSERT_TRUE(popup);
  EXPECT_NE(dynamic_cast<Popup*>(popup.get()), nullptr);
  EXPECT_EQ(M_MakeCCBI("scenes/Popup.ccbi"), nullptr);
  // A loader doesn't help when the file itself is missing; the result is null here too.
  EXPECT_EQ(M_MakeCCBI("scenes/Nothing.ccbi", "Popup", engine::LayoutLoaderFor<Popup>::loader()), nullptr);
}

// The listener is handed over at load time and is told the sequence name once the 0.1 second
// "select" sequence has run out.
TEST_F(LayoutHelpersTest, DelegateHearsTheEndOfASequence) {
  Listener listener;
  RefPtr<Node> popup = M_AddCCBI(scene_, "scenes/Popup.ccbi", "Popup",
                                 engine::LayoutLoaderFor<Popup>::loader(), &listener);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->getParent(), scene_.get());
  M_RunAnimationCCBI(popup, "select");
  // The visibility key sits at time 0, so it takes effect as soon as the sequence starts, before
  // any frame is stepped.
  EXPECT_FALSE(popup->getChildByTag(2)->isVisible());
  harness::stepFrames(3);
  EXPECT_EQ(listener.done, std::vector<std::string>{"select"});
  // The scene keeps the popup alive after this test body ends, while the listener is a local
  // variable. Detaching it keeps the manager from holding a pointer to a dead object.
  engine::LayoutAnimationManager::of(popup)->setListener(nullptr);
}

TEST_F(LayoutHelpersTest, LoadCcbiTakesAMapOfLoaders) {
  // The root names no class, so the map has to resolve just the two children.
  write("scenes/Two.ccbi", R"({"children": [{"class": "Popup"}, {"class": "Other", "tag": 4}]})");
  engine::LayoutLoaderMap loaders;
  EXPECT_EQ(M_LoadCCBI("scenes/Two.ccbi", loaders), nullptr) << "an empty map";
  loaders["Popup"] = engine::LayoutLoaderFor<Popup>::loader();
  // The key is the class name written in the layout, not the C++ type name: "Other" builds a plain
  // engine::Layer, which the cast on tag 4 confirms.
  loaders["Other"] = engine::LayoutLoaderFor<engine::Layer>::loader();
  EXPECT_EQ(M_LoadCCBI("", loaders), nullptr) << "no file name";
  RefPtr<Node> two = M_LoadCCBI("scenes/Two.ccbi", loaders);
  ASSERT_TRUE(two);
  EXPECT_NE(dynamic_cast<engine::Layer*>(two->getChildByTag(4)), nullptr);
}

// Callers may ask for an animation on a node that didn't come from a layout, or on null. Nothing
// starts, and the plain node doesn't gain an animation manager from the attempt.
TEST_F(LayoutHelpersTest, RunAnimationIgnoresNodesWithoutALayout) {
  RefPtr<Node> plain = Node::create();
  M_RunAnimationCCBI(plain, "select");
  M_RunAnimationCCBI(nullptr, "select");
  EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(engine::LayoutAnimationManager::of(plain), nullptr);
}

// Removing a sheet by its file name takes its frames out of the shared cache, so "7.png" can no
// longer be found. Adding a sheet that doesn't exist reports false.
TEST_F(LayoutHelpersTest, SpriteSheetsComeAndGo) {
  ASSERT_TRUE(M_AddSpriteFramesWithFile("textures/numbers.plist"));
  EXPECT_TRUE(engine::SpriteFrameCache::instance().hasSpriteFrame("7.png"));
  M_RemoveSpriteFramesWithFile("textures/numbers.plist");
  EXPECT_FALSE(engine::SpriteFrameCache::instance().hasSpriteFrame("7.png"));
  EXPECT_FALSE(M_AddSpriteFramesWithFile("textures/none.plist"));
}

// A flip is made by negating the horizontal scale and the rotation, so scale 2 with rotation 30
// becomes -2 and -30. A scale of 0 stands for 1, and this is settled before the flip: 0 with a
// flip gives -1, while a vertical 0.5 stays as it is.
TEST_F(LayoutHelpersTest, MakeSpriteSetsAnchorFlipRotationAndScale) {
  addDigits();
  struct Case {
    bool flip;
    float rotation, sx, sy;
    float wantSx, wantSy, wantRotation;
  };
  const Case cases[] = {
      {false, 30, 2, 3, 2, 3, 30},
      {true, 30, 2, 3, -2, 3, -30},
      {false, 0, 0, 0, 1, 1, 0},
      {true, 0, 0, 0.5f, -1, 0.5f, 0},
  };
  for (const Case& c : cases) {
    RefPtr<Sprite> s = M_MakeSprite("3.png", 0.25f, 1, c.flip, c.rotation, c.sx, c.sy);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.25f, 1));
    EXPECT_FLOAT_EQ(s->getScaleX(), c.wantSx);
    EXPECT_FLOAT_EQ(s->getScaleY(), c.wantSy);
    EXPECT_FLOAT_EQ(s->getRotation(), c.wantRotation);
    EXPECT_EQ(s->getSpriteFrame(), engine::SpriteFrameCache::instance().getSpriteFrameByName("3.png"));
  }
  ::testing::internal::CaptureStderr();
  // A frame name that isn't in the cache gives null. Standard error is captured around the call to
  // keep its output out of the test log.
  EXPECT_EQ(M_MakeSprite("none.png"), nullptr);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(LayoutHelpersTest, RemoveSpriteDetachesAndEmptiesTheHandle) {
  addDigits();
  RefPtr<Sprite> child = M_MakeSprite("1.png");
  scene_->addChild(child);
  // This second handle keeps the sprite alive after the removal, so its parent can still be
  // examined.
  RefPtr<Sprite> kept = child;
  M_RemoveSprite(child);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(kept->getParent(), nullptr);
  RefPtr<Sprite> loose = M_MakeSprite("1.png");
  M_RemoveSprite(loose);
  EXPECT_EQ(loose, nullptr);
  M_RemoveSprite(loose);  // an empty handle is fine
}

// The bar shows value / maximum of the full width: 50 of 100 on a 29-unit bar leaves 14.5. The
// share is held between 0 and 1, so 150 of 100 stays at 29 and -5 gives 0, and a maximum of 0
// gives an empty bar instead of a division by zero. Origin and height must not change, so the
// picture is cropped from the right.
TEST_F(LayoutHelpersTest, SpriteBarCropsTheWidth) {
  addDigits();
  struct Case {
    float value, maximum, width;
  };
  const Case cases[] = {
      {50, 100, 14.5f}, {100, 100, 29}, {0, 100, 0}, {150, 100, 29}, {-5, 100, 0}, {5, 0, 0},
  };
  for (const Case& c : cases) {
    RefPtr<Sprite> bar = M_MakeSprite("9.png");
    engine::Rect before = bar->getTextureRect();
    M_SetSpriteBar(bar, 29, c.value, c.maximum);
    engine::Rect after = bar->getTextureRect();
    EXPECT_FLOAT_EQ(after.size.width, c.width) << c.value << "/" << c.maximum;
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_FLOAT_EQ(after.size.height, before.size.height);
  }
  // A null sprite is accepted and nothing happens.
  M_SetSpriteBar(nullptr, 10, 1, 2);
}

// A digit starts at the previous start plus the previous width less 4: 0 + 21 - 4 = 17, then 17 +
// 22 - 4 = 35. The last digit counts the same way, 35 + 20 - 4 = 51, and that total drives the
// alignment. Align 0 leaves the node at x, 2 moves it left by the full 51, and 1 by half of it,
// 25.5.
TEST_F(LayoutHelpersTest, NumbersOverlapByFourAndAlign) {
  addDigits();
  struct Case {
    int value;
    int align;
    std::vector<float> xs;  // digit positions inside the node
    float nodeX;
  };
  // "120": widths 21, 22, 20 -> x 0, 17, 35; running width 51.
  const Case cases[] = {
      {120, 0, {0, 17, 35}, 300},
      {120, 2, {0, 17, 35}, 300 - 51},
      {120, 1, {0, 17, 35}, 300 - 25.5f},
      {0, 0, {0}, 300},
      {-5, 0, {0}, 300},
  };
  for (const Case& c : cases) {
    RefPtr<Node> n = M_AddNumber(c.value, scene_, Vec2(300, 40), c.align, engine::Color3B(1, 2, 3));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->getParent(), scene_.get());
    EXPECT_FLOAT_EQ(n->getPositionX(), c.nodeX) << c.value << " align " << c.align;
    EXPECT_FLOAT_EQ(n->getPositionY(), 40);
    ASSERT_EQ(n->getChildrenCount(), c.xs.size()) << c.value;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      // Children are expected in reading order, most significant digit first, which is why index i
      // matches xs[i].
      auto* digit = dynamic_cast<Sprite*>(n->getChildren()[i].get());
      ASSERT_NE(digit, nullptr);
      EXPECT_FLOAT_EQ(digit->getPositionX(), c.xs[i]);
      EXPECT_EQ(digit->getAnchorPoint(), Vec2(0, 0.5f));
      EXPECT_EQ(digit->getColor(), engine::Color3B(1, 2, 3));
      EXPECT_FALSE(digit->getTexture()->isAntiAlias()) << "digits are drawn pixel-exact";
    }
    // Zero and negative values both show a single 0, with no minus sign.
    if (c.value <= 0) {
      EXPECT_EQ(static_cast<Sprite*>(n->getChildren()[0].get())->getSpriteFrame(),
                engine::SpriteFrameCache::instance().getSpriteFrameByName("0.png"));
    }
  }
}

}  // namespace
