// Particles and the skeleton-animation stand-in.
#include <gtest/gtest.h>

#include "core_test_util.h"
#include "engine/particle.h"
#include "engine/skeleton.h"

using namespace engine;

namespace {

// Plays a small keyframed skeleton and runs particle emitters in the test scene, then compares
// poses, logged callbacks and particle counts with values worked out from 1/30 s frames. The base
// set-up has to run first because it empties the sprite frame cache, which would drop the two
// frames registered here. The skeleton text finds its images by those names, so they must match.
// Skeleton data is cleared as well, since one test counts loads.
class Effects : public core_test::EngineTest {
 protected:
  void SetUp() override {
    core_test::EngineTest::SetUp();
    SkeletonDataCache::instance().clear();
    RefPtr<Texture2D> tex = Texture2D::createFromSurface(
        core_test::makeSurface(8, 8, [](int, int) -> uint32_t { return 0xFFFFFFFF; }));
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 8, 8)), "part.png");
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 4, 4)), "small.png");
  }
};

// In "sail" the hull moves 30 units in 1 s but has turned fully to 90 by 0.5 s, with no later
// angle key. The flag swaps its frame at 0.5 s, the same moment the event fires. "rest" moves no
// part.
const char* kSkeleton = R"({
  "parts": [
    {"name": "hull", "frame": "part.png", "x": 0, "y": 0},
    {"name": "flag", "frame": "part.png", "x": 0, "y": 10, "opacity": 0.5}
  ],
  "animations": {
    "sail": {
      "duration": 1.0,
      "parts": {
        "hull": {"position": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 30, "y": 0}],
                 "rotation": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}]},
        "flag": {"frame": [{"time": 0, "name": "part.png"}, {"time": 0.5, "name": "small.png"}]}
      },
      "events": [{"time": 0.5, "name": "horn", "int": 3}]
    },
    "rest": {"duration": 0.5}
  }
})";

}  // namespace

TEST_F(Effects, KeyframesInterpolateAndListenersFireInOrder) {
  std::string err;
  RefPtr<SkeletonData> data = SkeletonData::createFromText(kSkeleton, "", &err);
  ASSERT_TRUE(data) << err;
  RefPtr<SkeletonAnimation> s = SkeletonAnimation::createWithData(data);
  std::vector<std::string> log;
  s->setStartListener([&](int, const std::string& a) { log.push_back("start " + a); });
  s->setEndListener([&](int, const std::string& a) { log.push_back("end " + a); });
  s->setCompleteListener([&](int, const std::string& a, int n) { log.push_back("complete " + a + " " + std::to_string(n)); });
  s->setEventListener([&](int, const SkeletonEvent& e) { log.push_back("event " + e.name + " " + std::to_string(e.intValue)); });
  // Started after the listeners are set, since the log is expected to open with the start call.
  // The unknown name below gives null and must leave no entry.
  ASSERT_NE(s->setAnimation(0, "sail", true), nullptr);
  EXPECT_EQ(s->setAnimation(1, "no-such", false), nullptr);
  scene->addChild(s);
  // 15 frames reach 0.5 s: the hull is halfway at x = 15, and the angle and flag frame sit exactly
  // on their keys.
  step(15);
  const auto* hull = s->partPose("hull");
  ASSERT_NE(hull, nullptr);
  EXPECT_NEAR(hull->position.x, 15, 1e-3);
  EXPECT_NEAR(hull->rotation, 90, 1e-3);
  EXPECT_EQ(s->partPose("flag")->frame, SpriteFrameCache::instance().getSpriteFrameByName("small.png"));
  EXPECT_NEAR(s->partPose("flag")->opacity, 0.5f, 1e-6);
  // Now at 1.5 s: the first loop completed at 1.0 s and the event fired again half a second into
  // the second.
  step(30);
  EXPECT_EQ(log, (std::vector<std::string>{"start sail", "event horn 3", "complete sail 1", "event horn 3"}));
  s->addAnimation(0, "rest", false);
  log.clear();
  // The queued animation waits for the running loop to end at 2.0 s, 15 frames on; the other 15
  // play the 0.5 s of "rest", which stays current after completing.
  step(30);  // sail finishes its loop, then rest plays once
  EXPECT_EQ(log, (std::vector<std::string>{"complete sail 2", "end sail", "start rest", "complete rest 1"}));
  EXPECT_EQ(s->getCurrent(0)->animation, "rest");
}

TEST_F(Effects, TimeScaleSpeedsTracksUp) {
  RefPtr<SkeletonAnimation> s = SkeletonAnimation::createWithData(SkeletonData::createFromText(kSkeleton, "", nullptr));
  s->setAnimation(0, "sail", false)->setTimeScale(2);
  scene->addChild(s);
  // 15 frames at double speed cover the whole 1 s animation, so the hull stands at its last key.
  step(15);
  EXPECT_NEAR(s->partPose("hull")->position.x, 30, 1e-3);
  EXPECT_TRUE(s->getCurrent(0)->completed);
}

TEST_F(Effects, SkeletonDataIsLoadedOncePerName) {
  core_test::writeFile(tmp / "spine/boat.json", kSkeleton);
  SkeletonDataCache& c = SkeletonDataCache::instance();
  RefPtr<SkeletonData> a = c.get("spine/boat");
  RefPtr<SkeletonData> b = c.get("spine/boat");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(c.loadCount(), 1u);
  // Holds back whatever the failed lookups print to stderr; the text is dropped.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(c.get("spine/none"));
  EXPECT_FALSE(c.get("spine/none"));
  testing::internal::GetCapturedStderr();
  // The failed load counts once, making 2 with the good one, and the second request for the same
  // name adds nothing.
  EXPECT_EQ(c.loadCount(), 2u) << "a missing file is not retried";
}

TEST_F(Effects, DamagedSkeletonsAreRefused) {
  // In order: cut-off JSON, a root that is no object, parts that are no list, a part without a
  // name, an animation for an unknown part, and a position track that is no list. Each must also
  // give an error text.
  const char* bad[] = {
      "{", "[]", R"({"parts": 3})", R"({"parts": [{"frame": "x"}]})",
      R"({"parts": [{"name": "a"}], "animations": {"x": {"parts": {"b": {}}}}})",
      R"({"parts": [{"name": "a"}], "animations": {"x": {"parts": {"a": {"position": 5}}}}})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::string err;
    EXPECT_FALSE(SkeletonData::createFromText(text, "", &err));
    EXPECT_FALSE(err.empty());
  }
}

TEST_F(Effects, ParticlesAreBornAtTheRateAndDieAtTheirLife) {
  RefPtr<ParticleSystem> p = ParticleSystem::create(50);
  p->setTexture(TextureCache::instance().addTexture(
      Texture2D::createFromSurface(core_test::makeSurface(4, 4, [](int, int) -> uint32_t { return 0xFFFFFFFF; })),
      "dot"));
  p->setEmissionRate(10);
  p->setLife(0.5f);
  p->setDuration(1.0f);
  p->setSpeed(30);
  p->setGravity(Vec2(0, -50));
  p->setBlendAdditive(true);
  p->setAutoRemoveOnFinish(true);
  p->setPosition(120, 80);
  scene->addChild(p);
  // 10 particles a second for 0.5 s make 5, and at a life of 0.5 s none has gone yet.
  step(15);
  EXPECT_EQ(p->getParticleCount(), 5);
  step(1);
  EXPECT_GT(Director::instance().frameStats().drawCalls, 0);
  // Frame 30 ends the 1 s duration. Emission stops, but particles born in the last half second are
  // still alive.
  step(14);
  EXPECT_FALSE(p->isActive());
  EXPECT_GT(p->getParticleCount(), 0);
  // 20 frames are about 0.67 s, longer than one life, so the last particle dies and the system can
  // leave the scene.
  step(20);
  EXPECT_EQ(scene->getChildrenCount(), 0u) << "finished systems remove themselves";
}

TEST_F(Effects, TheTotalCountCapsLivingParticles) {
  RefPtr<ParticleSystem> p = ParticleSystem::create(8);
  p->setEmissionRate(100);
  p->setLife(5);
  scene->addChild(p);
  // One second at this rate would give 100 particles and none dies within 5 s, so only the limit
  // of 8 holds the count down.
  step(30);
  EXPECT_EQ(p->getParticleCount(), 8);
}
