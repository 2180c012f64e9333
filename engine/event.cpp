/*
 * Keeps the registered input listeners and hands each touch, key, mouse, text or custom event to
 * those of the matching type, in an order worked out afresh for every delivery. A dispatch method
 * walks the snapshot from ordered(), skips listeners that are unregistered, disabled, paused or
 * bound to a node that isn't running, and stops once a handler stops the event. Handlers may
 * remove listeners in the middle of this: removal only marks them, and sweep() drops them from
 * listeners_ when dispatching_ is back to zero. Touches pass through touches_ first, which holds
 * one Touch per id between calls, and reach one-by-one listeners before all-at-once ones.
 */
#include "engine/event.h"

#include <algorithm>
#include <cassert>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine {

RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
  return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}
RefPtr<EventListenerTouchAllAtOnce> EventListenerTouchAllAtOnce::create() {
  return RefPtr<EventListenerTouchAllAtOnce>(new EventListenerTouchAllAtOnce());
}
RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() {
  return RefPtr<EventListenerKeyboard>(new EventListenerKeyboard());
}
RefPtr<EventListenerMouse> EventListenerMouse::create() {
  return RefPtr<EventListenerMouse>(new EventListenerMouse());
}
RefPtr<EventListenerTextInput> EventListenerTextInput::create() {
  return RefPtr<EventListenerTextInput>(new EventListenerTextInput());
}
// Name and function are private and have no setters, so they are fixed here for the life of the
// listener.
RefPtr<EventListenerCustom> EventListenerCustom::create(const std::string& name,
                                                       std::function<void(EventCustom*)> fn) {
  RefPtr<EventListenerCustom> l(new EventListenerCustom());
  l->name_ = name;
  l->fn_ = std::move(fn);
  return l;
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

// Binds a listener to a node. listeners_ holds the owning reference, while byNode_ is an index of
// raw pointers, so an entry must leave byNode_ no later than the listener leaves listeners_. A
// null argument or a listener already registered asserts in debug builds and is ignored otherwise.
void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListener> l, Node* node) {
  assert(l && node && !l->registered_);
  if (!l || !node || l->registered_) return;
  l->node_ = node;
  l->fixedPriority_ = 0;
  l->order_ = ++order_;
  l->registered_ = true;
  // A listener added before its node is running starts paused and hears nothing until
  // resumeEventListenersForTarget clears the flag.
  l->paused_ = !node->isRunning() || node->isPaused();
  listeners_.push_back(l);
  byNode_[node].push_back(l.get());
}

void EventDispatcher::addEventListenerWithFixedPriority(RefPtr<EventListener> l, int priority) {
  assert(l && priority != 0 && !l->registered_);
  if (!l || l->registered_) return;
  l->node_ = nullptr;
  // Without asserts, priority 0 is taken as 1, so the listener lands after the scene graph.
  l->fixedPriority_ = priority == 0 ? 1 : priority;
  l->order_ = ++order_;
  l->registered_ = true;
  l->paused_ = false;
  listeners_.push_back(l);
}

// The returned pointer is not an owning one: the dispatcher's list keeps the listener alive, so
// don't use it after the listener is removed.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> fn) {
  RefPtr<EventListenerCustom> l = EventListenerCustom::create(name, std::move(fn));
  addEventListenerWithFixedPriority(l, 1);
  return l.get();
}

// Takes a listener out of service at once but leaves its reference in listeners_, so loops over
// that vector stay valid; callers run sweep() afterwards. Null or an unregistered listener is a
// no-op, which makes repeated removal harmless.
void EventDispatcher::unregister(EventListener* l) {
  if (!l || !l->registered_) return;
  l->registered_ = false;
  if (l->node_) {
    auto it = byNode_.find(l->node_);
    if (it != byNode_.end()) {
      auto& v = it->second;
      v.erase(std::remove(v.begin(), v.end(), l), v.end());
      if (v.empty()) byNode_.erase(it);
    }
  }
  // Touches claimed before the removal must not count as claimed if the same listener is
  // registered again.
  if (auto* one = dynamic_cast<EventListenerTouchOneByOne*>(l)) one->claimed_.clear();
}

void EventDispatcher::removeEventListener(EventListener* l) {
  unregister(l);
  sweep();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  auto it = byNode_.find(node);
  if (it != byNode_.end()) {
    // Iterates a copy, because unregister() erases from this very vector and drops the map entry
    // once it is empty.
    std::vector<EventListener*> list = it->second;
    for (EventListener* l : list) unregister(l);
  }
  if (recursive && node)
    for (const auto& c : node->getChildren()) removeEventListenersForTarget(c.get(), true);
  sweep();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
  for (auto& l : listeners_)
    if (auto* c = dynamic_cast<EventListenerCustom*>(l.get()); c && c->name_ == name) unregister(c);
  sweep();
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& l : listeners_) unregister(l.get());
  byNode_.clear();
  sweep();
}

// Sets a plain flag on the listeners bound right now, not a count: one resume undoes several
// pauses. Fixed-priority listeners have no node and are never reached from here.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
  auto it = byNode_.find(node);
  if (it != byNode_.end())
    for (EventListener* l : it->second) l->paused_ = true;
  if (recursive && node)
    for (const auto& c : node->getChildren()) pauseEventListenersForTarget(c.get(), true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
  auto it = byNode_.find(node);
  if (it != byNode_.end())
    for (EventListener* l : it->second) l->paused_ = false;
  if (recursive && node)
    for (const auto& c : node->getChildren()) resumeEventListenersForTarget(c.get(), true);
}

size_t EventDispatcher::listenerCount() const {
  // Listeners removed during a delivery can still sit in listeners_, so the vector's size would
  // count too many.
  return size_t(std::count_if(listeners_.begin(), listeners_.end(),
                              [](const auto& l) { return l->registered_; }));
}

void EventDispatcher::sweep() {
  // Deliveries nest when a handler dispatches another event; only after the outermost one ends are
  // the marked entries erased.
  if (dispatching_ > 0) return;
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [](const auto& l) { return !l->registered_; }),
                   listeners_.end());
}

namespace {
// Numbers nodes in the order they are drawn; only nodes with listeners are recorded.
void numberDrawOrder(Node* n, int& counter,
                     const std::unordered_map<const Node*, std::vector<EventListener*>>& wanted,
                     std::unordered_map<const Node*, int>& out) {
  // Children must be in z order first, since the loop below takes the leading run of negative z
  // orders as those behind the node. With children at z -1 and 0, the first gets 1, the node 2 and
  // the second 3.
  n->sortAllChildren();
  const auto& kids = n->getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
    numberDrawOrder(kids[i].get(), counter, wanted, out);
  ++counter;
  if (wanted.count(n)) out[n] = counter;
  for (; i < kids.size(); ++i) numberDrawOrder(kids[i].get(), counter, wanted, out);
}

// The running check is separate from the paused flag, so a resumed listener still hears nothing
// while its node is out of the running scene. Fixed-priority listeners have no node and pass it.
bool isActive(const EventListener* l) {
  if (!l->isEnabled() || l->isPaused()) return false;
  Node* n = l->getAssociatedNode();
  return !n || n->isRunning();
}
}  // namespace

// Returns owning references, so a listener removed by a handler stays alive until the walk ends,
// and one added by a handler waits for the next snapshot. The result is negative priorities, then
// the scene graph, then positive ones.
std::vector<RefPtr<EventListener>> EventDispatcher::ordered(EventListener::Type type) {
  std::vector<RefPtr<EventListener>> fixedBefore, graph, fixedAfter;
  for (const auto& l : listeners_) {
    if (!l->registered_ || l->type_ != type) continue;
    if (l->node_) graph.push_back(l);
    else if (l->fixedPriority_ < 0) fixedBefore.push_back(l);
    else fixedAfter.push_back(l);
  }
  // Lower numbers go first, so -5 precedes -1; at equal priority the older listener goes first,
  // the reverse of the rule for listeners sharing a node.
  auto byPriority = [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
    return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_
                                                  : a->order_ < b->order_;
  };
  std::stable_sort(fixedBefore.begin(), fixedBefore.end(), byPriority);
  std::stable_sort(fixedAfter.begin(), fixedAfter.end(), byPriority);
  // Numbering walks the whole tree, so it is skipped when there is nothing to compare.
  if (graph.size() > 1) {
    std::unordered_map<const Node*, int> drawIndex;
    int counter = 0;
    Director& d = Director::instance();
    if (Scene* s = d.getRunningScene()) numberDrawOrder(s, counter, byNode_, drawIndex);
    // The counter carries on from the scene, which puts the notification node's tree in front of
    // everything in it.
    if (Node* n = d.getNotificationNode()) numberDrawOrder(n, counter, byNode_, drawIndex);
    // Front to back: the node drawn last hears first; on one node, the newest listener first.
    std::stable_sort(graph.begin(), graph.end(), [&](const auto& a, const auto& b) {
      auto ia = drawIndex.find(a->node_), ib = drawIndex.find(b->node_);
      // Nodes found in neither tree get -1 and sort behind all drawn ones.
      int da = ia == drawIndex.end() ? -1 : ia->second, db = ib == drawIndex.end() ? -1 : ib->second;
      return da != db ? da > db : a->order_ > b->order_;
    });
  }
  fixedBefore.insert(fixedBefore.end(), graph.begin(), graph.end());
  fixedBefore.insert(fixedBefore.end(), fixedAfter.begin(), fixedAfter.end());
  return fixedBefore;
}

void EventDispatcher::dispatchTouches(TouchPhase phase,
                                      const std::vector<std::pair<int, Vec2>>& points) {
  if (!enabled_) return;
  std::vector<Touch*> fresh, moved;
  std::vector<RefPtr<Touch>> keep;  // ended touches stay alive through their delivery
  for (const auto& [id, loc] : points) {
    auto it = touches_.find(id);
    if (phase == TouchPhase::Began) {
      if (it != touches_.end()) {
        // Shifting the old location first makes getDelta() the step since the last report: from
        // (10,10) to (14,10) it is (4,0).
        it->second->previousLocation = it->second->location;
        it->second->location = loc;
        moved.push_back(it->second.get());
        continue;
      }
      RefPtr<Touch> t = makeRef<Touch>();
      t->id = id;
      t->location = t->previousLocation = t->startLocation = loc;
      touches_[id] = t;
      fresh.push_back(t.get());
      continue;
    }
    if (it == touches_.end()) continue;
    it->second->previousLocation = it->second->location;
    it->second->location = loc;
    keep.push_back(it->second);
    fresh.push_back(it->second.get());
  }
  if (!moved.empty()) deliverTouches(TouchPhase::Moved, moved);
  if (!fresh.empty()) deliverTouches(phase, fresh);
  // Ended touches are forgotten only after delivery, so activeTouchCount() still includes them
  // inside the handlers.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
    for (Touch* t : fresh) touches_.erase(t->id);
}

// Works from a copied list because dispatchTouches() erases from touches_. Sorting by id gives a
// repeatable order, which the unordered map does not.
void EventDispatcher::cancelAllTouches() {
  std::vector<std::pair<int, Vec2>> all;
  for (const auto& [id, t] : touches_) all.push_back({id, t->location});
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!all.empty()) dispatchTouches(TouchPhase::Cancelled, all);
}

void EventDispatcher::deliverTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
  ++dispatching_;
  EventTouch ev(phase, touches);
  std::vector<Touch*> remaining = touches;

  for (const auto& lp : ordered(EventListener::Type::TouchOneByOne)) {
    if (remaining.empty() || ev.isStopped()) break;
    auto* l = static_cast<EventListenerTouchOneByOne*>(lp.get());
    // Checked again for each listener, since an earlier handler may have removed, disabled or
    // paused this one after the snapshot was taken.
    if (!l->registered_ || !isActive(l)) continue;
    ev.setCurrentTarget(l->node_);
    // A copy, as swallowing erases from remaining inside this loop.
    std::vector<Touch*> now = remaining;
    for (Touch* t : now) {
      if (!l->registered_ || ev.isStopped()) break;
      bool claimed = false;
      auto owned = std::find(l->claimed_.begin(), l->claimed_.end(), t->id);
      if (phase == TouchPhase::Began) {
        // The last test covers a handler that removes its own listener: its claim is then not
        // recorded and the touch goes on to the listeners behind.
        if (l->onTouchBegan && l->onTouchBegan(t, &ev) && l->registered_) {
          l->claimed_.push_back(t->id);
          claimed = true;
        }
      } else if (owned != l->claimed_.end()) {
        claimed = true;
        // The claim is erased before the handler runs, because a handler that removes the listener
        // clears claimed_ and would leave this iterator dangling.
        if (phase != TouchPhase::Moved) l->claimed_.erase(owned);
        if (phase == TouchPhase::Moved && l->onTouchMoved) l->onTouchMoved(t, &ev);
        if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(t, &ev);
        if (phase == TouchPhase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(t, &ev);
      }
      if (claimed && l->swallow_)
        remaining.erase(std::remove(remaining.begin(), remaining.end(), t), remaining.end());
    }
  }

  if (!remaining.empty() && !ev.isStopped()) {
    // A new event, so getTouches() lists only the touches that were not swallowed.
    EventTouch rest(phase, remaining);
    for (const auto& lp : ordered(EventListener::Type::TouchAllAtOnce)) {
      auto* l = static_cast<EventListenerTouchAllAtOnce*>(lp.get());
      if (!l->registered_ || !isActive(l)) continue;
      rest.setCurrentTarget(l->node_);
      const auto& h = phase == TouchPhase::Began   ? l->onTouchesBegan
                      : phase == TouchPhase::Moved ? l->onTouchesMoved
                      : phase == TouchPhase::Ended ? l->onTouchesEnded
                                                   : l->onTouchesCancelled;
      if (h) h(remaining, &rest);
      if (rest.isStopped()) break;
    }
  }
  --dispatching_;
  sweep();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed, bool repeat) {
  if (!enabled_) return;
  ++dispatching_;
  EventKeyboard ev(key, pressed, repeat);
  for (const auto& lp : ordered(EventListener::Type::Keyboard)) {
    auto* l = static_cast<EventListenerKeyboard*>(lp.get());
    if (!l->registered_ || !isActive(l)) continue;
    ev.setCurrentTarget(l->node_);
    const auto& h = pressed ? l->onKeyPressed : l->onKeyReleased;
    if (h) h(key, &ev);
    if (ev.isStopped()) break;
  }
  --dispatching_;
  sweep();
}

// The event belongs to the caller, who can see afterwards through isStopped() whether a handler
// stopped it.
void EventDispatcher::dispatchMouse(EventMouse& ev) {
  if (!enabled_) return;
  ++dispatching_;
  for (const auto& lp : ordered(EventListener::Type::Mouse)) {
    auto* l = static_cast<EventListenerMouse*>(lp.get());
    if (!l->registered_ || !isActive(l)) continue;
    ev.setCurrentTarget(l->node_);
    switch (ev.getMouseType()) {
      case EventMouse::MouseType::Down: if (l->onMouseDown) l->onMouseDown(&ev); break;
      case EventMouse::MouseType::Up: if (l->onMouseUp) l->onMouseUp(&ev); break;
      case EventMouse::MouseType::Move: if (l->onMouseMove) l->onMouseMove(&ev); break;
      case EventMouse::MouseType::Scroll: if (l->onMouseScroll) l->onMouseScroll(&ev); break;
    }
    if (ev.isStopped()) break;
  }
  --dispatching_;
  sweep();
}

void EventDispatcher::dispatchTextInput(EventTextInput& ev) {
  if (!enabled_) return;
  ++dispatching_;
  for (const auto& lp : ordered(EventListener::Type::TextInput)) {
    auto* l = static_cast<EventListenerTextInput*>(lp.get());
    if (!l->registered_ || !isActive(l)) continue;
    ev.setCurrentTarget(l->node_);
    // Composition text and committed text go to different handlers, so a listener that sets just
    // one of them passes over the other kind.
    const auto& h = ev.isComposition() ? l->onTextEditing : l->onTextInput;
    if (h) h(&ev);
    if (ev.isStopped()) break;
  }
  --dispatching_;
  sweep();
}

// Unlike the input entry points, this ignores enabled_, so custom events still arrive while input
// is switched off.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* data) {
  ++dispatching_;
  EventCustom ev(name, data);
  for (const auto& lp : ordered(EventListener::Type::Custom)) {
    auto* l = static_cast<EventListenerCustom*>(lp.get());
    if (!l->registered_ || !isActive(l) || l->name_ != name) continue;
    ev.setCurrentTarget(l->node_);
    if (l->fn_) l->fn_(&ev);
    if (ev.isStopped()) break;
  }
  --dispatching_;
  sweep();
}

}  // namespace engine
