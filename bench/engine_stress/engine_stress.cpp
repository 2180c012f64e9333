// Stress frame at 1138 x 640 on the software renderer: 5,000 sprites from 20 sheets (a fifth
// of them turned) and 300 labels. The same picture is drawn once through our scene graph
// (Director::stepFrame) and once as hand-written SDL calls, in the same run; the counters give
// both frame times, their ratio, the draw calls and the label rasterisations per frame.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/font_cache.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"

using namespace engine;

namespace {

// Draws one fixed picture two ways and times both, so the cost of the scene graph can be read
// against plain SDL. The first call to world() writes the sprite sheets to a temp folder, starts
// the Director headless and fills a Scene and a flat DirectDraw list side by side from the same
// random values. The benchmarks then step the Director, replay the list with directFrame, or
// alternate the two. They share that one World, so a change to the scene must be mirrored in the
// list or the ratio compares different pictures.
constexpr int kWidth = 1138, kHeight = 640;
constexpr int kSheets = 20, kSprites = 5000, kLabels = 300;
constexpr int kFrame = 32, kPerRow = 8;  // 64 frames of 32 x 32 per 256 x 256 sheet
constexpr float kLabelSize = 16;

// One SDL copy of the hand-written frame, in window pixels with y pointing down. List order is
// drawing order, so entries must be added in the same order as the scene's children.
struct DirectDraw {
  SDL_Texture* texture;
  SDL_Rect src;
  SDL_FRect dst;
  double angle;  // 0: plain copy
};

struct World {
  bool ok = false;
  std::string dir;
  RefPtr<Scene> scene;
  std::vector<DirectDraw> direct;
  // Holds the label textures made by hand; sprite textures come from the sprite frames and are not
  // listed here.
  std::vector<SDL_Texture*> owned;
};

// Writes sheet k as PNG + property list into dir: 64 frames, each a disc of its own colour.
bool writeSheet(const std::string& dir, int k) {
  const int side = kFrame * kPerRow;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  std::string frames;
  for (int f = 0; f < kPerRow * kPerRow; ++f) {
    int fx = (f % kPerRow) * kFrame, fy = (f / kPerRow) * kFrame;
    // Red depends on the sheet and green and blue on the frame, so each frame differs. The ranges
    // stay inside a byte: red peaks at 19 * 12 + 20 = 248, green at 252, and blue falls no lower
    // than 255 - 189 = 66.
    uint32_t colour = 0xFF000000u | (uint32_t(k * 12 + 20) << 16) | (uint32_t(f * 4) << 8) | uint32_t(255 - f * 3);
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x) {
        // 15.5 is the middle of pixels 0 to 31, which keeps the disc symmetrical in its cell.
        float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
        bool in = dx * dx + dy * dy < 15.5f * 15.5f;
        // The row is found in bytes through pitch, as a surface row may be padded; only then is
        // the pointer indexed in 32-bit pixels. Pixels outside the disc get alpha 0.
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + (fy + y) * s->pitch)[fx + x] = in ? colour : 0;
      }
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<key>s%d_%d.png</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
                  "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{%d,%d}</string></dict>",
                  k, f, fx, fy, kFrame, kFrame, kFrame, kFrame);
    frames += buf;
  }
  std::string png = dir + "sheet" + std::to_string(k) + ".png";
  bool ok = IMG_SavePNG(s, png.c_str()) == 0;
  SDL_FreeSurface(s);
  std::ofstream(dir + "sheet" + std::to_string(k) + ".plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
      << frames << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
      << "<key>textureFileName</key><string>sheet" << k << ".png</string></dict></dict></plist>\n";
  return ok;
}

World& world() {
  // Built once, on the first call. Each early return leaves ok false, and that failed World is
  // kept, so later benchmarks skip instead of trying again.
  static World w = [] {
    World w;
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-stress-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return w;
    w.dir = pattern + "/";
    FileUtils::instance().setSearchPaths({w.dir});
    DirectorConfig c;
    c.headless = true;
    c.width = kWidth;
    c.height = kHeight;
    Director& d = Director::instance();
    if (!d.init(c)) return w;
    d.setPollEvents(false);
    // Design size equals window size, so one scene unit is one pixel. The rectangles in the direct
    // list depend on this.
    d.setDesignResolutionSize(kWidth, kHeight);
    for (int k = 0; k < kSheets; ++k)
      if (!writeSheet(w.dir, k) || !SpriteFrameCache::instance().addSpriteFramesWithFile("sheet" + std::to_string(k) + ".plist"))
        return w;

    SDL_Renderer* sdl = d.sdlRenderer();
    // The fixed seed repeats the same picture on each run. Adding or reordering a draw from rng
    // shifts all later positions and makes old figures hard to compare.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> px(16, kWidth - 16), py(16, kHeight - 16), angle(5, 355);
    w.scene = Scene::create();
    for (int i = 0; i < kSprites; ++i) {
      // Neighbouring sprites never share a sheet: 0 to 19 take frame 0 of each sheet, and 20
      // starts frame 1 on sheet 0. After 64 * 20 = 1280 sprites the pattern starts over.
      int sheet = i % kSheets, frame = (i / kSheets) % 64;
      char name[64];
      std::snprintf(name, sizeof name, "s%d_%d.png", sheet, frame);
      RefPtr<Sprite> s = Sprite::createWithSpriteFrameName(name);
      Vec2 p(std::round(px(rng)), std::round(py(rng)));
      // Every fifth sprite is turned, 1,000 in all. Angles start at 5, so a turned sprite can't be
      // mistaken for the 0 that means a plain copy.
      float rot = i % 5 == 0 ? angle(rng) : 0;
      s->setPosition(p);
      s->setRotation(rot);
      w.scene->addChild(s);
      // The direct copy reads its texture and source rectangle from the sprite's own frame. A
      // sprite centred at y = 100 gets its top edge at 640 - 100 - 16 = 524.
      SpriteFrame* f = s->getSpriteFrame();
      const Rect& r = f->getRect();
      // Design equals pixels here; y flips once.
      w.direct.push_back({f->getTexture()->sdlTexture(sdl),
                          {int(r.origin.x), int(r.origin.y), kFrame, kFrame},
                          {p.x - 16, float(kHeight) - p.y - 16, float(kFrame), float(kFrame)},
                          rot});
    }
    const FontChain& chain = FontCache::instance().chain("", int(kLabelSize), 0);
    if (chain.fonts.empty()) return w;
    for (int i = 0; i < kLabels; ++i) {
      std::string text = "Port " + std::to_string(i) + " 항구";
      RefPtr<Label> l = Label::create(text, "", kLabelSize);
      Vec2 p(std::round(px(rng)), std::round(py(rng)));
      l->setPosition(p);
      w.scene->addChild(l);
      // The hand-made twin: same text rendered once by SDL_ttf, run by run as the label does.
      SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, int(l->getContentSize().width),
                                                         int(l->getContentSize().height), 32, SDL_PIXELFORMAT_ARGB8888);
      if (!surf) return w;
      // Clears to transparent, so only the glyphs cover what lies behind the label.
      SDL_FillRect(surf, nullptr, 0);
      // x is the pen position: each run is placed where the previous one ended. A run that fails
      // to render is left out and takes no width.
      int x = 0;
      for (const std::string& run : {std::string("Port ") + std::to_string(i) + " ", std::string("항구")}) {
        TTF_Font* f = chain.fonts[0];
        if (SDL_Surface* g = TTF_RenderUTF8_Blended(f, run.c_str(), SDL_Color{255, 255, 255, 255})) {
          SDL_Rect at{x, 0, g->w, g->h};
          SDL_BlitSurface(g, nullptr, surf, &at);
          x += g->w;
          SDL_FreeSurface(g);
        }
      }
      SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, surf);
      SDL_FreeSurface(surf);
      if (!t) return w;
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      w.owned.push_back(t);
      // The position is the label's centre, so half the size comes off on both axes to reach the
      // top left corner SDL wants.
      Size cs = l->getContentSize();
      w.direct.push_back({t, {0, 0, int(cs.width), int(cs.height)},
                          {p.x - cs.width / 2, float(kHeight) - p.y - cs.height / 2, cs.width, cs.height}, 0});
    }
    d.runWithScene(w.scene);
    d.stepFrame(0);  // enter the scene, upload textures, rasterise labels
    // Reached only when every step above succeeded; the benchmarks test this flag before touching
    // the scene or the list.
    w.ok = true;
    return w;
  }();
  return w;
}

void directFrame(const World& w) {
  SDL_Renderer* sdl = Director::instance().sdlRenderer();
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  for (const DirectDraw& d : w.direct) {
    // The exact comparison is sound because unturned sprites and labels store a literal 0.
    if (d.angle == 0)
      SDL_RenderCopyF(sdl, d.texture, &d.src, &d.dst);
    else
      SDL_RenderCopyExF(sdl, d.texture, &d.src, &d.dst, d.angle, nullptr, SDL_FLIP_NONE);
  }
  // SDL may queue the copies until this call, so it has to stay inside the timed part.
  SDL_RenderPresent(sdl);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SceneGraphFrame(benchmark::State& state) {
  World& w = world();
  if (!w.ok) return state.SkipWithError("set-up failed (display, fonts or temp folder)");
  for (auto _ : state) Director::instance().stepFrame(1.0f / 30);
  // Read after the loop, so the counters describe the last frame and are not averages.
  const FrameStats& st = Director::instance().frameStats();
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["copy_ex"] = st.copiesEx;
  state.counters["culled"] = st.culled;
}

void BM_DirectSdlFrame(benchmark::State& state) {
  World& w = world();
  if (!w.ok) return state.SkipWithError("set-up failed (display, fonts or temp folder)");
  for (auto _ : state) directFrame(w);
  state.counters["draw_calls"] = double(w.direct.size());
}

// Both in alternation, so they share the machine's state; the ratio is the scene graph's cost.
void BM_StressRatio(benchmark::State& state) {
  World& w = world();
  if (!w.ok) return state.SkipWithError("set-up failed (display, fonts or temp folder)");
  double graph = 0, direct = 0;
  // The count runs on across the whole program, so only the difference belongs to this benchmark.
  // Labels rasterised during set-up are already included in the start value.
  uint64_t rasterStart = Label::rasterizationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Director::instance().stepFrame(1.0f / 30);
    auto t1 = std::chrono::steady_clock::now();
    directFrame(w);
    auto t2 = std::chrono::steady_clock::now();
    graph += seconds(t1 - t0);
    direct += seconds(t2 - t1);
    ++frames;
  }
  // Guards the divisions by frames below.
  if (frames == 0) return;
  state.counters["graph_ms"] = graph / double(frames) * 1000;
  state.counters["direct_ms"] = direct / double(frames) * 1000;
  // Both sums cover the same frames, so their quotient needs no averaging: 12 ms against 10 ms
  // gives 1.2. A direct time of zero reports 0 instead of dividing.
  state.counters["ratio"] = direct > 0 ? graph / direct : 0;
  state.counters["label_raster_per_frame"] = double(Label::rasterizationCount() - rasterStart) / double(frames);
  state.counters["pixels_M"] = Director::instance().frameStats().pixels / 1e6;
}

}  // namespace

BENCHMARK(BM_SceneGraphFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DirectSdlFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StressRatio)->Unit(benchmark::kMillisecond)->MinTime(4.0);

BENCHMARK_MAIN();
