/*
 * Prepares the process-wide state that the layout tests run against and puts it back afterwards.
 * The fixture points the file search at its temporary folder, empties the document cache and then
 * starts the director with a scene, so a derived fixture calls the base SetUp before it adds
 * frames or loads anything. A test writes a layout, has a reader build it on a screen object, and
 * adds the root to the scene when it needs taps. The screen binds its names in init, and its
 * counters and pointers show what the reader and the buttons did.
 */
#pragma once
// Shared by the layout tests: a fresh temporary asset folder (searched before the repository's
// assets), a headless director with an empty running scene, an in-memory picture with sprite
// frames, and a screen class that counts its callbacks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_document.h"
#include "engine/label.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/sprite_frame.h"
#include "engine/testing.h"
#include "engine/texture.h"

namespace layout_test {

namespace harness = engine::testing;

// A layer whose layout binds press_Ok, press_Other and KEY_NEXT, and members "title" and
// "panel"; it counts what it hears.
class TestScreen : public engine::Layer,
                   public engine::LayoutOwner,
                   public engine::LayoutAnimationListener {
 public:
  // Returns null when init fails; the RefPtr then releases the half-made object.
  static engine::RefPtr<TestScreen> create() {
    engine::RefPtr<TestScreen> s(new TestScreen());
    return s->init() ? s : nullptr;
  }
  bool init() override {
    if (!engine::Layer::init()) return false;
    bindLayoutCallback("press_Ok", [this](engine::Node* sender, int) {
      ++okTaps;
      lastSender = sender;
    });
    bindLayoutCallback("press_Other", [this](engine::Node*, int) { ++otherTaps; });
    bindLayoutCallback("KEY_NEXT", [this](engine::Node*, int) { ++nextCalls; });
    // The type of the bound pointer limits what a layout may assign: title takes a label and
    // refuses a plain node, while panel takes any node.
    bindLayoutMember("title", title);
    bindLayoutMember("panel", panel);
    return true;
  }
  void onLayoutLoaded(engine::Node* root) override { loadedRoots.push_back(root); }
  void completedAnimationSequenceNamed(const std::string& name) override {
    completed.push_back(name);
  }

  int okTaps = 0, otherTaps = 0, nextCalls = 0;
  // These raw pointers own nothing and hold good only as long as the loaded tree lives.
  engine::Node* lastSender = nullptr;
  engine::Label* title = nullptr;
  engine::Node* panel = nullptr;
  std::vector<engine::Node*> loadedRoots;
  std::vector<std::string> completed;

 protected:
  TestScreen() = default;
};

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-layout-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern + "/";
    std::filesystem::create_directories(root_ + "assets/scenes");
    engine::FileUtils& files = engine::FileUtils::instance();
    savedSearch_ = files.searchPaths();
    // The temporary folder comes first, so a file written by a test hides a repository asset of
    // the same name. HV_ASSETS is optional here; without it the temporary folder is the one place
    // searched.
    std::vector<std::string> paths{root_ + "assets/"};
    if (const char* repo = std::getenv("HV_ASSETS")) paths.push_back(std::string(repo) + "/");
    files.setSearchPaths(paths);
    files.setWritablePath(root_ + "save/");
    engine::purgeLayoutDocumentCache();
    // This size is what "screen" and percentages at the root are measured against, unless a test
    // changes it.
    ASSERT_TRUE(harness::startHeadless(960, 640));
    scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
    harness::stepFrames(1);
  }
  void TearDown() override {
    // Dropped before the shutdown so that the fixture does not keep the scene's nodes alive beyond
    // the director.
    scene = nullptr;
    harness::shutdown();
    engine::SpriteFrameCache::instance().removeAll();
    engine::purgeLayoutDocumentCache();
    engine::FileUtils::instance().setSearchPaths(savedSearch_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Creates missing parent folders first. Binary mode writes the text byte for byte, with no
  // change to line ends.
  void writeAsset(const std::string& name, const std::string& text) const {
    std::string path = root_ + "assets/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Frames "w<N>.png" of an in-memory picture, N units wide and 10 high.
  static void addFrames(const std::vector<int>& widths) {
    engine::Texture2D* tex = engine::TextureCache::instance().getTextureForKey("test/frames");
    engine::RefPtr<engine::Texture2D> keep(tex);
    if (!tex) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_RGBA32);
      SDL_FillRect(s, nullptr, 0xffffffffu);
      keep = engine::TextureCache::instance().addTexture(engine::Texture2D::createFromSurface(s),
                                                          "test/frames");
    }
    for (int w : widths) {
      std::string name = "w";
      name += std::to_string(w);
      name += ".png";
      engine::SpriteFrameCache::instance().addSpriteFrame(
          engine::SpriteFrame::create(keep, engine::Rect(0, 0, float(w), 10)), name);
    }
  }

  std::string root_;
  engine::RefPtr<engine::Scene> scene;

 private:
  std::vector<std::string> savedSearch_;
};

}  // namespace layout_test
