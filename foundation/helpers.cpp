// Random numbers, clock, map geometry, number texts and countdowns.
#include "foundation/helpers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "engine/clock.h"

// Turns seeds, times, points and counters into numbers and display text, over global state: the
// generator, the frame interval with its hook, and the text buffers. Headings flow from
// M_GetRadianXY through M_GetAngleXY into M_GetVelocityXY, so a new zero direction or sign in one
// reaches the others. Grouped numbers share FormatCost and countdowns share AppendTwoDigits, while
// the callers pick the buffer. Two texts from one buffer cannot be held at once, and nothing here
// locks.
char m_strNum[256];
char __strLastSec[1024];
std::string __strCostNum;

// ---- random ----

namespace {

constexpr uint64_t kRandA = 0x5DEECE66Dull;
constexpr uint64_t kRandC = 0xB;
constexpr uint64_t kRandMask = (1ull << 48) - 1;
// The same state M_SeedRand(0x1234ABCD) sets, so a run that never seeds still draws a fixed
// sequence.
uint64_t s_randState = 0x1234ABCD330Eull;  // the state of an unseeded lrand48

}  // namespace

void M_SeedRand(uint32_t seed) { s_randState = (static_cast<uint64_t>(seed) << 16) | 0x330E; }

int32_t M_NextRand48() {
  // The product may wrap at 64 bits, which leaves the low 48 correct, and the mask keeps just
  // those.
  s_randState = (kRandA * s_randState + kRandC) & kRandMask;
  return static_cast<int32_t>(s_randState >> 17);
}

int M_Rand(int a, int b) {
  // Widened first because b - a can exceed an int. With a = 5 and b = 8, a draw of 10 gives 5 + 10
  // % 3 = 6. An empty or reversed range becomes 1, which gives a and still uses up one draw.
  int64_t range = static_cast<int64_t>(b) - a;
  if (range <= 0) range = 1;
  return static_cast<int>(a + M_NextRand48() % range);
}

// ---- clock ----

int64_t M_GetCurrentTime() { return engine::Clock::nowMs(); }

int32_t M_GetCurrentTimeSec() { return static_cast<int32_t>(M_GetCurrentTime() / 1000); }

namespace {
double s_animationInterval = 1.0 / 30;
std::function<void(double)> s_applyAnimationInterval;
}  // namespace

void M_SetAnimationInterval(double seconds) {
  s_animationInterval = seconds;
  if (s_applyAnimationInterval) s_applyAnimationInterval(seconds);
}

double M_GetAnimationInterval() { return s_animationInterval; }

void M_SetAnimationIntervalHook(std::function<void(double)> apply) {
  s_applyAnimationInterval = std::move(apply);
  // Applied at once, so an interval set before the hook was bound is not lost. An empty function
  // unbinds the hook.
  if (s_applyAnimationInterval) s_applyAnimationInterval(s_animationInterval);
}

// ---- geometry ----

double M_GetDistance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

double M_GetRadianXY(float ax, float ay, float bx, float by) {
  // The x difference goes first, which moves the zero direction from +x to +y: from (0, 0) to (1,
  // 0) is atan2(1, 0), or pi/2. Equal points give 0.
  return std::atan2(static_cast<double>(bx) - ax, static_cast<double>(by) - ay);
}

double M_GetAngleXY(float ax, float ay, float bx, float by) {
  return M_GetRadianXY(ax, ay, bx, by) * 180.0 / std::numbers::pi;
}

double M_GetAngle3XY(float cx, float cy, float px, float py, float qx, float qy) {
  constexpr double kPi = 3.141592654;
  const double ux = std::trunc(px) - std::trunc(cx), uy = std::trunc(py) - std::trunc(cy);
  const double vx = std::trunc(qx) - std::trunc(cx), vy = std::trunc(qy) - std::trunc(cy);
  const double lengths = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
  // A ray of length zero has no direction; rounding can push the cosine just past +-1.
  if (!(lengths > 0)) return 0;
  double cosine = (ux * vx + uy * vy) / lengths;
  cosine = cosine > 1 ? 1 : (cosine < -1 ? -1 : cosine);
  double angle = std::acos(cosine) * 180.0 / kPi;
  // acos gives only 0 to 180, so the cross product picks the side. Around (0, 0), from (0, 1) to
  // (1, 0) it is -1 and the angle stays 90; with the points swapped it is 1 and the result is 270.
  // Angles thus run clockwise from p to q.
  if (ux * vy - uy * vx > 0) angle = 360.0 - angle;
  return angle >= 360.0 ? 0.0 : angle;
}

bool M_HitEllipseXY(float cx, float cy, int rx, int ry, float px, float py) {
  if (rx == 0 || ry == 0) return false;  // a flat ellipse holds no touch
  const float dx = px - cx;
  const float dy = py - cy;
  const float frx = static_cast<float>(rx), fry = static_cast<float>(ry);
  // The edge counts as a hit. With radii 4 and 2, an offset of (2, 1) gives 0.25 + 0.25 = 0.5,
  // inside.
  return dx * dx / (frx * frx) + dy * dy / (fry * fry) <= 1.0f;
}

MVec2 M_GetVelocityXY(float fx, float fy, float tx, float ty, float speed) {
  // The heading runs clockwise and the rotation counter-clockwise, hence the minus. A heading of
  // 90 gives about (speed, 0). Equal points have heading 0, so they give (0, speed) and not a zero
  // vector.
  const double r = -M_GetAngleXY(fx, fy, tx, ty) * 0.017453292;
  // (0, 1) rotated counter-clockwise by r
  return MVec2{static_cast<float>(-std::sin(r) * speed), static_cast<float>(std::cos(r) * speed)};
}

// ---- numbers to text ----

const char* M_ItoA(int value) {
  std::snprintf(m_strNum, sizeof m_strNum, "%d", value);
  return m_strNum;
}

const char* M_ItoA(long value) {
  std::snprintf(m_strNum, sizeof m_strNum, "%ld", value);
  return m_strNum;
}

const char* M_FtoA(float value) {
  std::snprintf(m_strNum, sizeof m_strNum, "%.2f", static_cast<double>(value));
  return m_strNum;
}

int M_AtoI(const char* text) {
  if (!text) return 0;
  long v = std::strtol(text, nullptr, 10);
  // Where long is wider than int, strtol can return more than an int holds, so the value is
  // clamped.
  return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

long M_AtoL(const char* text) { return text ? std::strtol(text, nullptr, 10) : 0; }

float M_AtoF(const char* text) { return text ? std::strtof(text, nullptr) : 0.0f; }

namespace {

// Groups of three digits from the right; the magnitude is taken unsigned so that the most
// negative value is written correctly.
void FormatCost(long long value, char* out, size_t size) {
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%llu", magnitude);
  size_t at = 0;
  auto put = [&](char c) {
    // One byte is kept back for the terminator; characters that do not fit are dropped.
    if (at + 1 < size) out[at++] = c;
  };
  if (value < 0) put('-');
  // Length of the first group, 1 to 3. Seven digits give 1, with commas before indexes 1 and 4;
  // six digits give 3, with one comma before index 3.
  const int head = (n - 1) % 3 + 1;
  for (int i = 0; i < n; ++i) {
    if (i >= head && (i - head) % 3 == 0) put(',');
    put(digits[i]);
  }
  out[at] = '\0';
}

}  // namespace

const char* M_ItoCost(int value) {
  static char buffer[512];
  FormatCost(value, buffer, sizeof buffer);
  return buffer;
}

const char* M_ItoCost(long value) {
  FormatCost(value, m_strNum, sizeof m_strNum);
  return m_strNum;
}

const char* M_GetFinanceNum(int value) {
  char buffer[32];
  FormatCost(value, buffer, sizeof buffer);
  __strCostNum = buffer;
  return __strCostNum.c_str();
}

// ---- decimal-text counters ----

void M_Set_AtoI(char* text, size_t size, int value) {
  if (text && size > 0) std::snprintf(text, size, "%d", value);
}

void M_Add_AtoI(char* text, size_t size, int value) {
  if (!text || size == 0) return;
  int sum;
  // A sum overflows only when both parts have the same sign, so the sign of value tells which
  // limit was passed.
  if (__builtin_add_overflow(M_AtoI(text), value, &sum)) sum = value > 0 ? INT_MAX : INT_MIN;
  std::snprintf(text, size, "%d", sum);
}

void M_Add_AtoL(char* text, size_t size, long value) {
  if (!text || size == 0) return;
  long sum;
  if (__builtin_add_overflow(M_AtoL(text), value, &sum)) sum = value > 0 ? LONG_MAX : LONG_MIN;
  std::snprintf(text, size, "%ld", sum);
}

// ---- countdown texts ----

namespace {

constexpr int kDay = 86400;

// "0%d" below 10, "%d" otherwise.
void AppendTwoDigits(char* out, size_t size, int value, bool colonFirst) {
  // Appends at the current end, so callers must terminate the buffer before the first part.
  size_t len = std::strlen(out);
  std::snprintf(out + len, size - len, value < 10 ? "%s0%d" : "%s%d", colonFirst ? ":" : "", value);
}

}  // namespace

const char* M_GetTimeString(int seconds) {
  char* out = __strLastSec;
  const size_t size = sizeof __strLastSec;
  if (seconds <= 0) {
    std::snprintf(out, size, "00:00:00");
  } else if (seconds >= kDay) {
    // Whole days, rounded down: 90000 seconds read D-1.
    std::snprintf(out, size, "D-%d", seconds / kDay);
  } else {
    out[0] = '\0';
    AppendTwoDigits(out, size, seconds / 3600, false);
    AppendTwoDigits(out, size, seconds % 3600 / 60, true);
    AppendTwoDigits(out, size, seconds % 60, true);
  }
  return out;
}

const char* M_GetTimeString2(int seconds) {
  char* out = __strLastSec;
  const size_t size = sizeof __strLastSec;
  if (seconds <= 0) {
    std::snprintf(out, size, "00:00");
  } else if (seconds >= kDay) {
    std::snprintf(out, size, "D-%d", seconds / kDay);
  } else if (seconds >= 3600) {
    // Minutes are dropped here, so 7199 seconds read 1h.
    std::snprintf(out, size, "%dh", seconds / 3600);
  } else {
    out[0] = '\0';
    AppendTwoDigits(out, size, seconds / 60, false);
    AppendTwoDigits(out, size, seconds % 60, true);
  }
  return out;
}

// Negative input reads as no time left.
const char* M_GetTimeStringMin(int seconds) {
  char* out = __strLastSec;
  const size_t size = sizeof __strLastSec;
  if (seconds < 0) seconds = 0;
  if (seconds >= kDay) {
    std::snprintf(out, size, "D-%d", seconds / kDay);
  } else {
    out[0] = '\0';
    AppendTwoDigits(out, size, seconds / 3600, false);
    // Seconds are dropped, so the last 59 read 00:00.
    AppendTwoDigits(out, size, seconds % 3600 / 60, true);
  }
  return out;
}
