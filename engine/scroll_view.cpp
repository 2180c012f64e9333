/*
 * Shows a movable container node through a fixed view, where the scroll offset is simply the
 * container's position. Drags, wheel steps, keys, coasting and animations all work out an offset
 * and pass it to applyOffset(), which moves the container and tells the listener. Touch handlers
 * collect movement, update() turns it into a velocity each frame, and a release either coasts with
 * that velocity or calls relocate() to bring the content back in range. After that, update()
 * drives the coast or the animation. Input listeners exist only between onEnter() and onExit().
 */
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/renderer.h"

namespace engine {

namespace {

// Inertia loses this share of its speed every 1/60 s.
constexpr float kDecelerationPerTick = 0.95f;
// Below this speed (units per second) inertia stops.
constexpr float kMinSpeed = 20;
// Faster releases than this are capped, so one wild flick cannot fly through a long list.
constexpr float kMaxSpeed = 6000;
constexpr float kBounceSeconds = 0.2f;
constexpr float kAnimatedOffsetSeconds = 0.15f;

// Starts fast and slows towards the end: at half the time, 0.75 of the way is done.
float easeOutQuad(float t) { return 1 - (1 - t) * (1 - t); }

}  // namespace

RefPtr<ScrollView> ScrollView::create(Size viewSize, RefPtr<Node> container) {
  RefPtr<ScrollView> v(new ScrollView());
  if (!v->init()) return nullptr;
  v->setViewSize(viewSize);
  // init() has already put in an empty container, which a given one replaces. Without one, the
  // empty container takes the view's size, so both offset limits are zero and nothing scrolls yet.
  if (container) v->setContainer(container);
  else v->setContainerSize(viewSize);
  return v;
}

ScrollView::~ScrollView() = default;

bool ScrollView::init() {
  setContainer(Node::create());
  return true;
}

// The qualified call is needed: this class's own setContentSize() forwards back here, so an
// unqualified one would recurse without end.
void ScrollView::setViewSize(Size size) { Node::setContentSize(size); }

void ScrollView::setContentSize(Size size) { setViewSize(size); }

// Null and the current container are ignored, so once init() has run there is a container to
// scroll. The old one is removed with cleanup.
void ScrollView::setContainer(RefPtr<Node> container) {
  if (!container || container == container_) return;
  if (container_) removeChild(container_.get(), true);
  container_ = container;
  // Makes the position mean the container's lower left corner whatever its anchor point is; the
  // offset limits below are worked out on that basis.
  container_->setIgnoreAnchorPointForPosition(true);
  container_->setPosition(Vec2());
  addChild(container_);
}

void ScrollView::setContainerSize(Size size) {
  if (container_) container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const {
  return container_ ? container_->getContentSize() : Size();
}

Vec2 ScrollView::getContentOffset() const {
  return container_ ? container_->getPosition() : Vec2();
}

// The offset that lines the container's top up with the view's top, with the container's scale
// counted in. A view 300 high over a container 1000 high gives y = -700; a container 200 high
// gives y = 100, which pins it to the top.
Vec2 ScrollView::minContainerOffset() const {
  if (!container_) return Vec2();
  Size view = getViewSize();
  Size c = getContainerSize();
  float w = c.width * container_->getScaleX(), h = c.height * container_->getScaleY();
  // A short container keeps its top at the view's top, a narrow one its left at the left.
  float x = std::min(0.0f, view.width - w);
  float y = view.height - h;
  return Vec2(x, y);
}

Vec2 ScrollView::maxContainerOffset() const {
  Vec2 mn = minContainerOffset();
  // For tall content y = 0 shows the bottom end. For short content the upper limit rises to the
  // lower one, so the range is a single point and std::clamp never gets a minimum above its
  // maximum.
  return Vec2(0, std::max(0.0f, mn.y));
}

Vec2 ScrollView::clampOffset(Vec2 o) const {
  Vec2 mn = minContainerOffset(), mx = maxContainerOffset();
  return Vec2(std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y));
}

bool ScrollView::outOfRange() const {
  Vec2 o = getContentOffset();
  // Comparing floats exactly works here, because clamping returns a value already in range
  // unchanged.
  return !(clampOffset(o) == o);
}

Vec2 ScrollView::restrictToAxes(Vec2 v) const {
  switch (direction_) {
    case ScrollDirection::Horizontal: return Vec2(v.x, 0);
    case ScrollDirection::Vertical: return Vec2(0, v.y);
    case ScrollDirection::Both: break;
  }
  return v;
}

void ScrollView::applyOffset(Vec2 offset) {
  if (!container_) return;
  // An unchanged offset returns early, so onScroll_ hears real moves only.
  if (container_->getPosition() == offset) return;
  container_->setPosition(offset);
  if (onScroll_) {
    // The callback may drop the last outside reference to this view; this one keeps the object
    // alive until the callback has returned.
    RefPtr<ScrollView> keep(this);
    onScroll_(this);
  }
}

// Leaves the content where it is, even beyond an end, and does not end a touch in progress.
void ScrollView::stopScrolling() {
  decelerating_ = false;
  animating_ = false;
  velocity_ = Vec2();
}

// The offset is not clamped, so a caller can place the content beyond its ends.
void ScrollView::setContentOffset(Vec2 offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, kAnimatedOffsetSeconds);
    return;
  }
  stopScrolling();
  applyOffset(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
  stopScrolling();
  if (seconds <= 0) {
    applyOffset(offset);
    return;
  }
  startAnimation(offset, seconds);
}

void ScrollView::startAnimation(Vec2 target, float seconds) {
  animFrom_ = getContentOffset();
  animTo_ = target;
  animTime_ = 0;
  animDuration_ = seconds;
  // With nothing to travel no animation starts, so update() does not spend frames on it.
  animating_ = !(animFrom_ == animTo_);
}

// Brings content that lies beyond an end back to the nearest valid offset: a bouncing list glides
// there, any other jumps. Content already in range stays put and merely loses its velocity.
void ScrollView::relocate() {
  decelerating_ = false;
  velocity_ = Vec2();
  Vec2 o = getContentOffset();
  Vec2 c = clampOffset(o);
  if (c == o) return;
  if (bounceable_) startAnimation(c, kBounceSeconds);
  else applyOffset(c);
}

void ScrollView::setTouchEnabled(bool on) {
  touchEnabled_ = on;
  // A drag in progress is ended here, so the list does not stay stuck in tracking with its content
  // pulled past an end.
  if (!on) cancelTouch();
}

// --- input -----------------------------------------------------------------------------------

ScrollView* ScrollView::enclosing(const Node* node) {
  // Starts at the parent, so a view never finds itself, and returns the nearest scroll view above.
  for (Node* p = node ? node->getParent() : nullptr; p; p = p->getParent())
    if (auto* v = dynamic_cast<ScrollView*>(p)) return v;
  return nullptr;
}

// Climbs through the enclosing scroll views, and the point must lie in all of them. A part of an
// inner list that an outer one has scrolled out of sight thus takes no input.
bool ScrollView::containsWorldPoint(Vec2 p) const {
  if (!Rect(Vec2(), getViewSize()).containsPoint(convertToNodeSpace(p))) return false;
  ScrollView* outer = enclosing(this);
  return !outer || outer->containsWorldPoint(p);
}

bool ScrollView::handleTouchBegan(Touch* touch) {
  // One finger at a time: while one is tracked, further touches are turned down and the handlers
  // below ignore their ids.
  if (!touchEnabled_ || tracking_ || !isVisibleInTree() || !isRunning()) return false;
  if (!containsWorldPoint(touch->getLocation())) return false;
  // Catching the list while it coasts stops it where it is.
  decelerating_ = false;
  animating_ = false;
  velocity_ = Vec2();
  frameMove_ = Vec2();
  tracking_ = true;
  touchMoved_ = false;
  touchId_ = touch->getId();
  return true;
}

void ScrollView::handleTouchMoved(Touch* touch) {
  if (!tracking_ || touch->getId() != touchId_) return;
  Vec2 step;
  if (!touchMoved_) {
    Vec2 fromStart = touch->getLocation() - touch->getStartLocation();
    // Until the finger leaves the tap slop the content does not move. Only allowed axes count, so
    // a sideways move on a vertical list never starts a drag.
    if (restrictToAxes(fromStart).length() <= kTapSlop) return;
    touchMoved_ = true;
    step = fromStart;  // catch up so the content stays under the finger
  } else {
    step = touch->getDelta();
  }
  step = restrictToAxes(step);
  Vec2 o = getContentOffset();
  Vec2 mn = minContainerOffset(), mx = maxContainerOffset();
  Vec2 next = o + step;
  if (bounceable_) {
    // Beyond an end the content follows at half speed, so the end is felt.
    if ((next.x > mx.x && step.x > 0) || (next.x < mn.x && step.x < 0)) {
      // `inside` is the part of the step up to the limit, taken at full speed; the rest is halved.
      // With the limit at 0, the offset at -10 and a step of 30, inside is 10 and the new offset
      // is -10 + 10 + 10 = 10. Moving back from beyond an end is not slowed.
      float inside = step.x > 0 ? std::max(0.0f, mx.x - o.x) : std::min(0.0f, mn.x - o.x);
      next.x = o.x + inside + (step.x - inside) * 0.5f;
    }
    if ((next.y > mx.y && step.y > 0) || (next.y < mn.y && step.y < 0)) {
      float inside = step.y > 0 ? std::max(0.0f, mx.y - o.y) : std::min(0.0f, mn.y - o.y);
      next.y = o.y + inside + (step.y - inside) * 0.5f;
    }
  } else {
    next = clampOffset(next);
  }
  // Several moves can arrive within one frame, so they are summed until update() takes them. What
  // counts is the distance the content really moved, not the finger's.
  frameMove_ += next - o;
  applyOffset(next);
}

void ScrollView::handleTouchEnded(Touch* touch) {
  if (!tracking_ || touch->getId() != touchId_) return;
  tracking_ = false;
  bool moved = touchMoved_;
  touchMoved_ = false;
  // Coasting needs a real drag, enough speed and content in range. In every other case relocate()
  // clears the velocity and returns any overshoot.
  if (moved && inertia_ && velocity_.length() > kMinSpeed && !outOfRange()) {
    // Caps the speed but keeps the direction.
    if (velocity_.length() > kMaxSpeed) velocity_ = velocity_.normalized() * kMaxSpeed;
    decelerating_ = true;
    return;
  }
  relocate();
}

void ScrollView::handleTouchCancelled(Touch* touch) {
  if (touch->getId() == touchId_) cancelTouch();
}

// Unlike a normal release, this never starts a coast.
void ScrollView::cancelTouch() {
  if (!tracking_) return;
  tracking_ = false;
  touchMoved_ = false;
  relocate();
}

namespace {
// Where the mouse pointer was last seen, in design space; every list hears the moves.
Vec2 g_pointer;
// False until the first mouse event. Keys act on the list under the pointer, so they are ignored
// until then.
bool g_pointerKnown = false;
}  // namespace

void ScrollView::onKey(KeyCode key, Event* e) {
  if (!touchEnabled_ || !g_pointerKnown || !isVisibleInTree() || !containsWorldPoint(g_pointer))
    return;
  const Size view = getViewSize();
  const bool across = direction_ == ScrollDirection::Horizontal;
  // Nine tenths of the view, so a strip of the previous page stays visible: a view 400 high moves
  // by 360.
  const float page = across ? view.width * 0.9f : view.height * 0.9f;
  float along = 0;  // towards what lies above (or to the left)
  switch (key) {
    case KeyCode::Up: case KeyCode::Left: along = wheelStep_; break;
    case KeyCode::Down: case KeyCode::Right: along = -wheelStep_; break;
    case KeyCode::PageUp: along = page; break;
    case KeyCode::PageDown: along = -page; break;
    default: return;
  }
  // Content above the view sits at more negative offsets; showing it moves the container down.
  Vec2 step = across ? Vec2(along, 0) : Vec2(0, -along);
  step = restrictToAxes(step);
  // Stopped even when the list is already at its end, so an enclosing list does not start moving
  // on the same key.
  e->stopPropagation();
  if (step.isZero()) return;
  stopScrolling();
  applyOffset(clampOffset(getContentOffset() + step));
}

void ScrollView::onWheel(EventMouse* e) {
  // Recorded before the checks, so even a hidden or disabled list keeps the shared pointer
  // position current.
  g_pointer = e->getLocation();
  g_pointerKnown = true;
  if (!touchEnabled_ || !isVisibleInTree() || !containsWorldPoint(e->getLocation())) return;
  // Wheel away from the user shows what lies above (or to the left of) the view.
  Vec2 step(-e->getScrollX() * wheelStep_, -e->getScrollY() * wheelStep_);
  // A plain wheel has no sideways motion, so on a horizontal list its vertical steps are used
  // instead. The sign flips because the container moves right to show what lies to the left.
  if (direction_ == ScrollDirection::Horizontal && e->getScrollX() == 0)
    step = Vec2(e->getScrollY() * wheelStep_, 0);
  step = restrictToAxes(step);
  e->stopPropagation();
  if (step.isZero()) return;
  stopScrolling();
  applyOffset(clampOffset(getContentOffset() + step));
}

// --- life and frames -------------------------------------------------------------------------

// Listeners are made afresh on every entry: leaving removes them, and a node removed with
// cleanup and added again must still hear its input.
void ScrollView::onEnter() {
  Node::onEnter();
  scheduleUpdate();  // again on every entry: a removal with cleanup dropped the last one
  EventDispatcher& events = Director::instance().getEventDispatcher();
  touchListener_ = EventListenerTouchOneByOne::create();
  touchListener_->setSwallowTouches(true);
  // The callbacks hold a bare `this`, so onExit() must remove the listeners before the view can go
  // away.
  touchListener_->onTouchBegan = [this](Touch* t, Event*) { return handleTouchBegan(t); };
  touchListener_->onTouchMoved = [this](Touch* t, Event*) { handleTouchMoved(t); };
  touchListener_->onTouchEnded = [this](Touch* t, Event*) { handleTouchEnded(t); };
  touchListener_->onTouchCancelled = [this](Touch* t, Event*) { handleTouchCancelled(t); };
  events.addEventListenerWithSceneGraphPriority(touchListener_, this);
  mouseListener_ = EventListenerMouse::create();
  mouseListener_->onMouseScroll = [this](EventMouse* e) { onWheel(e); };
  mouseListener_->onMouseMove = [](EventMouse* e) {
    g_pointer = e->getLocation();
    g_pointerKnown = true;
  };
  events.addEventListenerWithSceneGraphPriority(mouseListener_, this);
  keyListener_ = EventListenerKeyboard::create();
  keyListener_->onKeyPressed = [this](KeyCode k, Event* e) { onKey(k, e); };
  events.addEventListenerWithSceneGraphPriority(keyListener_, this);
}

void ScrollView::onExit() {
  EventDispatcher& events = Director::instance().getEventDispatcher();
  if (touchListener_) events.removeEventListener(touchListener_.get());
  if (mouseListener_) events.removeEventListener(mouseListener_.get());
  if (keyListener_) events.removeEventListener(keyListener_.get());
  touchListener_ = nullptr;
  mouseListener_ = nullptr;
  keyListener_ = nullptr;
  if (tracking_) {
    tracking_ = false;
    touchMoved_ = false;
  }
  // A screen covered mid-animation finds its list where the animation was going.
  if (animating_) applyOffset(animTo_);
  // Must follow the jump above, since it clears animating_.
  stopScrolling();
  Node::onExit();
}

void ScrollView::update(float dt) {
  // Also protects the division by dt below.
  if (dt <= 0) return;
  // Tracking comes first, then coasting, then animation, and one frame runs only one of them. A
  // finger at rest keeps 0.3 of the velocity per frame: 1000 falls to 300, 90, 27 and 8.1, so
  // after four still frames a release no longer coasts.
  if (tracking_) {
    // Recent movement weighs most: a finger that stops before lifting releases slowly.
    velocity_ = velocity_ * 0.3f + (frameMove_ / dt) * 0.7f;
    frameMove_ = Vec2();
    return;
  }
  if (decelerating_) {
    Vec2 next = getContentOffset() + velocity_ * dt;
    // Raising to dt * 60 makes the slowdown independent of the frame rate: a frame of 1/30 s
    // multiplies by 0.95 twice, about 0.9025. From 1000 units per second, the coast lasts roughly
    // 1.3 s.
    velocity_ *= std::pow(kDecelerationPerTick, dt * 60);
    Vec2 clamped = clampOffset(next);
    if (!(clamped == next)) {
      // Reaching an end stops the coast; a bouncing list overshoots a little, then returns.
      decelerating_ = false;
      if (bounceable_) {
        // The overshoot is 0.03 s of the remaining speed, so 1000 units per second gives 30 units;
        // relocate() then glides back and clears the velocity.
        Vec2 over = restrictToAxes(velocity_ * 0.03f);
        applyOffset(clamped + over);
        relocate();
      } else {
        applyOffset(clamped);
        velocity_ = Vec2();
      }
      return;
    }
    applyOffset(next);
    if (velocity_.length() < kMinSpeed) {
      decelerating_ = false;
      velocity_ = Vec2();
    }
    return;
  }
  if (animating_) {
    animTime_ += dt;
    float t = animDuration_ > 0 ? std::min(1.0f, animTime_ / animDuration_) : 1.0f;
    float e = easeOutQuad(t);
    // The last frame uses the target itself, so rounding cannot leave the content slightly beside
    // it.
    Vec2 o = t >= 1 ? animTo_ : animFrom_ + (animTo_ - animFrom_) * e;
    // Cleared before applyOffset(), because the scroll callback may start a new animation, which
    // clearing it afterwards would cancel.
    if (t >= 1) animating_ = false;
    applyOffset(o);
  }
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                       uint8_t parentOpacity, Color3B parentColor) {
  if (!isVisible()) return;
  if (!clipping_) {
    Node::visit(renderer, parentToWorld, parentOpacity, parentColor);
    return;
  }
  // With clipping on, Node::visit() is not used, so its bookkeeping is done here. prepareVisit()
  // has to come before the clip rectangle, which is computed from the world transform it sets up.
  renderer.stats().nodesVisited++;
  prepareVisit(parentToWorld, parentOpacity, parentColor);
  Rect clip = lastWorldTransform().applyRect(Rect(Vec2(), getViewSize()));
  renderer.pushClipRect(clip);
  visitChildren(renderer, -1);
  draw(renderer, lastWorldTransform());
  visitChildren(renderer, 1);
  // Pairs with the push above. An early return added between the two would leave later nodes
  // clipped to this view.
  renderer.popClipRect();
}

}  // namespace engine
