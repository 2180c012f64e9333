#pragma once
// A point on the world map (3796 x 2500 units, wrapping east-west) and the map constants.
#include <cmath>
#include <limits>

constexpr float kMapWidth = 3796.0f;
constexpr float kMapHeight = 2500.0f;
// A straight segment longer than this goes the other way around the globe.
constexpr float kMapWrapDistance = 3000.0f;
constexpr float kMilesPerUnit = 6.0f;
constexpr double kKmPerMile = 1.609344;

struct MPoint {
  float x = 0;
  float y = 0;
};

// Equal within the single-precision epsilon on each axis.
inline bool IsSameMPoint(const MPoint& a, const MPoint& b) {
  constexpr float eps = std::numeric_limits<float>::epsilon();
  return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

// (0, 0) marks "no point" (no last point yet, a loader's placeholder).
inline bool IsNoMPoint(const MPoint& p) { return IsSameMPoint(p, MPoint{}); }
