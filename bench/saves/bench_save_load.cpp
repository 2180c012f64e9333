// Save(false) and Load() of a late-game company (100 ports, 30 ships, 1,500 orders, 365
// finance records, 50 employees) on the shipped tables, in a folder of the temporary
// directory. Every save writes the whole set and syncs it to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "save/save_document.h"
#include "tests/save/save_late_game.h"

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-bench-save-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

bool Prepare(benchmark::State& state, Folder& folder) {
  const char* assets = std::getenv("HV_ASSETS");
  if (folder.path.empty() || !PrepareSaveWorld(assets ? assets : HV_DEFAULT_ASSETS, folder.path)) {
    state.SkipWithError("no shipped tables or no temporary folder");
    return false;
  }
  BuildLateGameState();
  return true;
}

void BM_SaveLateGame(benchmark::State& state) {
  Folder folder;
  if (!Prepare(state, folder)) return;
  for (auto _ : state) Save(false);
}

void BM_LoadLateGame(benchmark::State& state) {
  Folder folder;
  if (!Prepare(state, folder)) return;
  Save(false);
  for (auto _ : state) {
    if (!Load()) state.SkipWithError("the save did not load");
  }
}

}  // namespace

// Targets: Save(false) under 10 ms, Load() under 20 ms.
BENCHMARK(BM_SaveLateGame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadLateGame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
