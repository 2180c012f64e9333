// Scale9Sprite: each of the nine cells lands where it belongs, for plain and packer-rotated
// frames; borders shrink in proportion when the node is smaller than they are.
#include <SDL.h>

#include "engine/scale9_sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "tests/engine/widgets_test_util.h"

namespace {

using engine::Color3B;
using engine::Rect;
using engine::RefPtr;
using engine::Scale9Sprite;
using engine::Size;
using engine::Vec2;
namespace harness = widgets_test::harness;

// The picture: 30 wide, 36 high; borders 10 left and right, 12 top and bottom; every cell its
// own colour so a misplaced or turned cell shows.
constexpr int kW = 30, kH = 36;
const Color3B kCell[3][3] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
    {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}},
    {{255, 128, 0}, {128, 0, 255}, {255, 255, 255}},
};

Color3B cellAt(int u, int v) {
  int col = u < 10 ? 0 : u < 20 ? 1 : 2;
  int row = v < 12 ? 0 : v < 24 ? 1 : 2;
  return kCell[row][col];
}

SDL_Surface* surface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  return s;
}

void put(SDL_Surface* s, int x, int y, Color3B c) {
  auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
  row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, 255);
}

RefPtr<engine::Texture2D> upright() {
  SDL_Surface* s = surface(kW, kH);
  for (int v = 0; v < kH; ++v)
    for (int u = 0; u < kW; ++u) put(s, u, v, cellAt(u, v));
  return engine::Texture2D::createFromSurface(s);
}

// The same picture as a packer stores it turned clockwise, at (5, 7) of a larger sheet.
RefPtr<engine::SpriteFrame> rotatedFrame() {
  SDL_Surface* s = surface(60, 60);
  for (int v = 0; v < kH; ++v)
    for (int u = 0; u < kW; ++u) put(s, 5 + (kH - 1 - v), 7 + u, cellAt(u, v));
  return engine::SpriteFrame::create(engine::Texture2D::createFromSurface(s),
                                     Rect(5, 7, kW, kH), true, Vec2(), Size(kW, kH));
}

class Scale9Test : public widgets_test::WidgetTest {
 protected:
  // Draws the sprite stretched to 200 x 120 at (100, 100) and checks the middle of every cell.
  void expectCells(RefPtr<Scale9Sprite> s) {
    s->setInsets(10, 12, 10, 12);
    s->setAnchorPoint(Vec2());
    s->setPosition(Vec2(100, 100));
    s->setContentSize(Size(200, 120));
    scene->addChild(s);
    harness::stepFrames(1);
    EXPECT_EQ(s->lastQuadCount(), 9);
    std::string png = dir / "nine.png";
    ASSERT_TRUE(harness::saveScreenshot(png));
    widgets_test::Picture pic;
    ASSERT_TRUE(pic.load(png));
    // Cell centres in design space: columns 10 | 180 | 10 wide, rows 12 | 96 | 12 high.
    const float xs[3] = {105, 200, 295};
    const float ys[3] = {214, 160, 106};  // top row first
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        SCOPED_TRACE("cell " + std::to_string(row) + "," + std::to_string(col));
        engine::Color4B got = pic.at(xs[col], ys[row]);
        EXPECT_TRUE(widgets_test::near(got, kCell[row][col], 40)) << widgets_test::describe(got);
      }
    // The corners keep their size: 4 units inside the right edge is still the corner cell.
    EXPECT_TRUE(widgets_test::near(pic.at(296, 216), kCell[0][2], 40));
    EXPECT_TRUE(widgets_test::near(pic.at(95, 160), Color3B(0, 0, 0), 10)) << "nothing outside";
  }
};

TEST_F(Scale9Test, CellsLandInPlace) {
  RefPtr<Scale9Sprite> s = Scale9Sprite::createWithTexture(upright());
  EXPECT_EQ(s->getOriginalSize(), Size(kW, kH));
  EXPECT_EQ(s->getContentSize(), Size(kW, kH)) << "starts at the picture's size";
  expectCells(s);
}

TEST_F(Scale9Test, RotatedSheetFrameLandsTheSame) {
  RefPtr<Scale9Sprite> s = Scale9Sprite::createWithSpriteFrame(rotatedFrame());
  EXPECT_EQ(s->getOriginalSize(), Size(kW, kH));
  expectCells(s);
}

TEST_F(Scale9Test, InsetsAreKeptInsideThePicture) {
  RefPtr<Scale9Sprite> s = Scale9Sprite::createWithTexture(upright());
  s->setCapInsets(Rect(10, 12, 10, 12));
  EXPECT_FLOAT_EQ(s->getInsetLeft(), 10);
  EXPECT_FLOAT_EQ(s->getInsetTop(), 12);
  EXPECT_FLOAT_EQ(s->getInsetRight(), 10);
  EXPECT_FLOAT_EQ(s->getInsetBottom(), 12);
  s->setCapInsets(Rect());  // default: the middle third
  EXPECT_FLOAT_EQ(s->getInsetLeft(), 10);
  EXPECT_FLOAT_EQ(s->getInsetTop(), 12);
  s->setCapInsets(Rect(-5, 40, 100, 100));  // nonsense from a layout
  EXPECT_FLOAT_EQ(s->getInsetLeft(), 0);
  EXPECT_FLOAT_EQ(s->getInsetTop(), kH);
  EXPECT_FLOAT_EQ(s->getInsetRight(), 0);
  EXPECT_FLOAT_EQ(s->getInsetBottom(), 0);
}

TEST_F(Scale9Test, SmallerThanItsBordersShrinksThem) {
  RefPtr<Scale9Sprite> s = Scale9Sprite::createWithTexture(upright());
  s->setInsets(10, 12, 10, 12);
  s->setAnchorPoint(Vec2());
  s->setPosition(Vec2(100, 100));
  s->setContentSize(Size(10, 12));  // half the borders
  scene->addChild(s);
  harness::stepFrames(1);
  EXPECT_EQ(s->lastQuadCount(), 4) << "corners only";
  std::string png = dir / "small.png";
  ASSERT_TRUE(harness::saveScreenshot(png));
  widgets_test::Picture pic;
  ASSERT_TRUE(pic.load(png));
  EXPECT_TRUE(widgets_test::near(pic.at(102, 109), kCell[0][0], 60)) << widgets_test::describe(pic.at(102, 109));
  EXPECT_TRUE(widgets_test::near(pic.at(108, 102), kCell[2][2], 60)) << widgets_test::describe(pic.at(108, 102));
  EXPECT_TRUE(widgets_test::near(pic.at(112, 106), Color3B(0, 0, 0), 10)) << "stays in its box";
}

TEST_F(Scale9Test, MissingPictureDrawsNothing) {
  RefPtr<Scale9Sprite> s = Scale9Sprite::create("textures/no-such-picture.png");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->hasPicture());
  s->setContentSize(Size(50, 50));
  scene->addChild(s);
  harness::stepFrames(1);
  EXPECT_EQ(s->lastQuadCount(), 0);
}

}  // namespace
