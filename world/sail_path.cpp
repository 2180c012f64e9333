#include "world/sail_path.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "foundation/helpers.h"

namespace {

// The way round the seam is 3796 - d. A segment longer than the map is wide would make that
// negative; such a segment goes round with its full vertical extent instead.
float WrapLength(float d, double dx, double dy) {
  if (d <= kMapWrapDistance) return d;
  if (d <= kMapWidth) return kMapWidth - d;
  const double across = kMapWidth - std::fabs(dx);
  return static_cast<float>(std::sqrt(across * across + dy * dy));
}

}  // namespace

float GetSailSegmentLength(MPoint a, MPoint b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return WrapLength(static_cast<float>(std::sqrt(dx * dx + dy * dy)), dx, dy);
}

clSailPath* clSailPath::create() { return new clSailPath(); }

void clSailPath::retain() { ++refs_; }

void clSailPath::release() {
  assert(refs_ > 0);
  if (--refs_ == 0) delete this;
}

clSailPath* clSailPath::clone() const {
  clSailPath* copy = create();
  copy->from = from;
  copy->to = to;
  copy->total = total;
  copy->miles = miles;
  copy->km = km;
  copy->last = last;
  copy->points = points;
  return copy;
}

void clSailPath::setTotal(float units) {
  total = units;
  miles = total * kMilesPerUnit;
  km = static_cast<float>(static_cast<double>(miles) * kKmPerMile);
}

void clSailPath::addPoint(MPoint p) {
  points.push_back(p);
  if (!IsNoMPoint(last)) setTotal(total + GetSailSegmentLength(last, p));
  last = p;
}

void clSailPath::updatePoints() {
  float sum = 0;
  last = MPoint{};
  for (const MPoint& p : points) {
    // A (0, 0) point also leaves the following segment uncounted.
    if (!IsNoMPoint(last)) sum += GetSailSegmentLength(last, p);
    last = p;
  }
  setTotal(sum);
}

namespace {

// Distance from p to q with q moved across the map's edge when that is the shorter way.
float WrappedDistance(MPoint p, MPoint q, MPoint* moved) {
  const float dx = q.x - p.x;
  const float dy = q.y - p.y;
  float d = std::sqrt(dx * dx + dy * dy);
  *moved = q;
  if (d > kMapWrapDistance) {
    d = WrapLength(d, dx, dy);
    moved->x = q.x <= 1500.0f ? q.x + kMapWidth : q.x - kMapWidth;
  }
  return d;
}

}  // namespace

void clSailPath::insertPoint(MPoint p) {
  bool found = false;
  float best = 0;
  int position = -1;
  for (int i = 1; i < pointCount(); ++i) {
    MPoint a2, b2;
    const float dB = WrappedDistance(p, points[i], &b2);
    const float dA = WrappedDistance(p, points[i - 1], &a2);
    const float sum = dA + dB;
    if (found && !(sum < best)) continue;
    // On top of a segment end the angle is undefined (0 here), so such a point never fits.
    const double angle = M_GetAngle(p, b2, a2);
    if (angle > 60.0 && angle < 300.0) {
      found = true;
      best = sum;
      position = i;
    }
  }
  if (position < 0) return;
  points.insert(points.begin() + position, p);
  updatePoints();
}

void clSailPath::removePoint(MPoint p) {
  std::erase_if(points, [&](const MPoint& q) { return IsSameMPoint(q, p); });
  updatePoints();
}

void clSailPath::movePoint(int i, MPoint p) {
  if (i < 0 || i >= pointCount()) return;
  points[i] = p;
  updatePoints();
}

MPoint clSailPath::getPoint(int i) const {
  return i >= 0 && i < pointCount() ? points[i] : MPoint{};
}

SailPathRef SailPathRef::adopt(clSailPath* path) {
  SailPathRef ref;
  ref.p_ = path;
  return ref;
}

SailPathRef::SailPathRef(const SailPathRef& o) : p_(o.p_) {
  if (p_) p_->retain();
}

SailPathRef::SailPathRef(SailPathRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }

SailPathRef& SailPathRef::operator=(SailPathRef o) noexcept {
  std::swap(p_, o.p_);
  return *this;
}

SailPathRef::~SailPathRef() {
  if (p_) p_->release();
}
