#pragma once
// Port names on a map without collisions: each name (with the labels that travel with it, such
// as a distance under it) takes the first of a few spots around its marker where it covers no
// name placed before it and no other port's pin. The world map and the route picker share it.
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

// Where each label of a name goes for one spot: position and anchor in the marker's own units,
// one entry per label of the name (the name first).
struct MapNameSpot {
  std::vector<engine::Vec2> positions;
  std::vector<engine::Vec2> anchors;
};

struct MapName {
  int id = 0;
  int priority = 0;            // higher names are placed first
  bool mayCoverPins = false;   // an important name may lie over other ports' pins
  engine::Node* marker = nullptr;  // a child of the map layer
  std::vector<engine::Node*> labels;  // the labels that will show, moved together
  bool placed = false;         // out: a spot was found
  int spot = -1;               // out: which one
};

// The box of a marker's child in the layer's units; an empty box when the child is missing.
engine::Rect MarkerChildBox(engine::Node* marker, int childTag);

// Places the names in order of priority (stable among equals); every name ends on a spot, the
// first spot when none was free (and then `placed` is false). `pins` are the boxes of the pins
// in the layer's units, keyed by port id; a name never covers its own pin.
void PlaceMapNames(std::vector<MapName>& names, const std::vector<MapNameSpot>& spots,
                   const std::vector<std::pair<int, engine::Rect>>& pins);

// Moves the labels of a marker to a spot.
void PutNameOnSpot(const std::vector<engine::Node*>& labels, const MapNameSpot& spot);
