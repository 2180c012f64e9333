// Actions over frames: exact arrival, sequences, spawns, repeats, easing, removal mid-run.
#include <gtest/gtest.h>

#include "core_test_util.h"
#include "engine/actions.h"
#include "engine/node.h"

using namespace engine;

namespace {

// Runs actions on nodes of a live scene and checks position, opacity, visibility and action counts
// after a chosen number of frames. Each frame lasts 1/30 s, so a duration of d seconds should end
// in frame 30 * d, and the step counts below follow from that. Nodes come mostly from a helper
// that puts them into the scene first, because actions on a node outside it do not advance. End
// values are often compared with exact equality, which demands that an action sets its target and
// not a rounded sum.
class Actions : public core_test::EngineTest {
 protected:
  RefPtr<Node> added() {
    RefPtr<Node> n = Node::create();
    scene->addChild(n);
    return n;
  }
};

// Lives outside the node so that it can still be read after the node is gone; the test using it
// sets it back to 0 first.
int g_destroyed = 0;
class Counted : public Node {
 public:
  ~Counted() override { ++g_destroyed; }
};

}  // namespace

TEST_F(Actions, AMoveOfOneSecondArrivesExactlyInFrameThirty) {
  RefPtr<Node> n = added();
  n->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
  for (int frame = 1; frame <= 29; ++frame) {
    // Stepping singly also catches an early arrival: at frame 29 the move has had about 0.967 s
    // and must still be short of 100.
    step(1);
    ASSERT_LT(n->getPositionX(), 100.0f) << "frame " << frame;
  }
  step(1);
  EXPECT_EQ(n->getPosition(), Vec2(100, 0));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, ToActionsLandExactlyOnOddEndValues) {
  RefPtr<Node> n = added();
  n->setPosition(10.1f, -3.7f);
  n->setScale(0.3f);
  n->runAction(Spawn::create({MoveTo::create(0.7f, Vec2(110.3f, 52.9f)), ScaleTo::create(0.7f, 1.9f),
                              RotateTo::create(0.7f, 33.3f), FadeTo::create(0.7f, 77),
                              TintTo::create(0.7f, 10, 20, 30)}));
  // 0.7 s * 30 = 21 frames. The start and end values have no exact float form, so start plus
  // difference could miss the target by a rounding error.
  step(21);
  EXPECT_EQ(n->getPosition(), Vec2(110.3f, 52.9f));
  EXPECT_EQ(n->getScaleX(), 1.9f);
  EXPECT_EQ(n->getRotation(), 33.3f);
  EXPECT_EQ(n->getOpacity(), 77);
  EXPECT_EQ(n->getColor(), Color3B(10, 20, 30));
}

TEST_F(Actions, SequenceCarriesTimeIntoTheNextStep) {
  RefPtr<Node> n = added();
  // Both are captured by reference: the loop below advances frame, and the callback copies
  // whatever it holds at the moment of the call.
  int calledAt = -1, frame = 0;
  n->runAction(Sequence::create({MoveBy::create(1.0f, Vec2(100, 0)),
                                 CallFunc::create([&] { calledAt = frame; }),
                                 MoveBy::create(0.5f, Vec2(0, 50)), Hide::create()}));
  for (frame = 1; frame <= 30; ++frame) step(1);
  EXPECT_EQ(calledAt, 30) << "the call right after a 1 s move happens in frame 30";
  EXPECT_EQ(n->getPosition(), Vec2(100, 0));
  // Frame 44 is one short of 1.0 + 0.5 s = 45 frames, so the second move is unfinished and Hide
  // has not run. Hide takes no time and must follow in the same frame as the arrival.
  step(14);
  EXPECT_LT(n->getPositionY(), 50.0f);
  EXPECT_TRUE(n->isVisible());
  step(1);
  EXPECT_EQ(n->getPosition(), Vec2(100, 50));
  EXPECT_FALSE(n->isVisible());
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, SpawnEndsWithItsLongestAction) {
  RefPtr<Node> n = added();
  n->runAction(Spawn::create({MoveTo::create(1.0f, Vec2(30, 0)), FadeOut::create(0.5f)}));
  // After 0.5 s the fade is done while the move is about halfway; the spawn has to keep going
  // until frame 30.
  step(15);
  EXPECT_EQ(n->getOpacity(), 0);
  EXPECT_LT(n->getPositionX(), 30.0f);
  step(15);
  EXPECT_EQ(n->getPositionX(), 30.0f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RepeatAndRepeatForeverRunWholeRounds) {
  RefPtr<Node> n = added();
  n->runAction(Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 3));
  // Three rounds of 0.5 s take 45 frames, and each round adds 10 to where the last one ended.
  step(45);
  EXPECT_EQ(n->getPositionX(), 30.0f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

  RefPtr<Node> m = added();
  int rounds = 0;
  m->runAction(RepeatForever::create(
      Sequence::create({RotateBy::create(1.0f, 90), CallFunc::create([&] { ++rounds; })})));
  // 90 frames are three rounds of 1 s. The angle adds up to 270, and the action still counts as
  // running since it has no end.
  step(90);
  EXPECT_EQ(rounds, 3);
  EXPECT_NEAR(m->getRotation(), 270.0f, 1e-3);
  EXPECT_EQ(m->getNumberOfRunningActions(), 1u);
}

TEST_F(Actions, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so the types must stay contiguous between these two ends.
  for (int t = int(EaseType::Linear); t <= int(EaseType::BounceInOut); ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(easeValue(EaseType(t), 0), 0.0f);
    EXPECT_EQ(easeValue(EaseType(t), 1), 1.0f);
    // Types up to InOut get 2 as their extra parameter, the others 0. The limits below are wide
    // because some curves leave the range 0 to 1 on the way.
    float mid = easeValue(EaseType(t), 0.5f, t <= int(EaseType::InOut) ? 2 : 0);
    EXPECT_GT(mid, -1.0f);
    EXPECT_LT(mid, 2.0f);
  }
  EXPECT_NEAR(easeValue(EaseType::QuadIn, 0.5f), 0.25f, 1e-6);
  EXPECT_NEAR(easeValue(EaseType::SineOut, 0.5f), std::sin(3.14159265f / 4), 1e-6);
  EXPECT_GT(easeValue(EaseType::BackOut, 0.7f), 1.0f) << "back out overshoots";
}

TEST_F(Actions, EasedMovesOvershootButLandOnTheEnd) {
  RefPtr<Node> n = added();
  n->runAction(EaseBackOut(MoveTo::create(1.0f, Vec2(100, 0))));
  RefPtr<Node> m = added();
  m->runAction(EaseBounceOut(MoveTo::create(1.0f, Vec2(0, 80))));
  RefPtr<Node> e = added();
  e->runAction(EaseElasticInOut(ScaleTo::create(1.0f, 2.0f)));
  float highest = 0;
  for (int i = 0; i < 30; ++i) {
    step(1);
    // Sampled after every frame, as the overshoot is over by the time the move ends at exactly
    // 100.
    highest = std::max(highest, n->getPositionX());
  }
  EXPECT_GT(highest, 100.0f);
  EXPECT_EQ(n->getPositionX(), 100.0f);
  EXPECT_EQ(m->getPositionY(), 80.0f);
  EXPECT_EQ(e->getScale(), 2.0f);
}

TEST_F(Actions, ConcurrentMovesAddUp) {
  RefPtr<Node> n = added();
  n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  n->runAction(MoveBy::create(1.0f, Vec2(0, 40)));
  step(30);
  EXPECT_NEAR(n->getPositionX(), 100.0f, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 40.0f, 1e-3);
}

TEST_F(Actions, AnActionMayRemoveItsNodeOrStopEverything) {
  g_destroyed = 0;
  {
    RefPtr<Node> n(new Counted());
    scene->addChild(n);
    n->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(),
                                   MoveBy::create(1.0f, Vec2(5, 5))}));
  }
  RefPtr<Node> m = added();
  int after = 0;
  // The callback stops the very sequence that is calling it, along with the separate move started
  // below; the second callback must then never run.
  m->runAction(Sequence::create({CallFunc::create([&] { m->stopAllActions(); }),
                                 CallFunc::create([&] { ++after; })}));
  m->runAction(MoveBy::create(1.0f, Vec2(5, 0)));
  // The 0.1 s delay ends in frame 3, so five frames leave room for the removal. Only m is then
  // left in the scene.
  step(5);
  EXPECT_EQ(g_destroyed, 1) << "the removed node was freed once the frame let go of it";
  EXPECT_EQ(after, 0);
  EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(Actions, ActionsOfANodeOutsideTheSceneWaitAndPausedNodesHold) {
  RefPtr<Node> n = Node::create();
  n->runAction(MoveBy::create(1.0f, Vec2(30, 0)));
  step(10);
  EXPECT_EQ(n->getPositionX(), 0.0f);
  scene->addChild(n);
  // The ten frames before joining the scene must not count: 15 frames of a 30 unit, 1 s move give
  // 15. The pause likewise costs no progress, so 15 more frames after it finish the move.
  step(15);
  EXPECT_NEAR(n->getPositionX(), 15.0f, 1e-3);
  n->pause();
  step(15);
  EXPECT_NEAR(n->getPositionX(), 15.0f, 1e-3);
  n->resume();
  step(15);
  EXPECT_EQ(n->getPositionX(), 30.0f);
}

TEST_F(Actions, TaggedActionsAreFoundAndStopped) {
  RefPtr<Node> n = added();
  Action* a = n->runAction(MoveBy::create(1.0f, Vec2(30, 0)));
  a->setTag(5);
  EXPECT_EQ(n->getActionByTag(5), a);
  // Stopped before any frame has run, so the node must still be at 0 a full second later.
  n->stopActionByTag(5);
  EXPECT_EQ(n->getActionByTag(5), nullptr);
  step(30);
  EXPECT_EQ(n->getPositionX(), 0.0f);
}
