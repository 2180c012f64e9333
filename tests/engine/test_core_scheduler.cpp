// Timers: interval cadence in frames, delay and repeat, pause, changes from inside callbacks.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core_test_util.h"
#include "engine/node.h"
#include "engine/scheduler.h"

using namespace engine;

namespace {

// Feeds a scheduler hand-made time steps and checks in which frame its callbacks fire, not just
// how often. The Scheduler tests drive a bare object through update(), with run() publishing the
// current frame number for callbacks to record. The NodeTimers tests go through the engine's own
// step() instead, because there it matters whether a node belongs to the running scene.
constexpr float kDt = 1.0f / 30.0f;

// Steps `frames` frames; *frame holds the number of the frame being run.
void run(Scheduler& s, int frames, int* frame, float dt = kDt) {
  // Frames count from 1 and the count restarts with each call. The number is set before update(),
  // so a callback reads the frame it is running in.
  for (*frame = 1; *frame <= frames; ++*frame) s.update(dt);
}

// Only the addresses matter: they act as two distinct timer targets, and the values are not read.
int g_a, g_b;

}  // namespace

TEST(Scheduler, AOneSecondIntervalRunsInFramesThirtySixtyNinety) {
  Scheduler s;
  std::vector<int> fired;
  std::vector<float> passed;
  int frame = 0;
  s.schedule([&](float dt) { fired.push_back(frame); passed.push_back(dt); }, &g_a, 1.0f, false, "sec");
  run(s, 95, &frame);
  EXPECT_EQ(fired, (std::vector<int>{30, 60, 90}));
  // The callback receives the time since its last run, about 1 s, rather than the 1/30 s of the
  // frame. Thirty float additions of 1/30 need not give exactly 1, hence the tolerance here, while
  // the frame numbers above must still be exact.
  for (float p : passed) EXPECT_NEAR(p, 1.0f, 1e-4);
}

TEST(Scheduler, TheCadenceHoldsAtOtherFrameRates) {
  for (int fps : {24, 60, 144}) {
    SCOPED_TRACE(fps);
    Scheduler s;
    std::vector<int> fired;
    int frame = 0;
    s.schedule([&](float) { fired.push_back(frame); }, &g_a, 1.0f, false, "sec");
    // Ten seconds plus one frame, for example 241 frames at 24 per second. Firing i must land
    // exactly on frame fps * (i + 1), so rounding errors may not build up over the run.
    run(s, fps * 10 + 1, &frame, 1.0f / float(fps));
    ASSERT_EQ(fired.size(), 10u);
    for (size_t i = 0; i < fired.size(); ++i) EXPECT_EQ(fired[i], fps * int(i + 1));
  }
}

TEST(Scheduler, DelayAndRepeatCountRuns) {
  Scheduler s;
  std::vector<int> fired;
  int frame = 0;
  // First run after 1 s, then two more every 0.5 s.
  s.schedule([&](float) { fired.push_back(frame); }, &g_a, 0.5f, 2, 1.0f, false, "three");
  run(s, 120, &frame);
  EXPECT_EQ(fired, (std::vector<int>{30, 45, 60}));
  EXPECT_FALSE(s.isScheduled("three", &g_a));
}

TEST(Scheduler, EveryFrameCallbacksAndUpdatesRunInTheirOrder) {
  Scheduler s;
  std::vector<std::string> order;
  // An interval of 0 means every frame. This timer is registered first yet runs last, since update
  // callbacks go before keyed ones and are sorted by priority, -5 ahead of 5.
  s.schedule([&](float) { order.push_back("keyed"); }, &g_a, 0, false, "k");
  s.scheduleUpdate([&](float) { order.push_back("late"); }, &g_b, 5, false);
  s.scheduleUpdate([&](float) { order.push_back("early"); }, &g_a, -5, false);
  s.update(kDt);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "keyed"}));
}

TEST(Scheduler, PausedTargetsKeepTheirTimeStill) {
  Scheduler s;
  std::vector<int> fired;
  int frame = 0;
  s.schedule([&](float) { fired.push_back(frame); }, &g_a, 1.0f, false, "sec");
  // Fifteen frames count before the pause, frames 16 to 45 do not, and frames 46 to 60 supply the
  // other fifteen. The first firing therefore moves from frame 30 to frame 60.
  for (frame = 1; frame <= 90; ++frame) {
    if (frame == 16) s.pauseTarget(&g_a);
    if (frame == 46) s.resumeTarget(&g_a);
    s.update(kDt);
  }
  EXPECT_EQ(fired, (std::vector<int>{60, 90}));
  EXPECT_FALSE(s.isTargetPaused(&g_a));
}

TEST(Scheduler, CallbacksMayRemoveThemselvesOthersAndAddNewOnes) {
  Scheduler s;
  int self = 0, victim = 0, added = 0;
  s.schedule([&](float) {
    ++self;
    // The callback removes its own timer and then goes on using its captures, so the scheduler
    // must keep the callable alive until it returns.
    s.unschedule("self", &g_a);
    s.unschedule("victim", &g_b);
    s.schedule([&](float) { ++added; }, &g_a, 0, false, "added");
  }, &g_a, 0, false, "self");
  s.schedule([&](float) { ++victim; }, &g_b, 0, false, "victim");
  s.update(kDt);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(victim, 0) << "removed earlier in the same frame, so it does not run";
  EXPECT_EQ(added, 0) << "new timers start with the next frame";
  s.update(kDt);
  s.update(kDt);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(added, 2);
}

TEST(Scheduler, ALongFrameRunsATimerOnce) {
  Scheduler s;
  int fired = 0;
  s.schedule([&](float) { ++fired; }, &g_a, 1.0f, false, "sec");
  s.update(5.5f);  // back from the background
  // The 5.5 s step spans five whole intervals but gives one call. This short frame shows that the
  // missed ones are not made up afterwards.
  s.update(kDt);
  EXPECT_EQ(fired, 1);
}

TEST(Scheduler, ReschedulingAKeyOnlyChangesTheInterval) {
  Scheduler s;
  int first = 0, second = 0, frame = 0;
  s.schedule([&](float) { ++first; }, &g_a, 1.0f, false, "k");
  // The same key and target keep the first callback and take only the new interval, so 30 frames,
  // or 1 s, give two calls to the first lambda.
  s.schedule([&](float) { ++second; }, &g_a, 0.5f, false, "k");
  run(s, 30, &frame);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
}

TEST(Scheduler, WorkFromOtherThreadsRunsAtTheStartOfTheNextFrame) {
  Scheduler s;
  int ran = 0;
  std::thread t([&] { s.performInGameThread([&] { ++ran; }); });
  // Joining first makes reading ran free of a race and shows that the work was merely queued: it
  // runs inside update(), on the thread that calls it.
  t.join();
  EXPECT_EQ(ran, 0);
  s.update(kDt);
  EXPECT_EQ(ran, 1);
}

class NodeTimers : public core_test::EngineTest {};

TEST_F(NodeTimers, NodeTimersRunOnlyWhileTheNodeIsInTheRunningScene) {
  RefPtr<Node> n = Node::create();
  int ticks = 0, updates = 0;
  n->schedule([&](float) { ++ticks; }, 1.0f, "sec");
  step(40);
  EXPECT_EQ(ticks, 0);
  scene->addChild(n);
  step(30);
  EXPECT_EQ(ticks, 1);
  struct Updating : Node {
    int* count;
    void update(float) override { ++*count; }
  };
  RefPtr<Updating> u(new Updating());
  // The pointer has no initial value, so it must be set before the first step calls update().
  u->count = &updates;
  u->scheduleUpdate();
  scene->addChild(u);
  step(3);
  EXPECT_EQ(updates, 3);
  n->removeFromParent();
  u->removeFromParent();
  // Both nodes are still held by their RefPtrs here, so the counts stand still because of the
  // removal and not because the nodes were destroyed.
  step(60);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(updates, 3);
}

TEST_F(NodeTimers, ANodeMayRemoveItselfFromItsOwnTimer) {
  int ran = 0;
  {
    RefPtr<Node> n = Node::create();
    scene->addChild(n);
    // The raw pointer keeps the callback from holding a reference to its own node. Once the block
    // ends and n is gone, the scene's reference is the one that removeFromParent() gives up.
    n->schedule([&ran, raw = n.get()](float) {
      ++ran;
      raw->removeFromParent();  // frees the node once the callback returns
    }, "once");
  }
  step(3);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}
