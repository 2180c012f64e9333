/*
 * Runs timed and instant actions on scene nodes. ActionManager keeps one element per target node
 * and steps its actions once a frame. Timed actions turn elapsed time into a fraction and pass it
 * to update(), which sets the node's property, while composites and easings convert that fraction
 * for the actions they wrap. An action reads the node's current state in startWithTarget(), so it
 * has to be started before it is updated, and stop() ends its hold on the node. Callbacks may
 * remove actions or nodes in the middle of a frame, so the manager only clears slots while
 * stepping and sweeps them afterwards.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace engine {

namespace {
float lerp(float a, float b, float t) { return a + (b - a) * t; }
// Eased time can lie outside 0 to 1, so the result is clamped before it is narrowed to a byte: 200
// to 250 at t = 1.2 gives 260, stored as 255.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  return uint8_t(std::lround(std::clamp(lerp(float(a), float(b), t), 0.0f, 255.0f)));
}
}  // namespace

// --- base ------------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) { target_ = target; }
// A null target_ is also the stopped signal: composites test it after running a child, because the
// child's effect may have stopped the whole composite.
void Action::stop() { target_ = nullptr; }
void Action::update(float) {}

// The cast relies on clone() of a finite action returning a finite action too. The local reference
// keeps the copy alive until the returned one holds it.
RefPtr<FiniteTimeAction> FiniteTimeAction::cloneFinite() const {
  RefPtr<Action> a = clone();
  return RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(a.get()));
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  started_ = true;
}

// Uses the same tolerance as step(), so the step that delivers t = 1 is also the one after which
// the action counts as done.
bool ActionInterval::isDone() const { return elapsed_ + kActionTimeEpsilon >= duration_; }

void ActionInterval::step(float dt) {
  elapsed_ += dt;
  float t = 1;
  if (duration_ > 0 && elapsed_ + kActionTimeEpsilon < duration_)
    t = std::clamp(float(elapsed_ / duration_), 0.0f, 1.0f);
  update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  // Cleared on each start so the same instance can run again, for example inside a repeat.
  done_ = false;
}

void ActionInstant::step(float) {
  update(1);
  done_ = true;
}

// --- movement --------------------------------------------------------------------------------

RefPtr<MoveBy> MoveBy::create(float d, Vec2 delta) { return RefPtr<MoveBy>(new MoveBy(d, delta)); }
RefPtr<Action> MoveBy::clone() const { return create(duration_, delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever else moved the node since our last step is kept on top of our own path.
  Vec2 cur = target_->getPosition();
  // With start (0,0), delta (10,0) and t = 0.5 the node is at (5,0). If other code moves it to
  // (5,3), start_ becomes (0,3) and the move ends at (10,3).
  start_ += cur - previous_;
  Vec2 p = start_ + delta_ * t;
  target_->setPosition(p);
  previous_ = p;
}

RefPtr<MoveTo> MoveTo::create(float d, Vec2 p) { return RefPtr<MoveTo>(new MoveTo(d, p)); }
RefPtr<Action> MoveTo::clone() const { return create(duration_, end_); }

// The delta depends on where the node stands now, so it is worked out here and not in create().
// origin_ keeps the unshifted start, which lets update() tell whether anything else moved the
// node.
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  origin_ = start_;
  delta_ = end_ - start_;
}

void MoveTo::update(float t) {
  MoveBy::update(t);
  // start + (end - start) need not round back to end; with nothing else moving the node, land
  // on the exact end point. Only at the end itself: eased time may pass 1 on the way.
  if (t == 1 && target_ && start_ == origin_) {
    target_->setPosition(end_);
    previous_ = end_;
  }
}

RefPtr<RotateTo> RotateTo::create(float d, float deg) { return RefPtr<RotateTo>(new RotateTo(d, deg)); }
RefPtr<Action> RotateTo::clone() const { return create(duration_, end_); }

// For angles from 0 to 360 this picks the shorter way round: from 350 to 10 the difference is
// -340, corrected to 20, so the node turns through 360 instead of going back.
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = std::fmod(target->getRotation(), 360.0f);
  diff_ = std::fmod(end_, 360.0f) - start_;
  if (diff_ > 180) diff_ -= 360;
  if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
  if (!target_) return;
  // The final step sets end_ as given, without the reduction to one turn, so the 350 to 10 example
  // finishes at 10 and not at 370.
  target_->setRotation(t == 1 ? end_ : start_ + diff_ * t);
}

RefPtr<RotateBy> RotateBy::create(float d, float delta) { return RefPtr<RotateBy>(new RotateBy(d, delta)); }
RefPtr<Action> RotateBy::clone() const { return create(duration_, delta_); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + delta_ * t);
}

RefPtr<ScaleTo> ScaleTo::create(float d, float s) { return create(d, s, s); }
RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
  return RefPtr<ScaleTo>(new ScaleTo(d, sx, sy));
}
RefPtr<Action> ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!target_) return;
  // Tests for exactly 1, not for 1 or more, so an easing that overshoots can carry the scale past
  // its end value and back.
  if (t == 1)
    target_->setScale(endX_, endY_);
  else
    target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

RefPtr<ScaleBy> ScaleBy::create(float d, float s) { return create(d, s, s); }
RefPtr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
  return RefPtr<ScaleBy>(new ScaleBy(d, sx, sy));
}
RefPtr<Action> ScaleBy::clone() const { return create(duration_, byX_, byY_); }

// The end scale is known only once the start scale has been read, so the base must run first.
// Scale 2 with factor 1.5 ends at 3, and ScaleTo::update() does the rest.
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

// --- appearance ------------------------------------------------------------------------------

RefPtr<FadeTo> FadeTo::create(float d, uint8_t o) { return RefPtr<FadeTo>(new FadeTo(d, o)); }
RefPtr<Action> FadeTo::clone() const { return create(duration_, end_); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (target_) target_->setOpacity(t == 1 ? end_ : lerpByte(start_, end_, t));
}

RefPtr<FadeIn> FadeIn::create(float d) { return RefPtr<FadeIn>(new FadeIn(d)); }
RefPtr<Action> FadeIn::clone() const { return create(duration_); }
RefPtr<FadeOut> FadeOut::create(float d) { return RefPtr<FadeOut>(new FadeOut(d)); }
RefPtr<Action> FadeOut::clone() const { return create(duration_); }

RefPtr<TintTo> TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
  return RefPtr<TintTo>(new TintTo(d, Color3B(r, g, b)));
}
RefPtr<Action> TintTo::clone() const { return create(duration_, end_); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getColor();
}

void TintTo::update(float t) {
  if (!target_) return;
  if (t == 1) {
    target_->setColor(end_);
    return;
  }
  target_->setColor(Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t),
                            lerpByte(start_.b, end_.b, t)));
}

RefPtr<DelayTime> DelayTime::create(float d) { return RefPtr<DelayTime>(new DelayTime(d)); }
RefPtr<Action> DelayTime::clone() const { return create(duration_); }

// --- composition -----------------------------------------------------------------------------

namespace {
// Dropping nulls once lets the composites use each child without checking it.
ActionList withoutNulls(ActionList a) {
  a.erase(std::remove(a.begin(), a.end(), nullptr), a.end());
  return a;
}
// Children hold their own target and progress, so a copied composite needs its own instances to
// run independently.
ActionList cloneAll(const ActionList& a) {
  ActionList out;
  for (const auto& x : a) out.push_back(x->cloneFinite());
  return out;
}
}  // namespace

// starts_ holds the running sum of the durations: children of 1, 0 and 2 seconds start at 0, 1 and
// 1, and the sequence lasts 3.
Sequence::Sequence(ActionList a) : ActionInterval(0), actions_(withoutNulls(std::move(a))) {
  double t = 0;
  for (const auto& x : actions_) {
    starts_.push_back(t);
    t += x->getDuration();
  }
  duration_ = float(t);
}

RefPtr<Sequence> Sequence::create(ActionList a) { return RefPtr<Sequence>(new Sequence(std::move(a))); }
RefPtr<Action> Sequence::clone() const { return create(cloneAll(actions_)); }

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
}

void Sequence::stop() {
  // Only the child in progress needs stopping; earlier ones were stopped as they finished and
  // later ones have not started.
  if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

void Sequence::update(float t) {
  // At the end, now is pushed a full second past the duration so rounding in the summed starts
  // cannot leave a child unfinished. With children of 1, 0 and 2 seconds, t = 0.5 gives now = 1.5:
  // the first two complete in this call and the third gets 0.5 / 2 = 0.25.
  double now = t >= 1 ? double(duration_) + 1 : double(t) * duration_;
  while (target_ && current_ < actions_.size()) {
    FiniteTimeAction* a = actions_[current_].get();
    double start = starts_[current_], d = a->getDuration();
    // Eased time can run backwards. The current child then waits, and finished children are not
    // undone.
    if (now + kActionTimeEpsilon < start) break;
    // A child starts only when its turn comes, so it reads the position, scale or colour its
    // predecessors left behind.
    if (!currentStarted_) {
      a->startWithTarget(target_);
      currentStarted_ = true;
    }
    double local = now - start;
    if (local < kActionTimeEpsilon) local = 0;  // float noise carried over from the last step
    if (d <= 0 || local + kActionTimeEpsilon >= d) {
      a->update(1);
      if (!target_) return;  // the action stopped us (it removed or stopped the node)
      a->stop();
      ++current_;
      currentStarted_ = false;
      continue;
    }
    a->update(float(local / d));
    break;
  }
}

Spawn::Spawn(ActionList a) : ActionInterval(0), actions_(withoutNulls(std::move(a))) {
  float d = 0;
  // The spawn lasts as long as its longest child, and shorter ones finish on the way.
  for (const auto& x : actions_) d = std::max(d, x->getDuration());
  duration_ = d;
  finished_.assign(actions_.size(), false);
}

RefPtr<Spawn> Spawn::create(ActionList a) { return RefPtr<Spawn>(new Spawn(std::move(a))); }
RefPtr<Action> Spawn::clone() const { return create(cloneAll(actions_)); }

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  finished_.assign(actions_.size(), false);
  for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
  for (size_t i = 0; i < actions_.size(); ++i)
    if (!finished_[i]) actions_[i]->stop();
  // Marking every child finished keeps a repeated stop(), or an update() still in its loop, from
  // stopping a child twice.
  finished_.assign(actions_.size(), true);
  ActionInterval::stop();
}

// With children of 1 and 4 seconds, t = 0.5 gives now = 2: the first receives 1 and is stopped,
// the second receives 0.5.
void Spawn::update(float t) {
  double now = double(t) * duration_;
  for (size_t i = 0; i < actions_.size() && target_; ++i) {
    if (finished_[i]) continue;
    double d = actions_[i]->getDuration();
    // The longest action ends with the spawn itself; eased time may pass 1 before that.
    bool end = t == 1 || d <= 0 || (d < duration_ && t < 1 && now + kActionTimeEpsilon >= d);
    float local = end ? 1.0f : float(now / d);
    // Shorter children are held at 1, while those as long as the spawn may receive more than 1 and
    // so follow an overshooting easing.
    if (d < duration_) local = std::min(local, 1.0f);
    actions_[i]->update(local);
    if (end && target_ && !finished_[i]) {
      actions_[i]->stop();
      finished_[i] = true;
    }
  }
}

// The base is initialised before the members, so the duration is read before inner_ takes over the
// pointer. A null action gives zero repeats, which keeps the other methods from using inner_.
Repeat::Repeat(RefPtr<FiniteTimeAction> a, unsigned times)
    : ActionInterval(a ? a->getDuration() * float(times) : 0), inner_(std::move(a)), times_(times) {
  if (!inner_) times_ = 0;
}

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> a, unsigned times) {
  return RefPtr<Repeat>(new Repeat(std::move(a), times));
}
RefPtr<Action> Repeat::clone() const {
  return create(inner_ ? inner_->cloneFinite() : nullptr, times_);
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  done_ = 0;
  if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
  if (done_ < times_) inner_->stop();
  // Counting all rounds as done prevents a second stop of the inner action and ends the loop in
  // update().
  done_ = times_;
  ActionInterval::stop();
}

// One call can finish several rounds. With an inner duration of 2 repeated 3 times, t = 0.75 gives
// now = 4.5: two rounds complete and the third gets 0.5 / 2 = 0.25. An inner action without length
// runs all its rounds in a single call.
void Repeat::update(float t) {
  double d = inner_ ? inner_->getDuration() : 0;
  double now = t >= 1 ? double(duration_) + 1 : double(t) * duration_;
  while (target_ && done_ < times_) {
    double local = now - double(done_) * d;
    if (local < kActionTimeEpsilon) local = 0;
    if (d <= 0 || local + kActionTimeEpsilon >= d) {
      inner_->update(1);
      if (!target_) return;
      inner_->stop();
      ++done_;
      if (done_ < times_) inner_->startWithTarget(target_);
      continue;
    }
    inner_->update(float(local / d));
    break;
  }
}

RefPtr<RepeatForever> RepeatForever::create(RefPtr<ActionInterval> a) {
  return RefPtr<RepeatForever>(new RepeatForever(std::move(a)));
}
RefPtr<Action> RepeatForever::clone() const {
  RefPtr<Action> inner = inner_->clone();
  return create(RefPtr<ActionInterval>(static_cast<ActionInterval*>(inner.get())));
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  if (inner_) inner_->stop();
  Action::stop();
}

// With an inner duration of 1 and 1.2 elapsed, the inner action restarts and is stepped by the
// remaining 0.2. There is one restart per call; a larger excess stays in the inner elapsed time
// for later frames. A zero-length inner action runs once per call, since its excess is not stepped
// again.
void RepeatForever::step(float dt) {
  if (!inner_ || !target_) return;
  inner_->step(dt);
  if (!target_ || !inner_->isDone()) return;
  double over = inner_->getElapsed() - inner_->getDuration();
  inner_->stop();
  inner_->startWithTarget(target_);
  // The time past the end starts the next round, so loops do not drift.
  if (over > kActionTimeEpsilon && inner_->getDuration() > 0) inner_->step(float(over));
}

// --- instant ---------------------------------------------------------------------------------

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) { return RefPtr<CallFunc>(new CallFunc(std::move(fn))); }
RefPtr<Action> CallFunc::clone() const { return create(fn_); }
void CallFunc::update(float) {
  if (fn_) fn_();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) { return RefPtr<CallFuncN>(new CallFuncN(std::move(fn))); }
RefPtr<Action> CallFuncN::clone() const { return create(fn_); }
void CallFuncN::update(float) {
  if (fn_ && target_) fn_(target_);
}

RefPtr<Show> Show::create() { return RefPtr<Show>(new Show()); }
RefPtr<Action> Show::clone() const { return create(); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() { return RefPtr<Hide>(new Hide()); }
RefPtr<Action> Hide::clone() const { return create(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

RefPtr<Place> Place::create(Vec2 p) { return RefPtr<Place>(new Place(p)); }
RefPtr<Action> Place::clone() const { return create(pos_); }
void Place::update(float) {
  if (target_) target_->setPosition(pos_);
}

RefPtr<RemoveSelf> RemoveSelf::create() { return RefPtr<RemoveSelf>(new RemoveSelf()); }
RefPtr<Action> RemoveSelf::clone() const { return create(); }
// Removing the node with cleanup may stop this very action, and the composite around it, before
// the call returns.
void RemoveSelf::update(float) {
  if (target_) target_->removeFromParentAndCleanup(true);
}

// --- easing ----------------------------------------------------------------------------------

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabola pieces that meet at height 1, with low points at 0, 0.75, 0.9375 and 0.984375. The
// factor 7.5625 is 2.75 squared, so the first piece reaches exactly 1 at t = 1 / 2.75.
float bounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
  if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
}  // namespace

// Returns exactly 0 and 1 at the ends, so the wrapped action's test for t == 1 still works. A
// param of zero or less selects the default: rate 2 for In, Out and InOut, period 0.3 for the
// elastic curves. The other curves ignore it.
float easeValue(EaseType type, float t, float param) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float rate = param > 0 ? param : 2;
  const float period = param > 0 ? param : 0.3f;
  const float o = 1.70158f;
  switch (type) {
    case EaseType::Linear: return t;
    case EaseType::In: return std::pow(t, rate);
    case EaseType::Out: return std::pow(t, 1 / rate);
    // The first half is the In curve at half size and the second half its mirror image. With rate
    // 2, t = 0.75 doubles to 1.5 and gives 1 - 0.5 * 0.25 = 0.875.
    case EaseType::InOut:
      t *= 2;
      return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
    case EaseType::SineIn: return 1 - std::cos(t * kPi / 2);
    case EaseType::SineOut: return std::sin(t * kPi / 2);
    case EaseType::SineInOut: return -0.5f * (std::cos(kPi * t) - 1);
    case EaseType::QuadIn: return t * t;
    case EaseType::QuadOut: return -t * (t - 2);
    case EaseType::QuadInOut:
      t *= 2;
      if (t < 1) return 0.5f * t * t;
      t -= 1;
      return -0.5f * (t * (t - 2) - 1);
    // The back curves leave the range 0 to 1 on purpose: here t = 0.5 gives about -0.088, so the
    // node first moves slightly the wrong way.
    case EaseType::BackIn: return t * t * ((o + 1) * t - o);
    case EaseType::BackOut: t -= 1; return t * t * ((o + 1) * t + o) + 1;
    case EaseType::BackInOut: {
      const float k = o * 1.525f;
      t *= 2;
      if (t < 1) return t * t * ((k + 1) * t - k) / 2;
      t -= 2;
      return t * t * ((k + 1) * t + k) / 2 + 1;
    }
    // A sine wave whose strength grows with t. The shift by a quarter period puts the wave at -1
    // when t reaches 1, so the curve meets its end value there.
    case EaseType::ElasticIn: {
      float s = period / 4;
      t -= 1;
      return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    }
    case EaseType::ElasticOut: {
      float s = period / 4;
      return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
    }
    case EaseType::ElasticInOut: {
      float s = period / 4;
      t = t * 2 - 1;
      if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
      return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
    }
    // The bounce-in curve is bounceOut run backwards and upside down, which keeps both ends in
    // place.
    case EaseType::BounceIn: return 1 - bounceOut(1 - t);
    case EaseType::BounceOut: return bounceOut(t);
    case EaseType::BounceInOut:
      return t < 0.5f ? (1 - bounceOut(1 - t * 2)) * 0.5f : bounceOut(t * 2 - 1) * 0.5f + 0.5f;
  }
  return t;
}

EaseAction::EaseAction(EaseType type, RefPtr<ActionInterval> inner, float param)
    : ActionInterval(inner ? inner->getDuration() : 0), type_(type), inner_(std::move(inner)),
      param_(param) {}

RefPtr<EaseAction> EaseAction::create(EaseType type, RefPtr<ActionInterval> inner, float param) {
  return RefPtr<EaseAction>(new EaseAction(type, std::move(inner), param));
}

RefPtr<Action> EaseAction::clone() const {
  RefPtr<Action> inner = inner_ ? inner_->clone() : nullptr;
  return create(type_, RefPtr<ActionInterval>(static_cast<ActionInterval*>(inner.get())), param_);
}

void EaseAction::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

void EaseAction::stop() {
  if (inner_) inner_->stop();
  ActionInterval::stop();
}

// Calls the inner update() directly, so the inner elapsed time does not advance; this action alone
// decides when the run is over.
void EaseAction::update(float t) {
  if (inner_ && target_) inner_->update(easeValue(type_, t, param_));
}

// --- manager ---------------------------------------------------------------------------------

struct ActionManager::Element {
  // A plain pointer that does not keep the node alive; update() takes a reference while it steps
  // the node's actions.
  Node* target;
  std::vector<RefPtr<Action>> actions;  // null slots are removed actions, swept later
  bool paused = false;
  // Set once the element has left index_. The object itself stays in elements_ until compact(), so
  // a running update() can still use its pointer and indices.
  bool removed = false;
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = index_.find(target);
  return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* e = find(target);
  if (!e) {
    // Each element is allocated separately so its address survives growth of elements_; index_ and
    // a running update() hold plain pointers to it.
    elements_.push_back(std::make_unique<Element>());
    e = elements_.back().get();
    e->target = target;
    // The paused argument counts only when the target gets a new element. A target that already
    // has one keeps its current state.
    e->paused = paused;
    index_[target] = e;
  }
  e->actions.push_back(action);
  // Runs at once, even for a paused target, so start values are those at the time of adding.
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  for (auto& e : elements_) {
    for (auto& a : e->actions) {
      if (a.get() == action) {
        RefPtr<Action> keep = a;
        // The slot is emptied before stop(), so calls made from there no longer find the action,
        // and keep holds it alive meanwhile. The return matters too, because compact() may have
        // invalidated both loops.
        a = nullptr;
        keep->stop();
        if (!updating_) compact();
        return;
      }
    }
  }
}

// Removes only the first action with this tag, in the order they were added.
void ActionManager::removeActionByTag(int tag, Node* target) {
  if (Element* e = find(target)) {
    for (auto& a : e->actions) {
      if (a && a->getTag() == tag) {
        RefPtr<Action> keep = a;
        a = nullptr;
        keep->stop();
        break;
      }
    }
  }
  if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  // The element is detached before any action is stopped, so an action added to the same node from
  // a stop() goes into a fresh element and survives.
  index_.erase(target);
  e->removed = true;
  std::vector<RefPtr<Action>> stopped;
  stopped.swap(e->actions);
  for (auto& a : stopped)
    if (a) a->stop();
  if (!updating_) compact();
}

void ActionManager::removeAllActions() {
  // Targets are collected first because each removal may compact elements_ under the loop.
  std::vector<Node*> targets;
  for (auto& e : elements_)
    if (!e->removed) targets.push_back(e->target);
  for (Node* t : targets) removeAllActionsFromTarget(t);
}

// The returned pointer carries no reference of its own, so it is valid only while something still
// holds the action.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  if (Element* e = find(target))
    for (auto& a : e->actions)
      if (a && a->getTag() == tag) return a.get();
  return nullptr;
}

// Counts top-level actions: a sequence is one, whatever it contains, and cleared slots are left
// out.
size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* e = find(target);
  if (!e) return 0;
  return size_t(std::count_if(e->actions.begin(), e->actions.end(), [](auto& a) { return a != nullptr; }));
}

// Stops the whole node's actions, not a single one. If one of them pauses the node during its own
// step, the rest still run in that frame.
void ActionManager::pauseTarget(Node* target) {
  if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

// Must not run while update() is looping, since it shifts action slots and destroys elements.
void ActionManager::compact() {
  for (auto& e : elements_) {
    e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
    // Elements already marked removed must not touch index_, as the same node may by now have a
    // new element registered there.
    if (e->actions.empty() && !e->removed) {
      index_.erase(e->target);
      e->removed = true;
    }
  }
  elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                 [](const auto& e) { return e->removed; }),
                  elements_.end());
}

void ActionManager::update(float dt) {
  updating_ = true;
  // Actions added during this pass wait for the next frame, whatever node they run on.
  const size_t count = elements_.size();
  for (size_t i = 0; i < count; ++i) {
    Element* e = elements_[i].get();
    if (e->removed || e->paused) continue;
    RefPtr<Node> keep(e->target);  // an action may remove the node from its parent
    // Fixing the count keeps actions added to this node from running in the same frame. The
    // current size is checked as well, because removing all actions empties the list mid-loop.
    const size_t n = e->actions.size();
    for (size_t j = 0; j < n && j < e->actions.size() && !e->removed; ++j) {
      // A counted copy keeps the action alive if its own callback clears the slot during step().
      RefPtr<Action> a = e->actions[j];
      if (!a) continue;
      a->step(dt);
      // If the slot changed during the step, the action was removed and already stopped, so it
      // must not be finished a second time.
      if (e->removed || j >= e->actions.size() || e->actions[j] != a) continue;
      if (a->isDone()) {
        e->actions[j] = nullptr;
        a->stop();
      }
    }
  }
  // From here removals compact at once again; the slots and elements cleared during the pass are
  // swept by the call below.
  updating_ = false;
  compact();
}

}  // namespace engine
