// Node transforms, world/node conversion, bounding boxes, z-order, tags and cascading.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/node.h"

using namespace engine;

namespace {

// Compares each component by itself. A failure is reported at these lines, so the table test names
// its case with SCOPED_TRACE.
void expectNear(Vec2 got, Vec2 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
}

RefPtr<Node> node(Vec2 pos, Size size, Vec2 anchor, float rot = 0, Vec2 scale = Vec2(1, 1)) {
  RefPtr<Node> n = Node::create();
  n->setPosition(pos);
  n->setContentSize(size);
  n->setAnchorPoint(anchor);
  n->setRotation(rot);
  n->setScale(scale.x, scale.y);
  return n;
}

}  // namespace

TEST(NodeTransform, AnchorScaleAndClockwiseRotationPlaceTheContent) {
  struct Case {
    const char* what;
    Vec2 pos, anchor, scale;
    float rot;
    Vec2 local, world;
  };
  // The content is 100 x 50, so a centred anchor is the local point (50, 25). World is position +
  // turn(scale x (local - anchor point)). For the scaled case that is (200 - 50 x 2, 100 - 25 x 3)
  // = (100, 25); a scale of -1 puts the same corner on the other side, at 200 + 50 = 250.
  const Case cases[] = {
      {"anchor centred", {200, 100}, {0.5f, 0.5f}, {1, 1}, 0, {0, 0}, {150, 75}},
      {"anchor top right", {200, 100}, {1, 1}, {1, 1}, 0, {100, 50}, {200, 100}},
      {"scale around the anchor", {200, 100}, {0.5f, 0.5f}, {2, 3}, 0, {0, 0}, {100, 25}},
      {"mirrored", {200, 100}, {0.5f, 0.5f}, {-1, 1}, 0, {0, 0}, {250, 75}},
      {"quarter turn clockwise: +x goes down", {0, 0}, {0, 0}, {1, 1}, 90, {10, 0}, {0, -10}},
      {"quarter turn clockwise: +y goes right", {0, 0}, {0, 0}, {1, 1}, 90, {0, 10}, {10, 0}},
      {"half turn about the centre", {50, 50}, {0.5f, 0.5f}, {1, 1}, 180, {0, 0}, {100, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Node> n = node(c.pos, Size(100, 50), c.anchor, c.rot, c.scale);
    expectNear(n->convertToWorldSpace(c.local), c.world);
    expectNear(n->convertToNodeSpace(c.world), c.local);
  }
}

TEST(NodeTransform, IgnoringTheAnchorPlacesTheBottomLeftCorner) {
  RefPtr<Node> n = node({30, 40}, Size(100, 50), {0.5f, 0.5f});
  n->setIgnoreAnchorPointForPosition(true);
  expectNear(n->convertToWorldSpace({0, 0}), {30, 40});
  n->setRotation(180);  // still turns around its centre
  // The centre is at (30 + 50, 40 + 25) = (80, 65), and half a turn about it takes (30, 40) to
  // (130, 90).
  expectNear(n->convertToWorldSpace({0, 0}), {130, 90});
}

TEST(NodeTransform, NestedParentsCompose) {
  RefPtr<Node> root = node({100, 100}, Size(0, 0), {0, 0}, 90, {2, 2});
  RefPtr<Node> child = node({10, 0}, Size(20, 20), {0.5f, 0.5f}, -90);
  root->addChild(child);
  // The child's anchor sits at root-local (10, 0) = world (100, 80); the two turns cancel.
  expectNear(child->convertToWorldSpaceAR({0, 0}), {100, 80});
  // (20, 20) lies (10, 10) from the child's anchor. With the turns cancelled only the root's scale
  // of 2 is left, so it lands 20 right of and 20 above (100, 80).
  expectNear(child->convertToWorldSpace({20, 20}), {120, 100});
  // Plain node space counts from the bottom-left corner, the AR form from the anchor, hence (10,
  // 10) against (0, 0) for one point.
  expectNear(child->convertToNodeSpace({100, 80}), {10, 10});
  expectNear(child->convertToNodeSpaceAR({100, 80}), {0, 0});
}

TEST(NodeTransform, RandomNestedTransformsRoundTrip) {
  // A fixed seed gives the same trials on each run of a build. Scales stay at 0.2 or more in size,
  // with x mirrored about half the time: a scale of 0 would have no inverse to come back through.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> pos(-300, 300), rot(-720, 720), sc(0.2f, 3), an(0, 1);
  for (int trial = 0; trial < 50; ++trial) {
    RefPtr<Node> root = Node::create();
    Node* leaf = root.get();
    for (int depth = 0; depth < 4; ++depth) {
      RefPtr<Node> n = node({pos(rng), pos(rng)}, Size(50, 30), {an(rng), an(rng)}, rot(rng),
                            {sc(rng) * (rng() % 2 ? 1 : -1), sc(rng)});
      leaf->addChild(n);
      leaf = n.get();
    }
    Vec2 p(pos(rng), pos(rng));
    Vec2 back = leaf->convertToNodeSpace(leaf->convertToWorldSpace(p));
    // Four levels can enlarge by up to 3^4 = 81, which enlarges the float error too, hence the
    // wider tolerance.
    expectNear(back, p, 0.05f);
    // World = each parent's node-to-parent applied in turn.
    Vec2 manual = p;
    for (Node* n = leaf; n; n = n->getParent()) manual = n->getNodeToParentTransform().apply(manual);
    expectNear(leaf->convertToWorldSpace(p), manual, 0.05f);
  }
}

TEST(NodeTransform, BoundingBoxCoversTheTurnedContent) {
  RefPtr<Node> n = node({0, 0}, Size(10, 10), {0.5f, 0.5f}, 45);
  Rect b = n->getBoundingBox();
  float half = 5 * std::sqrt(2.0f);
  EXPECT_NEAR(b.getMinX(), -half, 1e-3);
  EXPECT_NEAR(b.getMaxY(), half, 1e-3);
  EXPECT_TRUE(n->hitTest({0, 4.9f}));
  // The bounds reach 7.07 to each side, so (5, 5) is within them. The square itself ends where |x|
  // + |y| = 7.07, and 5 + 5 is beyond that.
  EXPECT_FALSE(n->hitTest({5, 5})) << "the corner of the bounds is outside the turned square";
}

TEST(NodeTree, EqualZOrdersKeepTheirOrderOfArrival) {
  RefPtr<Node> parent = Node::create();
  auto add = [&](const char* name, int z) {
    RefPtr<Node> n = Node::create();
    n->setName(name);
    parent->addChild(n, z);
    return n.get();
  };
  Node* a = add("a", 0);
  add("b", -1);
  add("c", 0);
  add("d", 1);
  add("e", 0);
  auto order = [&] {
    parent->sortAllChildren();
    std::string s;
    for (const auto& c : parent->getChildren()) s += c->getName();
    return s;
  };
  EXPECT_EQ(order(), "baced");
  a->setLocalZOrder(0);  // unchanged: keeps its place
  EXPECT_EQ(order(), "baced");
  a->setLocalZOrder(1);  // the newest arrival among its new equals
  EXPECT_EQ(order(), "bceda");
  parent->reorderChild(a, -1);
  // The same letters as at the start, but a now stands after b as the later of two at z -1.
  EXPECT_EQ(order(), "baced");
}

TEST(NodeTree, TagsAndNamesFindAndRemoveChildren) {
  RefPtr<Node> parent = Node::create();
  RefPtr<Node> a = Node::create(), b = Node::create(), c = Node::create();
  parent->addChild(a, 0, 7);
  parent->addChild(b, 0, 7);
  parent->addChild(c, 0, std::string("named"));
  EXPECT_EQ(parent->getChildByTag(7), a.get()) << "the first child with the tag";
  EXPECT_EQ(parent->getChildByTag(8), nullptr);
  EXPECT_EQ(parent->getChildByName("named"), c.get());
  parent->removeChildByTag(7);
  // One call removes one child, the first match; b has the same tag and stays.
  EXPECT_EQ(parent->getChildByTag(7), b.get());
  EXPECT_EQ(a->getParent(), nullptr);
  c->removeFromParent();
  EXPECT_EQ(parent->getChildrenCount(), 1u);
  EXPECT_TRUE(parent->isAncestorOf(b.get()));
  EXPECT_FALSE(parent->isAncestorOf(c.get()));
}

TEST(NodeTree, ChildrenOutliveTheirParentWhenStillHeld) {
  RefPtr<Node> child = Node::create();
  {
    RefPtr<Node> parent = Node::create();
    parent->addChild(child);
    EXPECT_EQ(child->referenceCount(), 2);
  }
  // The parent is gone by now. It has to clear the child's link to it, or getParent would return a
  // dead pointer.
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_EQ(child->referenceCount(), 1);
}

TEST(NodeAppearance, OpacityAndColourCascadeOnlyWhenEnabled) {
  RefPtr<Node> parent = Node::create(), child = Node::create();
  parent->addChild(child);
  parent->setOpacity(128);
  parent->setColor(Color3B(255, 0, 0));
  child->setOpacity(128);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  // 128 x 128 / 255 = 64.25, shown as 64. The parent's values were set before cascading was
  // enabled and still take effect.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
  parent->setVisible(false);
  EXPECT_FALSE(child->isVisibleInTree());
  EXPECT_TRUE(child->isVisible());
}

TEST(NodeAppearance, UserObjectIsShared) {
  RefPtr<Node> n = Node::create();
  RefPtr<Node> payload = Node::create();
  n->setUserObject(payload);
  EXPECT_EQ(n->getUserObject(), payload.get());
  EXPECT_EQ(n->getUserObject<Node>(), payload.get());
  EXPECT_EQ(payload->referenceCount(), 2);
}
