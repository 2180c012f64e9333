#pragma once
// Wall-clock time with a settable offset, so tests and scripted play can move time.
#include <cstdint>

namespace engine {

class Clock {
 public:
  // Milliseconds since the epoch: the system clock plus the offset.
  static int64_t nowMs();
  static void setOffsetMs(int64_t offset);
  static void advanceMs(int64_t delta);
  static int64_t offsetMs();
};

}  // namespace engine
