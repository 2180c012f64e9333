#include "engine/clock.h"

#include <atomic>
#include <chrono>

namespace engine {
namespace {

// Atomic, so any thread may read the time while a test or a script moves it.
std::atomic<int64_t> g_offsetMs{0};
std::atomic<int64_t> g_frozenMs{0};  // 0: the system clock runs
std::atomic<bool> g_withFrames{false};
double g_frameCarryMs = 0;  // fractions of a millisecond the frames have moved so far

}  // namespace

namespace {

int64_t systemMs() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

}  // namespace

int64_t Clock::nowMs() {
  const int64_t frozen = g_frozenMs.load(std::memory_order_relaxed);
  return (frozen ? frozen : systemMs()) + g_offsetMs.load(std::memory_order_relaxed);
}

void Clock::freeze(bool frozen) {
  if (!frozen) g_frozenMs.store(0, std::memory_order_relaxed);
  else if (g_frozenMs.load(std::memory_order_relaxed) == 0) g_frozenMs.store(systemMs(), std::memory_order_relaxed);
}

void Clock::holdAt(int64_t ms) {
  g_frozenMs.store(ms, std::memory_order_relaxed);
  g_frameCarryMs = 0;
}

void Clock::advanceWithFrames(bool on) { g_withFrames.store(on, std::memory_order_relaxed); }

void Clock::frameStepped(double seconds) {
  if (!g_withFrames.load(std::memory_order_relaxed) || g_frozenMs.load(std::memory_order_relaxed) == 0) return;
  g_frameCarryMs += seconds * 1000.0;
  const auto whole = static_cast<int64_t>(g_frameCarryMs);
  g_frameCarryMs -= static_cast<double>(whole);
  g_frozenMs.fetch_add(whole, std::memory_order_relaxed);
}

void Clock::setOffsetMs(int64_t offset) { g_offsetMs.store(offset, std::memory_order_relaxed); }

void Clock::advanceMs(int64_t delta) { g_offsetMs.fetch_add(delta, std::memory_order_relaxed); }

int64_t Clock::offsetMs() { return g_offsetMs.load(std::memory_order_relaxed); }

}  // namespace engine
