// Opaque pictures drawn scaled frame after frame are kept scaled and copied 1:1: the frames
// must look exactly like drawing them directly, wherever the picture moves or however it is
// scaled. A recorded frame replayed straight to SDL must give the same picture.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core_test_util.h"
#include "engine/layer_color.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"

using namespace engine;

namespace {

struct Shot {
  SDL_Surface* s = nullptr;
  ~Shot() { if (s) SDL_FreeSurface(s); }
};

// A smooth, non-repeating opaque picture, so any resampling difference shows.
RefPtr<Texture2D> gradient(bool keep) {
  RefPtr<Texture2D> t = Texture2D::createFromSurface(
      core_test::makeSurface(37, 23, [](int x, int y) -> uint32_t {
        return 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 11 % 256) << 8 |
               uint32_t((x * y) % 256);
      }));
  t->setKeepScaledCopies(keep);
  return t;
}

int differingPixels(SDL_Surface* a, SDL_Surface* b) {
  if (!a || !b || a->w != b->w || a->h != b->h) return -1;
  int n = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) n += core_test::pixel(a, x, y) != core_test::pixel(b, x, y);
  return n;
}

// What the window holds now, without drawing the scene again.
SDL_Surface* readWindow() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 240, 160, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s && SDL_RenderReadPixels(Director::instance().sdlRenderer(), nullptr,
                                SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

class RenderCache : public core_test::EngineTest {
 protected:
  // The frame of a tile scaled by `scale` at `pos`, drawn with or without kept copies; frames
  // with kept copies are stepped `frames` times so the copy is made and then reused.
  SDL_Surface* frame(bool keep, float scale, Vec2 pos, int frames, RefPtr<Texture2D> tex = nullptr) {
    if (!tex) tex = gradient(keep);
    RefPtr<Sprite> s = Sprite::createWithTexture(tex);
    s->setBlendMode(BlendMode::Opaque);
    s->setScale(scale);
    s->setPosition(pos);
    scene->removeAllChildren();
    scene->addChild(s);
    step(frames);
    return screenshot();
  }

  // The textures the last frame's calls drew from.
  std::vector<SDL_Texture*> drawnTextures() {
    DrawRecording rec;
    Director::instance().getRenderer()->setRecording(&rec);
    step(1);
    Director::instance().getRenderer()->setRecording(nullptr);
    std::vector<SDL_Texture*> out;
    for (const RecordedDraw& d : rec.draws())
      if (d.kind != RecordedDraw::Clear) out.push_back(d.texture);
    return out;
  }
};

}  // namespace

TEST_F(RenderCache, KeptCopiesLookLikeDirectDrawsWhereverAndHoweverLarge) {
  struct Case {
    const char* what;
    float scale;
    Vec2 pos;
  };
  const Case cases[] = {
      {"enlarged, whole on screen", 2.7f, Vec2(120, 80)},
      {"reduced", 0.61f, Vec2(50, 40)},
      {"enlarged past the screen (only the visible part kept)", 9.3f, Vec2(100, 70)},
      {"half off the left edge", 2.7f, Vec2(10, 80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shot direct{frame(false, c.scale, c.pos, 1)};
    for (int frames : {1, 2, 4}) {  // first seen, made, reused
      SCOPED_TRACE(frames);
      Shot kept{frame(true, c.scale, c.pos, frames)};
      EXPECT_EQ(differingPixels(direct.s, kept.s), 0);
    }
  }
}

TEST_F(RenderCache, StandingPicturesAreCopiedAndMovedOrRescaledOnesFollow) {
  // Small pictures are kept whole, big ones in part; both follow a pan and a zoom.
  for (float scale : {2.7f, 30.0f}) {
    SCOPED_TRACE(scale);
    RefPtr<Texture2D> tex = gradient(true);
    RefPtr<Sprite> s = Sprite::createWithTexture(tex);
    s->setBlendMode(BlendMode::Opaque);
    s->setScale(scale);
    s->setPosition(120, 80);
    scene->removeAllChildren();
    scene->addChild(s);
    step(3);
    SDL_Texture* own = tex->sdlTexture(Director::instance().sdlRenderer());
    std::vector<SDL_Texture*> drawn = drawnTextures();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0], own) << "a standing picture is copied from its kept copy";

    // Panned a little: still copied, and the same as drawing it there directly.
    s->setPosition(111, 86);
    step(1);
    drawn = drawnTextures();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0], own);
    Shot moved{screenshot()};
    Shot movedDirect{frame(false, scale, Vec2(111, 86), 1)};
    EXPECT_EQ(differingPixels(moved.s, movedDirect.s), 0);

    // Panned far (past a big picture's margin) and zoomed: never the old pixels.
    for (auto [pos, zoom] : {std::pair{Vec2(-180, 260), scale}, std::pair{Vec2(120, 80), scale * 1.15f}}) {
      scene->removeAllChildren();
      scene->addChild(s);
      s->setPosition(pos);
      s->setScale(zoom);
      step(1);
      Shot kept{screenshot()};
      Shot direct{frame(false, zoom, pos, 1)};
      EXPECT_EQ(differingPixels(kept.s, direct.s), 0);
    }
  }
}

TEST_F(RenderCache, OnlyOpaqueUntintedPicturesThatAskForItAreKept) {
  struct Case {
    const char* what;
    bool keep;
    BlendMode blend;
    Color3B colour;
  };
  const Case cases[] = {
      {"not asked", false, BlendMode::Opaque, Color3B::WHITE},
      {"blended", true, BlendMode::Normal, Color3B::WHITE},
      {"tinted", true, BlendMode::Opaque, Color3B(200, 100, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Texture2D> tex = gradient(c.keep);
    RefPtr<Sprite> s = Sprite::createWithTexture(tex);
    s->setBlendMode(c.blend);
    s->setColor(c.colour);
    s->setScale(2.7f);
    s->setPosition(120, 80);
    scene->removeAllChildren();
    scene->addChild(s);
    step(3);
    std::vector<SDL_Texture*> drawn = drawnTextures();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], tex->sdlTexture(Director::instance().sdlRenderer()));
  }
}

TEST_F(RenderCache, AReplayedFrameGivesTheSamePicture) {
  RefPtr<Texture2D> tex = gradient(false);
  scene->addChild(LayerColor::create(Color4B(30, 60, 90, 255), 240, 160));
  scene->addChild(LayerColor::create(Color4B(255, 255, 255, 100), 80, 50));
  RefPtr<Sprite> turned = Sprite::createWithTexture(tex);
  turned->setPosition(60, 100);
  turned->setRotation(33);
  turned->setScale(1.5f);
  RefPtr<Sprite> mirrored = Sprite::createWithTexture(tex);
  mirrored->setPosition(170, 60);
  mirrored->setFlippedX(true);
  mirrored->setOpacity(180);
  RefPtr<Node> squashed = Node::create();
  squashed->setScale(3, 1);
  squashed->setPosition(150, 120);
  RefPtr<Sprite> skewed = Sprite::createWithTexture(tex);
  skewed->setRotation(40);
  squashed->addChild(skewed);
  for (Node* n : {static_cast<Node*>(turned.get()), static_cast<Node*>(mirrored.get()),
                  static_cast<Node*>(squashed.get())})
    scene->addChild(n);

  Director& d = Director::instance();
  DrawRecording rec;
  d.getRenderer()->setRecording(&rec);
  step(1);
  d.getRenderer()->setRecording(nullptr);
  Shot drawn{readWindow()};
  EXPECT_EQ(rec.drawCalls(), d.frameStats().drawCalls);
  EXPECT_EQ(rec.offTarget(), 0);

  // Something else on screen, then the recording again.
  scene->removeAllChildren();
  scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 240, 160));
  step(1);
  rec.replay(d.sdlRenderer());
  Shot replayed{readWindow()};
  EXPECT_EQ(differingPixels(drawn.s, replayed.s), 0);
}
