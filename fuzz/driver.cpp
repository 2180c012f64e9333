// A small stand-in for libFuzzer so that every fuzz target also runs in the normal build.
// It feeds the corpus files first, then byte-level mutations of them (or of random bytes
// when there is no corpus): a fixed number of runs from a fixed seed, so a run is the same
// every time (a time budget, when given, only ends it early). A crash or sanitizer report
// ends the process, which fails the test; the input that did it is kept in a file first.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// The sanitizers call this back before they end the process with their report.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

// The input being run, for the crash handlers, which may only make async-signal-safe calls:
// the file name is made before every run.
const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;
char g_crashPath[4096] = "";

void KeepCrashingInput() {
  static volatile sig_atomic_t kept = 0;
  if (kept || !g_crashPath[0]) return;
  kept = 1;
  int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  for (size_t at = 0; at < g_inputSize;) {
    ssize_t n = ::write(fd, g_input + at, g_inputSize - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  ::close(fd);
  const char note[] = "fuzz: the crashing input is kept in ";
  (void)!::write(2, note, sizeof note - 1);
  (void)!::write(2, g_crashPath, std::strlen(g_crashPath));
  (void)!::write(2, "\n", 1);
}

void OnFatalSignal(int sig) {
  KeepCrashingInput();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void Run(const Bytes& input, const std::string& artifacts, unsigned long run) {
  std::snprintf(g_crashPath, sizeof g_crashPath, "%s/crash-%lu", artifacts.c_str(), run);
  g_input = input.data();
  g_inputSize = input.size();
  LLVMFuzzerTestOneInput(input.data(), input.size());
}


std::vector<Bytes> ReadCorpus(const std::string& dir) {
  std::vector<Bytes> corpus;
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return corpus;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return corpus;
}

void Mutate(Bytes& b, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 6) {
      case 0:  // flip a bit
        if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:  // insert bytes
        b.insert(b.begin() + static_cast<long>(b.empty() ? 0 : rng() % (b.size() + 1)),
                 1 + rng() % 16, static_cast<uint8_t>(rng()));
        break;
      case 3:  // erase a run
        if (!b.empty()) {
          size_t at = rng() % b.size();
          size_t n = 1 + rng() % std::min<size_t>(64, b.size() - at);
          b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        }
        break;
      case 4:  // interesting 32-bit values, where counts and sizes usually sit
        if (b.size() >= 4) {
          static const uint32_t values[] = {0, 1, 0x7fffffffu, 0x80000000u, 0xffffffffu, 2432, 65536};
          uint32_t v = values[rng() % std::size(values)];
          std::memcpy(&b[rng() % (b.size() - 3)], &v, 4);
        }
        break;
      default:  // truncate
        if (!b.empty()) b.resize(rng() % b.size());
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;  // 0: no time budget
  unsigned long maxRuns = 100000;
  std::string corpusDir, artifacts = ".";
  uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) maxRuns = std::strtoul(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--corpus") && i + 1 < argc) corpusDir = argv[++i];
    else if (!std::strcmp(argv[i], "--artifacts") && i + 1 < argc) artifacts = argv[++i];
    else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
  }
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, OnFatalSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(KeepCrashingInput);

  std::vector<Bytes> corpus = ReadCorpus(corpusDir);
  unsigned long runs = 0;
  for (const Bytes& b : corpus) Run(b, artifacts, runs++);

  std::mt19937_64 rng(seed);
  const auto start = std::chrono::steady_clock::now();
  auto outOfTime = [&] {
    return seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds);
  };
  Bytes input;
  while (runs < maxRuns && !outOfTime()) {
    if (!corpus.empty() && rng() % 4 != 0) {
      input = corpus[rng() % corpus.size()];
    } else {
      input.resize(rng() % 4096);
      for (auto& c : input) c = static_cast<uint8_t>(rng());
    }
    Mutate(input, rng);
    Run(input, artifacts, runs++);
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("fuzz: %lu executions in %.1f s (%zu corpus files, seed %llu)\n", runs, took, corpus.size(),
              static_cast<unsigned long long>(seed));
  return 0;
}
