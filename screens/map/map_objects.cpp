/*
 * Builds and moves the small nodes drawn on the maps and sea views. Layout-built nodes listen to
 * their animation manager while on stage, and effects and pick-ups queue their own removal when a
 * sequence ends. Skeleton objects share their data through one global cache. A ship marker is
 * created, given its finish ports and then started: start() finds its place on the route from the
 * clock, after which finish() and moveToNext() hand over to each other, one timed walk per path
 * segment, until no port is left and the marker removes itself.
 */
#include "screens/map/map_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/particle.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "world/sail_path.h"

using engine::Node;
using engine::Rect;
using engine::RefPtr;
using engine::Vec2;

std::unordered_map<std::string, RefPtr<engine::SkeletonData>> __skeleRendererCache;

namespace {

const engine::LayoutContractRegistration kSailShipContract({
    .file = "ships/SailShipNode.ccbi",
    .owner = "clSailShip",
    .rootClass = "clSailShip",
    .nodes = {{"0", "any"}, {"1", "sprite"}},
});

const engine::LayoutContractRegistration kCoinContract({
    .file = "objects/ObjCoin.ccbi",
    .owner = "clItemObj",
    .rootClass = "clItemObj",
    .sequences = {"tab"},
});

const engine::LayoutContractRegistration kStarContract({
    .file = "objects/ObjStar.ccbi",
    .owner = "clItemObj",
    .rootClass = "clItemObj",
    .sequences = {"tab"},
});

// The number goes into both the file name and the constant's name; the file names match those
// LayoutFile() formats for a look.
#define HV_FLOAT_CONTRACT(n)                                    \
  const engine::LayoutContractRegistration kFloat##n##Contract({ \
      .file = "objects/Obj_" #n ".ccbi",                        \
      .owner = "clItemObj",                                     \
      .rootClass = "clItemObj",                                 \
      .sequences = {"tab"},                                     \
  })
HV_FLOAT_CONTRACT(0);
HV_FLOAT_CONTRACT(1);
HV_FLOAT_CONTRACT(2);
HV_FLOAT_CONTRACT(3);
HV_FLOAT_CONTRACT(4);
HV_FLOAT_CONTRACT(5);
#undef HV_FLOAT_CONTRACT

template <class T>
RefPtr<T> loadAs(const std::string& file, const char* className) {
  engine::LayoutReader reader;
  reader.addLoader(className, engine::LayoutLoaderFor<T>::loader());
  return engine::refCast<T>(reader.load(file));
}

void attachListener(Node* self, engine::LayoutAnimationListener* listener) {
  if (auto* manager = engine::LayoutAnimationManager::of(self)) manager->setListener(listener);
}

// Clears the listener only while it is still this one, so one set since by other code stays.
void detachListener(Node* self, engine::LayoutAnimationListener* listener) {
  if (auto* manager = engine::LayoutAnimationManager::of(self))
    if (manager->getListener() == listener) manager->setListener(nullptr);
}

Vec2 toVec(MPoint p) { return Vec2(p.x, p.y); }

// Unit vector of a heading in degrees clockwise from +y.
Vec2 headingVector(double degrees) {
  // The factor is pi / 180. With sine in x and cosine in y, 0 degrees gives (0, 1) and 90 gives
  // (1, 0).
  const double r = degrees * 0.017453292;
  return Vec2(float(std::sin(r)), float(std::cos(r)));
}

}  // namespace

void RegisterMapObjectLoaders() {
  engine::LayoutLoaderRegistry& loaders = engine::LayoutLoaderRegistry::global();
  loaders.add("clFX", engine::LayoutLoaderFor<clFX>::loader());
  loaders.add("clItemObj", engine::LayoutLoaderFor<clItemObj>::loader());
  loaders.add("clSailShip", engine::LayoutLoaderFor<clSailShip>::loader());
}

// ---- clFX ----

RefPtr<clFX> clFX::create() {
  RefPtr<clFX> fx(new clFX());
  return fx->init() ? fx : nullptr;
}

bool clFX::init() {
  if (!Node::init()) return false;
  velocity = Vec2();
  scheduleUpdate();
  return true;
}

RefPtr<clFX> clFX::create(const std::string& file, Vec2 position, int zOrder, int value) {
  RefPtr<clFX> fx = loadAs<clFX>(file, "clFX");
  if (!fx) return nullptr;
  fx->setPosition(position);
  fx->setLocalZOrder(zOrder);
  if (auto* label = dynamic_cast<engine::LabelProtocol*>(fx->getChildByTag(1)))
    label->setString(M_ItoA(value));
  return fx;
}

RefPtr<clFX> clFX::createParticle(const std::string& file, Vec2 position, int zOrder, int count) {
  RefPtr<clFX> fx = loadAs<clFX>(file, "clFX");
  if (!fx) return nullptr;
  fx->setPosition(position);
  fx->setLocalZOrder(zOrder);
  if (auto* particles = fx->getChildByTag<engine::ParticleSystem>(0)) {
    particles->setBlendMode(engine::BlendMode::Premultiplied);
    if (count > 0) particles->setTotalParticles(count + 1);
  }
  return fx;
}

// Paired with onExit(), so the manager does not report to an effect that has left the stage.
void clFX::onEnter() {
  Node::onEnter();
  attachListener(this, this);
}

void clFX::onExit() {
  detachListener(this, this);
  Node::onExit();
}

// The frame time is ignored: a velocity of (2, 0) moves the effect 120 units in 60 frames, however
// long they take.
void clFX::update(float) {
  if (velocity.x != 0 || velocity.y != 0) setPosition(getPosition() + velocity);
}

// The end of any sequence counts, whatever its name. The action count keeps a second end from
// queuing another removal, but another running action also holds the removal back.
void clFX::completedAnimationSequenceNamed(const std::string&) {
  // Not from inside the manager's own step: the removal runs as the node's next action.
  if (getNumberOfRunningActions() == 0) runAction(engine::RemoveSelf::create());
}

// ---- GameObject ----

bool GameObject::init() {
  if (!Node::init()) return false;
  animationName[0] = '\0';
  return true;
}

void GameObject::onEnter() {
  Node::onEnter();
  attachListener(this, this);
}

void GameObject::onExit() {
  detachListener(this, this);
  Node::onExit();
}

void GameObject::completedAnimationSequenceNamed(const std::string&) {}

// The name is kept even without a manager and after the sequence ends, so isAnimation() tells what
// was last asked for. It is cut to 127 characters; a longer one does not match there.
void GameObject::runAnimation(const std::string& name) {
  std::snprintf(animationName, sizeof animationName, "%s", name.c_str());
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->runSequence(name);
}

// Child 0 marks the centre in the object's own space, and facing flips its x: a mark at (10, 20)
// on an object at (100, 50) gives (110, 70), or (90, 70) when mirrored.
Vec2 GameObject::getCenterPosition() const {
  Vec2 c = getPosition();
  if (Node* centre = getChildByTag(0)) c = centre->getPosition();
  c.x *= getScaleX();
  return c + getPosition();
}

// Brings a child's box into the space of the object's parent. Mirroring turns the right edge into
// the left one: a box at x 10 with width 30 ends at 40, so mirrored it starts at -40.
Rect GameObject::placedRect(const Node* child) const {
  Rect r = child->getBoundingBox();
  if (getScaleX() == -1.0f) r.origin.x = -r.origin.x - r.size.width;
  r.origin = r.origin + getPosition();
  return r;
}

Rect GameObject::getCollistionRect() const {
  Node* box = getChildByTag(10);
  return box ? placedRect(box) : Rect(getPosition().x, getPosition().y, 0, 0);
}

// Hiding child 9 switches the attack off, since the rectangle is then empty.
Rect GameObject::getAttackRect() const {
  Node* box = getChildByTag(9);
  if (!box || !box->isVisible()) return Rect();
  return placedRect(box);
}

// ---- clItemObj ----

RefPtr<clItemObj> clItemObj::create() {
  RefPtr<clItemObj> item(new clItemObj());
  return item->init() ? item : nullptr;
}

std::string clItemObj::LayoutFile(int look, int kind) {
  if (look >= 0) {
    char name[64];
    std::snprintf(name, sizeof name, "objects/Obj_%d.ccbi", look);
    return name;
  }
  return kind == 1 ? "objects/ObjStar.ccbi" : "objects/ObjCoin.ccbi";
}

// Floating objects keep kind 0, so they count as gold. The value is settled before the label is
// written.
RefPtr<clItemObj> clItemObj::create(int type, int value) {
  int look = -1, kind = 0;
  if (type == 2) {
    look = M_Rand(0, 6);
    // The old boot is worth nothing.
    if (look == 4) value = 0;
  } else if (type == 1) {
    kind = 1;
  }
  RefPtr<clItemObj> item = loadAs<clItemObj>(LayoutFile(look, kind), "clItemObj");
  if (!item) return nullptr;
  item->look = look;
  item->kind = kind;
  item->value = value;
  if (auto* label = dynamic_cast<engine::LabelProtocol*>(item->getChildByTag(1)))
    label->setString(M_ItoA(value));
  return item;
}

void clItemObj::completedAnimationSequenceNamed(const std::string& name) {
  if (name == "tab" && getNumberOfRunningActions() == 0) runAction(engine::RemoveSelf::create());
}

// ---- clObject ----

RefPtr<clObject> clObject::create() {
  RefPtr<clObject> o(new clObject());
  return o->init() ? o : nullptr;
}

// A skeleton that does not load still gives a placed object, with setAnimation() doing nothing.
// setSkeleton() also moves the object, so the real position has to be set after it.
RefPtr<clObject> clObject::create(Node* parent, const std::string& skeleton,
                                  const std::string& animation, Vec2 position) {
  RefPtr<clObject> o = create();
  if (!o) return nullptr;
  o->setSkeleton(skeleton, Vec2());
  o->setAnimation(animation, true, 1.0f);
  o->setPosition(position);
  if (parent) parent->addChild(o);
  o->origin = position;
  return o;
}

// A failed load is not stored, so the next call for that name tries again.
RefPtr<engine::SkeletonData> clObject::getSkeletenData(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = __skeleRendererCache.find(name);
  if (it != __skeleRendererCache.end() && it->second) return it->second;
  RefPtr<engine::SkeletonData> data = engine::SkeletonDataCache::instance().get(name);
  if (!data) return nullptr;
  __skeleRendererCache[name] = data;
  return data;
}

// The first skeleton stays: a later call with another name only moves the object and returns true.
// The plain pointer relies on addChild() to keep the skeleton alive.
bool clObject::setSkeleton(const std::string& name, Vec2 position) {
  if (!skeletonAnimation) {
    RefPtr<engine::SkeletonData> data = getSkeletenData(name);
    if (!data) return false;
    RefPtr<engine::SkeletonAnimation> anim = engine::SkeletonAnimation::createWithData(data);
    if (!anim) return false;
    anim->clearTracks();
    anim->setToSetupPose();
    anim->setBonesToSetupPose();
    anim->setSlotsToSetupPose();
    anim->setBlendMode(engine::BlendMode::Premultiplied);
    addChild(anim);
    skeletonAnimation = anim.get();
    setEventListener();
  }
  setPosition(position);
  return true;
}

void clObject::setAnimation(const std::string& name, bool loop, float speed) {
  if (!skeletonAnimation) return;
  if (engine::TrackEntry* entry = skeletonAnimation->setAnimation(0, name, loop))
    entry->setTimeScale(speed);
}

// The callbacks call virtual methods, so a subclass reacts by overriding them.
void clObject::setEventListener() {
  if (!skeletonAnimation) return;
  skeletonAnimation->setStartListener([this](int t, const std::string& a) { onStart(t, a); });
  skeletonAnimation->setEndListener([this](int t, const std::string& a) { onEnd(t, a); });
  skeletonAnimation->setCompleteListener(
      [this](int t, const std::string& a, int loop) { onComplete(t, a, loop); });
  skeletonAnimation->setEventListener(
      [this](int t, const engine::SkeletonEvent& e) { onEvent(t, e); });
}

// ---- clSailShip ----

RefPtr<clSailShip> clSailShip::create() {
  RefPtr<clSailShip> s(new clSailShip());
  return s->init() ? s : nullptr;
}

bool clSailShip::init() {
  if (!GameObject::init()) return false;
  legPortId = -1;
  scheduleUpdate();
  return true;
}

// The record is looked up before the layout is loaded, so an unknown key costs no load. If the
// sprite frame is not cached, the hull keeps the layout's picture.
RefPtr<clSailShip> clSailShip::create(int kind, int shipKey, int startPort, Vec2 position) {
  const _SHIPDATA* record = kind == 0 ? GetMyShip(shipKey) : GetShipData(shipKey);
  if (!record) return nullptr;
  RefPtr<clSailShip> s = loadAs<clSailShip>("ships/SailShipNode.ccbi", "clSailShip");
  if (!s) return nullptr;
  s->kind = kind;
  s->shipKey = shipKey;
  s->ship = record;
  s->startPortId = startPort;
  s->setPosition(position);
  s->setLocalZOrder(int(std::trunc(position.y + 10000)));
  const std::string frame = std::string("top_") + record->image;
  if (auto* hull = s->getChildByTag<engine::Sprite>(1))
    if (engine::SpriteFrameCache::instance().hasSpriteFrame(frame)) hull->setSpriteFrame(frame);
  return s;
}

void clSailShip::onEnter() {
  GameObject::onEnter();
  // The badge marks the player's own ships.
  if (Node* badge = getChildByTag(0)) badge->setVisible(kind == 0);
}

// Replaces the order given by create(): y 1000 gets 4000 and y 400 gets 4600, so a marker with a
// smaller y has the higher order.
void clSailShip::update(float) { setLocalZOrder(int(std::trunc(5000 - getPositionY()))); }

// Appends, so ports from earlier calls stay ahead of these.
void clSailShip::setFinishPort(const std::vector<int>& ports) {
  finishPorts.insert(finishPorts.end(), ports.begin(), ports.end());
}

// Steps before it reads, which is why start() sets finishIndex to -1 to get port 0.
int clSailShip::nextFinishPort() {
  ++finishIndex;
  if (finishIndex < 0 || finishIndex >= int(finishPorts.size())) return -1;
  return finishPorts[size_t(finishIndex)];
}

// Two points at the same y with x 100 and 3700 are 3600 apart, above 3000, so the segment counts
// as 3796 - 3600 = 196.
float clSailShip::SegmentLength(Vec2 a, Vec2 b) {
  float d = a.distance(b);
  if (d > kMapObjectSeamLength) d = kMapObjectWorldWidth - d;
  return d;
}

// Stops the walk in progress first, so that two walks do not pull at the marker together.
// moveToNext() has already advanced pointIndex and passes -1; start() still holds the segment's
// first point and passes its end.
void clSailShip::runMove(Vec2 to, float seconds, int arrivePoint) {
  stopActionByTag(kSailShipMoveTag);
  RefPtr<engine::Sequence> walk = engine::Sequence::create(
      {engine::MoveTo::create(std::max(0.0f, seconds), to), engine::CallFunc::create([this, arrivePoint] {
         // A walk that began mid-segment has now reached that segment's end point.
         if (arrivePoint >= 0) pointIndex = arrivePoint;
         finish();
       })});
  walk->setTag(kSailShipMoveTag);
  runAction(walk);
}

bool clSailShip::start() {
  if (finishPorts.empty()) return false;
  ship = kind == 0 ? GetMyShip(shipKey) : GetShipData(shipKey);
  voyage = GetSailingShipData(kind, shipKey);
  if (!voyage) return false;
  finishIndex = -1;
  legPortId = nextFinishPort();
  path = GetSailPath(startPortId, legPortId);
  if (!path) return false;
  pointIndex = 0;
  // Each walk is timed by this rate to keep the voyage's pace. A path without length gives 0,
  // which makes walks instant.
  secondsPerUnit = voyage->pathLength > 0 ? double(voyage->totalSeconds) / double(voyage->pathLength)
                                          : 0.0;
  // The distance covered so far, assuming a steady speed: 300 seconds into a voyage of 500 seconds
  // and 250 units gives 150. If the legs end at 100 and 250, the loop below picks leg 1, and the
  // marker is d = 50 units into it.
  const float c = voyage->totalSeconds > 0
                      ? float(M_GetCurrentTimeSec() - voyage->startTime) /
                            float(voyage->totalSeconds) * voyage->pathLength
                      : voyage->pathLength;

  int leg = -1;
  for (size_t i = 0; i < voyage->cumPathLength.size(); ++i) {
    if (float(voyage->cumPathLength[i]) > c) {
      leg = int(i);
      break;
    }
  }
  if (leg >= 0) {
    // A leg beyond the listed ports is held to the last one. Leg 0 sets out from the start port, a
    // later leg from the port before its own.
    finishIndex = std::min(leg, int(finishPorts.size()) - 1);
    legPortId = finishPorts[size_t(finishIndex)];
    const int from = finishIndex == 0 ? startPortId : finishPorts[size_t(finishIndex - 1)];
    path = GetSailPath(from, legPortId);
    if (!path) return false;
    const float d = leg == 0 ? c : c - float(voyage->cumPathLength[size_t(leg - 1)]);
    if (d > 0) {
      float sum = 0;
      // Passes whole segments until it reaches the one that holds d. With segments of 30 and 40
      // units and d = 50, the marker stands 20 units into the second; the other 20 take 40 seconds
      // at 2 seconds per unit.
      for (int k = 1; k < path->pointCount(); ++k) {
        const Vec2 a = toVec(path->getPoint(k - 1)), b = toVec(path->getPoint(k));
        const float straight = a.distance(b);
        const float length = SegmentLength(a, b);
        if (sum + length < d) {
          sum += length;
          continue;
        }
        pointIndex = k - 1;
        Vec2 from = a;
        // Across the seam the start shifts by one world width, so heading and place follow the
        // short way: going from x 3700 to 100, it becomes -96.
        if (straight > kMapObjectSeamLength) from.x += from.x < b.x ? kMapObjectWorldWidth : -kMapObjectWorldWidth;
        const double heading = M_GetAngle(from, b);
        setPosition(from + headingVector(heading) * (d - sum));
        setRotation(float(heading));
        runMove(b, float(double(sum + length - d) * secondsPerUnit), k);
        return true;
      }
    }
  } else {
    // Due or over: the walk starts at the first point of the first leg.
    finishIndex = 0;
    legPortId = finishPorts[0];
    path = GetSailPath(startPortId, legPortId);
    if (!path) return false;
  }
  pointIndex = 0;
  moveToNext();
  return true;
}

// pointIndex advances before the walk begins, so finish() finds it at the point just reached and
// can tell whether the path goes on.
void clSailShip::moveToNext() {
  if (!path || pointIndex + 1 >= path->pointCount()) {
    finish();
    return;
  }
  Vec2 from = toVec(path->getPoint(pointIndex));
  const Vec2 to = toVec(path->getPoint(pointIndex + 1));
  ++pointIndex;
  if (from.distance(to) > kMapObjectSeamLength) {
    // The marker itself must jump along with the start point, or MoveTo would drag it back across
    // the whole map.
    const float shift = from.x < to.x ? kMapObjectWorldWidth : -kMapObjectWorldWidth;
    setPositionX(getPositionX() + shift);
    from.x += shift;
  }
  const double heading = M_GetAngle(from, to);
  const float length = from.distance(to);
  runAction(engine::RotateTo::create(0.5f, float(heading)));
  runMove(to, float(double(length) * secondsPerUnit), -1);
}

// Tries the next segment of this path, then the next port, then removal. A next port without a
// sail path also ends the trip.
void clSailShip::finish() {
  if (path && pointIndex + 1 < path->pointCount()) {
    moveToNext();
    return;
  }
  const int next = nextFinishPort();
  if (next >= 0) {
    if (clSailPath* p = GetSailPath(legPortId, next)) {
      path = p;
      legPortId = next;
      pointIndex = 0;
      moveToNext();
      return;
    }
  }
  // Past the last port of call the marker has nowhere to go.
  if (getParent()) runAction(engine::RemoveSelf::create());
}
