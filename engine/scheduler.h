#pragma once
// Per-frame and interval callbacks, per target, with string keys.
//
// Timing: an interval callback runs in the frame where the time summed since its last run
// reaches the interval (an interval of 1 s at 1/30 s frames runs in frames 30, 60, ...); the
// remainder is kept, so the cadence does not drift. A timer runs at most once a frame: a long
// frame (the game back from the background) does not fire a burst. Per-frame update callbacks run first, lower
// priority values first, then keyed callbacks in the order they were scheduled.
//
// Callbacks may schedule and unschedule anything, themselves included, while the scheduler
// runs: removed entries are skipped at once and swept after the frame; new entries start with
// the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  static constexpr unsigned kRepeatForever = 0xffffffffu;

  // interval 0 = every frame. repeat = runs after the first one (kRepeatForever: no end).
  // delay > 0: the first run comes after `delay` seconds, later ones every interval; delay 0:
  // the first run comes after one interval. Scheduling an existing key of a target again only
  // changes its interval.
  void schedule(SchedulerFunc fn, void* target, float interval, unsigned repeat, float delay,
                bool paused, const std::string& key);
  void schedule(SchedulerFunc fn, void* target, float interval, bool paused,
                const std::string& key) {
    schedule(std::move(fn), target, interval, kRepeatForever, 0, paused, key);
  }
  void unschedule(const std::string& key, void* target);
  bool isScheduled(const std::string& key, const void* target) const;

  // One update callback per target, called every frame with the frame time.
  void scheduleUpdate(SchedulerFunc fn, void* target, int priority, bool paused);
  void unscheduleUpdate(void* target);

  void unscheduleAllForTarget(void* target);
  void unscheduleAll();

  // Paused targets keep their timers but their callbacks do not run and their time stands still.
  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(const void* target) const;

  // Runs `fn` on the game thread at the start of the next frame; safe from any thread.
  void performInGameThread(std::function<void()> fn);

  // Time scale applied to dt (1 by default; 0 freezes every timer).
  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }

  void update(float dt);

 private:
  struct Timer {
    void* target;
    std::string key;
    SchedulerFunc fn;
    double interval;
    double delay;
    double elapsed = 0;
    unsigned repeat;
    unsigned runs = 0;
    bool useDelay;
    bool removed = false;
  };
  struct Update {
    void* target;
    SchedulerFunc fn;
    int priority;
    uint64_t order;
    bool removed = false;
  };
  Timer* findTimer(const void* target, const std::string& key) const;
  void sweep();

  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Timer>> pendingTimers_;
  std::vector<std::unique_ptr<Update>> updates_;
  std::vector<std::unique_ptr<Update>> pendingUpdates_;
  std::unordered_set<const void*> paused_;
  uint64_t updateOrder_ = 0;
  bool running_ = false;
  float timeScale_ = 1;
  std::mutex queueMutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
