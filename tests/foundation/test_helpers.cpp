// Number texts, countdowns, geometry, the random generator and the clock.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/geometry.h"
#include "foundation/helpers.h"

namespace {

// Offers just getPosition, which is all that the pointer form of M_GetDistance asks of a node, so
// no engine node has to be built.
struct FakeNode {
  engine::Vec2 position;
  engine::Vec2 getPosition() const { return position; }
};

// Commas are placed every three digits from the right, and the minus sign doesn't count as a
// digit: -123 has no comma, while -1234 has one.
TEST(Helpers, ThousandsGroups) {
  struct Case {
    long value;
    const char* text;
  } cases[] = {
      {0, "0"},          {5, "5"},           {999, "999"},       {1000, "1,000"},
      {1234, "1,234"},   {123456, "123,456"}, {1000000, "1,000,000"},
      {-123, "-123"},    {-1234, "-1,234"},  {-1234567, "-1,234,567"},
      {INT_MAX, "2,147,483,647"}, {INT_MIN, "-2,147,483,648"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(M_ItoCost(static_cast<int>(c.value)), c.text);
    EXPECT_STREQ(M_ItoCost(c.value), c.text);
    EXPECT_STREQ(M_GetFinanceNum(static_cast<int>(c.value)), c.text);
  }
  // The magnitude of LONG_MIN doesn't fit in a long, so simply negating the value before
  // formatting would overflow. The same holds for INT_MIN in the table.
  EXPECT_STREQ(M_ItoCost(LONG_MIN), "-9,223,372,036,854,775,808");
  EXPECT_STREQ(M_ItoCost(1234567890123L), "1,234,567,890,123");
}

// From 86400 seconds on, all three forms give whole days rounded down: 90000 / 86400 is 1, so
// "D-1". Below that, the compact form shows minutes and seconds under an hour and then full hours
// alone, so 7199 becomes "1h". The minutes form drops the seconds, so 59 becomes "00:00". Negative
// times count as 0.
TEST(Helpers, CountdownTexts) {
  struct Case {
    int seconds;
    const char* full;     // M_GetTimeString
    const char* compact;  // M_GetTimeString2
    const char* minutes;  // M_GetTimeStringMin
  } cases[] = {
      {-5, "00:00:00", "00:00", "00:00"},       {0, "00:00:00", "00:00", "00:00"},
      {1, "00:00:01", "00:01", "00:00"},        {59, "00:00:59", "00:59", "00:00"},
      {60, "00:01:00", "01:00", "00:01"},       {3599, "00:59:59", "59:59", "00:59"},
      {3600, "01:00:00", "1h", "01:00"},        {7199, "01:59:59", "1h", "01:59"},
      {36000, "10:00:00", "10h", "10:00"},      {86399, "23:59:59", "23h", "23:59"},
      {86400, "D-1", "D-1", "D-1"},             {90000, "D-1", "D-1", "D-1"},
      {172800, "D-2", "D-2", "D-2"},            {INT_MAX, "D-24855", "D-24855", "D-24855"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(M_GetTimeString(c.seconds), c.full) << c.seconds;
    EXPECT_STREQ(M_GetTimeString2(c.seconds), c.compact) << c.seconds;
    EXPECT_STREQ(M_GetTimeStringMin(c.seconds), c.minutes) << c.seconds;
  }
}

// Parsing stops at the first character that doesn't belong to the number, and text with no leading
// number, or null, gives 0.
TEST(Helpers, TextToNumbersAndCounters) {
  EXPECT_EQ(M_AtoI("12abc"), 12);
  EXPECT_EQ(M_AtoI("  -3"), -3);
  EXPECT_EQ(M_AtoI("x1"), 0);
  EXPECT_EQ(M_AtoI(nullptr), 0);
  EXPECT_EQ(M_AtoL("9000000000"), 9000000000L);
  EXPECT_FLOAT_EQ(M_AtoF("2.5km"), 2.5f);
  EXPECT_STREQ(M_ItoA(-42), "-42");
  EXPECT_STREQ(M_ItoA(9000000000L), "9000000000");
  EXPECT_STREQ(M_FtoA(1.5f), "1.50");

  char gold[24] = "";
  // The counter is kept as text. It is parsed, added to and written back, and the empty start
  // value counts as 0.
  M_Add_AtoI(gold, 5);
  EXPECT_STREQ(gold, "5");
  M_Add_AtoI(gold, -12);
  EXPECT_STREQ(gold, "-7");
  M_Set_AtoI(gold, INT_MAX);
  M_Add_AtoI(gold, 1);  // held at the limit rather than turning negative
  EXPECT_STREQ(gold, "2147483647");
  M_Set_AtoI(gold, INT_MIN);
  M_Add_AtoI(gold, -1);
  EXPECT_STREQ(gold, "-2147483648");
  M_Set_AtoI(gold, 0);
  // The sum goes beyond the int range, so the long variant must not stop at the int limit.
  M_Add_AtoL(gold, 9000000000L);
  EXPECT_STREQ(gold, "9000000000");

  // Four bytes hold three digits and the terminator, so 123456 is cut to "123".
  char small[4] = "";
  M_Set_AtoI(small, 123456);  // cut, never written past the end
  EXPECT_STREQ(small, "123");
}

// Angles here are headings: 0 points along +y and they grow clockwise, so +x is 90 and -x is -90.
// Two equal points give 0.
TEST(Helpers, HeadingsAndAngles) {
  const MVec2 o{0, 0};
  struct Case {
    MVec2 to;
    double degrees;
  } headings[] = {{{0, 1}, 0}, {{1, 0}, 90}, {{0, -1}, 180}, {{-1, 0}, -90}, {{1, 1}, 45}, {{0, 0}, 0}};
  for (const auto& c : headings) {
    EXPECT_NEAR(M_GetAngle(o, c.to), c.degrees, 1e-9) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(M_GetRadian(o, c.to), c.degrees * std::numbers::pi / 180, 1e-9);
  }
  // works with the engine's point type as well
  EXPECT_NEAR(M_GetAngle(engine::Vec2{1, 1}, engine::Vec2{2, 1}), 90, 1e-9);

  // With three points the result is the clockwise turn from p to q around c, brought into the
  // range from 0 up to 360. In the first row p has heading 90 and q heading 0, so -90 becomes 270.
  // The fractional row truncates to the same three points and gives the same answer.
  struct Case3 {
    MVec2 c, p, q;
    double degrees;
  } between[] = {
      {{0, 0}, {1, 0}, {0, 1}, 270},     // q lies counter-clockwise of p
      {{0, 0}, {0, 1}, {1, 0}, 90},
      {{0, 0}, {5, 0}, {2, 0}, 0},
      {{0, 0}, {1, 0}, {-3, 0}, 180},
      {{0.9f, 0.9f}, {1.9f, 0.2f}, {0.1f, 1.5f}, 270},  // coordinates are truncated first
      {{10, 10}, {10, 10}, {20, 10}, 0},                // a ray of length zero
  };
  for (const auto& c : between) EXPECT_NEAR(M_GetAngle(c.c, c.p, c.q), c.degrees, 1e-6);
}

TEST(Helpers, DistancesEllipsesAndVelocity) {
  EXPECT_DOUBLE_EQ(M_GetDistance(0.0, 0.0, 3.0, 4.0), 5.0);
  EXPECT_DOUBLE_EQ(M_GetDistance(MVec2{1, 1}, MVec2{4, 5}), 5.0);
  const FakeNode a{{10, 10}}, b{{13, 14}};
  EXPECT_DOUBLE_EQ(M_GetDistance(&a, &b), 5.0);
  // A null node gives distance 0 instead of being read. The cast supplies the type that a bare
  // nullptr lacks.
  EXPECT_DOUBLE_EQ(M_GetDistance(&a, static_cast<const FakeNode*>(nullptr)), 0.0);
  EXPECT_TRUE(M_IsEqualPoint(MVec2{1.5f, 2}, MVec2{1.5f, 2}));
  // Points are compared exactly, with no tolerance, so a difference of 0.0001 is enough.
  EXPECT_FALSE(M_IsEqualPoint(MVec2{1.5f, 2}, MVec2{1.5f, 2.0001f}));

  const MVec2 c{100, 50};
  // A point is inside when (dx/rx)² + (dy/ry)² is at most 1, so the rim counts as a hit. For {107,
  // 54} the sum is 0.49 + 0.64 = 1.13, a miss. A zero radius never hits, even at the center, and
  // negative radii act like positive ones because they are squared.
  struct Case {
    MVec2 p;
    int rx, ry;
    bool hit;
  } ellipses[] = {
      {{110, 50}, 10, 5, true},  {{100, 56}, 10, 5, false}, {{100, 55}, 10, 5, true},
      {{107, 54}, 10, 5, false}, {{90, 50}, 10, 5, true},   {{100, 50}, 0, 5, false},
      {{100, 50}, -10, -5, true},
  };
  for (const auto& e : ellipses)
    EXPECT_EQ(M_HitEllipse(c, e.rx, e.ry, e.p), e.hit) << e.p.x << "," << e.p.y;

  // The velocity is the direction to the target scaled to the given speed, whatever the distance:
  // {0, -5} at speed 2 gives {0, -2}.
  struct VCase {
    MVec2 to;
    float speed;
    MVec2 v;
  } velocities[] = {{{10, 0}, 2, {2, 0}}, {{0, -5}, 2, {0, -2}}, {{3, 4}, 5, {3, 4}}, {{-1, 1}, 1, {-0.70710678f, 0.70710678f}}};
  for (const auto& c : velocities) {
    MVec2 v = getVelocity(MVec2{0, 0}, c.to, c.speed);
    EXPECT_NEAR(v.x, c.v.x, 1e-5);
    EXPECT_NEAR(v.y, c.v.y, 1e-5);
  }
}

// The upper bound is excluded, so M_Rand(1, 5) yields the four values 1 to 4. If the bounds are
// equal or reversed, the first one is returned.
TEST(Helpers, RandomStaysInRangeAndMatchesTheLrand48Family) {
  M_SeedRand(12345);
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    const int r = M_Rand(1, 5);
    ASSERT_GE(r, 1);
    ASSERT_LT(r, 5);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(M_Rand(3, 3), 3);
  EXPECT_EQ(M_Rand(5, 2), 5);
  // The span of this range is 4294967295, which doesn't fit in an int.
  EXPECT_GE(M_Rand(INT_MIN, INT_MAX), INT_MIN);

  // The same seed gives the same run, and the run is the standard generator's.
  ::srand48(987654321);
  // Both generators get the same seed but keep separate states. If they shared one, the
  // alternating calls below would take turns on a single sequence and disagree.
  M_SeedRand(987654321);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) {
    const int32_t ours = M_NextRand48();
    EXPECT_EQ(ours, static_cast<int32_t>(::lrand48())) << i;
    // M_Rand uses up one number of the sequence, so the library generator is advanced by one as
    // well to stay in step for the next comparison.
    first.push_back(M_Rand(0, 1000));
    ::lrand48();
  }
  M_SeedRand(987654321);
  for (int i = 0; i < 50; ++i) {
    // The replay has to repeat the same pattern of calls, because skipping this draw would shift
    // the values that M_Rand gets.
    M_NextRand48();
    EXPECT_EQ(M_Rand(0, 1000), first[static_cast<size_t>(i)]);
  }
}

TEST(Helpers, ClockFollowsTheEngineClock) {
  engine::Clock::setOffsetMs(0);
  const int32_t now = M_GetCurrentTimeSec();
  // The offset is in milliseconds and amounts to one day. The difference may be 86401 because a
  // second can tick over between the two readings.
  engine::Clock::setOffsetMs(86400 * 1000LL);
  const int32_t later = M_GetCurrentTimeSec();
  EXPECT_GE(later - now, 86400);
  EXPECT_LE(later - now, 86401);
  EXPECT_EQ(M_GetCurrentTime() / 1000, M_GetCurrentTimeSec());
  engine::Clock::setOffsetMs(0);

  double applied = 0;
  M_SetAnimationIntervalHook([&](double s) { applied = s; });
  M_SetAnimationInterval(1.0 / 60);
  EXPECT_DOUBLE_EQ(applied, 1.0 / 60);
  EXPECT_DOUBLE_EQ(M_GetAnimationInterval(), 1.0 / 60);
  // The hook holds a reference to the local variable applied, so it is removed before the interval
  // is set again and before the test returns.
  M_SetAnimationIntervalHook(nullptr);
  M_SetAnimationInterval(1.0 / 30);
}

}  // namespace
