#pragma once
// Actions change a node over time. An action over duration d that is run before a frame reaches
// its end value exactly in the frame where the summed frame times reach d (a 1 s move at 30 fps
// arrives in frame 30, exactly on its end point), and the time beyond d carries over into the
// next action of a sequence. Actions are started by Node::runAction and stepped once a frame by
// the ActionManager; an action object runs on one node at a time (clone it to share).
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  virtual RefPtr<Action> clone() const = 0;
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual bool isDone() const = 0;
  virtual void step(float dt) = 0;
  // t in 0..1 of the action's duration.
  virtual void update(float t);

  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;  // the node that runs it; it outlives its running actions
  int tag_ = -1;
};

// Time within this much of the end counts as the end, so float frame times cannot miss it.
constexpr double kActionTimeEpsilon = 1e-5;

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  RefPtr<FiniteTimeAction> cloneFinite() const;

 protected:
  float duration_ = 0;
};

// Actions with a duration: step() accumulates time and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  bool isDone() const override;
  void step(float dt) override;
  double getElapsed() const { return elapsed_; }

 protected:
  explicit ActionInterval(float d) { duration_ = d > 0 ? d : 0; }
  double elapsed_ = 0;
  bool started_ = false;
};

// Actions that happen at once (their whole effect in their first step).
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  bool isDone() const override { return done_; }
  void step(float dt) override;

 protected:
  bool done_ = false;
};

// --- movement and transform ----------------------------------------------------------------
// MoveBy/MoveTo compose with other moves running at the same time: each applies its own change
// to wherever the node is now.
class MoveBy : public ActionInterval {
 public:
  static RefPtr<MoveBy> create(float duration, Vec2 delta);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
  Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
 public:
  static RefPtr<MoveTo> create(float duration, Vec2 position);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;  // lands exactly on the end position at t = 1

 private:
  MoveTo(float d, Vec2 p) : MoveBy(d, Vec2()), end_(p) {}
  Vec2 end_, origin_;
};

// Rotation in degrees clockwise. RotateTo turns the shorter way.
class RotateTo : public ActionInterval {
 public:
  static RefPtr<RotateTo> create(float duration, float degrees);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  RotateTo(float d, float deg) : ActionInterval(d), end_(deg) {}
  float end_, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RefPtr<RotateBy> create(float duration, float deltaDegrees);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  RotateBy(float d, float delta) : ActionInterval(d), delta_(delta) {}
  float delta_, start_ = 0;
};

class ScaleTo : public ActionInterval {
 public:
  static RefPtr<ScaleTo> create(float duration, float s);
  static RefPtr<ScaleTo> create(float duration, float sx, float sy);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
  float endX_, endY_, startX_ = 1, startY_ = 1;
};

// Multiplies the scale it finds at the start.
class ScaleBy : public ScaleTo {
 public:
  static RefPtr<ScaleBy> create(float duration, float s);
  static RefPtr<ScaleBy> create(float duration, float sx, float sy);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;

 private:
  ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), byX_(sx), byY_(sy) {}
  float byX_, byY_;
};

// --- appearance ------------------------------------------------------------------------------
class FadeTo : public ActionInterval {
 public:
  static RefPtr<FadeTo> create(float duration, uint8_t opacity);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  FadeTo(float d, uint8_t o) : ActionInterval(d), end_(o) {}
  uint8_t end_, start_ = 255;
};

class FadeIn : public FadeTo {  // to 255
 public:
  static RefPtr<FadeIn> create(float duration);
  RefPtr<Action> clone() const override;

 private:
  explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {  // to 0
 public:
  static RefPtr<FadeOut> create(float duration);
  RefPtr<Action> clone() const override;

 private:
  explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class TintTo : public ActionInterval {
 public:
  static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
  static RefPtr<TintTo> create(float duration, Color3B c) { return create(duration, c.r, c.g, c.b); }
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  TintTo(float d, Color3B c) : ActionInterval(d), end_(c) {}
  Color3B end_, start_;
};

class DelayTime : public ActionInterval {
 public:
  static RefPtr<DelayTime> create(float duration);
  RefPtr<Action> clone() const override;

 private:
  explicit DelayTime(float d) : ActionInterval(d) {}
};

// --- composition -----------------------------------------------------------------------------
using ActionList = std::vector<RefPtr<FiniteTimeAction>>;

// One after another; the time left over by one flows into the next, instant actions included.
class Sequence : public ActionInterval {
 public:
  static RefPtr<Sequence> create(ActionList actions);
  static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(ActionList(actions));
  }
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  explicit Sequence(ActionList a);
  ActionList actions_;
  std::vector<double> starts_;  // start time of each action
  size_t current_ = 0;
  bool currentStarted_ = false;
};

// All at once; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static RefPtr<Spawn> create(ActionList actions);
  static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
    return create(ActionList(actions));
  }
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  explicit Spawn(ActionList a);
  ActionList actions_;
  std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
 public:
  static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  Repeat(RefPtr<FiniteTimeAction> a, unsigned times);
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_;
  unsigned done_ = 0;
};

class RepeatForever : public Action {
 public:
  static RefPtr<RepeatForever> create(RefPtr<ActionInterval> action);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override { return false; }
  void step(float dt) override;

 private:
  explicit RepeatForever(RefPtr<ActionInterval> a) : inner_(std::move(a)) {}
  RefPtr<ActionInterval> inner_;
};

// --- instant ---------------------------------------------------------------------------------
class CallFunc : public ActionInstant {
 public:
  static RefPtr<CallFunc> create(std::function<void()> fn);
  RefPtr<Action> clone() const override;
  void update(float t) override;

 private:
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  std::function<void()> fn_;
};

// Calls with the target node.
class CallFuncN : public ActionInstant {
 public:
  static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
  RefPtr<Action> clone() const override;
  void update(float t) override;

 private:
  explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
  std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
 public:
  static RefPtr<Show> create();
  RefPtr<Action> clone() const override;
  void update(float t) override;
};

class Hide : public ActionInstant {
 public:
  static RefPtr<Hide> create();
  RefPtr<Action> clone() const override;
  void update(float t) override;
};

class Place : public ActionInstant {
 public:
  static RefPtr<Place> create(Vec2 position);
  RefPtr<Action> clone() const override;
  void update(float t) override;

 private:
  explicit Place(Vec2 p) : pos_(p) {}
  Vec2 pos_;
};

// Removes the target from its parent, with cleanup (which stops this and its other actions).
class RemoveSelf : public ActionInstant {
 public:
  static RefPtr<RemoveSelf> create();
  RefPtr<Action> clone() const override;
  void update(float t) override;
};

// --- easing ----------------------------------------------------------------------------------
enum class EaseType {
  Linear,
  In, Out, InOut,  // power curves with a rate
  SineIn, SineOut, SineInOut,
  QuadIn, QuadOut, QuadInOut,
  BackIn, BackOut, BackInOut,
  ElasticIn, ElasticOut, ElasticInOut,
  BounceIn, BounceOut, BounceInOut,
};

// The curve itself: 0 -> 0 and 1 -> 1 exactly. `param` is the rate of In/Out/InOut and the
// period of the elastic curves (0.3 when 0).
float easeValue(EaseType type, float t, float param = 0);

// Wraps an interval action and feeds it eased time.
class EaseAction : public ActionInterval {
 public:
  static RefPtr<EaseAction> create(EaseType type, RefPtr<ActionInterval> inner, float param = 0);
  RefPtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner_.get(); }

 private:
  EaseAction(EaseType type, RefPtr<ActionInterval> inner, float param);
  EaseType type_;
  RefPtr<ActionInterval> inner_;
  float param_;
};

// Named shorthands: EaseSineOut(MoveTo::create(...)).
inline RefPtr<EaseAction> EaseIn(RefPtr<ActionInterval> a, float rate) { return EaseAction::create(EaseType::In, std::move(a), rate); }
inline RefPtr<EaseAction> EaseOut(RefPtr<ActionInterval> a, float rate) { return EaseAction::create(EaseType::Out, std::move(a), rate); }
inline RefPtr<EaseAction> EaseInOut(RefPtr<ActionInterval> a, float rate) { return EaseAction::create(EaseType::InOut, std::move(a), rate); }
inline RefPtr<EaseAction> EaseSineIn(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::SineIn, std::move(a)); }
inline RefPtr<EaseAction> EaseSineOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::SineOut, std::move(a)); }
inline RefPtr<EaseAction> EaseSineInOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::SineInOut, std::move(a)); }
inline RefPtr<EaseAction> EaseQuadIn(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::QuadIn, std::move(a)); }
inline RefPtr<EaseAction> EaseQuadOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::QuadOut, std::move(a)); }
inline RefPtr<EaseAction> EaseQuadInOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::QuadInOut, std::move(a)); }
inline RefPtr<EaseAction> EaseBackIn(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::BackIn, std::move(a)); }
inline RefPtr<EaseAction> EaseBackOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::BackOut, std::move(a)); }
inline RefPtr<EaseAction> EaseBackInOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::BackInOut, std::move(a)); }
inline RefPtr<EaseAction> EaseElasticIn(RefPtr<ActionInterval> a, float period = 0.3f) { return EaseAction::create(EaseType::ElasticIn, std::move(a), period); }
inline RefPtr<EaseAction> EaseElasticOut(RefPtr<ActionInterval> a, float period = 0.3f) { return EaseAction::create(EaseType::ElasticOut, std::move(a), period); }
inline RefPtr<EaseAction> EaseElasticInOut(RefPtr<ActionInterval> a, float period = 0.3f) { return EaseAction::create(EaseType::ElasticInOut, std::move(a), period); }
inline RefPtr<EaseAction> EaseBounceIn(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::BounceIn, std::move(a)); }
inline RefPtr<EaseAction> EaseBounceOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::BounceOut, std::move(a)); }
inline RefPtr<EaseAction> EaseBounceInOut(RefPtr<ActionInterval> a) { return EaseAction::create(EaseType::BounceInOut, std::move(a)); }

// --- manager ---------------------------------------------------------------------------------
// Steps every running action once a frame, targets in the order they first got an action.
// Actions may be added or removed (their own included) while the manager steps.
class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  void addAction(RefPtr<Action> action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  void update(float dt);

 private:
  struct Element;
  Element* find(const Node* target) const;
  void compact();
  std::vector<std::unique_ptr<Element>> elements_;
  std::unordered_map<const Node*, Element*> index_;
  bool updating_ = false;
};

}  // namespace engine
