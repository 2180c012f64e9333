#include "engine/clock.h"

#include <atomic>
#include <chrono>

namespace engine {
namespace {

// Atomic, so any thread may read the time while a test or a script moves it.
std::atomic<int64_t> g_offsetMs{0};

}  // namespace

int64_t Clock::nowMs() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() +
         g_offsetMs.load(std::memory_order_relaxed);
}

void Clock::setOffsetMs(int64_t offset) { g_offsetMs.store(offset, std::memory_order_relaxed); }

void Clock::advanceMs(int64_t delta) { g_offsetMs.fetch_add(delta, std::memory_order_relaxed); }

int64_t Clock::offsetMs() { return g_offsetMs.load(std::memory_order_relaxed); }

}  // namespace engine
