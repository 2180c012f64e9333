// Every test starts on the same instant: the game clock is held at noon UTC of a fixed day
// before each test and then moves only by the frames the test steps (1/30 s each, as in the
// game) and by what the test moves it itself. So no test reads the time of day it happens to
// run at, and none sees a second go by between two readings because the machine was slow.
// Tests of the clock itself let it run again.
#include <gtest/gtest.h>

#include "engine/clock.h"

namespace {

constexpr int64_t kTestEpochMs = 1773144000000;  // 2026-03-10 12:00:00 UTC, a Tuesday

class HoldTheClock : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    engine::Clock::setOffsetMs(0);
    engine::Clock::advanceWithFrames(true);
    engine::Clock::holdAt(kTestEpochMs);
  }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new HoldTheClock);
  return true;
}();

}  // namespace
