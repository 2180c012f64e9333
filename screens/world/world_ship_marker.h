#pragma once
// A ship on the world map: a top-view picture that follows its voyage's sail paths by the
// clock, heading along the path. It reads the voyage each frame, so a voyage that was
// shortened or has ended moves the marker at once; without a voyage it stays where it is.
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

struct MPoint;

class WorldShipMarker : public engine::Node {
 public:
  // kind 0: the player's ship (id = uid), 1: a rival (id = catalogue id).
  static engine::RefPtr<WorldShipMarker> create(int kind, int id, int fromPort,
                                                const std::vector<int>& route);

  int kind() const { return kind_; }
  int id() const { return id_; }
  const std::vector<int>& route() const { return route_; }
  // The ship's size value (its picture width), for the marker's scale.
  int sizeValue() const { return sizeValue_; }

  // Moves to where the voyage is at the current second; false when it has no running voyage.
  bool updatePosition();
  void update(float dt) override;

  // Where a voyage is `elapsed` seconds after its start, in map units of one copy (x may run
  // past either edge on a path that crosses it), and its heading in degrees clockwise from
  // north. False when a leg has no sail path.
  static bool VoyagePoint(int startPort, const std::vector<int>& ports,
                          const std::vector<int>& arriveSeconds, double elapsed,
                          engine::Vec2* at, float* heading);
  // The point at a share (0..1) of a polyline's length, the polyline unrolled across the edge.
  static engine::Vec2 PointAlong(const std::vector<MPoint>& points, float share, float* heading);

 protected:
  WorldShipMarker() = default;

 private:
  int kind_ = 0;
  int id_ = 0;
  int fromPort_ = 0;
  int sizeValue_ = 640;
  std::vector<int> route_;
};
