// The real start-up, headless and offline, as a player's first launch runs it: the launch
// handler, the logo's and the title's loading steps one per frame, up to the start port map.
// Measured: the time from process start to the first drawn frame (the first run only; later
// runs are not counted), the CPU time of the frames in which the logo or the title runs a
// loading step (drawing included), and the longest single frame of the start-up. Targets: first frame
// within 400 ms, loading within 300 ms of CPU, no frame over 100 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/app_delegate.h"
#include "economy/new_game.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout_document.h"
#include "engine/testing.h"
#include "engine/texture.h"
#include "screens/common/game_scene.h"
#include "screens/common/popup.h"
#include "screens/start/logo_scene.h"
#include "screens/start/title_scene.h"
#include "screens/world/start_port_scene.h"
#include "world/my_port.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Seconds since boot at which this process started, from the kernel's record.
double processStartSinceBoot() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  // Fields after the name start at 3 (state); starttime is field 22.
  for (int i = 3; i < 22 && rest >> field; ++i) {
  }
  long long ticks = 0;
  if (!(rest >> ticks)) return -1;
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

double nowSinceBoot() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool g_firstRun = true;

void BM_StartUp(benchmark::State& state) {
  const char* assets = std::getenv("HV_ASSETS");
  if (!assets) {
    state.SkipWithError("HV_ASSETS names the repository's assets");
    return;
  }
  double firstFrameMs = 0, loadingCpuMs = 0, longestFrameMs = 0;
  int frames = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string pattern = (fs::temp_directory_path() / "hv-bench-startup-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      state.SkipWithError("no temporary folder");
      return;
    }
    engine::FileUtils::instance().setSearchPaths({assets});
    engine::FileUtils::instance().setWritablePath(pattern);
    engine::purgeLayoutDocumentCache();
    // Cold as a new process: no picture of the last run decoded.
    engine::TextureCache::instance().removeAllTextures();
    InitPopup();
    InitPlayData();
    InitMyPortList();
    state.ResumeTiming();

    const bool fromProcessStart = g_firstRun;
    const double bootStart = fromProcessStart ? processStartSinceBoot() : -1;
    const auto launchStart = Clock::now();
    engine::testing::startHeadless(960, 640);
    app::LaunchSettings settings;
    settings.offline = true;
    auto delegate = std::make_unique<app::AppDelegate>(settings);
    delegate->applicationDidFinishLaunching();

    engine::Director& director = engine::Director::instance();
    double longest = 0, loadingCpu = 0;
    int n = 0;
    for (; n < 600 && !GameStartPortScene::sharedScene(); ++n) {
      // A loading frame is one in which the logo or the title runs a step (or the first).
      const GameLogoScene* logo = dynamic_cast<GameLogoScene*>(GameScene::sharedScene());
      const GameTitleScene* title = dynamic_cast<GameTitleScene*>(GameScene::sharedScene());
      const int stepBefore = logo ? logo->step() : title ? 100 + title->step() : -1;
      const bool titleLoading = title && title->isLoading();
      const double cpu0 = cpuSeconds();
      const auto t0 = Clock::now();
      director.stepFrame(engine::testing::kFrameDt);
      const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
      // The first run counts from process start; later ones (already warm) are not reported.
      if (n == 0 && fromProcessStart) {
        firstFrameMs = bootStart > 0 ? (nowSinceBoot() - bootStart) * 1000
                                     : std::chrono::duration<double, std::milli>(Clock::now() - launchStart).count();
      }
      const GameLogoScene* logoAfter = dynamic_cast<GameLogoScene*>(GameScene::sharedScene());
      const GameTitleScene* titleAfter = dynamic_cast<GameTitleScene*>(GameScene::sharedScene());
      const int stepAfter = logoAfter ? logoAfter->step() : titleAfter ? 100 + titleAfter->step() : -1;
      if (n == 0 || titleLoading || stepAfter != stepBefore) loadingCpu += cpuSeconds() - cpu0;
      // HV_BENCH_TRACE=1 lists the frames that took longest to find what to spread out.
      if (std::getenv("HV_BENCH_TRACE") && wall > 0.010) {
        std::fprintf(stderr, "frame %d: %.1f ms (%s step %d)\n", n, wall * 1000,
                     logo ? "logo" : title ? "title" : "other", stepBefore);
      }
      longest = std::max(longest, wall);
    }
    g_firstRun = false;
    if (!GameStartPortScene::sharedScene()) {
      state.SkipWithError("the start-up did not reach the start port map");
      return;
    }
    frames = n;
    ++runs;
    loadingCpuMs += loadingCpu * 1000;
    longestFrameMs = std::max(longestFrameMs, longest * 1000);

    state.PauseTiming();
    engine::testing::shutdown();
    std::error_code ec;
    fs::remove_all(pattern, ec);
    state.ResumeTiming();
  }
  state.counters["first_frame_ms"] = firstFrameMs;
  state.counters["loading_cpu_ms"] = runs > 0 ? loadingCpuMs / runs : 0;  // mean of the runs
  state.counters["longest_frame_ms"] = longestFrameMs;  // worst of the runs
  state.counters["frames"] = frames;
}
// Every run is a whole cold start-up; a few are enough.
BENCHMARK(BM_StartUp)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
