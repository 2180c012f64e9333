/*
 * Works out where a wrapping map stands and at what scale, keeping no state between calls. A pinch
 * is read from the touches, turned into a scale and then applied about a point; wrapping and
 * clamping are a separate step for the caller.
 */
#include "screens/map/map_view.h"

#include <algorithm>
#include <cassert>
#include <cmath>

using engine::Node;
using engine::Vec2;

// With width 2000 on a 500 screen, x 10 becomes -990 and -1600 becomes -600. One copy must be at
// least as wide as the screen, or the second test can undo the first.
float WrapMapX(float x, float mapWidth, float screenWidth) {
  if (x > 0) x -= mapWidth / 2;
  if (x < screenWidth - mapWidth) x += mapWidth / 2;
  return x;
}

Vec2 ClampMapPosition(Vec2 position, engine::Size mapSize, engine::Size screen) {
  Vec2 p(WrapMapX(position.x, mapSize.width, screen.width), position.y);
  if (p.y > 0) p.y = 0;
  // Tested last, so it wins when the map is too short to meet both limits.
  if (p.y < screen.height - mapSize.height) p.y = screen.height - mapSize.height;
  return p;
}

bool ZoomMapAbout(Node* map, float scale, Vec2 screenPoint) {
  if (!map || !std::isfinite(scale) || scale <= 0) return false;
  const float old = map->getScale();
  if (scale == old) return false;
  // The point is worked out in the parent's space, where the map's position lives.
  const Vec2 parentPoint =
      map->getParent() ? map->getParent()->convertToNodeSpace(screenPoint) : screenPoint;
  const Vec2 inMap = (parentPoint - map->getPosition()) / old;
  map->setScale(scale);
  map->setPosition(parentPoint - inMap * scale);
  return true;
}

// Unlike ZoomMapAbout(), this takes screenPoint as already being in the parent's space.
void CentreMapOn(Node* map, Vec2 mapPoint, Vec2 screenPoint) {
  if (map) map->setPosition(screenPoint - mapPoint * map->getScale());
}

float MapPortScale(float zoom) { return std::min(1.0f, 1.0f / (2.0f * zoom)); }

MapPinch ReadMapPinch(const std::vector<engine::Touch*>& touches) {
  assert(touches.size() >= 2);
  MapPinch pinch;
  if (touches.size() < 2) return pinch;
  const Vec2 p1 = touches[0]->getLocation(), p2 = touches[1]->getLocation();
  const Vec2 q1 = touches[0]->getPreviousLocation(), q2 = touches[1]->getPreviousLocation();
  pinch.distance = p1.distance(p2);
  pinch.previousDistance = q1.distance(q2);
  pinch.mid = (p1 + p2) * 0.5f;
  pinch.previousMid = (q1 + q2) * 0.5f;
  return pinch;
}

float PinchedMapScale(float scale, const MapPinch& pinch, float minScale, float maxScale) {
  // Written as a negation so that a NaN distance also leaves the scale alone.
  if (!(pinch.previousDistance > 0)) return scale;
  return std::clamp(scale * pinch.distance / pinch.previousDistance, minScale, maxScale);
}
