// The four start-up stages of the sail path loader over the shipped file (target: under
// 20 ms for all four), and over a synthetic network of 10,000 paths for headroom.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

namespace fs = std::filesystem;

// Times loading the sail path file through four index ranges called in ascending order, each
// starting one past the end of the one before. One benchmark uses the file from the assets folder
// and the other writes its own to a temp folder; both point the file search path at their folder
// first and call InitSailPath when done.
void LoadFourStages() {
  LoadSailPathsFromResByIndex(0, 1000);
  LoadSailPathsFromResByIndex(1001, 4000);
  LoadSailPathsFromResByIndex(4001, 6000);
  LoadSailPathsFromResByIndex(6001, 10000);
}

void BM_SailPathStagesShipped(benchmark::State& state) {
  // The same fallback serves the existence check and the search path, so both look at one folder.
  const char* assets = std::getenv("HV_ASSETS");
  const std::string file = std::string(assets ? assets : "assets") + "/data/" + kSailPathFile;
  if (!fs::exists(file)) {
    state.SkipWithError("no sail path file in the assets (set HV_ASSETS)");
    return;
  }
  engine::FileUtils::instance().setSearchPaths({assets ? assets : "assets"});
  LoadPortData();  // the last stage runs with the port positions known
  LoadEdit();
  for (auto _ : state) {
    LoadFourStages();
    benchmark::DoNotOptimize(GetSailPathCountAll());
  }
  state.counters["paths"] = GetSailPathCountAll();
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  InitSailPath();
}
BENCHMARK(BM_SailPathStagesShipped)->Unit(benchmark::kMillisecond);

void BM_SailPathStagesSynthetic(benchmark::State& state) {
  const int paths = static_cast<int>(state.range(0));
  const int points = 40;
  const fs::path dir = fs::temp_directory_path() / "hv_bench_sail_paths";
  fs::create_directories(dir / "data");
  std::vector<uint8_t> bytes;
  // Appends a value lowest byte first, so 0x01020304 becomes 04 03 02 01. The cast to unsigned
  // comes before the shift.
  auto put = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  };
  put(1);
  put(paths);
  for (int r = 0; r < paths; ++r) {
    // Port numbers stay within 1 to 199: r = 199 wraps back to 1.
    put(1 + r % 199);
    put(1 + (r * 31) % 199);
    put(points);
    for (int k = 0; k < points; ++k) {
      // The modulo keeps points inside 3796 by 2500; path 1, point 2 lands at 207, 113.
      put((r * 13 + k * 97) % 3796);
      put((r * 7 + k * 53) % 2500);
    }
  }
  // Works on the finished buffer, so every value must be added before this. For 10,000 paths that
  // is 8 + 10,000 * (12 + 40 * 8) = 3,320,008 bytes.
  M_ScrambleBytes(bytes.data(), bytes.size(), 0);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first load.
  std::ofstream(dir / "data" / kSailPathFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  engine::FileUtils::instance().setSearchPaths({dir.string()});
  for (auto _ : state) {
    LoadFourStages();
    benchmark::DoNotOptimize(GetSailPathCountAll());
  }
  state.counters["paths"] = GetSailPathCountAll();
  state.counters["bytes"] = static_cast<double>(bytes.size());
  InitSailPath();
  fs::remove_all(dir);
}
BENCHMARK(BM_SailPathStagesSynthetic)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
