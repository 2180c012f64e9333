/*
 * Places names greedily: sorted by priority, each tries the spots in order, and the box it settles
 * on blocks later names. Trials move the real labels with PutNameOnSpot, then NameBox measures
 * them in layer units, the space the pins use.
 */
#include "screens/map/map_names.h"

#include <algorithm>

using engine::Node;
using engine::Rect;

Rect MarkerChildBox(Node* marker, int childTag) {
  Node* child = marker ? marker->getChildByTag(childTag) : nullptr;
  if (!child) return Rect();
  return marker->getNodeToParentTransform().applyRect(child->getBoundingBox());
}

void PutNameOnSpot(const std::vector<Node*>& labels, const MapNameSpot& spot) {
  // Stops at the shorter list, so labels without a position stay put.
  for (size_t i = 0; i < labels.size() && i < spot.positions.size(); ++i) {
    if (!labels[i]) continue;
    if (i < spot.anchors.size()) labels[i]->setAnchorPoint(spot.anchors[i]);
    labels[i]->setPosition(spot.positions[i]);
  }
}

namespace {

// The box the name's labels take on the layer at the spot they stand on now.
Rect NameBox(const MapName& n) {
  Rect box;
  bool any = false;
  for (Node* label : n.labels) {
    if (!label) continue;
    const Rect r = label->getBoundingBox();
    // The first box is taken as it is; a union with the empty Rect could stretch it to the origin.
    box = any ? box.unionWithRect(r) : r;
    any = true;
  }
  if (!any) return Rect();
  return n.marker->getNodeToParentTransform().applyRect(box);
}

}  // namespace

void PlaceMapNames(std::vector<MapName>& names, const std::vector<MapNameSpot>& spots,
                   const std::vector<std::pair<int, Rect>>& pins) {
  // Reorders the caller's vector, so match results by id, not by earlier index.
  std::stable_sort(names.begin(), names.end(),
                   [](const MapName& a, const MapName& b) { return a.priority > b.priority; });
  std::vector<Rect> taken;
  for (MapName& n : names) {
    n.placed = false;
    n.spot = -1;
    if (!n.marker || spots.empty()) continue;
    // The second pass relaxes only the pin rule; names already placed still block.
    for (int pass = 0; pass < (n.mayCoverPins ? 2 : 1) && !n.placed; ++pass) {
      for (size_t s = 0; s < spots.size() && !n.placed; ++s) {
        PutNameOnSpot(n.labels, spots[s]);
        const Rect box = NameBox(n);
        const auto covers = [&box](const Rect& r) { return r.intersectsRect(box); };
        if (std::any_of(taken.begin(), taken.end(), covers)) continue;
        // First look for a spot clear of every pin; an important name then settles for one over
        // other ports' pins, never its own.
        if (std::any_of(pins.begin(), pins.end(), [&](const auto& pin) {
              return (pass == 0 || pin.first == n.id) && covers(pin.second);
            }))
          continue;
        n.placed = true;
        n.spot = int(s);
        taken.push_back(box);
      }
    }
    if (!n.placed) {
      // Failed trials leave the labels on the last spot tried. This fallback box is not added to
      // taken, so later names may overlap it.
      PutNameOnSpot(n.labels, spots[0]);
    }
  }
}
