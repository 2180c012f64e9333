// A small stand-in for libFuzzer so that every fuzz target also runs in the normal build.
// It feeds the corpus files first, then byte-level mutations of them (or of random bytes
// when there is no corpus) until the time budget is spent. A crash or sanitizer report
// ends the process, which fails the test.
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

namespace {

using Bytes = std::vector<uint8_t>;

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
  double seconds = 10;
  std::string corpusDir;
  uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--corpus") && i + 1 < argc) corpusDir = argv[++i];
    else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
  }
  std::vector<Bytes> corpus = ReadCorpus(corpusDir);
  for (const Bytes& b : corpus) LLVMFuzzerTestOneInput(b.data(), b.size());

  std::mt19937_64 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  unsigned long runs = corpus.size();
  Bytes input;
  while (std::chrono::steady_clock::now() < end) {
    if (!corpus.empty() && rng() % 4 != 0) {
      input = corpus[rng() % corpus.size()];
    } else {
      input.resize(rng() % 4096);
      for (auto& c : input) c = static_cast<uint8_t>(rng());
    }
    Mutate(input, rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  std::printf("fuzz: %lu executions in %.0f s (%zu corpus files)\n", runs, seconds, corpus.size());
  return 0;
}
