// Scene stack: run, push, pop, replace, and the order of enter and exit calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core_test_util.h"
#include "engine/director.h"
#include "engine/scene.h"

using namespace engine;

namespace {

// Records the enter, ready, exit and cleanup calls of scenes and nodes in one shared list and
// compares it with the exact order expected. The logging classes append to g_log from their
// overrides, and the fixture's take() hands the list over and empties it, so a comparison sees
// only what happened since the previous take. Scene changes asked of the Director act during a
// frame, so the tests call step() before reading the log. The last two tests leave the log aside
// and check failed starts and the pacing of the main loop.
std::vector<std::string> g_log;

// The enter-side overrides log after calling the base and the exit-side ones before it. A scene's
// own line therefore follows those of its children on entry. Moving a push_back across the base
// call changes the order the tests compare.
class LogScene : public Scene {
 public:
  static RefPtr<LogScene> make(const std::string& name) {
    RefPtr<LogScene> s(new LogScene());
    s->init();
    s->setName(name);
    return s;
  }
  void onEnter() override {
    Scene::onEnter();
    g_log.push_back(getName() + ".enter");
  }
  void onEnterTransitionDidFinish() override {
    Scene::onEnterTransitionDidFinish();
    g_log.push_back(getName() + ".ready");
  }
  void onExit() override {
    g_log.push_back(getName() + ".exit");
    Scene::onExit();
  }
  void cleanup() override {
    g_log.push_back(getName() + ".cleanup");
    Scene::cleanup();
  }
};

// Logs only enter and exit, so removing such a node leaves a single ".exit" line even when the
// removal also cleans it up.
class LogNode : public Node {
 public:
  static RefPtr<LogNode> make(const std::string& name) {
    RefPtr<LogNode> n(new LogNode());
    n->setName(name);
    return n;
  }
  void onEnter() override {
    Node::onEnter();
    g_log.push_back(getName() + ".enter");
  }
  void onExit() override {
    g_log.push_back(getName() + ".exit");
    Node::onExit();
  }
};

class SceneStack : public core_test::EngineTest {
 protected:
  void SetUp() override {
    core_test::EngineTest::SetUp();
    // The log is global and outlives each test, so it is emptied here, after the base setup, to
    // drop earlier entries as well as any made during that setup.
    g_log.clear();
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    // Swapping with an empty vector returns the entries and clears the log in one step.
    out.swap(g_log);
    return out;
  }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(SceneStack, PushPopReplaceKeepTheStackAndCallEnterAndExitInOrder) {
  Director& d = Director::instance();
  auto a = LogScene::make("A"), b = LogScene::make("B"), c = LogScene::make("C");
  d.replaceScene(a);
  EXPECT_TRUE(take().empty()) << "changes wait for the next frame";
  step(1);
  EXPECT_EQ(take(), (Log{"A.enter", "A.ready"}));
  EXPECT_EQ(d.getRunningScene(), a.get());
  EXPECT_EQ(d.getSceneStackDepth(), 1u);

  // Pushing keeps A in the stack beneath B. It exits but gets no cleanup, because popping B will
  // enter the same object again.
  d.pushScene(b);
  step(1);
  EXPECT_EQ(take(), (Log{"A.exit", "B.enter", "B.ready"})) << "a pushed-over scene exits but is not cleaned up";
  EXPECT_EQ(d.getSceneStackDepth(), 2u);
  EXPECT_FALSE(a->isRunning());

  d.popScene();
  step(1);
  // The popped scene is cleaned up after its exit, and only then does A enter, with a second ready
  // call as on its first entry.
  EXPECT_EQ(take(), (Log{"B.exit", "B.cleanup", "A.enter", "A.ready"}));
  EXPECT_EQ(d.getRunningScene(), a.get());

  d.replaceScene(c);
  step(1);
  EXPECT_EQ(take(), (Log{"A.exit", "A.cleanup", "C.enter", "C.ready"}));
  EXPECT_EQ(d.getSceneStackDepth(), 1u);

  d.popScene();  // the last scene stays
  step(1);
  // An empty log shows that the refused pop does not even make C exit and enter again.
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(d.getRunningScene(), c.get());
}

TEST_F(SceneStack, PopToRootCleansEverySceneAbove) {
  Director& d = Director::instance();
  auto a = LogScene::make("A"), b = LogScene::make("B"), c = LogScene::make("C");
  d.replaceScene(a);
  step(1);
  d.pushScene(b);
  step(1);
  d.pushScene(c);
  step(1);
  // Throws away the entries from building the stack, so the comparison below holds only the
  // effects of popToRootScene().
  take();
  d.popToRootScene();
  step(1);
  // B already exited when C was pushed over it, so it gets cleanup alone. C is still running and
  // needs exit first, and A enters once both are gone.
  EXPECT_EQ(take(), (Log{"B.cleanup", "C.exit", "C.cleanup", "A.enter", "A.ready"}));
  EXPECT_EQ(d.getSceneStackDepth(), 1u);
}

TEST_F(SceneStack, ReplacingFromInsideATimerWaitsForTheEndOfThatTimer) {
  Director& d = Director::instance();
  auto a = LogScene::make("A"), b = LogScene::make("B");
  d.replaceScene(a);
  step(1);
  take();
  a->scheduleOnce([&](float) {
    d.replaceScene(b);
    // This marker follows the request on purpose: a switch made on the spot would put "A.exit"
    // ahead of "timer.end".
    g_log.push_back("timer.end");
  }, 0.01f, "go");
  step(1);
  // One step covers both the timer and the switch, so the change waits for the callback to end but
  // not for another frame.
  EXPECT_EQ(take(), (Log{"timer.end", "A.exit", "A.cleanup", "B.enter", "B.ready"}));
  EXPECT_EQ(d.getRunningScene(), b.get());
}

TEST_F(SceneStack, ChildrenEnterAndExitWithTheirSceneAndWhenAddedOrRemoved) {
  Director& d = Director::instance();
  auto a = LogScene::make("A");
  auto child = LogNode::make("child");
  a->addChild(child);
  d.replaceScene(a);
  step(1);
  EXPECT_EQ(take(), (Log{"child.enter", "A.enter", "A.ready"}))
      << "Scene::onEnter enters the children before the override's own code runs";
  // A node added to a running scene enters inside addChild(), so no step is needed before reading
  // the log. The first child, added before its scene ran, had to wait for the scene to enter.
  auto late = LogNode::make("late");
  a->addChild(late);
  EXPECT_EQ(take(), (Log{"late.enter"}));
  EXPECT_TRUE(late->isRunning());
  int fired = 0;
  late->schedule([&](float) { ++fired; }, "tick");
  a->removeChild(late);
  EXPECT_EQ(take(), (Log{"late.exit"}));
  EXPECT_FALSE(late->isScheduled("tick")) << "removal with cleanup stops the node's timers";
  // Three more frames would let a surviving every-frame timer count up to 3.
  step(3);
  EXPECT_EQ(fired, 0);
}

TEST(DirectorStart, WithoutADisplayInitFailsWithOneLine) {
  Director& d = Director::instance();
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // Copied at once, because later setenv() and unsetenv() calls may invalidate the pointer from
  // getenv(). From here on the pointer serves only to tell an unset variable from one that was
  // set.
  std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-display", 1);
  testing::internal::CaptureStderr();
  DirectorConfig c;
  c.headless = false;
  bool ok = d.init(c);
  std::string err = testing::internal::GetCapturedStderr();
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(d.isInitialized());
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  // No display at all: SDL would fall back to drawing nowhere, which is not a window.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  testing::internal::CaptureStderr();
  ok = d.init(c);
  err = testing::internal::GetCapturedStderr();
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("error: cannot open a display"), std::string::npos) << err;
  // Headless needs no display at all.
  c.headless = true;
  // The same Director starts after two failed attempts, so a failed init() must leave it ready for
  // another. end() then closes this successful start.
  EXPECT_TRUE(d.init(c));
  d.end();
}

TEST_F(SceneStack, RunPacesFramesAndEndStopsIt) {
  Director& d = Director::instance();
  d.setAnimationInterval(0.01);
  int frames = 0;
  // Ending from inside the tenth callback must let that frame finish and then make run() return,
  // with no eleventh call. Without end() the loop would not stop.
  scene->schedule([&](float) {
    if (++frames == 10) d.end();
  }, "count");
  auto t0 = std::chrono::steady_clock::now();
  d.run();
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(frames, 10);
  EXPECT_FALSE(d.isInitialized());
  // Nine intervals of 0.01 s are 0.09 s, and the bound leaves 5 ms of slack. There is no upper
  // bound, so a busy machine does not fail the test.
  EXPECT_GE(elapsed, 0.085) << "ten frames at 1/100 s take at least nine intervals";
}
