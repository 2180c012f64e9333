#pragma once
// The small nodes that populate the maps and sea views: one-shot effects, pick-ups, skeleton
// water tiles and the ship markers that walk their voyage's sail paths in step with the clock.
// Each layout-built class has a loader registered under its class name ("clFX", "clItemObj",
// "clSailShip"); RegisterMapObjectLoaders() adds them to the global loader registry.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/layout_anim.h"
#include "engine/layout_reader.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/skeleton.h"

class clSailPath;
class clSailingShipData;
struct _SHIPDATA;

// Adds the loaders of clFX, clItemObj and clSailShip to engine::LayoutLoaderRegistry::global().
void RegisterMapObjectLoaders();

// An effect that drifts by a fixed step per frame and removes itself when its timeline ends.
class clFX : public engine::Node, public engine::LayoutAnimationListener {
 public:
  static engine::RefPtr<clFX> create();
  // Loads `file` with the "clFX" loader, placed at position with the z-order; a label tagged 1
  // shows value. Null when the layout does not load. The caller adds it to a layer.
  static engine::RefPtr<clFX> create(const std::string& file, engine::Vec2 position, int zOrder,
                                     int value);
  // As create, without the label; particles tagged 0 blend premultiplied and, with count > 0,
  // hold count + 1 particles.
  static engine::RefPtr<clFX> createParticle(const std::string& file, engine::Vec2 position,
                                             int zOrder, int count);

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void completedAnimationSequenceNamed(const std::string& name) override;

  void moveBy(engine::Vec2 v) { velocity = v; }

  engine::Vec2 velocity;  // map units per frame

 protected:
  clFX() = default;
};

// The base of animated map objects: the timeline it runs, its facing and its hit boxes.
class GameObject : public engine::Node, public engine::LayoutAnimationListener {
 public:
  bool init() override;
  void onEnter() override;
  void onExit() override;

  void completedAnimationSequenceNamed(const std::string& name) override;
  using engine::Node::update;
  virtual void update() {}
  virtual void handleCollisionWith(GameObject*) {}
  virtual int getRadius() const { return radius; }

  void runAnimation(const std::string& name);
  bool isAnimation(const std::string& name) const { return name == animationName; }
  // Facing: the horizontal scale (1 right, -1 mirrored).
  void setDir(int d) { setScaleX(float(d)); }
  int getDir() const { return int(getScaleX()); }
  engine::Vec2 getCenterPosition() const;
  engine::Rect getCollistionRect() const;
  engine::Rect getAttackRect() const;
  void remove() {}

  char animationName[128] = {};
  int32_t radius = 0;

 protected:
  GameObject() = default;
  engine::Rect placedRect(const engine::Node* child) const;
};

// A gold coin, star or floating object to pick up; removes itself when "tab" has played.
class clItemObj : public GameObject {
 public:
  static engine::RefPtr<clItemObj> create();
  // type 2: a floating object of a random look ("objects/Obj_%d.ccbi", look 4 pays nothing),
  // 1: a star ("objects/ObjStar.ccbi"), otherwise a coin ("objects/ObjCoin.ccbi").
  static engine::RefPtr<clItemObj> create(int type, int value);
  // The layout file of a look (-1 with kind 1 a star, -1 with kind 0 a coin).
  static std::string LayoutFile(int look, int kind);

  void completedAnimationSequenceNamed(const std::string& name) override;

  int32_t look = -1;
  int32_t kind = 0;  // 0 gold, 1 stars
  int32_t value = 0;
  bool taken = false;

 protected:
  clItemObj() = default;
};

// A skeleton-animated object (the water tiles); every object of one skeleton shares its data.
class clObject : public engine::Node {
 public:
  static engine::RefPtr<clObject> create();
  // A new object with the skeleton playing `animation` in a loop, placed and added to parent.
  static engine::RefPtr<clObject> create(engine::Node* parent, const std::string& skeleton,
                                         const std::string& animation, engine::Vec2 position);
  // Null for an empty name or a skeleton that does not load.
  static engine::RefPtr<engine::SkeletonData> getSkeletenData(const std::string& name);

  // Attaches the skeleton once (false when it does not load); always moves to position.
  bool setSkeleton(const std::string& name, engine::Vec2 position);
  void setAnimation(const std::string& name, bool loop, float speed);
  void setEventListener();

  virtual void onStart(int, const std::string&) {}
  virtual void onEnd(int, const std::string&) {}
  virtual void onComplete(int, const std::string&, int) {}
  virtual void onEvent(int, const engine::SkeletonEvent&) {}

  engine::Vec2 origin;
  engine::SkeletonAnimation* skeletonAnimation = nullptr;  // a child of the object

 protected:
  clObject() = default;
};

// Skeleton data by name, kept for the whole run.
extern std::unordered_map<std::string, engine::RefPtr<engine::SkeletonData>> __skeleRendererCache;

// Map width in units, and the straight length above which a segment crosses the seam.
constexpr float kMapObjectWorldWidth = 3796;
constexpr float kMapObjectSeamLength = 3000;

// A ship marker on the world map walking its voyage's sail paths.
class clSailShip : public GameObject {
 public:
  static engine::RefPtr<clSailShip> create();
  // kind 0: the player's ship by uid, otherwise a rival by catalogue id. Null when there is no
  // such ship or "ships/SailShipNode.ccbi" does not load.
  static engine::RefPtr<clSailShip> create(int kind, int shipKey, int startPort,
                                           engine::Vec2 position);

  bool init() override;
  void onEnter() override;
  void update(float dt) override;

  void setFinishPort(const std::vector<int>& ports);
  void pushFinishPort(int port) { finishPorts.push_back(port); }
  void popFinishPort() {
    if (!finishPorts.empty()) finishPorts.pop_back();
  }
  int finishPortCount() const { return int(finishPorts.size()); }

  // Places the marker where its voyage is now and sets it moving; false when it cannot.
  bool start();
  int nextFinishPort();
  void moveToNext();
  void finish();

  // Length of a path segment as the voyage counts it (the short way across the seam).
  static float SegmentLength(engine::Vec2 a, engine::Vec2 b);

  int32_t kind = 0;
  int32_t shipKey = 0;
  const _SHIPDATA* ship = nullptr;
  clSailingShipData* voyage = nullptr;
  int32_t startPortId = 0;
  std::vector<int> finishPorts;
  int32_t legPortId = -1;
  int32_t finishIndex = 0;
  int32_t pointIndex = 0;
  clSailPath* path = nullptr;
  double secondsPerUnit = 0;

 protected:
  clSailShip() = default;

 private:
  // Walks to a point, then finish(); arrivePoint >= 0 becomes pointIndex on arrival.
  void runMove(engine::Vec2 to, float seconds, int arrivePoint);
};

// Tag of the marker's actions, so a new walk replaces the old one.
constexpr int kSailShipMoveTag = 7100;
