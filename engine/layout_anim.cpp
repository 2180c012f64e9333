/*
 * Plays keyframed sequences on the nodes of a layout. Sequences, tracks and callback keys are
 * added first, and the value a node has at that time is kept in bases_. start() puts the nodes
 * into their state at time 0 and sees that a timer runs on the root; each tick calls update(),
 * which moves the tracks, fires the callbacks that are due and ends in finish(), where completion
 * is reported and the next sequence chained. Callbacks and the listener may start or stop
 * sequences themselves, so generation_ is compared after they run.
 */
#include "engine/layout_anim.h"

#include <algorithm>
#include <cmath>

#include "engine/sprite.h"

namespace engine {

namespace {

const char* const kTimerKey = "layout.animation";

float lerp(float a, float b, float u) { return a + (b - a) * u; }

// Rounds before narrowing, since the cast alone would drop the fraction: halfway from 0 to 255 is
// 127.5 and gives 128. Back and elastic eases can overshoot, so u = 1.1 gives 280.5, which the
// clamp brings to 255 before it could leave the range of a byte.
uint8_t lerpByte(uint8_t a, uint8_t b, float u) {
  float v = std::round(lerp(float(a), float(b), u));
  return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

RefPtr<LayoutAnimationManager> LayoutAnimationManager::create(Node* root) {
  return RefPtr<LayoutAnimationManager>(new LayoutAnimationManager(root));
}

LayoutAnimationManager* LayoutAnimationManager::of(const Node* node) {
  return node ? node->getUserObject<LayoutAnimationManager>() : nullptr;
}

LayoutAnimationManager::~LayoutAnimationManager() = default;

int LayoutAnimationManager::addSequence(const std::string& name, float duration) {
  Sequence s;
  s.name = name;
  s.duration = std::max(0.0f, duration);
  sequences_.push_back(std::move(s));
  return int(sequences_.size()) - 1;
}

void LayoutAnimationManager::setNextSequence(int sequence, int next) {
  if (sequence < 0 || size_t(sequence) >= sequences_.size()) return;
  // The following sequence must have been added already; an index out of range is stored as -1,
  // which means nothing follows.
  sequences_[size_t(sequence)].next = (next >= 0 && size_t(next) < sequences_.size()) ? next : -1;
}

void LayoutAnimationManager::addTrack(int sequence, Node* node, LayoutProperty property,
                                      std::vector<LayoutAnimKey> keys) {
  // An empty key list must not get in, because applyTrack() reads keys[0] without a check.
  if (!node || keys.empty() || sequence < 0 || size_t(sequence) >= sequences_.size()) return;
  Track t;
  t.node = node;
  // The root owns this manager, so holding it would keep both alive forever.
  if (node != root_) t.hold = node;
  t.property = property;
  t.keys = std::move(keys);
  // Tracks of several sequences on the same node and property share one base, captured when the
  // first of them is added. The node must therefore still be as the layout made it at that moment.
  for (size_t i = 0; i < bases_.size(); ++i)
    if (bases_[i].node == node && bases_[i].property == property) t.base = int(i);
  if (t.base < 0) {
    bases_.push_back({node, property, capture(node, property)});
    t.base = int(bases_.size()) - 1;
  }
  sequences_[size_t(sequence)].tracks.push_back(std::move(t));
}

void LayoutAnimationManager::addCallbackKey(int sequence, float time, const std::string& name,
                                            Callback fn) {
  if (sequence < 0 || size_t(sequence) >= sequences_.size()) return;
  auto& keys = sequences_[size_t(sequence)].callbacks;
  CallbackKey k{time, name, std::move(fn)};
  // upper_bound puts a new key after those of equal time, so callbacks set for the same moment
  // fire in the order they were added.
  auto at = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const CallbackKey& key) { return t < key.time; });
  keys.insert(at, std::move(k));
}

int LayoutAnimationManager::find(const std::string& name) const {
  for (size_t i = 0; i < sequences_.size(); ++i)
    if (sequences_[i].name == name) return int(i);
  return -1;
}

float LayoutAnimationManager::getSequenceDuration(const std::string& name) const {
  int i = find(name);
  return i < 0 ? -1 : sequences_[size_t(i)].duration;
}

std::vector<std::string> LayoutAnimationManager::getSequenceNames() const {
  std::vector<std::string> names;
  for (const Sequence& s : sequences_) names.push_back(s.name);
  return names;
}

const std::string& LayoutAnimationManager::runningSequenceName() const {
  static const std::string none;
  // A root cleaned up since (removed from its parent) has lost its timer: nothing plays.
  if (running_ < 0 || !root_ || !root_->isScheduled(kTimerKey)) return none;
  return sequences_[size_t(running_)].name;
}

bool LayoutAnimationManager::runSequence(const std::string& name) {
  int i = find(name);
  if (i < 0) return false;
  start(i);
  return true;
}

void LayoutAnimationManager::start(int sequence) {
  ++generation_;
  running_ = sequence;
  elapsed_ = 0;
  nextCallback_ = 0;
  Sequence& s = sequences_[size_t(sequence)];
  std::vector<bool> covered(bases_.size(), false);
  for (Track& t : s.tracks) {
    // -2 differs from -1 and from every key index, so the applyTrack() call below writes the node
    // even if this track was left at the same key by an earlier run.
    t.applied = -2;
    covered[size_t(t.base)] = true;
    applyTrack(t, 0);
  }
  // After a sequence that moved a node, one that animates only its opacity puts it back at its
  // base position here.
  for (size_t i = 0; i < bases_.size(); ++i)
    if (!covered[i]) apply(bases_[i].node, bases_[i].property, bases_[i].value);
  if (root_ && !root_->isScheduled(kTimerKey)) {
    // The timer reaches the manager through the root rather than owning it: the root owns the
    // manager, and the manager the nodes it animates, so a timer that owned it could end up
    // freeing nodes from inside the scheduler's own clean-up.
    Node* root = root_;
    root_->schedule(
        [root](float dt) {
          if (auto* manager = of(root)) manager->update(dt);
        },
        kTimerKey);
  }
}

void LayoutAnimationManager::stopSequence() {
  // An update() that is in the middle of a callback sees the raised number and returns without
  // going on with the sequence.
  ++generation_;
  running_ = -1;
  if (root_) root_->unschedule(kTimerKey);
}

void LayoutAnimationManager::update(float dt) {
  if (running_ < 0) {
    if (root_) root_->unschedule(kTimerKey);
    return;
  }
  RefPtr<LayoutAnimationManager> keep(this);  // a callback may drop the root and with it us
  const uint64_t generation = generation_;
  elapsed_ += dt;
  Sequence& s = sequences_[size_t(running_)];
  // Tracks stop at the end of the sequence: with a duration of 2 and 2.1 elapsed they are placed
  // at 2.
  const double t = std::min(elapsed_, double(s.duration));
  for (Track& track : s.tracks) applyTrack(track, t);

  while (nextCallback_ < s.callbacks.size() &&
         s.callbacks[nextCallback_].time <= elapsed_ + kActionTimeEpsilon) {
    Callback fn = s.callbacks[nextCallback_].fn;
    // Moved on before the call, because a callback that starts a sequence resets the index to 0;
    // raising it afterwards would skip that sequence's first key.
    ++nextCallback_;
    if (fn) fn(root_, 0);
    if (generation_ != generation) return;  // the callback started or stopped a sequence
  }
  if (elapsed_ + kActionTimeEpsilon >= s.duration) finish();
}

void LayoutAnimationManager::finish() {
  const Sequence& s = sequences_[size_t(running_)];
  // Copied before the listener runs, as it may add sequences and so move the elements of the
  // vector.
  const std::string name = s.name;
  const int next = s.next;
  // Cleared before the listener is told, so that it finds nothing running and may start a sequence
  // of its own.
  running_ = -1;
  const uint64_t generation = ++generation_;
  lastCompleted_ = name;
  if (listener_) listener_->completedAnimationSequenceNamed(name);
  // The listener may have started something else; that wins over the chained sequence.
  if (generation_ != generation) return;
  if (next >= 0) {
    // The timer is still scheduled and goes on serving the next sequence, which begins at 0; the
    // time by which the last frame ran over is dropped.
    start(next);
  } else if (root_) {
    root_->unschedule(kTimerKey);
  }
}

// Finds the key at or before t and records its index in track.applied. Held values are written
// only when that index changes, while tweened ones are written on each call. With keys at 0, 1 and
// 3 and t = 2, the key at 1 is current and u is 0.5 before easing.
void LayoutAnimationManager::applyTrack(Track& track, double t) {
  const auto& keys = track.keys;
  const int last = int(keys.size()) - 1;
  if (t < keys[0].time) {
    // Until its first key a track leaves the node as the layout made it.
    if (track.applied != -1) apply(track.node, track.property, bases_[size_t(track.base)].value);
    track.applied = -1;
    return;
  }
  // The last key at or before t; tracks are short, so a scan from the last position is cheap.
  int i = std::max(0, track.applied);
  while (i < last && keys[size_t(i) + 1].time <= t) ++i;
  while (i > 0 && keys[size_t(i)].time > t) --i;
  const LayoutAnimKey& k0 = keys[size_t(i)];
  if (i == last || k0.instant) {
    if (track.applied != i) apply(track.node, track.property, k0);
    track.applied = i;
    return;
  }
  // The divisor below is above zero, since the scan stopped where k0.time <= t < k1.time. Of two
  // keys with equal times the scan passes the first, so they make a jump and not a division by
  // zero.
  const LayoutAnimKey& k1 = keys[size_t(i) + 1];
  float u = float((t - k0.time) / (k1.time - k0.time));
  u = easeValue(k0.ease, std::clamp(u, 0.0f, 1.0f), k0.easeParam);
  LayoutAnimKey v = k0;
  switch (track.property) {
    case LayoutProperty::Position:
    case LayoutProperty::Scale:
      v.vec = Vec2(lerp(k0.vec.x, k1.vec.x, u), lerp(k0.vec.y, k1.vec.y, u));
      break;
    case LayoutProperty::Rotation:
    case LayoutProperty::Opacity:
      v.vec.x = lerp(k0.vec.x, k1.vec.x, u);
      break;
    case LayoutProperty::Color:
      v.color = Color3B(lerpByte(k0.color.r, k1.color.r, u), lerpByte(k0.color.g, k1.color.g, u),
                        lerpByte(k0.color.b, k1.color.b, u));
      break;
    case LayoutProperty::Visible:
    case LayoutProperty::Frame:
      break;
  }
  apply(track.node, track.property, v);
  track.applied = i;
}

void LayoutAnimationManager::apply(Node* node, LayoutProperty property, const LayoutAnimKey& key) {
  switch (property) {
    case LayoutProperty::Position: node->setPosition(key.vec); break;
    case LayoutProperty::Scale: node->setScale(key.vec.x, key.vec.y); break;
    case LayoutProperty::Rotation: node->setRotation(key.vec.x); break;
    case LayoutProperty::Opacity:
      // An eased opacity can leave 0 to 255, hence the clamp before the cast.
      node->setOpacity(uint8_t(std::clamp(std::round(key.vec.x), 0.0f, 255.0f)));
      break;
    case LayoutProperty::Visible: node->setVisible(key.flag); break;
    case LayoutProperty::Color: node->setColor(key.color); break;
    case LayoutProperty::Frame:
      if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        // A captured frame comes before a name. A sprite that had no frame when captured has
        // neither here and keeps the one it shows.
        if (key.frameObject) sprite->setSpriteFrame(key.frameObject);
        else if (!key.frame.empty()) sprite->setSpriteFrame(key.frame);
      }
      break;
  }
}

// Must fill the same field that apply() reads for a property, because bases are written back
// through it.
LayoutAnimKey LayoutAnimationManager::capture(const Node* node, LayoutProperty property) {
  LayoutAnimKey k;
  switch (property) {
    case LayoutProperty::Position: k.vec = node->getPosition(); break;
    case LayoutProperty::Scale: k.vec = Vec2(node->getScaleX(), node->getScaleY()); break;
    case LayoutProperty::Rotation: k.vec.x = node->getRotation(); break;
    case LayoutProperty::Opacity: k.vec.x = node->getOpacity(); break;
    case LayoutProperty::Visible: k.flag = node->isVisible(); break;
    case LayoutProperty::Color: k.color = node->getColor(); break;
    case LayoutProperty::Frame:
      if (auto* sprite = dynamic_cast<const Sprite*>(node)) k.frameObject = sprite->getSpriteFrame();
      break;
  }
  return k;
}

}  // namespace engine
