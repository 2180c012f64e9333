#pragma once
// The scene-graph node. Every visible thing is a Node: it has a transform relative to its parent
// (position of its anchor point, scale, rotation in degrees clockwise), a content size, children
// drawn in z-order (equal z keeps the order of arrival), a tag and a name for lookups, opacity
// and colour that may cascade to children, and the hooks of its life in a running scene.
//
// Ownership: a parent owns its children (RefPtr). Removing a child with cleanup stops its
// actions, timers and listeners. Schedules and actions of a node that is not in the running scene
// are paused until it enters.
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Action;
class Renderer;
class Scene;
struct Touch;

constexpr int kInvalidTag = -1;

class Node : public Ref {
 public:
  static RefPtr<Node> create();
  ~Node() override;

  // Second construction step for subclasses (a failed init makes their create return null).
  virtual bool init() { return true; }

  // --- transform -------------------------------------------------------------------------
  void setPosition(Vec2 p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  Vec2 getPosition() const { return position_; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }

  // Anchor in fractions of the content size: (0, 0) bottom-left, (0.5, 0.5) centre. The position
  // places the anchor; rotation and scale turn around it.
  virtual void setAnchorPoint(Vec2 anchor);
  Vec2 getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const;
  // When set, the position places the bottom-left corner instead (rotation still uses the anchor).
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  virtual void setContentSize(Size size);
  Size getContentSize() const { return contentSize_; }

  void setScale(float s);
  void setScale(float sx, float sy);
  void setScaleX(float sx);
  void setScaleY(float sy);
  float getScale() const { return scaleX_; }  // the x scale when they differ
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }

  void setRotation(float degreesClockwise);
  float getRotation() const { return rotation_; }

  // Node-to-parent and its inverse; the world versions walk up to the root (the scene).
  const AffineTransform& getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;
  // Variants relative to the anchor point, as touch handlers of centred nodes like them.
  Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
  Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
  Vec2 convertTouchToNodeSpace(const Touch& touch) const;
  // The content rectangle transformed into the parent's space (axis-aligned bounds).
  Rect getBoundingBox() const;
  // Whether a world point falls on the content rectangle.
  bool hitTest(Vec2 worldPoint) const;

  // --- tree ------------------------------------------------------------------------------
  void addChild(RefPtr<Node> child);
  void addChild(RefPtr<Node> child, int localZOrder);
  void addChild(RefPtr<Node> child, int localZOrder, int tag);
  void addChild(RefPtr<Node> child, int localZOrder, const std::string& name);
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);

  // Children in arrival order until the next draw or sortAllChildren(), then in draw order.
  const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getChildByTag(int tag) const;  // first child with the tag, or null
  Node* getChildByName(const std::string& name) const;
  template <class T>
  T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
  Node* getParent() const { return parent_; }
  Scene* getScene() const;  // the scene at the root, or null when detached
  bool isAncestorOf(const Node* other) const;

  // Equal z-orders keep the order in which children arrived. Changing a node's z-order makes it
  // the latest arrival among its new equals.
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZOrder_; }
  void reorderChild(Node* child, int localZOrder);
  void sortAllChildren();
  uint64_t getOrderOfArrival() const { return orderOfArrival_; }

  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }

  // --- appearance ------------------------------------------------------------------------
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  // Visible itself and through every ancestor.
  bool isVisibleInTree() const;

  // Opacity 0..255 and colour multiply this node's drawing. With cascading enabled on a parent,
  // its displayed opacity/colour also multiply its children's (off by default).
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return opacity_; }
  uint8_t getDisplayedOpacity() const;
  virtual void setColor(Color3B color);
  Color3B getColor() const { return color_; }
  Color3B getDisplayedColor() const;
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
  bool isCascadeColorEnabled() const { return cascadeColor_; }

  // Any shared object the owner wants to hang on the node (a layout's animation manager).
  void setUserObject(RefPtr<Ref> object) { userObject_ = std::move(object); }
  Ref* getUserObject() const { return userObject_.get(); }
  template <class T>
  T* getUserObject() const { return dynamic_cast<T*>(userObject_.get()); }

  // --- life in the running scene ---------------------------------------------------------
  bool isRunning() const { return running_; }
  // Called on the whole subtree when it joins the running scene. Node::onEnter marks the node
  // running, resumes its timers, actions and listeners, then enters the children; overrides call
  // it first. onEnterTransitionDidFinish follows once the whole scene has entered.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  // The reverse as it leaves: overrides call Node::onExit last; it exits the children and pauses.
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops actions, timers and listeners of the subtree (removal with cleanup calls it).
  virtual void cleanup();

  // Pause or resume this node's timers, actions and event listeners (not its children's).
  virtual void pause();
  virtual void resume();
  bool isPaused() const { return paused_; }

  // --- actions ---------------------------------------------------------------------------
  Action* runAction(RefPtr<Action> action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- timers ----------------------------------------------------------------------------
  // Every frame: calls update(dt). Cheaper than a keyed callback.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt);

  // Keyed callbacks; scheduling an existing key again changes its interval instead.
  // interval 0 = every frame. repeat = extra runs after the first (kRepeatForever by default);
  // delay = seconds before the first run.
  static constexpr unsigned kRepeatForever = 0xffffffffu;
  void schedule(std::function<void(float)> callback, const std::string& key);
  void schedule(std::function<void(float)> callback, float interval, const std::string& key);
  void schedule(std::function<void(float)> callback, float interval, unsigned repeat,
                float delay, const std::string& key);
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();  // keyed callbacks and update
  bool isScheduled(const std::string& key) const;

  // --- drawing ---------------------------------------------------------------------------
  // Draws the subtree: children with z < 0, this node, then the rest.
  virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld,
                     uint8_t parentOpacity, Color3B parentColor);
  // Draws this node alone; `world` is its node-to-world transform. Nothing for a plain node.
  virtual void draw(Renderer& renderer, const AffineTransform& world);

  // What visit last computed: what the node looked like in the last frame.
  const AffineTransform& lastWorldTransform() const { return worldTransform_; }

 protected:
  Node();
  // Displayed values from the last visit, for draw().
  uint8_t displayedOpacity_ = 255;
  Color3B displayedColor_;
  void markTransformDirty() { transformDirty_ = true; }
  // The two halves of visit() for subclasses that draw their children their own way:
  // compute the world transform and displayed colour, then draw children with z < 0
  // (which < 0), z >= 0 (which > 0) or all of them (which == 0).
  void prepareVisit(const AffineTransform& parentToWorld, uint8_t parentOpacity,
                    Color3B parentColor);
  void visitChildren(Renderer& renderer, int which);

 private:
  void insertChild(RefPtr<Node> child, int z);
  void detachChild(size_t index, bool cleanup);
  void setRunningRecursive(bool running);

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool ignoreAnchor_ = false;
  mutable AffineTransform transform_;
  mutable bool transformDirty_ = true;
  AffineTransform worldTransform_;

  std::vector<RefPtr<Node>> children_;
  Node* parent_ = nullptr;
  int localZOrder_ = 0;
  uint64_t orderOfArrival_ = 0;
  bool reorderDirty_ = false;
  int tag_ = kInvalidTag;
  std::string name_;

  bool visible_ = true;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool cascadeOpacity_ = false;
  bool cascadeColor_ = false;
  RefPtr<Ref> userObject_;

  bool running_ = false;
  bool paused_ = false;
};

}  // namespace engine
