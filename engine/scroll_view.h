#pragma once
// A scrolling window onto a container node: vertical, horizontal or both.
//
// The scroll view's own content size is its view size (what is shown); the container holds the
// rows and has its own size. The content offset is the container's position: (0, 0) puts the
// container's bottom-left corner on the view's bottom-left corner, so a vertical list laid out
// from y = 0 upwards shows its top at the offset (0, view height - container height) =
// minContainerOffset(). Add rows with getContainer()->addChild().
//
// Touches are claimed only inside the view. The content does not move until a touch has gone
// more than kTapSlop units from where it began, so buttons in the list stay tappable; buttons
// forward their touches here and give up their press once the list starts to drag. Dragging
// past an end meets resistance and springs back (bounce), or stops at the end (no bounce). A
// released drag keeps its speed and slows down (inertia). The mouse wheel scrolls the view the
// pointer is over. Children are clipped to the view rectangle.
#include <functional>

#include "engine/event.h"
#include "engine/node.h"

namespace engine {

enum class ScrollDirection { Horizontal, Vertical, Both };

class ScrollView : public Node {
 public:
  // Units a touch may move and still count as a tap.
  static constexpr float kTapSlop = 10;

  // The container defaults to an empty node as big as the view.
  static RefPtr<ScrollView> create(Size viewSize = Size(200, 200), RefPtr<Node> container = nullptr);
  ~ScrollView() override;
  bool init() override;

  void setViewSize(Size size);
  Size getViewSize() const { return getContentSize(); }
  // Layouts size the node itself, which is the view.
  void setContentSize(Size size) override;

  // Replaces the container (its position becomes the content offset (0, 0)).
  void setContainer(RefPtr<Node> container);
  Node* getContainer() const { return container_.get(); }
  void setContainerSize(Size size);
  Size getContainerSize() const;

  // Offsets outside [min, max] are allowed when set here (a list may be moved freely by its
  // screen); touch and wheel scrolling keep to the range. Setting the offset stops any
  // animation, inertia or spring-back in progress.
  void setContentOffset(Vec2 offset, bool animated = false);
  void setContentOffsetInDuration(Vec2 offset, float seconds);
  Vec2 getContentOffset() const;
  // The range of offsets along the scrolling axes. A container smaller than the view sits at
  // the top (vertical) or the left (horizontal) edge: min and max are then the same.
  Vec2 minContainerOffset() const;
  Vec2 maxContainerOffset() const;
  Vec2 clampOffset(Vec2 offset) const;

  void setDirection(ScrollDirection d) { direction_ = d; }
  ScrollDirection getDirection() const { return direction_; }
  void setBounceable(bool on) { bounceable_ = on; }
  bool isBounceable() const { return bounceable_; }
  void setInertiaEnabled(bool on) { inertia_ = on; }
  bool isInertiaEnabled() const { return inertia_; }
  void setClippingToBounds(bool on) { clipping_ = on; }
  bool isClippingToBounds() const { return clipping_; }
  void setTouchEnabled(bool on);
  bool isTouchEnabled() const { return touchEnabled_; }
  // Design units per wheel step.
  void setWheelStep(float units) { wheelStep_ = units; }
  float getWheelStep() const { return wheelStep_; }

  // A touch is held on the view / has moved beyond the tap distance / content is moving on
  // its own (inertia, spring-back or an animated offset).
  bool isDragging() const { return tracking_; }
  bool isTouchMoved() const { return touchMoved_; }
  bool isScrolling() const { return decelerating_ || animating_; }
  void stopScrolling();

  // Called after every change of the offset.
  void setOnScroll(std::function<void(ScrollView*)> fn) { onScroll_ = std::move(fn); }

  // Whether a design-space point lies on the visible view (through every enclosing view).
  bool containsWorldPoint(Vec2 worldPoint) const;
  // The nearest scroll view enclosing `node` (not `node` itself), or null.
  static ScrollView* enclosing(const Node* node);

  // Touch handling; the view's own listener calls these, and so do buttons inside it for the
  // touches they claim.
  bool handleTouchBegan(Touch* touch);
  void handleTouchMoved(Touch* touch);
  void handleTouchEnded(Touch* touch);
  void handleTouchCancelled(Touch* touch);
  // Forgets the touch being followed (its owner went away before it ended).
  void cancelTouch();

  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
             Color3B parentColor) override;

 protected:
  ScrollView() = default;

 private:
  void applyOffset(Vec2 offset);
  Vec2 restrictToAxes(Vec2 v) const;
  void startAnimation(Vec2 target, float seconds);
  void relocate();  // springs back into range when outside it
  bool outOfRange() const;
  void onWheel(EventMouse* event);
  // Arrow keys and Page Up/Down scroll the list under the mouse pointer.
  void onKey(KeyCode key, Event* event);

  RefPtr<Node> container_;
  ScrollDirection direction_ = ScrollDirection::Vertical;
  bool bounceable_ = true;
  bool inertia_ = true;
  bool clipping_ = true;
  bool touchEnabled_ = true;
  float wheelStep_ = 50;

  bool tracking_ = false;
  int touchId_ = -1;
  bool touchMoved_ = false;
  Vec2 frameMove_;   // movement since the last update, for the release speed
  Vec2 velocity_;    // design units per second
  bool decelerating_ = false;
  bool animating_ = false;
  Vec2 animFrom_, animTo_;
  float animTime_ = 0, animDuration_ = 0;

  RefPtr<EventListenerTouchOneByOne> touchListener_;
  RefPtr<EventListenerMouse> mouseListener_;
  RefPtr<EventListenerKeyboard> keyListener_;
  std::function<void(ScrollView*)> onScroll_;
};

}  // namespace engine
