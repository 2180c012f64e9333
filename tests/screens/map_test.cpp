// Map objects headless: ship markers placed and walked along their voyage's sail paths by the
// voyage clock (across the map's seam too), pick-ups and effects ending themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "screens/map/map_objects.h"
#include "tests/screens/screen_fixture.h"
#include "world/sail_path.h"

namespace {

namespace harness = engine::testing;
using engine::Vec2;

constexpr int kRivalShip = 100;  // a catalogue ship

// Fixture for the map objects. Sail paths and voyages live in global tables, so they are emptied
// before a test fills them and again afterwards. A test adds its paths first, then the voyage that
// is measured along them, then a marker, and calls start() on the marker last, since start() looks
// up both the voyage and the path.
class MapObjects : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    LoadShipData();
    InitSailPath();
    InitSailingShipData();
    scene = engine::Scene::create();
    layer = engine::Node::create();
    scene->addChild(layer);
    // The scene is made the running one and stepped once, so that markers a test adds to the layer
    // are moved on by the frames it steps later.
    engine::Director::instance().runWithScene(scene);
    harness::stepFrames(1);
  }
  void TearDown() override {
    // Clears the global tables before the base fixture goes down, so no voyage or path of this
    // test is found by the next one.
    InitSailingShipData();
    InitSailPath();
    ScreenFixture::TearDown();
  }

  static void addPath(int from, int to, const std::vector<Vec2>& points) {
    clSailPath* path = nullptr;
    for (const Vec2& p : points) {
      // The first point opens the path and the rest are appended to what PushSailPath returned.
      // With no points nothing is added for the pair of ports.
      if (!path) path = PushSailPath(from, to, MPoint{p.x, p.y});
      else AddSailPath(path, MPoint{p.x, p.y});
    }
  }

  // A rival voyage over the ports of call, `elapsed` seconds under way, taking `seconds` in all.
  clSailingShipData* addVoyage(int start, const std::vector<int>& ports, int seconds,
                               int elapsed) {
    // Builds the record a marker reads. The paths between the ports must be in place already,
    // because the lengths are measured here, and `ports` must not be empty, because the last one
    // becomes the finish.
    clSailingShipData* v = clSailingShipData::create();
    v->kind = 1;
    v->shipKey = kRivalShip;
    v->startPortId = start;
    v->finishPortId = ports.back();
    v->ports.assign(ports.begin(), ports.end());
    float total = 0;
    int from = start;
    for (int port : ports) {
      total += GetSailPathTotalDist(from, port);
      // Running distance from the start to this port, cut to a whole number while the sum itself
      // keeps its fraction. Legs of 300 and 100 units give 300 and 400, and pathLength becomes
      // 400.
      v->cumPathLength.push_back(int32_t(total));
      from = port;
    }
    v->pathLength = total;
    v->totalSeconds = seconds;
    // The departure is set back in time, so the voyage is `elapsed` seconds old without the clock
    // being moved.
    v->startTime = M_GetCurrentTimeSec() - elapsed;
    __sailingShipList.push_back(v);
    return v;
  }

  // Creates a marker for the rival ship at the origin, puts it on the layer and gives it its
  // ports, but leaves start() to the test. Null comes back when create refuses the ship.
  engine::RefPtr<clSailShip> marker(int start, const std::vector<int>& ports) {
    engine::RefPtr<clSailShip> s = clSailShip::create(1, kRivalShip, start, Vec2());
    if (!s) return nullptr;
    layer->addChild(s);
    s->setFinishPort(ports);
    return s;
  }

  engine::RefPtr<engine::Scene> scene;
  engine::RefPtr<engine::Node> layer;
};

TEST_F(MapObjects, HalfwayMarkerSitsOnTheRightSegmentAndKeepsTheVoyagesPace) {
  // Two legs: 1 -> 2 is 300 units in two segments (100 right, then 200 up); 2 -> 3 is 100.
  addPath(1, 2, {{100, 100}, {200, 100}, {200, 300}});
  addPath(2, 3, {{200, 300}, {300, 300}});
  // 400 units in 400 s: one unit a second; 150 s in is 50 units up the second segment.
  addVoyage(1, {2, 3}, 400, 150);
  engine::RefPtr<clSailShip> s = marker(1, {2, 3});
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->start());
  // At 150 units the marker is still on the 300-unit first leg. Its first segment takes 100, which
  // leaves 50 up from (200, 100), hence (200, 150).
  EXPECT_EQ(s->legPortId, 2);
  EXPECT_EQ(s->pointIndex, 1);
  EXPECT_NEAR(s->getPositionX(), 200, 0.5);
  EXPECT_NEAR(s->getPositionY(), 150, 0.5);
  EXPECT_NEAR(s->getRotation(), 0, 0.5) << "heading north";
  // 400 seconds over 400 units. The pace comes from the whole voyage, not from the leg being
  // sailed.
  EXPECT_NEAR(s->secondsPerUnit, 1.0, 1e-9);
  // 150 s later the voyage clock is at the end of that segment, and so is the marker.
  harness::stepFrames(150, 1.0f);
  EXPECT_NEAR(s->getPositionX(), 200, 1.0);
  EXPECT_NEAR(s->getPositionY(), 300, 1.0);
  // On along the second leg, then gone past the last port.
  harness::stepFrames(50, 1.0f);
  // Now 150 + 150 + 50 = 350 seconds in: 300 units were the first leg, so 50 of the second are
  // done and x is 200 + 50.
  EXPECT_EQ(s->legPortId, 3);
  EXPECT_NEAR(s->getPositionX(), 250, 2.0);
  // 411 seconds exceed the 400 of the voyage, so the marker has taken itself off the layer. The
  // test's own reference keeps it valid for the check.
  harness::stepFrames(61, 1.0f);
  EXPECT_EQ(s->getParent(), nullptr);
}

TEST_F(MapObjects, ASecondLegVoyageStartsOnThatLeg) {
  addPath(1, 2, {{100, 100}, {200, 100}});
  addPath(2, 3, {{200, 100}, {200, 200}, {300, 200}});
  // 250 of 300 units: 150 into the 200-unit second leg, halfway along its second segment.
  addVoyage(1, {2, 3}, 300, 250);
  engine::RefPtr<clSailShip> s = marker(1, {2, 3});
  ASSERT_TRUE(s->start());
  // finishIndex counts the ports of call from zero. The first leg ends at 100 units and the voyage
  // is at 250, so the marker heads for the second port, 3.
  EXPECT_EQ(s->finishIndex, 1);
  EXPECT_EQ(s->legPortId, 3);
  EXPECT_EQ(s->pointIndex, 1);
  EXPECT_NEAR(s->getPositionX(), 250, 0.5);
  EXPECT_NEAR(s->getPositionY(), 200, 0.5);
  EXPECT_NEAR(s->getRotation(), 90, 0.5) << "heading east";
}

TEST_F(MapObjects, DueOrUnstartedVoyagesStartAtTheFirstPoint) {
  addPath(1, 2, {{100, 100}, {200, 100}});
  // Nothing sailed yet, and 5000 seconds into a voyage of 100: in both cases start() succeeds and
  // begins with the first leg instead of refusing.
  for (int elapsed : {0, 5000}) {
    // Drops the voyage of the previous pass, so that start() finds the one with this pass's
    // elapsed time.
    InitSailingShipData();
    addVoyage(1, {2}, 100, elapsed);
    engine::RefPtr<clSailShip> s = marker(1, {2});
    s->setPosition(Vec2(-50, -50));
    ASSERT_TRUE(s->start()) << elapsed;
    EXPECT_EQ(s->finishIndex, 0) << elapsed;
    EXPECT_EQ(s->pointIndex, 1) << "walking the first segment";
    s->removeFromParent();
  }
}

TEST_F(MapObjects, MarkersCrossTheSeamTheShortWay) {
  // From near the right edge to near the left: 40 units across the seam, not 3756.
  addPath(1, 2, {{3776, 500}, {20, 500}});
  addVoyage(1, {2}, 40, 10);
  // The two distances add up to a world 3796 wide: 3776 - 20 = 3756 the long way, 40 across the
  // seam. The start point is therefore taken as 3776 - 3796 = -20.
  engine::RefPtr<clSailShip> s = marker(1, {2});
  ASSERT_TRUE(s->start());
  EXPECT_NEAR(GetSailPathTotalDist(1, 2), 40, 0.5);
  // 10 of 40 units along, the start point moved to the near side of the seam: 20 before it.
  EXPECT_NEAR(s->getPositionX(), -20 + 10, 0.5);
  // Still east, although the stored x falls from 3776 to 20: the heading follows the short way
  // too.
  EXPECT_NEAR(s->getRotation(), 90, 0.5);
  harness::stepFrames(31, 1.0f);
  EXPECT_NEAR(s->getPositionX(), 20, 1.0) << "arrives at the point on the far side";
}

TEST_F(MapObjects, MarkersRefuseWhatTheyCannotWalk) {
  engine::RefPtr<clSailShip> none = clSailShip::create(0, 4242, 1, Vec2());
  EXPECT_EQ(none, nullptr) << "no such ship of the player";
  // From here one missing thing is supplied at a time, first the port, then the voyage, so each
  // refusal of start() has its own cause. The path is never added.
  engine::RefPtr<clSailShip> s = marker(1, {});
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->start()) << "no ports of call";
  s->setFinishPort({2});
  EXPECT_FALSE(s->start()) << "no voyage";
  addVoyage(1, {2}, 100, 10);
  EXPECT_FALSE(s->start()) << "no sail path";
  EXPECT_EQ(s->finishPortCount(), 1);
  s->pushFinishPort(3);
  s->popFinishPort();
  EXPECT_EQ(s->finishPortCount(), 1);
}

TEST_F(MapObjects, DrawOrderFollowsTheHeightOnTheMap) {
  engine::RefPtr<clSailShip> s = marker(1, {2});
  s->setPosition(Vec2(10, 1200));
  // The order is read after a frame has run since the move. A height of 1200 gives 3800.
  harness::stepFrames(1);
  EXPECT_EQ(s->getLocalZOrder(), 3800);
}

TEST_F(MapObjects, PickupsShowTheirValueAndGoAfterTheCollectAnimation) {
  engine::RefPtr<clItemObj> coin = clItemObj::create(0, 250);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->kind, 0);
  EXPECT_EQ(coin->look, -1);
  auto* label = dynamic_cast<engine::Label*>(coin->getChildByTag(1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "250");
  engine::RefPtr<clItemObj> star = clItemObj::create(1, 3);
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->kind, 1);
  // The look of this kind varies from one item to the next, so a batch is made and the range 0 to
  // 5 checked on each. Look 4 carries no value; the others keep the 100 they were given.
  for (int i = 0; i < 20; ++i) {
    engine::RefPtr<clItemObj> f = clItemObj::create(2, 100);
    ASSERT_NE(f, nullptr);
    ASSERT_GE(f->look, 0);
    ASSERT_LE(f->look, 5);
    EXPECT_EQ(f->value, f->look == 4 ? 0 : 100);
  }
  layer->addChild(coin);
  harness::stepFrames(90);
  EXPECT_NE(coin->getParent(), nullptr) << "idling does not remove it";
  // This animation ends in the item's removal, within the 30 frames stepped below. The idle one
  // ran for 90 without that.
  coin->runAnimation("tab");
  EXPECT_TRUE(coin->isAnimation("tab"));
  harness::stepFrames(30);
  EXPECT_EQ(coin->getParent(), nullptr);
}

TEST_F(MapObjects, HitBoxesMirrorWithTheFacing) {
  engine::RefPtr<clItemObj> coin = clItemObj::create(0, 1);
  coin->setPosition(Vec2(500, 200));
  // The box is moved off the item's centre on purpose: a centred one would mirror onto itself and
  // the check would prove nothing. A box centred at 530 has to come out at 470 when the item at
  // 500 turns round.
  coin->getChildByTag(10)->setPosition(Vec2(30, 0));
  const engine::Rect right = coin->getCollistionRect();
  coin->setDir(-1);
  EXPECT_EQ(coin->getDir(), -1);
  const engine::Rect left = coin->getCollistionRect();
  EXPECT_FLOAT_EQ(left.size.width, right.size.width);
  EXPECT_FLOAT_EQ(left.getMidX() - 500, -(right.getMidX() - 500));
  EXPECT_EQ(coin->getAttackRect().size.width, 0) << "no attack box";
}

TEST_F(MapObjects, EffectsDriftShowTheirValueAndEndWithTheirTimeline) {
  {
    // A minimal effect layout: a sequence of half a second that plays by itself and so ends the
    // effect, and a label with tag 1 whose "0" is replaced by the value.
    std::FILE* f = std::fopen((dir_ / "TestFx.ccbi").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"type": "node", "class": "clFX",
      "sequences": [{"name": "burst", "duration": 0.5, "autoplay": true}],
      "children": [{"type": "label", "tag": 1, "text": "0"}]})", f);
    std::fclose(f);
  }
  // The test's own directory is added after the assets, so the layout just written can be found by
  // name. HV_ASSETS has to be set.
  engine::FileUtils::instance().setSearchPaths(
      {std::getenv("HV_ASSETS"), dir_.string()});
  engine::RefPtr<clFX> fx = clFX::create("TestFx.ccbi", Vec2(100, 100), 7, 1234);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->getLocalZOrder(), 7);
  std::string text;
  ASSERT_TRUE(harness::readText(fx->getChildByTag(1), &text));
  EXPECT_EQ(text, "1234");
  layer->addChild(fx);
  // Sets a drift that is applied again on each frame, not a single move: five frames of 2 take x
  // from 100 to 110. The tolerance allows for one frame more or less.
  fx->moveBy(Vec2(2, -1));
  harness::stepFrames(5);
  EXPECT_NEAR(fx->getPositionX(), 110, 2.1);  // two units a frame, whatever the frame time
  EXPECT_LT(fx->getPositionY(), 100);
  harness::stepFrames(20);
  EXPECT_EQ(fx->getParent(), nullptr) << "gone when its timeline ended";
  EXPECT_EQ(clFX::create("missing.ccbi", Vec2(), 0, 0), nullptr);
}

TEST_F(MapObjects, WaterTilesShareOneSkeleton) {
  engine::RefPtr<clObject> a = clObject::create(layer.get(), "spine/water", "idle", Vec2(0, 0));
  engine::RefPtr<clObject> b = clObject::create(layer.get(), "spine/water", "idle", Vec2(512, 0));
  ASSERT_TRUE(a && b);
  ASSERT_NE(a->skeletonAnimation, nullptr);
  // Both tiles point at the same skeleton data, while each keeps its own animation and origin.
  EXPECT_EQ(a->skeletonAnimation->getData(), b->skeletonAnimation->getData());
  EXPECT_EQ(b->origin, Vec2(512, 0));
  EXPECT_EQ(clObject::getSkeletenData(""), nullptr);
  engine::RefPtr<clObject> c = clObject::create();
  EXPECT_FALSE(c->setSkeleton("spine/none", Vec2(1, 1)));
}

}  // namespace
