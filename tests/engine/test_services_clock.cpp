/*
 * Checks that the wall clock is the system time plus an adjustable offset, and that freezing stops
 * the time but not the offset. The clock's state is static, so the fixture resets it around the
 * tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/clock.h"

using engine::Clock;

namespace {

int64_t systemMs() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

struct ClockTest : ::testing::Test {
  // These read the system clock itself.
  void SetUp() override {
    Clock::holdAt(0);
    Clock::setOffsetMs(0);
  }
  void TearDown() override { Clock::setOffsetMs(0); }
};

TEST_F(ClockTest, OffsetMovesTheWallClock) {
  const int64_t day = 86'400'000;
  Clock::setOffsetMs(day);
  EXPECT_EQ(Clock::offsetMs(), day);
  Clock::advanceMs(-1500);
  EXPECT_EQ(Clock::offsetMs(), day - 1500);

  int64_t before = systemMs();
  int64_t now = Clock::nowMs();
  int64_t after = systemMs();
  // The system time moves on between calls, so the result is bracketed by a reading before and one
  // after instead of compared exactly.
  EXPECT_GE(now, before + day - 1500);
  EXPECT_LE(now, after + day - 1500);

  Clock::setOffsetMs(0);
  EXPECT_LE(Clock::nowMs(), systemMs());
}

TEST_F(ClockTest, AFrozenClockStandsStillButTheOffsetStillMovesIt) {
  Clock::setOffsetMs(0);
  Clock::freeze(true);
  int64_t held = Clock::nowMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Clock::nowMs(), held);
  Clock::advanceMs(1000);
  EXPECT_EQ(Clock::nowMs(), held + 1000);
  Clock::freeze(false);
  Clock::setOffsetMs(0);
  // At least 20 ms passed during the sleep, so the released clock must have caught up.
  EXPECT_GE(Clock::nowMs(), held + 20);
}

}  // namespace
