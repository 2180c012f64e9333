#pragma once
// Shared set-up of the engine core tests: a headless director on a small window whose design
// size equals its pixel size, a fresh temporary folder first on the asset search path, and
// functions to step frames and read pixels back.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

namespace core_test {

constexpr float kDt = 1.0f / 30.0f;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-core-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A window of w x h pixels showing a design space of the same size, with a running scene.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { open(240, 160); }
  void TearDown() override { engine::Director::instance().end(); }

  void open(int w, int h) {
    std::vector<std::string> paths = {tmp.path()};
    if (const char* a = std::getenv("HV_ASSETS")) paths.push_back(std::string(a) + "/");
    engine::FileUtils::instance().setSearchPaths(paths);
    engine::SpriteFrameCache::instance().removeAll();
    engine::TextureCache::instance().removeAllTextures();
    engine::DirectorConfig c;
    c.headless = true;
    c.width = w;
    c.height = h;
    engine::Director& d = engine::Director::instance();
    ASSERT_TRUE(d.init(c));
    d.setPollEvents(false);
    d.setDesignResolutionSize(float(w), float(h));
    scene = engine::Scene::create();
    d.runWithScene(scene);
    d.stepFrame(0);
  }

  void step(int frames, float dt = kDt) {
    for (int i = 0; i < frames; ++i) engine::Director::instance().stepFrame(dt);
  }

  // The last frame as a surface (ARGB8888); freed by the caller.
  SDL_Surface* screenshot() {
    std::string file = tmp / "shot.png";
    if (!engine::Director::instance().saveScreenshot(file)) return nullptr;
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
  }

  TempFolder tmp;
  engine::RefPtr<engine::Scene> scene;
};

// Pixel at (x, y) of the PNG, y counted from the top as image files do.
inline uint32_t pixel(SDL_Surface* s, int x, int y) {
  const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
}

// Pixels in a rectangle (top-left based) that differ from `background`.
inline int countNot(SDL_Surface* s, int x0, int y0, int x1, int y1, uint32_t background) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(s->h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x)
      if (pixel(s, x, y) != background) ++n;
  return n;
}

// A w x h texture filled by fn(x, y) -> 0xAARRGGBB.
template <class F>
SDL_Surface* makeSurface(int w, int h, F fn) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = fn(x, y);
  return s;
}

}  // namespace core_test
