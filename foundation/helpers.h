#pragma once
// Small shared helpers: random numbers, the clock, map geometry, number texts, decimal-text
// counters and countdown texts. Functions returning const char* share static buffers that
// the next call overwrites: copy what you keep.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// ---- random and clock ----

// 48-bit linear congruential generator (lrand48 constants), our own so seeded runs repeat.
void M_SeedRand(uint32_t seed);  // like srand48: state = seed << 16 | 0x330E
int32_t M_NextRand48();          // next non-negative 31-bit value
// a + r mod (b - a); the result lies in [a, b); a when b <= a.
int M_Rand(int a, int b);

int64_t M_GetCurrentTime();     // milliseconds since the epoch (engine clock)
int32_t M_GetCurrentTimeSec();  // seconds since the epoch, all game timestamps use it

// The frame interval in seconds. The frame loop binds the hook to the director; without it
// the value is only kept.
void M_SetAnimationInterval(double seconds);
double M_GetAnimationInterval();
void M_SetAnimationIntervalHook(std::function<void(double)> apply);

// ---- geometry (design units, y grows upwards) ----

struct MVec2 {
  float x = 0;
  float y = 0;
};

template <class P>
concept PointLike = requires(const P& p) {
  { p.x } -> std::convertible_to<float>;
  { p.y } -> std::convertible_to<float>;
};

double M_GetDistance(double x1, double y1, double x2, double y2);
double M_GetRadianXY(float ax, float ay, float bx, float by);
double M_GetAngleXY(float ax, float ay, float bx, float by);
double M_GetAngle3XY(float cx, float cy, float px, float py, float qx, float qy);
bool M_HitEllipseXY(float cx, float cy, int rx, int ry, float px, float py);
MVec2 M_GetVelocityXY(float fx, float fy, float tx, float ty, float speed);

template <PointLike A, PointLike B>
double M_GetDistance(const A& a, const B& b) {
  return M_GetDistance(a.x, a.y, b.x, b.y);
}
// Distance between two nodes' positions (anything with getPosition()); 0 for a null node.
template <class N>
concept HasPosition = requires(const N& n) {
  { n.getPosition() } -> PointLike;
};
template <HasPosition A, HasPosition B>
double M_GetDistance(const A* a, const B* b) {
  if (!a || !b) return 0;
  return M_GetDistance(a->getPosition(), b->getPosition());
}
// Heading from a to b in radians, from +y (0 = up) towards +x (pi/2 = right).
template <PointLike A, PointLike B>
double M_GetRadian(const A& a, const B& b) {
  return M_GetRadianXY(a.x, a.y, b.x, b.y);
}
// The same heading in degrees.
template <PointLike A, PointLike B>
double M_GetAngle(const A& a, const B& b) {
  return M_GetAngleXY(a.x, a.y, b.x, b.y);
}
// Angle in degrees in [0, 360) between the rays c->p and c->q (coordinates truncated).
template <PointLike C, PointLike P, PointLike Q>
double M_GetAngle(const C& c, const P& p, const Q& q) {
  return M_GetAngle3XY(c.x, c.y, p.x, p.y, q.x, q.y);
}
template <PointLike A, PointLike B>
bool M_IsEqualPoint(const A& a, const B& b) {
  return a.x == b.x && a.y == b.y;
}
template <PointLike C, PointLike P>
bool M_HitEllipse(const C& c, int rx, int ry, const P& p) {
  return M_HitEllipseXY(c.x, c.y, rx, ry, p.x, p.y);
}
// A vector of length speed pointing from `from` to `to`, in the caller's point type.
template <PointLike P>
P getVelocity(const P& from, const P& to, float speed) {
  MVec2 v = M_GetVelocityXY(from.x, from.y, to.x, to.y, speed);
  return P{v.x, v.y};
}

// ---- numbers to text ----

extern char m_strNum[256];
extern char __strLastSec[1024];
extern std::string __strCostNum;


const char* M_ItoA(int value);    // "%d", in m_strNum
const char* M_ItoA(long value);   // "%ld", in m_strNum
const char* M_FtoA(float value);  // "%.2f", in m_strNum
int M_AtoI(const char* text);     // leading decimal integer, 0 when none (or null)
long M_AtoL(const char* text);
float M_AtoF(const char* text);
// Thousands groups: 1234567 -> "1,234,567", -1234 -> "-1,234".
const char* M_ItoCost(int value);   // private 512-byte buffer
const char* M_ItoCost(long value);  // m_strNum
const char* M_GetFinanceNum(int value);  // __strCostNum

// ---- decimal-text counters (some player counters are kept as decimal text) ----
// Writes never pass size bytes; a sum that leaves the type's range is held at its limit.
void M_Set_AtoI(char* text, size_t size, int value);
void M_Add_AtoI(char* text, size_t size, int value);
void M_Add_AtoL(char* text, size_t size, long value);
template <size_t N>
void M_Set_AtoI(char (&text)[N], int value) { M_Set_AtoI(text, N, value); }
template <size_t N>
void M_Add_AtoI(char (&text)[N], int value) { M_Add_AtoI(text, N, value); }
template <size_t N>
void M_Add_AtoL(char (&text)[N], long value) { M_Add_AtoL(text, N, value); }

// ---- countdown texts (86400 seconds a day), in __strLastSec ----
const char* M_GetTimeString(int seconds);     // "00:00:00", "D-%d" or hh:mm:ss
const char* M_GetTimeString2(int seconds);    // "00:00", "D-%d", "%dh" or mm:ss
const char* M_GetTimeStringMin(int seconds);  // "D-%d" or hh:mm
