// The pan and zoom rules every wrapping map shares: the seam jump, the vertical clamp, zooming
// about a point and reading a pinch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "screens/map/map_view.h"

namespace {

using engine::Size;
using engine::Vec2;

const Size kScreen(960, 640);
const Size kMap(2000, 1000);  // two copies of a 1000-wide world

TEST(MapView, ClampWrapsAtTheSeamAndKeepsTheScreenCovered) {
  struct Case {
    Vec2 in, out;
  } cases[] = {
      {{-100, -50}, {-100, -50}},  // inside: untouched
      {{0, 0}, {0, 0}},            // left and bottom edges exactly on the screen's
      {{10, -50}, {-990, -50}},    // the left edge would show: one copy to the left
      {{-1050, -50}, {-50, -50}},  // the right edge would show: one copy to the right
      {{-100, 30}, {-100, 0}},     // bottom edge above the screen's bottom
      {{-100, -400}, {-100, -360}},  // top edge below the screen's top
  };
  for (const Case& c : cases) {
    const Vec2 got = ClampMapPosition(c.in, kMap, kScreen);
    EXPECT_FLOAT_EQ(got.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_FLOAT_EQ(got.y, c.out.y) << c.in.x << "," << c.in.y;
  }
  EXPECT_FLOAT_EQ(WrapMapX(-1050, kMap.width, kScreen.width), -50);
}

TEST(MapView, AMapShorterThanTheScreenKeepsItsTopAtTheTop) {
  const Vec2 got = ClampMapPosition(Vec2(-100, 0), Size(2000, 600), kScreen);
  EXPECT_FLOAT_EQ(got.y, 40);
}

TEST(MapView, ZoomKeepsThePointUnderTheFingerInPlace) {
  engine::RefPtr<engine::Node> parent = engine::Node::create();
  engine::RefPtr<engine::Node> map = engine::Node::create();
  parent->setPosition(Vec2(30, 20));  // the map's position is in its parent's space
  parent->addChild(map);
  map->setScale(0.5f);
  map->setPosition(Vec2(-200, -100));
  const Vec2 finger(400, 300);
  const Vec2 under = map->convertToNodeSpace(finger);

  ASSERT_TRUE(ZoomMapAbout(map.get(), 2.0f, finger));
  EXPECT_FLOAT_EQ(map->getScale(), 2.0f);
  const Vec2 after = map->convertToWorldSpace(under);
  EXPECT_NEAR(after.x, finger.x, 1e-3);
  EXPECT_NEAR(after.y, finger.y, 1e-3);
}

TEST(MapView, ZoomRefusesScalesThatMeanNothing) {
  engine::RefPtr<engine::Node> map = engine::Node::create();
  map->setScale(1.5f);
  map->setPosition(Vec2(-10, -20));
  for (float bad : {1.5f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(ZoomMapAbout(map.get(), bad, Vec2(100, 100))) << bad;
    EXPECT_FLOAT_EQ(map->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(map->getPosition().x, -10);
    EXPECT_FLOAT_EQ(map->getPosition().y, -20);
  }
  EXPECT_FALSE(ZoomMapAbout(nullptr, 2.0f, Vec2()));
}

TEST(MapView, CentrePutsTheMapPointAtTheScreenPoint) {
  engine::RefPtr<engine::Node> map = engine::Node::create();
  map->setScale(0.5f);
  CentreMapOn(map.get(), Vec2(1000, 600), Vec2(480, 320));
  EXPECT_FLOAT_EQ(map->getPosition().x, -20);
  EXPECT_FLOAT_EQ(map->getPosition().y, 20);
}

TEST(MapView, PinchScalesByHowFarTheFingersSpread) {
  engine::Touch a, b;
  a.previousLocation = Vec2(100, 100);
  b.previousLocation = Vec2(200, 100);
  a.location = Vec2(50, 100);
  b.location = Vec2(250, 100);
  const std::vector<engine::Touch*> touches{&a, &b};
  const MapPinch pinch = ReadMapPinch(touches);
  EXPECT_FLOAT_EQ(pinch.previousDistance, 100);
  EXPECT_FLOAT_EQ(pinch.distance, 200);
  EXPECT_FLOAT_EQ(pinch.mid.x, 150);
  EXPECT_FLOAT_EQ(pinch.previousMid.x, 150);

  EXPECT_FLOAT_EQ(PinchedMapScale(0.5f, pinch, 0.3f, 4.0f), 1.0f);
  EXPECT_FLOAT_EQ(PinchedMapScale(3.0f, pinch, 0.3f, 4.0f), 4.0f);  // held at the top

  // Fingers that started on one spot say nothing about the scale.
  a.previousLocation = b.previousLocation;
  EXPECT_FLOAT_EQ(PinchedMapScale(0.5f, ReadMapPinch(touches), 0.3f, 4.0f), 0.5f);
}

}  // namespace
