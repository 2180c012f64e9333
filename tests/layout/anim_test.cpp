// Layout sequences: keyframes over time, completion, chaining, callback keys, restarts and the
// reset of other sequences' nodes, autoplay, easing, switches, pause and stop.
#include <functional>

#include "engine/actions.h"
#include "engine/layout_anim.h"
#include "engine/sprite.h"
#include "tests/layout/layout_test_util.h"

namespace {

using engine::findLayoutNode;
using engine::LayoutAnimationManager;
using engine::LayoutReader;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;
using layout_test::TestScreen;
namespace harness = layout_test::harness;

// Loads small JSON layouts as running screens, plays their named sequences and compares node
// properties with values worked out from the keyframes. The root's LayoutAnimationManager starts a
// sequence, applies its keys to the nodes and tells a listener when it completes; TestScreen
// records the completed names and the callback key. Time passes only through stepFrames, where one
// frame is a thirtieth of a second, so six frames are 0.2 s. Starting a sequence replaces the
// running one, and a finished one may hand over to its "next".
constexpr const char* kSequences = R"({
  "type": "layer", "class": "TestScreen",
  "sequences": [
    {"name": "show", "duration": 0.5, "callbacks": [{"time": 0.3, "name": "KEY_NEXT"}]},
    {"name": "a", "duration": 0.2, "next": "b"},
    {"name": "b", "duration": 0.3},
    {"name": "hide", "duration": 0.4}
  ],
  "children": [
    {"tag": 1, "position": [10, 20], "opacity": 200, "animations": {
      "show": {"position": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [100, 50]}],
               "opacity": [{"time": 0, "value": 0}, {"time": 0.5, "value": 255}]},
      "a": {"rotation": [{"time": 0, "value": 0}, {"time": 0.2, "value": 90}]}}},
    {"tag": 2, "position": [300, 300], "animations": {
      "hide": {"position": [{"time": 0, "value": [300, 0]}, {"time": 0.4, "value": [300, -100]}]}}}
  ]
})";

// Keeps a counted reference to the loaded root and a plain pointer to its manager. A test that
// gives up root_ has to drop manager_ as well.
class AnimTest : public layout_test::LayoutTest {
 protected:
  // Loads `text` as a running screen that listens to its own sequences.
  TestScreen* open(const char* text) {
    writeAsset("scenes/Anim.ccbi", text);
    LayoutReader reader;
    // Registered under the name in the layout's "class" field, which makes the reader create a
    // TestScreen; the static_cast below relies on this.
    reader.addLoader("TestScreen", engine::LayoutLoaderFor<TestScreen>::loader());
    root_ = reader.load("scenes/Anim.ccbi");
    // ASSERT macros need a function returning void, so a failed load is reported here and returned
    // as null for the caller to check.
    EXPECT_TRUE(root_) << reader.lastError();
    if (!root_) return nullptr;
    auto* screen = static_cast<TestScreen*>(root_.get());
    manager_ = LayoutAnimationManager::of(root_);
    // An autoplay sequence is already running at this point, but no frame has passed, so the
    // listener is set in time to hear it end.
    manager_->setListener(screen);
    // The root has to be in the scene for stepped frames to reach its timers.
    scene->addChild(root_);
    return screen;
  }
  Node* node(const char* path) { return findLayoutNode(root_, path); }

  RefPtr<Node> root_;
  LayoutAnimationManager* manager_ = nullptr;
};

TEST_F(AnimTest, MovesAndFadesOverHalfASecondAndReportsTheEndOnce) {
  TestScreen* screen = open(kSequences);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(manager_->runSequence("show"));
  EXPECT_EQ(node("1")->getPosition(), Vec2(0, 0)) << "time 0 is applied at once";
  EXPECT_EQ(node("1")->getOpacity(), 0);
  EXPECT_EQ(manager_->runningSequenceName(), "show");

  // 0.2 s of 0.5 s is 0.4 of the way: position (40, 20) from (100, 50), and opacity 0.4 * 255 =
  // 102.
  harness::stepFrames(6);  // 0.2 s
  EXPECT_NEAR(node("1")->getPositionX(), 40, 0.01);
  EXPECT_NEAR(node("1")->getPositionY(), 20, 0.01);
  EXPECT_EQ(node("1")->getOpacity(), 102);
  EXPECT_TRUE(screen->completed.empty());

  harness::stepFrames(9);  // 0.5 s
  EXPECT_EQ(node("1")->getPosition(), Vec2(100, 50)) << "lands on the last key exactly";
  EXPECT_EQ(node("1")->getOpacity(), 255);
  ASSERT_EQ(screen->completed, std::vector<std::string>{"show"});
  EXPECT_EQ(manager_->runningSequenceName(), "");
  EXPECT_EQ(manager_->lastCompletedSequenceName(), "show");

  // Further frames after the end must neither report again nor move the node.
  harness::stepFrames(20);
  EXPECT_EQ(screen->completed.size(), 1u) << "reported once";
  EXPECT_EQ(node("1")->getPosition(), Vec2(100, 50));
}

TEST_F(AnimTest, CallbackKeyFiresAtItsTimeOnce) {
  TestScreen* screen = open(kSequences);
  ASSERT_NE(screen, nullptr);
  manager_->runSequence("show");
  // Eight frames end just before the key at 0.3 s and the ninth reaches it, so the key must fire
  // on the frame that arrives at its time.
  harness::stepFrames(8);  // 0.267 s
  EXPECT_EQ(screen->nextCalls, 0);
  harness::stepFrames(1);  // 0.3 s
  EXPECT_EQ(screen->nextCalls, 1);
  harness::stepFrames(30);
  EXPECT_EQ(screen->nextCalls, 1);
  manager_->runSequence("show");
  harness::stepFrames(15);
  EXPECT_EQ(screen->nextCalls, 2) << "each run fires its keys again";
}

TEST_F(AnimTest, FollowingSequenceStartsWhenOneEnds) {
  TestScreen* screen = open(kSequences);
  ASSERT_NE(screen, nullptr);
  manager_->runSequence("a");
  // Three frames are 0.1 s, half of the 0.2 s turn to 90 degrees.
  harness::stepFrames(3);
  EXPECT_NEAR(node("1")->getRotation(), 45, 0.01);
  // The end of "a" is reported and "b" is started within the same frame.
  harness::stepFrames(3);
  EXPECT_EQ(screen->completed, std::vector<std::string>{"a"});
  EXPECT_EQ(manager_->runningSequenceName(), "b");
  EXPECT_FLOAT_EQ(node("1")->getRotation(), 0) << "b does not animate it, so it is back at rest";
  // "b" lasts 0.3 s counted from its own start, which is exactly nine frames.
  harness::stepFrames(9);
  EXPECT_EQ(screen->completed, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(manager_->runningSequenceName(), "");
}

TEST_F(AnimTest, ListenerStartingAnotherSequenceWinsOverTheFollowingOne) {
  // The reaction is a std::function so that it can be set after the layout is open and manager_
  // exists.
  struct Redirect : engine::LayoutAnimationListener {
    std::function<void(const std::string&)> fn;
    void completedAnimationSequenceNamed(const std::string& name) override { fn(name); }
  } redirect;
  ASSERT_NE(open(kSequences), nullptr);
  redirect.fn = [this](const std::string& name) {
    // Runs inside the completion report of "a". The manager must notice that a sequence was
    // started meanwhile and leave out "b".
    if (name == "a") manager_->runSequence("hide");
  };
  manager_->setListener(&redirect);
  manager_->runSequence("a");
  harness::stepFrames(6);
  EXPECT_EQ(manager_->runningSequenceName(), "hide");
  // The listener is a local that is destroyed before TearDown, so the manager must not keep its
  // address.
  manager_->setListener(nullptr);
}

TEST_F(AnimTest, RunningASequenceRestartsItAndResetsNodesOfOthers) {
  TestScreen* screen = open(kSequences);
  ASSERT_NE(screen, nullptr);
  manager_->runSequence("show");
  // Brings node 1 to (40, 20) with opacity 102, so the reset checked below is visible.
  harness::stepFrames(6);
  manager_->runSequence("hide");
  EXPECT_EQ(node("1")->getPosition(), Vec2(10, 20)) << "back to what the layout gave it";
  EXPECT_EQ(node("1")->getOpacity(), 200);
  EXPECT_EQ(node("2")->getPosition(), Vec2(300, 0));
  // Halfway through the 0.4 s, node 2 has gone from 0 to -50 on its way to -100.
  harness::stepFrames(6);
  EXPECT_NEAR(node("2")->getPositionY(), -50, 0.01);
  manager_->runSequence("hide");
  EXPECT_EQ(node("2")->getPosition(), Vec2(300, 0)) << "the same sequence starts over";
  // Twelve frames are the full 0.4 s, counted from the restart and not from the first run.
  harness::stepFrames(12);
  EXPECT_EQ(screen->completed, std::vector<std::string>{"hide"}) << "a replaced run is not completed";
}

TEST_F(AnimTest, PausedRootStandsStillAndStoppedSequencesReportNothing) {
  TestScreen* screen = open(kSequences);
  ASSERT_NE(screen, nullptr);
  manager_->runSequence("show");
  harness::stepFrames(3);
  root_->pause();
  Vec2 held = node("1")->getPosition();
  harness::stepFrames(30);
  EXPECT_EQ(node("1")->getPosition(), held);
  root_->resume();
  // Three frames before the pause and twelve after it make the 0.5 s; the thirty frames in between
  // do not count.
  harness::stepFrames(12);
  EXPECT_EQ(node("1")->getPosition(), Vec2(100, 50));
  ASSERT_EQ(screen->completed.size(), 1u);

  manager_->runSequence("hide");
  harness::stepFrames(3);
  // Stopping leaves the nodes where they are, here a quarter of the way, and neither resets them
  // nor jumps to the last key.
  manager_->stopSequence();
  Vec2 stopped = node("2")->getPosition();
  harness::stepFrames(30);
  EXPECT_EQ(node("2")->getPosition(), stopped);
  EXPECT_EQ(screen->completed.size(), 1u);
  EXPECT_EQ(manager_->runningSequenceName(), "");

  manager_->runSequence("hide");
  root_->removeFromParent();  // cleans up the root's timers
  EXPECT_EQ(manager_->runningSequenceName(), "") << "nothing plays on a cleaned-up root";
}

TEST_F(AnimTest, AutoplayEasesSwitchesAndHolds) {
  // Provides w10.png and w20.png, the frames the layout names; their widths tell which one is
  // shown.
  addFrames({10, 20});
  TestScreen* screen = open(R"({
    "type": "layer", "class": "TestScreen",
    "sequences": [{"name": "intro", "duration": 0.3, "autoplay": true}],
    "children": [
      {"type": "sprite", "tag": 1, "frame": "w10.png", "animations": {"intro": {
        "position": [{"time": 0, "value": [0, 0], "ease": "sineIn"},
                     {"time": 0.3, "value": [90, 30]}],
        "visible": [{"time": 0, "value": false}, {"time": 0.1, "value": true}],
        "frame": [{"time": 0.2, "value": "w20.png"}],
        "color": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.3, "value": [255, 255, 255]}]}}},
      {"tag": 2, "animations": {"intro": {
        "scale": [{"time": 0, "value": 1, "ease": "instant"}, {"time": 0.2, "value": [2, 3]}]}}}
    ]})");
  ASSERT_NE(screen, nullptr);
  auto* sprite = static_cast<engine::Sprite*>(node("1"));
  // Keys at time 0 are applied as well, so the sprite is already hidden. Its frame key comes only
  // at 0.2 s, which leaves the layout's own w10.png in place until then.
  EXPECT_EQ(manager_->runningSequenceName(), "intro") << "plays from the moment it is loaded";
  EXPECT_FALSE(sprite->isVisible());
  EXPECT_EQ(sprite->getSpriteFrame()->getRect().size.width, 10);

  harness::stepFrames(3);  // 0.1 s
  EXPECT_TRUE(sprite->isVisible());
  // An ease belongs to the key that starts a stretch. 0.1 s is a third of the way to the next
  // position key, so that fraction is eased; the color keys name no ease and go straight, 255 / 3
  // = 85.
  float eased = engine::easeValue(engine::EaseType::SineIn, 1.0f / 3);
  EXPECT_NEAR(sprite->getPositionX(), 90 * eased, 0.01);
  EXPECT_NEAR(sprite->getPositionY(), 30 * eased, 0.01);
  EXPECT_NEAR(sprite->getColor().r, 85, 1);
  EXPECT_FLOAT_EQ(node("2")->getScaleX(), 1) << "an instant key holds until the next";

  // At 0.2 s the frame key switches the picture, and the held scale jumps from 1 to (2, 3) with
  // nothing in between.
  harness::stepFrames(3);  // 0.2 s
  EXPECT_EQ(sprite->getSpriteFrame()->getRect().size.width, 20);
  EXPECT_FLOAT_EQ(node("2")->getScaleX(), 2);
  EXPECT_FLOAT_EQ(node("2")->getScaleY(), 3);

  harness::stepFrames(3);
  EXPECT_EQ(sprite->getPosition(), Vec2(90, 30));
  EXPECT_EQ(sprite->getColor(), engine::Color3B(255, 255, 255));
  EXPECT_EQ(screen->completed, std::vector<std::string>{"intro"});
}

TEST_F(AnimTest, ListenerMayRemoveTheRootWhenItsSequenceEnds) {
  // Effects and toasts take themselves away when their timeline ends.
  struct RemoveOnEnd : engine::LayoutAnimationListener {
    Node* root = nullptr;
    int heard = 0;
    // Removes the root from within the manager's own report, so the manager must not rely on the
    // root still existing after this call.
    void completedAnimationSequenceNamed(const std::string&) override {
      ++heard;
      root->removeFromParent();
    }
  } remover;
  ASSERT_NE(open(kSequences), nullptr);
  remover.root = root_.get();
  manager_->setListener(&remover);
  manager_->runSequence("a");  // "b" would follow
  // Dropped so that the removal in the listener releases the last reference, instead of the
  // fixture keeping the root alive.
  root_ = nullptr;              // the scene holds the only reference now
  manager_ = nullptr;
  // One second is longer than "a" and "b" together, so a following "b" would have raised the count
  // to 2.
  harness::stepFrames(30);
  EXPECT_EQ(remover.heard, 1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(AnimTest, UnknownSequenceChangesNothing) {
  ASSERT_NE(open(kSequences), nullptr);
  manager_->runSequence("show");
  harness::stepFrames(3);
  Vec2 at = node("1")->getPosition();
  // The name is looked up before anything is replaced: the running sequence and the node values
  // stay as they were.
  EXPECT_FALSE(manager_->runSequence("nope"));
  EXPECT_EQ(manager_->runningSequenceName(), "show");
  EXPECT_EQ(node("1")->getPosition(), at);
  EXPECT_FLOAT_EQ(manager_->getSequenceDuration("b"), 0.3f);
  // Names come back in the order of the layout file.
  EXPECT_EQ(manager_->getSequenceNames(), (std::vector<std::string>{"show", "a", "b", "hide"}));
}

}  // namespace
