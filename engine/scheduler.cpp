/*
 * Runs queued functions, then per-frame updates, then keyed timers, once for each call of update.
 * While the two callback loops run, running_ is set: removals only mark entries and additions wait
 * in the pending lists. The sweep at the end of the frame drops the marked entries and merges the
 * waiting ones; outside the loops, removals and new updates are swept at once. Pausing is kept per
 * target in a separate set, so it covers a target's update and all its timers together.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Summed float frame times land a hair short of round numbers; within this, it is the moment.
constexpr double kTimeEpsilon = 1e-5;
}

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key) const {
  // Entries marked removed do not count, so a key unscheduled during a frame can be scheduled anew
  // before the sweep drops its old timer.
  for (const auto& t : timers_)
    if (!t->removed && t->target == target && t->key == key) return t.get();
  for (const auto& t : pendingTimers_)
    if (!t->removed && t->target == target && t->key == key) return t.get();
  return nullptr;
}

void Scheduler::schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
  if (!fn) return;
  // Passing false does not resume a target that is already paused; that takes resumeTarget.
  if (paused) paused_.insert(target);
  if (Timer* t = findTimer(target, key)) {
    // The old callback, elapsed time, delay and repeat count stay, and the new fn is dropped.
    t->interval = std::max(0.0f, interval);
    return;
  }
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->key = key;
  t->fn = std::move(fn);
  t->interval = std::max(0.0f, interval);
  t->delay = std::max(0.0f, delay);
  t->repeat = repeat;
  t->useDelay = delay > 0;
  (running_ ? pendingTimers_ : timers_).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
  // Marking instead of erasing keeps the loops in update valid, and keeps a callback that removes
  // itself alive until it returns.
  for (auto* list : {&timers_, &pendingTimers_})
    for (auto& t : *list)
      if (t->target == target && t->key == key) t->removed = true;
  if (!running_) sweep();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  return findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(SchedulerFunc fn, void* target, int priority, bool paused) {
  if (!fn) return;
  if (paused) paused_.insert(target);
  for (auto* list : {&updates_, &pendingUpdates_})
    for (auto& u : *list)
      if (u->target == target) u->removed = true;
  auto u = std::make_unique<Update>();
  u->target = target;
  u->fn = std::move(fn);
  u->priority = priority;
  // A replacement gets a new number, so it moves behind the other updates of the same priority.
  u->order = ++updateOrder_;
  pendingUpdates_.push_back(std::move(u));
  if (!running_) sweep();
}

void Scheduler::unscheduleUpdate(void* target) {
  for (auto* list : {&updates_, &pendingUpdates_})
    for (auto& u : *list)
      if (u->target == target) u->removed = true;
  if (!running_) sweep();
}

void Scheduler::unscheduleAllForTarget(void* target) {
  for (auto* list : {&timers_, &pendingTimers_})
    for (auto& t : *list)
      if (t->target == target) t->removed = true;
  for (auto* list : {&updates_, &pendingUpdates_})
    for (auto& u : *list)
      if (u->target == target) u->removed = true;
  // The address may come back as a new object; it must not inherit the paused state.
  paused_.erase(target);
  if (!running_) sweep();
}

void Scheduler::unscheduleAll() {
  for (auto* list : {&timers_, &pendingTimers_})
    for (auto& t : *list) t->removed = true;
  for (auto* list : {&updates_, &pendingUpdates_})
    for (auto& u : *list) u->removed = true;
  paused_.clear();
  if (!running_) sweep();
}

void Scheduler::pauseTarget(void* target) { paused_.insert(target); }
void Scheduler::resumeTarget(void* target) { paused_.erase(target); }
bool Scheduler::isTargetPaused(const void* target) const { return paused_.count(target) != 0; }

void Scheduler::performInGameThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(std::move(fn));
}

// Moves and frees entries, so it must not run while update is looping over the lists.
void Scheduler::sweep() {
  auto dead = [](const auto& p) { return p->removed; };
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
  for (auto& t : pendingTimers_)
    if (!t->removed) timers_.push_back(std::move(t));
  pendingTimers_.clear();
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
  bool added = false;
  for (auto& u : pendingUpdates_)
    if (!u->removed) { updates_.push_back(std::move(u)); added = true; }
  pendingUpdates_.clear();
  if (added) {
    std::stable_sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
      return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
  }
}

void Scheduler::update(float dt) {
  std::vector<std::function<void()>> queued;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Taking the whole queue frees the lock before the functions run, so one of them may queue
    // another, which waits for the next frame. Since running_ is still false then, a timer they
    // schedule already counts this frame's dt.
    queued.swap(queue_);
  }
  for (auto& fn : queued) fn();

  // Queued functions are not affected by the scale. At scale 0 the update callbacks still run,
  // with a dt of 0.
  dt *= timeScale_;
  running_ = true;
  for (size_t i = 0; i < updates_.size(); ++i) {
    Update* u = updates_[i].get();
    if (!u->removed && !paused_.count(u->target)) u->fn(dt);
  }
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer* t = timers_[i].get();
    if (t->removed || paused_.count(t->target)) continue;
    t->elapsed += dt;
    // The delay replaces the interval for the first run only: delay 0.5 and interval 2 give runs
    // at about 0.5, 2.5 and 4.5 seconds.
    double due = t->useDelay ? t->delay : t->interval;
    if (t->elapsed + kTimeEpsilon < due) continue;
    float passed = float(t->elapsed);
    // Keep the remainder so the cadence does not drift, but run at most once a frame: a long
    // frame (the game coming back from the background) does not fire a burst.
    t->elapsed -= due;
    if (t->elapsed < 0) t->elapsed = 0;
    // With an interval of 1 and 2.5 seconds elapsed, 1.5 remains after the subtraction and 0.5
    // after fmod; the callback runs once and is passed 2.5.
    if (t->interval > 0 && t->elapsed >= t->interval) t->elapsed = std::fmod(t->elapsed, t->interval);
    if (t->interval == 0) t->elapsed = 0;
    t->useDelay = false;
    ++t->runs;
    // repeat 0 ends after the first run and repeat 2 after the third.
    bool last = t->repeat != kRepeatForever && t->runs > t->repeat;
    if (last) t->removed = true;  // before the call, so it may schedule the key anew
    t->fn(passed);
  }
  running_ = false;
  sweep();
}

}  // namespace engine
