// Peak resident memory of the game binary in play: the scripted plays of the end-to-end tests
// (a first voyage, then the company screens, a ship bought, a port bought, the keys), each a
// process of its own starting from the company the first voyage left, headless at 960 x 640 as
// the plays are written. Reports the highest peak of the processes and each play's (target:
// <= 150 MB).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Peak resident set of one play in MB; -1 when it failed.
double Play(const std::string& assets, const std::string& data, const std::string& script) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(HV_GAME_BINARY, HV_GAME_BINARY, "--assets", assets.c_str(), "--data-dir", data.c_str(),
          "--headless", "--offline", "--script", script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_PeakMemoryInPlay(benchmark::State& state) {
  const char* assets = std::getenv("HV_ASSETS");
  if (!assets) {
    state.SkipWithError("HV_ASSETS names the repository's assets");
    return;
  }
  const std::string plays = std::string(HV_E2E_DIR) + "/";
  const char* scripts[] = {"voyage.txt", "company.txt", "buy_ship.txt", "buy_port.txt", "keys.txt"};
  for (auto _ : state) {
    std::string dir = (fs::temp_directory_path() / "hv-bench-memory-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
      state.SkipWithError("no temporary folder");
      return;
    }
    double peak = 0;
    for (const char* s : scripts) {
      // Each later play starts from the company the first voyage left.
      const std::string data = std::string(s) == "voyage.txt" ? dir + "/base" : dir + "/" + s;
      if (std::string(s) != "voyage.txt") fs::copy(dir + "/base", data, fs::copy_options::recursive);
      const double mb = Play(assets, data, plays + s);
      if (mb < 0) {
        state.SkipWithError((std::string("the play ") + s + " failed").c_str());
        return;
      }
      state.counters[std::string("peak_mb_") + std::string(s).substr(0, std::string(s).find('.'))] = mb;
      peak = std::max(peak, mb);
    }
    state.counters["peak_mb"] = peak;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}
BENCHMARK(BM_PeakMemoryInPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
