/*
 * Moves a ship's picture over the world map by the clock. After create has built the node, each
 * frame's update calls updatePosition, which looks the voyage up again and passes its ports,
 * arrival times and elapsed seconds to VoyagePoint. That picks the leg under way and how much of
 * it is done, and PointAlong turns this share into a point and a heading on the leg's sail path.
 * The marker stores no progress of its own, only the keys for finding the voyage.
 */
#include "screens/world/world_ship_marker.h"

#include <cmath>

#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "world/map_point.h"
#include "world/sail_path.h"
#include "world/world_port.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// The voyage this marker follows, or null once it is gone.
const clSailingShipData* findVoyage(int kind, int id, int fromPort, const std::vector<int>& route) {
  // Kind 0 is found by id alone. Other kinds are first matched on start port and last route port
  // too, and only if that finds nothing by id alone.
  if (kind == 0) return GetSailingShipData(kind, id);
  const int finish = route.empty() ? 0 : route.back();
  if (const clSailingShipData* v = GetSailingShipData(kind, id, fromPort, finish)) return v;
  return GetSailingShipData(kind, id);
}

}  // namespace

RefPtr<WorldShipMarker> WorldShipMarker::create(int kind, int id, int fromPort,
                                                const std::vector<int>& route) {
  RefPtr<WorldShipMarker> m(new WorldShipMarker());
  if (!m->init()) return nullptr;
  m->kind_ = kind;
  m->id_ = id;
  m->fromPort_ = fromPort;
  m->route_ = route;
  const _SHIPDATA* ship = kind == 0 ? GetMyShip(id) : GetShipData(id);
  std::string frame = "top_default.png";
  if (ship) {
    if (ship->imageWidth > 0) m->sizeValue_ = ship->imageWidth;
    const std::string own = std::string("top_") + ship->image;
    if (engine::SpriteFrameCache::instance().hasSpriteFrame(own)) frame = own;
  }
  RefPtr<engine::Sprite> picture = engine::Sprite::createWithSpriteFrameName(frame);
  // The picture has tag 0, by which updatePosition finds it to turn it. The ring below has tag 1,
  // so it keeps its angle while the ship turns.
  if (picture) m->addChild(picture, 0, 0);
  // The player's own ships carry a ring so they stand out from the rivals.
  if (kind == 0) {
    if (RefPtr<engine::Sprite> ring = engine::Sprite::createWithSpriteFrameName("map_ship_own.png")) {
      ring->setScale(4.0f);
      ring->setOpacity(200);
      m->addChild(ring, -1, 1);
    }
  }
  // The start port comes first because updatePosition leaves the position alone when it finds no
  // voyage or path.
  if (const _PORTPOS* p = GetWorldPortData(fromPort)) m->setPosition(Vec2(p->x, p->y));
  m->updatePosition();
  m->scheduleUpdate();
  return m;
}

void WorldShipMarker::update(float) { updatePosition(); }

bool WorldShipMarker::updatePosition() {
  const clSailingShipData* v = findVoyage(kind_, id_, fromPort_, route_);
  if (!v) return false;
  const double elapsed = double(M_GetCurrentTimeSec()) - v->startTime;
  std::vector<int> ports(v->ports.begin(), v->ports.end());
  std::vector<int> arrive(v->arriveSeconds.begin(), v->arriveSeconds.end());
  Vec2 at;
  float heading = 0;
  if (!VoyagePoint(v->startPortId, ports, arrive, elapsed, &at, &heading)) return false;
  setPosition(at);
  if (Node* picture = getChildByTag(0)) picture->setRotation(heading);
  return true;
}

Vec2 WorldShipMarker::PointAlong(const std::vector<MPoint>& points, float share, float* heading) {
  if (points.empty()) return Vec2();
  std::vector<Vec2> line;
  line.reserve(points.size());
  line.emplace_back(points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) {
    // Each x is compared with the previous unrolled x, so shifts carry over to later points. With
    // a width of 1000 and a wrap distance of 500, 990 followed by 10 becomes 990 followed by 1010,
    // a step of 20 instead of 980.
    float x = points[i].x;
    const float px = line.back().x;
    // A segment longer than the wrap distance goes the short way, over the edge.
    while (x - px > kMapWrapDistance) x -= kMapWidth;
    while (px - x > kMapWrapDistance) x += kMapWidth;
    line.emplace_back(x, points[i].y);
  }
  float total = 0;
  for (size_t i = 1; i < line.size(); ++i) total += line[i].distance(line[i - 1]);
  // Without any length there is no direction, so *heading keeps the caller's value.
  if (line.size() == 1 || total <= 0) return line[0];
  float want = std::fmax(0.0f, std::fmin(1.0f, share)) * total;
  for (size_t i = 1; i < line.size(); ++i) {
    const float seg = line[i].distance(line[i - 1]);
    // Whole segments are used up until the rest falls inside one. For lengths 30 and 70 and share
    // 0.5, want is 50, then 20, which is 20/70 of the second segment. The last segment also takes
    // any rounding remainder.
    if (want <= seg || i + 1 == line.size()) {
      const Vec2 d = line[i] - line[i - 1];
      // With x before y the angle is measured from the +y axis towards +x, so a segment along +x
      // gives 90.
      if (heading && seg > 0) *heading = std::atan2(d.x, d.y) * 180.0f / float(M_PI);
      const float t = seg > 0 ? std::fmin(1.0f, want / seg) : 1.0f;
      return line[i - 1] + d * t;
    }
    want -= seg;
  }
  return line.back();
}

bool WorldShipMarker::VoyagePoint(int startPort, const std::vector<int>& ports,
                                  const std::vector<int>& arriveSeconds, double elapsed, Vec2* at,
                                  float* heading) {
  if (ports.empty() || arriveSeconds.size() != ports.size()) return false;
  // Arrival times count from the voyage's start, not from each leg's. With arrivals {100, 250} and
  // 150 elapsed, leg is 1, begin 100, span 150 and share 1/3. After the last arrival the last leg
  // stays chosen and PointAlong clamps the share to its end.
  size_t leg = 0;
  while (leg + 1 < ports.size() && elapsed >= arriveSeconds[leg]) ++leg;
  const int from = leg == 0 ? startPort : ports[leg - 1];
  const int to = ports[leg];
  const double begin = leg == 0 ? 0 : arriveSeconds[leg - 1];
  const double span = arriveSeconds[leg] - begin;
  const double share = span > 0 ? (elapsed - begin) / span : 1.0;
  const clSailPath* path = GetSailPath(from, to);
  if (!path || path->points.empty()) return false;
  float h = 0;
  Vec2 p = PointAlong(path->points, float(share), &h);
  // Keep the marker on the copy's own span so that both copies together cover the seam.
  if (p.x < 0) p.x += kMapWidth;
  if (p.x >= kMapWidth) p.x -= kMapWidth;
  if (at) *at = p;
  if (heading) *heading = h;
  return true;
}
