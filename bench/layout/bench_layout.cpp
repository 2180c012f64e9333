// A screen-sized layout: 400 nodes (20 panels of 19 pieces: sprites, nine-slices, labels,
// digits, buttons) and 20 sequences that move, fade and scale them. Measured: parsing the
// file's text, building nodes from the parsed file (what every load of a cached layout costs),
// and the whole cold load of a file never seen before (read, parse, build). Target: a cold
// load under 2 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/file_utils.h"
#include "engine/layout_document.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

using namespace engine;

namespace {

// Measures what a generated layout costs to parse, to build and to load from disk. makeLayout
// joins the text from piece(), and the shared Fixture writes it to a temp folder and registers the
// frames it names. Each benchmark then times its own stretch of the path from text through
// document to node tree. Names tie the parts together: the class Screen, the callback press_Item,
// the file Screen.ccbi and the icon and digit frames must match between the text, the Fixture and
// the reader.
constexpr int kPanels = 20, kPieces = 19, kSequences = 20;

std::string piece(int panel, int i) {
  // snprintf cuts off text that doesn't fit, which would leave broken JSON, so the buffer must
  // grow along with the formats.
  char buf[512];
  const int tag = i + 1;
  // The five kinds take turns: with 19 pieces a panel gets four each of the first four kinds and
  // three buttons.
  switch (i % 5) {
    case 0:
      std::snprintf(buf, sizeof buf,
                    R"({"type": "sprite", "tag": %d, "frame": "icon%d.png", "position": [%d, 20]})",
                    tag, i % 8, i * 20);
      break;
    case 1:
      // The doubled percent sign prints one, so x is a percentage: piece 6 gets "30%".
      std::snprintf(buf, sizeof buf,
                    R"({"type": "scale9", "tag": %d, "frame": "icon%d.png", "size": [80, 30], "insets": [4, 4, 4, 4], "position": ["%d%%", 40]})",
                    tag, i % 8, i * 5);
      break;
    case 2:
      std::snprintf(buf, sizeof buf,
                    R"({"type": "label", "tag": %d, "text": "항구 %d-%d", "fontSize": 18, "anchor": [0, 0.5], "position": [%d, 60], "color": [255, 240, 200]})",
                    tag, panel, i, i * 20);
      break;
    case 3:
      // The number differs for each panel and piece: panel 3, piece 8 shows 3008.
      std::snprintf(buf, sizeof buf,
                    R"({"type": "digits", "tag": %d, "text": "%d", "position": [%d, 80]})", tag,
                    panel * 1000 + i, i * 20);
      break;
    default:
      std::snprintf(buf, sizeof buf,
                    R"({"type": "button", "tag": %d, "callback": "press_Item", "title": "Go", "background": "icon%d.png", "size": [60, 30], "position": [%d, 100]})",
                    tag, i % 8, i * 20);
      break;
  }
  return buf;
}

std::string makeLayout() {
  std::string s = R"({"version": 1, "type": "layer", "class": "Screen", "size": "screen", "sequences": [)";
  // Sequence names run from state0 to state19, and the panels below refer to them by these names.
  // The callback fires at 0.5, the very end of the sequence.
  for (int q = 0; q < kSequences; ++q) {
    char buf[160];
    std::snprintf(buf, sizeof buf, R"(%s{"name": "state%d", "duration": 0.5, "callbacks": [{"time": 0.5, "name": "press_Item"}]})",
                  q ? ", " : "", q);
    s += buf;
  }
  s += R"(], "children": [)";
  // Panels sit in two columns: panel 5 goes to 480, 120. The modulo wraps the last panel's scaling
  // round to state0, so each sequence drives two panels: state0 moves and fades panel 0 and scales
  // panel 19.
  for (int p = 0; p < kPanels; ++p) {
    char buf[600];
    // Panel p moves and fades in its own sequence and scales in the next one.
    std::snprintf(buf, sizeof buf,
                  R"(%s{"tag": %d, "position": [%d, %d], "size": [400, 120], "animations": {)"
                  R"("state%d": {"position": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [%d, %d], "ease": "sineOut"}],)"
                  R"( "opacity": [{"time": 0, "value": 0}, {"time": 0.5, "value": 255}]},)"
                  R"("state%d": {"scale": [{"time": 0, "value": 0.5, "ease": "backOut"}, {"time": 0.5, "value": 1}]}}, "children": [)",
                  p ? ", " : "", p + 1, (p % 2) * 480, (p / 2) * 60, p, (p % 2) * 480,
                  (p / 2) * 60, (p + 1) % kSequences);
    s += buf;
    for (int i = 0; i < kPieces; ++i) s += (i ? ", " : "") + piece(p, i);
    s += "]}";
  }
  s += "]}";
  return s;
}

// The root node's type, and the owner that callback names in the layout are looked up on.
class Screen : public Layer, public LayoutOwner {
 public:
  static RefPtr<Screen> create() {
    RefPtr<Screen> s(new Screen());
    if (!s->init()) return nullptr;
    // An empty handler under the name that both the buttons and the sequences use.
    s->bindLayoutCallback("press_Item", [](Node*, int) {});
    return s;
  }
};

// Made once and shared by the benchmarks. The constructor leaves the search path, the layout file
// and the sprite frames in place, which the loads rely on.
struct Fixture {
  std::string dir;
  std::string text;
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-bench-layout-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir = pattern + "/";
    FileUtils::instance().setSearchPaths({dir});
    text = makeLayout();
    std::ofstream(dir + "Screen.ccbi") << text;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, 0xffffffffu);
    RefPtr<Texture2D> tex = Texture2D::createFromSurface(surface);
    // Eight 32-pixel icons fill the 256-pixel texture exactly; piece() picks among them with i %
    // 8.
    for (int i = 0; i < 8; ++i)
      SpriteFrameCache::instance().addSpriteFrame(
          SpriteFrame::create(tex, Rect(float(i * 32), 0, 32, 32)), "icon" + std::to_string(i) + ".png");
    // All ten digits share one patch of the white texture, as only their size and lookup matter
    // here.
    for (int d = 0; d <= 9; ++d)
      SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 12, 16)),
                                                  std::to_string(d) + ".png");
  }
  ~Fixture() {
    // Passing ec makes a failed removal report through it instead of throwing while the program
    // exits.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The loader name must equal the "class" value in the layout text. The layout's root asks for the
// size "screen", which is set here.
LayoutReader makeReader() {
  LayoutReader reader;
  reader.addLoader("Screen", LayoutLoaderFor<Screen>::loader());
  reader.setScreenSize(Size(1138, 640));
  return reader;
}

void BM_ParseLayout(benchmark::State& state) {
  // Fetched before the loop, so building the fixture isn't timed.
  const std::string& text = fixture().text;
  std::string error;
  for (auto _ : state) {
    auto doc = parseLayoutDocument(text, "Screen.ccbi", &error);
    if (!doc) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.counters["KiB"] = double(text.size()) / 1024;
}
BENCHMARK(BM_ParseLayout)->Unit(benchmark::kMicrosecond);

void BM_BuildParsedLayout(benchmark::State& state) {
  std::string error;
  // Parsed once outside the loop; each iteration builds a new tree from the same document.
  auto doc = parseLayoutDocument(fixture().text, "Screen.ccbi", &error);
  LayoutReader reader = makeReader();
  size_t nodes = doc ? doc->nodeCount : 0;
  for (auto _ : state) {
    RefPtr<Node> root = reader.build(*doc);
    if (!root) state.SkipWithError(reader.lastError().c_str());
    benchmark::DoNotOptimize(root);
  }
  state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_BuildParsedLayout)->Unit(benchmark::kMicrosecond);

void BM_LoadLayoutCold(benchmark::State& state) {
  // Called only for its effects: the file and frames must exist before the first load.
  fixture();
  LayoutReader reader = makeReader();
  for (auto _ : state) {
    // Without the purge, iterations after the first could reuse the cached document and skip the
    // read and parse. The purge itself is part of the measured time.
    purgeLayoutDocumentCache();
    RefPtr<Node> root = reader.load("Screen.ccbi");
    if (!root) state.SkipWithError(reader.lastError().c_str());
    benchmark::DoNotOptimize(root);
  }
  // A fixed figure printed beside the result for comparison, not something measured.
  state.counters["target_ms"] = 2;
}
BENCHMARK(BM_LoadLayoutCold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
