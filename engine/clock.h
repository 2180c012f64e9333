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
  // Holds the system clock where it is now (tests whose checks span a second boundary);
  // the offset still moves time. Off again with false.
  static void freeze(bool frozen);
};

}  // namespace engine
