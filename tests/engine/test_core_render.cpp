// Headless drawing: what lands where in the PNG (y up!), sprites and frames, the SDL call
// chosen per transform, culling, clipping, and missing pictures drawn as nothing.
#include <gtest/gtest.h>

#include "core_test_util.h"
#include "engine/clipping_node.h"
#include "engine/layer_color.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

using namespace engine;
using core_test::countNot;
using core_test::pixel;

namespace {

// As pixel() reports them: 0xRRGGBB without alpha. makeSurface takes 0xAARRGGBB, so the same red
// is 0xFFFF0000 there.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF,
                   kBlack = 0x000000;

// Draws small scenes and checks pixels of the screenshot. Unless a test opens another window, one
// design unit is one pixel of a 240 x 160 picture. Design y grows up and file rows grow down, so
// the unit square at design y is file row 159 - y.
class Render : public core_test::EngineTest {
 protected:
  // A 2 x 2 picture: top row red, green; bottom row blue, white (as stored, rows top-down).
  RefPtr<Texture2D> quadrants() {
    SDL_Surface* s = core_test::makeSurface(2, 2, [](int x, int y) -> uint32_t {
      static const uint32_t c[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
      return c[y][x];
    });
    RefPtr<Texture2D> t = Texture2D::createFromSurface(s);
    // Without smoothing each texel stays one flat colour when enlarged 40 times, so a sample at
    // its centre is exact.
    t->setAliasTexParameters();
    return t;
  }

  // Frees the screenshot at the end of the scope, which also covers a test that an ASSERT ends
  // early. Each Shot is the only owner of its surface, so it must not be copied.
  struct Shot {
    SDL_Surface* s;
    ~Shot() { if (s) SDL_FreeSurface(s); }
  };
};

}  // namespace

TEST_F(Render, ABottomLeftLayerLandsAtTheBottomLeftOfThePicture) {
  RefPtr<LayerColor> red = LayerColor::create(Color4B(255, 0, 0, 255), 120, 80);
  RefPtr<LayerColor> blue = LayerColor::create(Color4B(0, 0, 255, 255), 120, 80);
  blue->setPosition(120, 80);
  scene->addChild(red);
  scene->addChild(blue);
  step(1);
  Shot shot{screenshot()};
  ASSERT_NE(shot.s, nullptr);
  ASSERT_EQ(shot.s->w, 240);
  ASSERT_EQ(shot.s->h, 160);
  EXPECT_EQ(pixel(shot.s, 5, 155), kRed) << "design (5, 5) is near the bottom of the file";
  // The two layers touch corner to corner at design (120, 80). These two pixels lie on either side
  // of it, so a flip of y that is off by one row would fail here.
  EXPECT_EQ(pixel(shot.s, 119, 80), kRed);
  EXPECT_EQ(pixel(shot.s, 120, 79), kBlue);
  EXPECT_EQ(pixel(shot.s, 235, 5), kBlue);
  EXPECT_EQ(pixel(shot.s, 5, 5), kBlack);
  EXPECT_EQ(pixel(shot.s, 235, 155), kBlack);
  EXPECT_EQ(countNot(shot.s, 0, 80, 120, 160, kRed), 0) << "the whole quarter, no seams";
}

TEST_F(Render, TranslucentLayersBlendAndCascadeOpacityReachesChildren) {
  RefPtr<LayerColor> white = LayerColor::create(Color4B(255, 255, 255, 255), 240, 160);
  RefPtr<LayerColor> half = LayerColor::create(Color4B(0, 0, 0, 128), 100, 100);
  scene->addChild(white);
  scene->addChild(half);
  RefPtr<Node> group = Node::create();
  group->setCascadeOpacityEnabled(true);
  group->setOpacity(0);
  group->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 240, 160));
  scene->addChild(group);
  step(1);
  Shot shot{screenshot()};
  // Black at 128 of 255 over white: 255 x (1 - 128 / 255) = 127, with 2 to spare for rounding.
  // (50, 110) is design y 49, inside the 100 x 100 square.
  uint32_t p = pixel(shot.s, 50, 110);
  EXPECT_NEAR(int(p & 0xFF), 127, 2);
  EXPECT_EQ(pixel(shot.s, 200, 20), kWhite) << "a fully faded group draws nothing";
}

TEST_F(Render, SpritesShowTheirPictureUprightMirroredAndTurned) {
  struct Case {
    const char* what;
    bool flipX;
    float rotation;
    uint32_t topLeft, topRight, bottomLeft;
  };
  // Colours are given as seen on the screen. A quarter turn clockwise brings the lower left texel,
  // blue, to the upper left, red to the upper right and white to the lower left.
  const Case cases[] = {
      {"upright", false, 0, kRed, kGreen, kBlue},
      {"mirrored", true, 0, kGreen, kRed, kWhite},
      {"quarter turn clockwise", false, 90, kBlue, kRed, kWhite},
      {"half turn", false, 180, kWhite, kBlue, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Sprite> s = Sprite::createWithTexture(quadrants());
    s->setScale(40);  // 80 x 80 pixels, 40 per texel
    s->setPosition(120, 80);
    s->setFlippedX(c.flipX);
    s->setRotation(c.rotation);
    scene->removeAllChildren();
    scene->addChild(s);
    step(1);
    Shot shot{screenshot()};
    // Texel centres on screen: the sprite spans x 80..160, y 40..120 of the file.
    EXPECT_EQ(pixel(shot.s, 100, 60), c.topLeft);
    EXPECT_EQ(pixel(shot.s, 140, 60), c.topRight);
    EXPECT_EQ(pixel(shot.s, 100, 100), c.bottomLeft);
    EXPECT_EQ(pixel(shot.s, 70, 60), kBlack);
  }
}

TEST_F(Render, EachTransformUsesTheCheapestExactCall) {
  RefPtr<Texture2D> t = quadrants();
  RefPtr<Sprite> plain = Sprite::createWithTexture(t);
  plain->setPosition(20, 20);
  RefPtr<Sprite> turned = Sprite::createWithTexture(t);
  turned->setPosition(60, 20);
  turned->setRotation(30);
  RefPtr<Sprite> flipped = Sprite::createWithTexture(t);
  flipped->setPosition(100, 20);
  flipped->setFlippedY(true);
  RefPtr<Node> turnedParent = Node::create();
  // Scaling by 8 and 2 after a 45 degree turn makes a slanted shape that a rotated rectangle
  // cannot match, so it needs the geometry call.
  turnedParent->setScale(8, 2);  // a turned child under a non-uniform scale: a skew
  turnedParent->setPosition(150, 50);
  RefPtr<Sprite> skewed = Sprite::createWithTexture(t);
  skewed->setRotation(45);
  turnedParent->addChild(skewed);
  RefPtr<Sprite> away = Sprite::createWithTexture(t);
  away->setPosition(-500, 20);
  for (auto* n : {static_cast<Node*>(plain.get()), static_cast<Node*>(turned.get()),
                  static_cast<Node*>(flipped.get()), static_cast<Node*>(turnedParent.get()),
                  static_cast<Node*>(away.get())})
    scene->addChild(n);
  step(1);
  const FrameStats& st = Director::instance().frameStats();
  // Only plain gets a straight copy; turned and flipped need the extended copy and skewed the
  // geometry. away lies outside the window and counts as culled, not as a draw call: 1 + 2 + 1 =
  // 4.
  EXPECT_EQ(st.copies, 1);
  EXPECT_EQ(st.copiesEx, 2);
  EXPECT_EQ(st.geometry, 1);
  EXPECT_EQ(st.culled, 1);
  EXPECT_EQ(st.drawCalls, 4);
}

TEST_F(Render, PackerRotatedFramesDrawUpright) {
  // The sheet holds the 2 x 2 quadrant picture turned a quarter clockwise, at (1, 0).
  SDL_Surface* sheet = core_test::makeSurface(3, 2, [](int x, int y) -> uint32_t {
    static const uint32_t turned[2][2] = {{0xFF0000FF, 0xFFFF0000}, {0xFFFFFFFF, 0xFF00FF00}};
    return x == 0 ? 0xFF000000 : turned[y][x - 1];
  });
  RefPtr<Texture2D> tex = Texture2D::createFromSurface(sheet);
  tex->setAliasTexParameters();
  // true marks the frame as stored turned, so drawing has to turn it back a quarter
  // counterclockwise.
  SpriteFrameCache::instance().addSpriteFrame(
      SpriteFrame::create(tex, Rect(1, 0, 2, 2), true, Vec2(), Size(2, 2)), "turned.png");
  RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("turned.png");
  s->setScale(40);
  s->setPosition(120, 80);
  scene->addChild(s);
  step(1);
  Shot shot{screenshot()};
  EXPECT_EQ(pixel(shot.s, 100, 60), kRed);
  EXPECT_EQ(pixel(shot.s, 140, 60), kGreen);
  EXPECT_EQ(pixel(shot.s, 100, 100), kBlue);
  EXPECT_EQ(pixel(shot.s, 140, 100), kWhite);
}

TEST_F(Render, TrimmedFramesKeepTheirPlaceInsideTheUntrimmedSize) {
  RefPtr<Texture2D> tex = Texture2D::createFromSurface(
      core_test::makeSurface(10, 10, [](int, int) -> uint32_t { return 0xFFFF0000; }));
  // A 10 x 10 picture cut from a 40 x 40 original, right of centre by 10.
  SpriteFrameCache::instance().addSpriteFrame(
      SpriteFrame::create(tex, Rect(0, 0, 10, 10), false, Vec2(10, 0), Size(40, 40)), "trim.png");
  RefPtr<Sprite> s = Sprite::createWithSpriteFrameName("trim.png");
  // The sprite takes the untrimmed size, so anchors and positions refer to the 40 x 40 original:
  // placed below, its centre is at (120, 80) and the 10 x 10 picture sits around (130, 80).
  EXPECT_EQ(s->getContentSize(), Size(40, 40));
  s->setAnchorPoint(Vec2(0, 0));
  s->setPosition(100, 60);
  scene->addChild(s);
  step(1);
  Shot shot{screenshot()};
  // Picture spans design x 125..135, y 75..85: file rows 75..85.
  EXPECT_EQ(pixel(shot.s, 130, 80), kRed);
  // If the offset were ignored the picture would span x 115 to 125 and cover this pixel.
  EXPECT_EQ(pixel(shot.s, 118, 80), kBlack);
  EXPECT_EQ(countNot(shot.s, 0, 0, 240, 160, kBlack), 100);
}

TEST_F(Render, MissingPicturesDrawNothingAndAreReportedOnce) {
  testing::internal::CaptureStderr();
  RefPtr<Sprite> a = Sprite::create("textures/no-such-picture.png");
  RefPtr<Sprite> b = Sprite::create("textures/no-such-picture.png");
  RefPtr<Sprite> c = Sprite::createWithSpriteFrameName("no-such-frame.png");
  RefPtr<Sprite> d = Sprite::createWithSpriteFrameName("no-such-frame.png");
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(a->getTexture(), nullptr);
  EXPECT_EQ(c->getTexture(), nullptr);
  EXPECT_EQ(a->getContentSize(), Size());
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t p = err.find(what); p != std::string::npos; p = err.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("no-such-picture.png"), 1u);
  EXPECT_EQ(count("no-such-frame.png"), 1u);
  c->setSpriteFrame("still-missing.png");  // keeps what it had: nothing
  for (auto& s : {a, b, c, d}) scene->addChild(s);
  step(2);
  Shot shot{screenshot()};
  EXPECT_EQ(countNot(shot.s, 0, 0, 240, 160, kBlack), 0);
  EXPECT_EQ(Director::instance().frameStats().drawCalls, 0);
}

TEST_F(Render, RectangularStencilsClipWithTheClipRectangle) {
  RefPtr<Node> stencil = Node::create();
  // A plain node draws nothing; its content box does the clipping. Design y 20 to 60 is file rows
  // 100 to 139.
  stencil->setContentSize(Size(50, 40));
  stencil->setPosition(10, 20);
  RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
  clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 240, 160));
  scene->addChild(clip);
  step(1);
  EXPECT_TRUE(clip->lastVisitUsedClipRect());
  Shot shot{screenshot()};
  EXPECT_EQ(countNot(shot.s, 0, 0, 240, 160, kBlack), 50 * 40);
  EXPECT_EQ(pixel(shot.s, 10, 139), kRed);  // design (10, 20)
  EXPECT_EQ(pixel(shot.s, 59, 100), kRed);  // design (59, 59)
  EXPECT_EQ(pixel(shot.s, 60, 100), kBlack);
}

TEST_F(Render, AlphaMasksLetChildrenThroughOnlyWhereTheStencilIsOpaque) {
  // Stencil picture: left half opaque, right half transparent.
  RefPtr<Texture2D> maskTex = Texture2D::createFromSurface(core_test::makeSurface(
      2, 1, [](int x, int) -> uint32_t { return x == 0 ? 0xFFFFFFFF : 0x00FFFFFF; }));
  // Smoothing would blur the edge at x 50 and spoil the exact count.
  maskTex->setAliasTexParameters();
  RefPtr<Sprite> stencil = Sprite::createWithTexture(maskTex);
  stencil->setAnchorPoint(Vec2(0, 0));
  stencil->setScale(50, 100);  // 100 x 100 at the origin
  RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
  // The transparent half is white as well, so alpha alone decides: 1.0 passes the threshold of 0.5
  // and 0 does not.
  clip->setAlphaThreshold(0.5f);
  clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 240, 160));
  scene->addChild(clip);
  step(1);
  EXPECT_FALSE(clip->lastVisitUsedClipRect());
  Shot shot{screenshot()};
  EXPECT_EQ(pixel(shot.s, 25, 110), kGreen);
  EXPECT_EQ(pixel(shot.s, 75, 110), kBlack);
  EXPECT_EQ(countNot(shot.s, 0, 0, 240, 160, kBlack), 50 * 100);

  clip->setInverted(true);
  step(1);
  Shot inv{screenshot()};
  EXPECT_EQ(pixel(inv.s, 25, 110), kBlack);
  EXPECT_EQ(pixel(inv.s, 75, 110), kGreen);
  // Inverting also opens the area beyond the stencil's 100 x 100, so what is drawn is the window
  // less the opaque half: 38400 - 5000 = 33400.
  EXPECT_EQ(countNot(inv.s, 0, 0, 240, 160, kBlack), 240 * 160 - 50 * 100);
}

TEST_F(Render, TurnedStencilsMaskByTheirWholeQuad) {
  RefPtr<LayerColor> stencil = LayerColor::create(Color4B(255, 255, 255, 255), 60, 60);
  stencil->setIgnoreAnchorPointForPosition(false);
  stencil->setAnchorPoint(Vec2(0.5f, 0.5f));
  stencil->setPosition(120, 80);
  stencil->setRotation(45);
  RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
  clip->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 240, 160));
  scene->addChild(clip);
  step(1);
  EXPECT_FALSE(clip->lastVisitUsedClipRect());
  Shot shot{screenshot()};
  EXPECT_EQ(pixel(shot.s, 120, 80), kBlue);
  EXPECT_EQ(pixel(shot.s, 120, 80 - 40), kBlue) << "the diamond's top corner reaches 42 up";
  // 35 across and 35 up is within the 42 of the bounding box but past the diamond's edge, where
  // the two add up to 42. Clipping by the box would paint this pixel.
  EXPECT_EQ(pixel(shot.s, 120 - 35, 80 - 35), kBlack) << "outside the diamond";
  int n = countNot(shot.s, 0, 0, 240, 160, kBlack);
  // Turning keeps the area at 60 x 60 = 3600; the margin is for pixels cut by the slanted edges.
  EXPECT_NEAR(n, 3600, 200);
}

TEST_F(Render, TheViewFillsAWiderWindowWithoutBorders) {
  Director& d = Director::instance();
  d.end();
  open(480, 240);  // 2:1 window
  d.setDesignResolutionSize(240, 160);  // 3:2 design: scaled by 2, top and bottom cropped
  // The larger of 480 / 240 = 2 and 240 / 160 = 1.5 is used, so the width fits and the height
  // shows 240 / 2 = 120 of 160 units. The 40 lost are split evenly, which starts the visible part
  // at y 20.
  EXPECT_FLOAT_EQ(d.getViewScale(), 2.0f);
  EXPECT_EQ(d.getVisibleSize(), Size(240, 120));
  EXPECT_EQ(d.getVisibleOrigin(), Vec2(0, 20));
  // Window y 240 is the bottom edge, 120 units below the visible top at 20 + 120 = 140, so it maps
  // to 20. The next line goes the other way for the top right corner.
  EXPECT_EQ(d.convertToGL(Vec2(0, 240)), Vec2(0, 20));
  EXPECT_EQ(d.convertToUI(Vec2(240, 140)), Vec2(480, 0));
  RefPtr<LayerColor> l = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
  l->setPosition(0, 20);  // the bottom-left corner of what is visible
  scene->addChild(l);
  step(1);
  Shot shot{screenshot()};
  EXPECT_EQ(pixel(shot.s, 1, 238), kRed);
  // At scale 2 the 10 unit layer fills 20 pixel columns, 0 to 19.
  EXPECT_EQ(pixel(shot.s, 21, 238), kBlack);
}

TEST_F(Render, TintOpacityAndCroppingApplyToSprites) {
  RefPtr<Texture2D> white = Texture2D::createFromSurface(
      core_test::makeSurface(40, 20, [](int, int) -> uint32_t { return 0xFFFFFFFF; }));
  RefPtr<Sprite> s = Sprite::createWithTexture(white);
  s->setAnchorPoint(Vec2(0, 0));
  s->setPosition(10, 10);
  s->setColor(Color3B(255, 0, 0));
  s->setOpacity(255);
  RefPtr<Sprite> bar = Sprite::createWithTexture(white);
  bar->setAnchorPoint(Vec2(0, 0));
  bar->setPosition(100, 10);
  bar->setTextureRect(Rect(0, 0, 10, 20));  // a quarter-full bar keeps its origin and height
  bar->setOpacity(128);
  scene->addChild(s);
  scene->addChild(bar);
  step(1);
  Shot shot{screenshot()};
  EXPECT_EQ(pixel(shot.s, 30, 140), kRed);
  // The counted area is 50 wide, so a bar that stretched the cropped part back to the full 40
  // would give 800 pixels, not 200.
  EXPECT_EQ(countNot(shot.s, 100, 130, 150, 150, kBlack), 10 * 20);
  EXPECT_NEAR(int(pixel(shot.s, 105, 140) & 0xFF), 128, 2);
  EXPECT_EQ(bar->getContentSize(), Size(10, 20));
}
