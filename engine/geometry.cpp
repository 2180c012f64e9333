/*
 * Works out unions, overlaps and transformed bounds of rectangles, and combines and inverts
 * transforms. Rectangles are reduced to their outer edges, compared and rebuilt as origin and
 * size; the inputs are left unchanged.
 */
#include "engine/geometry.h"

#include <algorithm>

namespace engine {

Rect Rect::unionWithRect(const Rect& r) const {
  float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
  float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& r) const {
  float x0 = std::max(getMinX(), r.getMinX()), y0 = std::max(getMinY(), r.getMinY());
  float x1 = std::min(getMaxX(), r.getMaxX()), y1 = std::min(getMaxY(), r.getMaxY());
  // Touching edges end here with an empty size, although intersectsRect() counts them as meeting.
  if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

AffineTransform AffineTransform::concat(const AffineTransform& p) const {
  // Scaling by 2 concatenated with a translation of (10, 0) takes x = 3 to 6 and then to 16.
  return {p.a * a + p.c * b,           p.b * a + p.d * b,
          p.a * c + p.c * d,           p.b * c + p.d * d,
          p.a * tx + p.c * ty + p.tx,  p.b * tx + p.d * ty + p.ty};
}

AffineTransform AffineTransform::inverted() const {
  float det = determinant();
  if (det == 0) return identity();
  float k = 1.0f / det;
  return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
}

Rect AffineTransform::applyRect(const Rect& r) const {
  Vec2 p[4] = {apply(r.origin), apply(Vec2(r.getMaxX(), r.getMinY())),
               apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  // A rotation or mirroring can make another corner the outermost, so all four are compared.
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace engine
