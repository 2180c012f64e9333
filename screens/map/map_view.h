#pragma once
// Panning and zooming a world map node that holds two copies of the world side by side, so that
// the map wraps at the seam. The world map, the world editor and the route picker move their maps
// by these rules.
#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/node.h"

// The x a map `mapWidth` wide (both copies, on screen) may stand at: it jumps by one copy as soon
// as an edge would show, which looks like no jump at all.
float WrapMapX(float x, float mapWidth, float screenWidth);

// WrapMapX, and y kept so that the map covers the screen from top to bottom; a map shorter than
// the screen keeps its top at the top.
engine::Vec2 ClampMapPosition(engine::Vec2 position, engine::Size mapSize, engine::Size screen);

// Scales the map to `scale`, keeping the map point under screenPoint where it is. False, and
// nothing moves, for a null map, a scale that is not finite and above 0, or the scale it has.
bool ZoomMapAbout(engine::Node* map, float scale, engine::Vec2 screenPoint);

// Moves the map so that mapPoint (in the map's own units) stands at screenPoint.
void CentreMapOn(engine::Node* map, engine::Vec2 mapPoint, engine::Vec2 screenPoint);

// The scale of port markers on a map at `zoom`: their size on screen stops shrinking past 2x.
float MapPortScale(float zoom);

// Two fingers on the map, this frame and the frame before.
struct MapPinch {
  float distance = 0;          // between the fingers now
  float previousDistance = 0;  // and a frame ago; 0 when they stood on one spot
  engine::Vec2 mid;
  engine::Vec2 previousMid;
};

// The first two touches as a pinch; touches must hold at least two.
MapPinch ReadMapPinch(const std::vector<engine::Touch*>& touches);

// The map scale the pinch asks for from `scale`, within [minScale, maxScale]; `scale` itself
// when the fingers started on one spot.
float PinchedMapScale(float scale, const MapPinch& pinch, float minScale, float maxScale);

// The mouse-wheel repeat rule: an event whose amount equals the previous event's amount is the
// device repeating one turn and is ignored, however many come in a row; the previous event is
// remembered whether it was taken or not. An amount of 0 is never taken.
class WheelRepeatRule {
 public:
  bool accept(float amount) {
    const bool take = amount != 0 && amount != last_;
    last_ = amount;
    return take;
  }

 private:
  float last_ = 0;
};
