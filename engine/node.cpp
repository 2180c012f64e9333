/*
 * Implements the base node of the scene tree: its transform, child list, lifecycle, timers and
 * drawing. Setters mark the local transform dirty and it is rebuilt on the next read, while
 * changes to child order raise a flag that the next visit settles by sorting. A node may be given
 * actions and timers before it is running; they are added paused and start when onEnter resumes
 * the node. Drawing goes down from parent to child, with visit handing on the world transform,
 * opacity and colour that prepareVisit has just computed.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

namespace engine {

namespace {
// Shared by the nodes of every parent and only ever incremented, so a later insertion or z change
// gets a larger number than the ones before it.
uint64_t g_arrival = 0;

Scheduler& scheduler() { return Director::instance().getScheduler(); }
ActionManager& actions() { return Director::instance().getActionManager(); }
EventDispatcher& events() { return Director::instance().getEventDispatcher(); }

// Quarter turns are common (mirrored and rotated map objects) and should stay exact, so the
// renderer can keep them on the axis-aligned path.
void sinCos(float degrees, float* s, float* c) {
  float q = degrees / 90.0f;
  if (q == std::floor(q)) {
    // Adding 4 before the second remainder brings negative turns into 0..3: for -90 degrees q is
    // -1, k becomes 3, and the result is sine -1, cosine 0.
    int k = ((int(q) % 4) + 4) % 4;
    static const float kS[4] = {0, 1, 0, -1}, kC[4] = {1, 0, -1, 0};
    *s = kS[k];
    *c = kC[k];
    return;
  }
  float r = degrees * kDegToRad;
  *s = std::sin(r);
  *c = std::cos(r);
}
}  // namespace

Node::Node() : orderOfArrival_(++g_arrival) {}

// A node whose init fails is dropped with the local reference, and the caller gets null.
RefPtr<Node> Node::create() {
  RefPtr<Node> n(new Node());
  return n->init() ? n : nullptr;
}

// Children held elsewhere can outlive this node, so their parent pointers are cleared. The
// managers know the node by its address and the timer callbacks capture it, so its entries have to
// go before the memory does.
Node::~Node() {
  for (auto& c : children_) c->parent_ = nullptr;
  Director& d = Director::instance();
  d.getActionManager().removeAllActionsFromTarget(this);
  d.getScheduler().unscheduleAllForTarget(this);
  d.getEventDispatcher().removeEventListenersForTarget(this);
}

// --- transform -------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
  if (p == position_) return;
  position_ = p;
  markTransformDirty();
}

void Node::setAnchorPoint(Vec2 a) {
  if (a == anchor_) return;
  anchor_ = a;
  markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
  return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

// Only the meaning of the position changes: when ignoring, an unscaled and unrotated node has its
// lower left corner at the position. Scaling and rotation still pivot on the anchor.
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  markTransformDirty();
}

void Node::setContentSize(Size size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  // The anchor is stored as a fraction of the size, so a new size moves the pivot and thereby the
  // translation.
  markTransformDirty();
}

void Node::setScale(float s) { setScale(s, s); }
void Node::setScale(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
  markTransformDirty();
}
void Node::setScaleX(float sx) { setScale(sx, scaleY_); }
void Node::setScaleY(float sy) { setScale(scaleX_, sy); }

void Node::setRotation(float deg) {
  rotation_ = deg;
  markTransformDirty();
}

// Rebuilds the cached matrix only when a setter has marked it dirty, which is why a const getter
// writes to members.
const AffineTransform& Node::getNodeToParentTransform() const {
  if (transformDirty_) {
    float s, c;
    sinCos(rotation_, &s, &c);
    AffineTransform t;
    // Clockwise rotation in a y-up space, scale applied first.
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = ignoreAnchor_ ? position_ + ap : position_;
    // Chosen so that the anchor lands exactly on pos after scaling and rotating. A 100x50 node
    // with anchor (0.5, 0.5), scale 2 and position (200, 100) has ap (50, 25), giving tx = 200 -
    // 100 = 100 and ty = 100 - 50 = 50.
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
  }
  return transform_;
}

AffineTransform Node::getParentToNodeTransform() const {
  return getNodeToParentTransform().inverted();
}

// Climbs the parents from the inside out, applying the local transform first. It does not read
// worldTransform_, which is only as fresh as the last visit, so the result is current even between
// frames.
AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
  return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
  return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToNodeSpace(Vec2 w) const { return getWorldToNodeTransform().apply(w); }
Vec2 Node::convertToWorldSpace(Vec2 p) const { return getNodeToWorldTransform().apply(p); }
// The AR variants measure from the anchor point instead of the lower left corner of the content.
Vec2 Node::convertToNodeSpaceAR(Vec2 w) const {
  return convertToNodeSpace(w) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(Vec2 p) const {
  return convertToWorldSpace(p + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch& t) const { return convertToNodeSpace(t.location); }

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyRect(Rect(Vec2(), contentSize_));
}

// Testing in the node's own space keeps the check exact for rotated and scaled nodes, where the
// bounding box would be too large. Visibility plays no part in it.
bool Node::hitTest(Vec2 worldPoint) const {
  return Rect(Vec2(), contentSize_).containsPoint(convertToNodeSpace(worldPoint));
}

// --- tree ------------------------------------------------------------------------------------

void Node::addChild(RefPtr<Node> child) {
  if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(RefPtr<Node> child, int z, int tag) {
  if (!child) return;
  child->tag_ = tag;
  addChild(child, z);
}

void Node::addChild(RefPtr<Node> child, int z, const std::string& name) {
  if (!child) return;
  child->name_ = name;
  addChild(child, z);
}

// The other overloads end up here. A child that already has a parent must be removed from it
// first; where asserts are compiled out, such a call does nothing.
void Node::addChild(RefPtr<Node> child, int z) {
  if (!child) return;
  assert(child->parent_ == nullptr && "node already has a parent");
  assert(child.get() != this);
  if (child->parent_ || child.get() == this) return;
  insertChild(child, z);
  // Under a running parent the child enters at once, after it has been linked, so its onEnter can
  // already use the parent. Otherwise it waits for the parent's own onEnter.
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::insertChild(RefPtr<Node> child, int z) {
  child->parent_ = this;
  child->localZOrder_ = z;
  child->orderOfArrival_ = ++g_arrival;
  children_.push_back(child);
  reorderDirty_ = true;
}

// Ends the child's running state, optionally strips its actions, timers and listeners, then
// unlinks it. Without cleanup those stay registered but paused, so the node can be added again and
// carry on.
void Node::detachChild(size_t i, bool cleanup) {
  // Keeps the child alive through its exit callbacks and the erase, which may drop the last other
  // reference.
  RefPtr<Node> child = children_[i];
  if (running_ || child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  // onExit may have reshuffled the list; find the child again.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
}

// Looks at direct children only; a null or a node from elsewhere in the tree is ignored.
void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      detachChild(i, cleanup);
      return;
    }
  }
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }
void Node::removeChildByName(const std::string& name, bool cleanup) {
  removeChild(getChildByName(name), cleanup);
}

// Goes from the back so that an erase shifts no other children, and tests the list anew each
// round, so children added by an exit callback are removed too.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
  while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

// The parent may hold the last reference, so the node can be gone when this returns; a caller that
// still needs it must hold its own.
void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

// With duplicate tags the first in list order wins, and that order can change when the children
// are sorted.
Node* Node::getChildByTag(int tag) const {
  for (const auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Null when the topmost ancestor is not a Scene, as in a tree that has not been attached to one.
Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// Strict: a node is not its own ancestor, and null gives false.
bool Node::isAncestorOf(const Node* other) const {
  for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Node::setLocalZOrder(int z) {
  if (z == localZOrder_) return;
  localZOrder_ = z;
  // A fresh arrival number puts the node after siblings already at that z, so it draws on top of
  // them. Setting the same z again returns earlier and keeps its place.
  orderOfArrival_ = ++g_arrival;
  if (parent_) parent_->reorderDirty_ = true;
}

void Node::reorderChild(Node* child, int z) {
  if (child && child->parent_ == this) child->setLocalZOrder(z);
}

void Node::sortAllChildren() {
  if (!reorderDirty_) return;
  // std::sort is not stable, so the arrival number has to break ties to keep siblings of equal z
  // in a fixed order.
  std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
    if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
    return a->orderOfArrival_ < b->orderOfArrival_;
  });
  reorderDirty_ = false;
}

// --- appearance ------------------------------------------------------------------------------

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

void Node::setOpacity(uint8_t o) { opacity_ = o; }
void Node::setColor(Color3B c) { color_ = c; }

// Multiplies up the tree until a parent that does not cascade: 128 under a cascading parent shown
// at 128 gives 128 * 128 / 255 = 64. Works without a prior visit, unlike displayedOpacity_.
uint8_t Node::getDisplayedOpacity() const {
  if (parent_ && parent_->cascadeOpacity_)
    return uint8_t(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255);
  return opacity_;
}

Color3B Node::getDisplayedColor() const {
  if (parent_ && parent_->cascadeColor_) {
    Color3B p = parent_->getDisplayedColor();
    return Color3B(uint8_t(color_.r * p.r / 255), uint8_t(color_.g * p.g / 255),
                   uint8_t(color_.b * p.b / 255));
  }
  return color_;
}

// --- life ------------------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children are entered, so a child added from one of their callbacks enters
  // through addChild. It is not in the copied list, so it is not entered twice.
  running_ = true;
  resume();
  std::vector<RefPtr<Node>> kids = children_;
  // The copy keeps the iteration valid while callbacks change children_, and the parent check
  // skips those removed in the meantime. The other lifecycle methods below use the same pattern.
  for (auto& c : kids)
    if (c->parent_ == this) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<RefPtr<Node>> kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<RefPtr<Node>> kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
  pause();
  running_ = false;
  std::vector<RefPtr<Node>> kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this) c->onExit();
}

// Covers the whole subtree, because detachChild calls it only on the child being removed.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  events().removeEventListenersForTarget(this);
  std::vector<RefPtr<Node>> kids = children_;
  for (auto& c : kids) c->cleanup();
}

// Affects this node alone, not its children. The flag also makes actions and timers added later
// start paused; entering the tree clears it through resume.
void Node::pause() {
  paused_ = true;
  scheduler().pauseTarget(this);
  actions().pauseTarget(this);
  events().pauseEventListenersForTarget(this);
}

void Node::resume() {
  paused_ = false;
  scheduler().resumeTarget(this);
  actions().resumeTarget(this);
  events().resumeEventListenersForTarget(this);
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(RefPtr<Action> action) {
  if (!action) return nullptr;
  actions().addAction(action, this, !running_ || paused_);
  return action.get();
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* a) { actions().removeAction(a); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
  return actions().getNumberOfRunningActionsInTarget(this);
}

// --- timers ----------------------------------------------------------------------------------

void Node::scheduleUpdate() {
  scheduler().scheduleUpdate(
      [this](float dt) {
        RefPtr<Node> keep(this);  // the update may remove this node from its parent
        update(dt);
      },
      this, 0, !running_ || paused_);
}

void Node::unscheduleUpdate() {
  scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> cb, const std::string& key) {
  schedule(std::move(cb), 0, kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> cb, float interval, const std::string& key) {
  schedule(std::move(cb), interval, kRepeatForever, 0, key);
}

// The other schedule overloads and scheduleOnce pass through here. The key together with the node
// identifies the timer for unschedule and isScheduled.
void Node::schedule(std::function<void(float)> cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  auto guarded = [this, cb = std::move(cb)](float dt) {
    // The callback may remove the node from its parent; this reference keeps it alive until the
    // call returns.
    RefPtr<Node> keep(this);
    cb(dt);
  };
  scheduler().schedule(guarded, this, interval, repeat, delay, !running_ || paused_, key);
}

void Node::scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key) {
  schedule(std::move(cb), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }

void Node::unscheduleAllCallbacks() {
  scheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }

// --- drawing ---------------------------------------------------------------------------------

void Node::prepareVisit(const AffineTransform& parentToWorld, uint8_t parentOpacity,
                        Color3B pc) {
  worldTransform_ = getNodeToParentTransform().concat(parentToWorld);
  displayedOpacity_ = uint8_t(unsigned(opacity_) * parentOpacity / 255);
  displayedColor_ = Color3B(uint8_t(color_.r * pc.r / 255), uint8_t(color_.g * pc.g / 255),
                            uint8_t(color_.b * pc.b / 255));
  sortAllChildren();
}

// A negative `which` visits children with z below 0, a positive one the rest. For z values -1, 0,
// 2 the first pass draws -1 and stops at 0, and the second skips -1 and draws 0 and 2. The early
// stop is valid only on a sorted list.
void Node::visitChildren(Renderer& r, int which) {
  // Without cascading the child receives 255 and white, which leave its own opacity and colour
  // unchanged in prepareVisit.
  uint8_t o = cascadeOpacity_ ? displayedOpacity_ : 255;
  Color3B c = cascadeColor_ ? displayedColor_ : Color3B::WHITE;
  for (size_t i = 0; i < children_.size(); ++i) {
    Node* child = children_[i].get();
    if (which < 0 && child->localZOrder_ >= 0) break;
    if (which > 0 && child->localZOrder_ < 0) continue;
    child->visit(r, worldTransform_, o, c);
  }
}

void Node::visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 Color3B parentColor) {
  // Hides the whole subtree, and leaves the cached world transform and any pending sort as they
  // were.
  if (!visible_) return;
  r.stats().nodesVisited++;
  prepareVisit(parentToWorld, parentOpacity, parentColor);
  if (children_.empty()) {
    draw(r, worldTransform_);
    return;
  }
  visitChildren(r, -1);
  // Drawn between the two passes, so children with negative z lie behind the node's own content
  // and the others in front.
  draw(r, worldTransform_);
  visitChildren(r, 1);
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace engine
