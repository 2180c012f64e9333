#pragma once
// Shared by the widget tests: a headless director with an empty running scene, a fresh
// temporary folder, and screenshots read back as pixels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"
#include "engine/testing.h"

namespace widgets_test {

namespace harness = engine::testing;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-widgets-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern + "/";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// A screenshot read back. Pixel lookups take design coordinates (y up) and map them with the
// director's view mapping at the time the picture was taken.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  engine::ViewMapping view;

  bool load(const std::string& png) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    width = s->w;
    height = s->h;
    argb.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      std::memcpy(&argb[size_t(y) * size_t(width)],
                  static_cast<uint8_t*>(s->pixels) + y * s->pitch, size_t(width) * 4);
    SDL_FreeSurface(s);
    view = engine::Director::instance().viewMapping();
    return true;
  }
  bool inside(int px, int py) const { return px >= 0 && py >= 0 && px < width && py < height; }
  // Pixel under a design point.
  engine::Color4B at(float x, float y) const {
    int px = int(view.originX + x * view.scale);
    int py = int(float(height) - (view.originY + y * view.scale));
    if (!inside(px, py)) return engine::Color4B(0, 0, 0, 0);
    uint32_t v = argb[size_t(py) * size_t(width) + size_t(px)];
    return engine::Color4B(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24));
  }
  // Pixels of a design rectangle whose colour differs from `background` by more than `tol`
  // on some channel.
  int countDiffering(const engine::Rect& r, engine::Color3B background, int tol = 24) const {
    int x0 = int(view.originX + r.getMinX() * view.scale);
    int x1 = int(view.originX + r.getMaxX() * view.scale);
    int y0 = int(float(height) - (view.originY + r.getMaxY() * view.scale));
    int y1 = int(float(height) - (view.originY + r.getMinY() * view.scale));
    int n = 0;
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) {
        if (!inside(px, py)) continue;
        uint32_t v = argb[size_t(py) * size_t(width) + size_t(px)];
        int dr = std::abs(int((v >> 16) & 255) - background.r);
        int dg = std::abs(int((v >> 8) & 255) - background.g);
        int db = std::abs(int(v & 255) - background.b);
        if (dr > tol || dg > tol || db > tol) ++n;
      }
    return n;
  }
};

inline bool near(engine::Color4B c, engine::Color3B want, int tol = 6) {
  return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol &&
         std::abs(c.b - want.b) <= tol;
}

inline std::string describe(engine::Color4B c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "(%d, %d, %d)", c.r, c.g, c.b);
  return buf;
}

// Every widget test runs on its own headless director at 960 x 640 (design 960 x 640) with an
// empty scene running.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    engine::FileUtils::instance().setWritablePath(dir.path());
    ASSERT_TRUE(harness::startHeadless(960, 640));
    scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
    harness::stepFrames(1);
  }
  void TearDown() override {
    scene = nullptr;
    harness::shutdown();
  }

  TempDir dir;
  engine::RefPtr<engine::Scene> scene;
};

}  // namespace widgets_test
