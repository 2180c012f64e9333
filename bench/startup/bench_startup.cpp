// The real start-up as a player's first launch runs it: the game binary itself, started cold
// (a new process each time, a fresh data folder, headless and offline), from process start
// through the launch handler and the logo's and title's loading steps to the start port map.
// Each process writes one line a frame (HV_FRAME_LOG); over ten processes the benchmark reports
// the median and the worst of:
//   first_frame_ms    process start to the end of the first drawn frame (target <= 150)
//   loading_cpu_ms    CPU time before the first frame (program load, SDL, the launch handler)
//                     plus the frames in which the logo or the title ran a loading step
//                     (target <= 200)
//   longest_frame_ms  the longest frame until the start port map (wall; target <= 33), and
//   longest_frame_cpu_ms the same in CPU time, which a busy machine does not inflate.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kProcesses = 10;
constexpr int kFrames = 120;  // the start port map is up after about 90

struct Run {
  double firstFrameMs = -1, loadingCpuMs = 0, longestMs = 0, longestCpuMs = 0;
  bool reached = false;
};

bool RunGame(const std::string& game, const std::string& assets, const std::string& dir, Run* out) {
  const std::string log = dir + "/frames.txt";
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setenv("HV_FRAME_LOG", log.c_str(), 1);
    std::string frames = std::to_string(kFrames);
    std::string data = dir + "/data";
    std::freopen("/dev/null", "w", stdout);
    execl(game.c_str(), game.c_str(), "--assets", assets.c_str(), "--data-dir", data.c_str(),
          "--headless", "--offline", "--frames", frames.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::ifstream in(log);
  std::string line;
  double cpuBeforeFirst = -1;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int frame = 0, loading = 0;
    double wall = 0, cpu = 0, processCpu = 0, sinceStart = 0;
    std::string screen;
    if (!(f >> frame >> wall >> cpu >> processCpu >> sinceStart >> loading >> screen)) continue;
    if (frame == 0) {
      out->firstFrameMs = sinceStart;
      cpuBeforeFirst = processCpu - cpu;
      out->loadingCpuMs = cpuBeforeFirst;
    }
    if (out->reached) continue;
    if (loading) out->loadingCpuMs += cpu;
    out->longestMs = std::max(out->longestMs, wall);
    out->longestCpuMs = std::max(out->longestCpuMs, cpu);
    if (screen.find("GameStartPortScene") != std::string::npos) out->reached = true;
  }
  return cpuBeforeFirst >= 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void BM_StartUpColdProcesses(benchmark::State& state) {
  const char* assets = std::getenv("HV_ASSETS");
  if (!assets) {
    state.SkipWithError("HV_ASSETS names the repository's assets");
    return;
  }
  std::vector<double> first, loading, longest, longestCpu;
  for (auto _ : state) {
    for (int i = 0; i < kProcesses; ++i) {
      std::string dir = (fs::temp_directory_path() / "hv-bench-startup-XXXXXX").string();
      if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
      }
      Run run;
      bool ok = RunGame(HV_GAME_BINARY, assets, dir, &run);
      std::error_code ec;
      fs::remove_all(dir, ec);
      if (!ok || !run.reached) {
        state.SkipWithError("the game did not reach the start port map");
        return;
      }
      first.push_back(run.firstFrameMs);
      loading.push_back(run.loadingCpuMs);
      longest.push_back(run.longestMs);
      longestCpu.push_back(run.longestCpuMs);
    }
  }
  auto put = [&](const char* name, const std::vector<double>& v) {
    state.counters[std::string(name) + "_median"] = Median(v);
    state.counters[std::string(name) + "_worst"] = *std::max_element(v.begin(), v.end());
  };
  put("first_frame_ms", first);
  put("loading_cpu_ms", loading);
  put("longest_frame_ms", longest);
  put("longest_frame_cpu_ms", longestCpu);
  state.counters["processes"] = double(first.size());
}
BENCHMARK(BM_StartUpColdProcesses)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
