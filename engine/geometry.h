/*
 * Supplies the vector, box, colour and matrix arithmetic, most of it as short members written in
 * place. Rect is built from a Vec2 origin and a Size, and its edge getters feed the hit and
 * overlap tests. AffineTransform carries points between coordinate spaces: concat joins two steps
 * and inverted goes back. Equality compares member by member without tolerance, so floats that
 * differ by rounding are unequal.
 */
#pragma once
// Plain value types of the 2D engine: points, sizes, rectangles, colours and affine transforms.
// Design space has y growing upwards and the origin at the bottom left.
#include <cmath>
#include <cstdint>

namespace engine {

// Serves both as a position and as an offset; which one is meant matters when choosing between
// AffineTransform's apply and applyVector.
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // s must not be zero; normalized() makes that check for its own division.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when comparing distances, provided the limit is squared too: (3, 4)
  // gives 25 for a length of 5.
  constexpr float lengthSquared() const { return x * x + y * y; }
  float distance(Vec2 o) const { return (*this - o).length(); }
  // Positive when the angle between the vectors is under 90 degrees, zero at a right angle,
  // negative beyond it.
  constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
  // Positive when o lies counter-clockwise from this vector: (1, 0) cross (0, 1) is 1, and
  // swapping them gives -1.
  constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
  // A zero vector has no direction and comes back as zero instead of being divided by its length.
  Vec2 normalized() const { float l = length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
  // Counter-clockwise rotation by radians (maths convention, y up).
  Vec2 rotated(float radians) const {
    // With a quarter turn c is about 0 and s is 1, so (1, 0) becomes about (0, 1).
    float c = std::cos(radians), s = std::sin(radians);
    return {x * c - y * s, x * s + y * c};
  }
  bool isZero() const { return x == 0 && y == 0; }
};

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  // One side at or below zero is enough, so a line with length but no height is empty.
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
};

// origin is the bottom left corner as long as the size is not negative. With a negative width the
// maximum edge falls below the minimum and containsPoint() accepts no point.
struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr bool operator==(const Rect&) const = default;

  constexpr float getMinX() const { return origin.x; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMaxY() const { return origin.y + size.height; }
  constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
  // Edges count as inside, so a tap on the border of a button hits it.
  constexpr bool containsPoint(Vec2 p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Tests for a gap on either axis and negates the answer, so shared edges count as meeting. Boxes
  // covering x from 0 to 10 and from 10 to 15 at the same height intersect here, while
  // intersection() gives them an empty size.
  constexpr bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  Rect unionWithRect(const Rect& r) const;
  Rect intersection(const Rect& r) const;  // empty size when they do not overlap
  constexpr bool isEmpty() const { return size.isEmpty(); }
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B&) const = default;
  // The constants can only be declared here, because the type is still incomplete inside its own
  // body; their values follow below.
  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Not marked explicit, so a Color3B can be passed where a Color4B is expected and becomes
  // opaque.
  constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr bool operator==(const Color4B&) const = default;
  // Drops the alpha without scaling the channels by it.
  constexpr Color3B rgb() const { return {r, g, b}; }
  static const Color4B WHITE, BLACK, TRANSPARENT;
};

// inline allows these definitions to sit in a header that several source files include.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::TRANSPARENT{0, 0, 0, 0};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  // The defaults form the identity, which is what identity() returns through empty braces. The
  // factories fill the members by position, so their order must not change.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out tx and ty, since moving the space does not alter a direction or a distance.
  constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // (*this) after `parent`: maps child space through this, then through parent.
  AffineTransform concat(const AffineTransform& parent) const;
  AffineTransform inverted() const;  // identity when singular (a zero scale)
  Rect applyRect(const Rect& r) const;  // axis-aligned bounds of the transformed rectangle
  // The factor by which areas grow; it is negative when the transform mirrors and zero when it
  // flattens the plane, which is the case inverted() cannot undo.
  constexpr float determinant() const { return a * d - b * c; }
  constexpr bool operator==(const AffineTransform&) const = default;
};

// Degrees to radians and back, in single precision.
constexpr float kDegToRad = 0.017453292f;
// Both factors are rounded, so converting there and back may not return exactly the same float.
constexpr float kRadToDeg = 57.29577951f;

}  // namespace engine
