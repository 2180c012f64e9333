// One world map frame at 1138 x 640 on the software renderer, zoomed out (0.34) and in (2.5),
// with every port of the world owned and shown, 30 of the player's ships and 10 rivals at sea.
// Every measured frame is recorded, and its SDL calls are replayed straight to SDL right after
// it, so the scene graph and its direct replay alternate frame by frame on the same state.
// Reports the 99th percentile frame time against the 33 ms budget, the ratio to the replays,
// the draw calls, the culled quads, the pixels drawn and how many calls land wholly off screen
// (targets: p99 <= 11 ms, ratio <= 1.3, none off screen). Each zoom runs standing still,
// panning a few pixels a frame as a drag does, and pinching (the zoom changing every frame).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_document.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"
#include "engine/testing.h"
#include "fleet/game_tick.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "screens/all_screens.h"
#include "screens/common/game_loop.h"
#include "screens/common/screen_metrics.h"
#include "screens/world/world_scene.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPlayerShips = 30;
constexpr int kRivals = 10;
constexpr int kStartPort = 125;

GameWorldScene* g_map = nullptr;

// Builds the game once: a new game, 30 ships each sent along a route from an owned port, 10
// rival voyages, and the world map on screen.
bool SetUp() {
  if (g_map) return true;
  const char* assets = std::getenv("HV_ASSETS");
  if (!assets) return false;
  std::string dir = (fs::temp_directory_path() / "hv-bench-world-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return false;
  engine::FileUtils::instance().setSearchPaths({assets});
  engine::FileUtils::instance().setWritablePath(dir);
  engine::purgeLayoutDocumentCache();
  if (!engine::testing::startHeadless(1138, 640)) return false;
  M_InitDesignResolutionSize();
  for (const char* sheet : {"textures/numbers.plist", "textures/ui.plist", "textures/icons.plist",
                            "textures/worldmapUI.plist", "textures/seaobject.plist",
                            "textures/ships_top.plist"})
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
  SetLocalLanguage(LANG_ENGLISH);
  BindFleetHooks();
  LoadGameDataAll();
  LoadStartPortData();
  if (!LoadSailPathsFromResByIndex(0, 100000)) return false;
  LoadEdit();
  StartGame(1, kStartPort);
  // Every port owned, so every port is on the map at every zoom.
  for (int i = 0; i < GetPortDataCount(); ++i)
    if (const _PORTDB* db = GetPortDataByIndex(i); db && !IsMyPort(db->id)) AddMyPort(db->id);
  RegisterWorldScreens();
  SetShipSlotCount(kPlayerShips + 2);
  const int32_t now = M_GetCurrentTimeSec();
  int sent = 0;
  for (int i = 0; sent < kPlayerShips && i < 400; ++i) {
    const _MYPORT* from = GetMyPortByIndex(i % GetMyPortCount());
    const clSailPath* path = GetSailPathByIndex(from->id, (i / GetMyPortCount()) % std::max(1, GetSailPathCount(from->id)));
    if (!path) continue;
    _SHIPDATA* ship = AddMyShip(100, from->id);
    if (!ship) break;
    if (DepartMyShip(ship->uid, from->id, {path->to}, 0, 0, path->miles)) ++sent;
  }
  int rivals = 0;
  const int portCount = GetPortDataCount();
  for (int i = 0; rivals < kRivals && i < 4 * portCount; ++i) {
    const _PORTDB* db = GetPortDataByIndex((i * 7 + i / portCount) % portCount);
    if (!db || GetSailPathCount(db->id) == 0) continue;
    // The longest route out of the port, so the rival is still at sea while the frames run.
    const clSailPath* path = GetSailPathByIndex(db->id, 0);
    for (int k = 1; k < GetSailPathCount(db->id); ++k) {
      const clSailPath* p = GetSailPathByIndex(db->id, k);
      if (p && p->miles > path->miles) path = p;
    }
    std::vector<int32_t> route = {path->to};
    if (SetSailingShipData(kVoyageKindRival, GetShipDataByIndex((rivals * 3) % GetShipDataCount())->shipId,
                           db->id, path->to, route, now))
      ++rivals;
  }
  engine::testing::advanceClockMs(60 * 1000);
  engine::Director::instance().runWithScene(GameWorldScene::scene(kStartPort));
  engine::testing::stepFrames(2);
  g_map = GameWorldScene::sharedScene();
  return g_map != nullptr;
}

double P99(std::vector<double> ms) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

double Median(std::vector<double> ms) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void BM_WorldMapFrame(benchmark::State& state) {
  if (!SetUp()) return state.SkipWithError("set-up failed (HV_ASSETS, display or world files)");
  const float zoom = float(state.range(0)) / 100.0f;
  // 0 standing still, 1 panning a few pixels a frame (as a drag does), 2 pinching: the zoom
  // goes up and down a little every frame about the screen's centre.
  const int motion = int(state.range(1));
  g_map->setZoomAt(zoom, engine::Vec2(scrCx, scrCy));
  const engine::Vec2 centre(1400, 1600);  // the North Atlantic, busy on both sides
  g_map->setMapCenter(centre);
  engine::testing::stepFrames(2);
  engine::Director& director = engine::Director::instance();
  std::vector<double> ms, replay;
  engine::DrawRecording recording;
  size_t offScreen = 0, recordedCalls = 0;
  int frame = 0;
  for (auto _ : state) {
    if (motion == 1) g_map->setMapCenter(centre + engine::Vec2(float(frame % 64) * 3.0f, 0));
    if (motion == 2) {
      const float wave = float(frame % 32 < 16 ? frame % 16 : 16 - frame % 16) / 16.0f;
      g_map->setZoomAt(zoom * (1.0f + 0.08f * wave), engine::Vec2(scrCx, scrCy));
    }
    ++frame;
    recording.clear();
    director.getRenderer()->setRecording(&recording);
    const auto t0 = Clock::now();
    director.stepFrame(engine::testing::kFrameDt);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    director.getRenderer()->setRecording(nullptr);
    // The same frame's calls straight to SDL, at once, before the next frame changes anything.
    const auto r0 = Clock::now();
    recording.replay(director.sdlRenderer());
    SDL_RenderPresent(director.sdlRenderer());
    replay.push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
    offScreen = std::max(offScreen, size_t(recording.offTarget()));
    recordedCalls = std::max(recordedCalls, size_t(recording.drawCalls()));
  }
  if (ms.empty()) return;
  const engine::FrameStats st = director.frameStats();
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(director.sdlRenderer(), &info) == 0 && info.name) state.SetLabel(info.name);
  int shownPorts = 0;
  for (int copy = 0; copy < 1; ++copy)
    if (engine::Node* layer = g_map->mapNode() ? g_map->mapNode()->getChildByTag(copy) : nullptr)
      for (const auto& child : layer->getChildren())
        if (child->isVisible() && child->getTag() > 0) ++shownPorts;
  state.counters["p99_ms"] = P99(ms);
  state.counters["budget_share"] = state.counters["p99_ms"] / 33.3;
  state.counters["replay_p99_ms"] = P99(replay);
  state.counters["ratio_p99"] = P99(ms) / std::max(1e-9, P99(replay));
  state.counters["ratio_median"] = Median(ms) / std::max(1e-9, Median(replay));
  state.counters["off_screen"] = double(offScreen);
  state.counters["recorded_calls"] = double(recordedCalls);
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["culled"] = st.culled;
  state.counters["nodes"] = st.nodesVisited;
  state.counters["pixels_M"] = st.pixels / 1e6;
  state.counters["ports_shown"] = shownPorts;
  state.counters["ports_owned"] = GetMyPortCount();
  state.counters["markers"] = double(g_map->shipMarkers().size());
  state.counters["player_voyages"] = GetSailingShipCount(kVoyageKindPlayer);
  state.counters["rival_voyages"] = GetSailingShipCount(kVoyageKindRival);
}

}  // namespace

BENCHMARK(BM_WorldMapFrame)
    ->ArgNames({"zoom_pct", "motion"})
    ->Args({34, 0})
    ->Args({100, 0})
    ->Args({250, 0})
    ->Args({34, 1})
    ->Args({100, 1})
    ->Args({250, 1})
    ->Args({34, 2})
    ->Args({100, 2})
    ->Args({250, 2})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_MAIN();
