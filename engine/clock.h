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
  // Holds the system clock where it is now (tests whose checks span a second boundary), or
  // where it is held already; the offset still moves time. Off again with false.
  static void freeze(bool frozen);
  // Holds the clock at exactly ms (plus the offset), whatever the system clock reads: a run
  // that starts here reads the same times every time. 0 lets the system clock run again.
  static void holdAt(int64_t ms);
  // With frames on, a held clock moves by each frame's interval (Director::stepFrame), as the
  // system clock would for a player; off, only the offset moves it.
  static void advanceWithFrames(bool on);
  static void frameStepped(double seconds);  // called by the director once per frame
};

}  // namespace engine
