#include "engine/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/texture.h"

namespace engine {

namespace {
uint32_t g_generation = 0;

SDL_BlendMode toSdl(BlendMode b) {
  switch (b) {
    case BlendMode::Normal:
    case BlendMode::Premultiplied: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
  }
  return SDL_BLENDMODE_BLEND;
}

struct Box { float x0, y0, x1, y1; };

Box boundsOf(const SDL_FPoint* p, int n) {
  Box b{p[0].x, p[0].y, p[0].x, p[0].y};
  for (int i = 1; i < n; ++i) {
    b.x0 = std::min(b.x0, p[i].x); b.x1 = std::max(b.x1, p[i].x);
    b.y0 = std::min(b.y0, p[i].y); b.y1 = std::max(b.y1, p[i].y);
  }
  return b;
}
}  // namespace

uint32_t Renderer::generation() { return g_generation; }
void Renderer::bumpGeneration() { ++g_generation; }

void Renderer::beginFrame(const ViewMapping& view, Color4B clear) {
  view_ = view;
  stats_ = FrameStats{};
  clips_.clear();
  targets_.clear();
  offsetX_ = offsetY_ = 0;
  curW_ = view.targetWidth;
  curH_ = view.targetHeight;
  SDL_SetRenderTarget(sdl_, nullptr);
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(sdl_);
}

Vec2 Renderer::worldToPixel(Vec2 p) const {
  return Vec2(view_.originX + p.x * view_.scale - float(offsetX_),
              float(view_.targetHeight) - (view_.originY + p.y * view_.scale) - float(offsetY_));
}

Vec2 Renderer::pixelToWorld(Vec2 px) const {
  float x = px.x + float(offsetX_), y = px.y + float(offsetY_);
  return Vec2((x - view_.originX) / view_.scale,
              (float(view_.targetHeight) - y - view_.originY) / view_.scale);
}

Rect Renderer::worldRectToPixels(const Rect& r) const {
  Vec2 a = worldToPixel(Vec2(r.getMinX(), r.getMaxY()));
  Vec2 b = worldToPixel(Vec2(r.getMaxX(), r.getMinY()));
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

void Renderer::applyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  const Clip& c = clips_.back();
  int x0 = int(std::lround(c.x0)) - offsetX_, y0 = int(std::lround(c.y0)) - offsetY_;
  int x1 = int(std::lround(c.x1)) - offsetX_, y1 = int(std::lround(c.y1)) - offsetY_;
  SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  SDL_RenderSetClipRect(sdl_, &r);
}

void Renderer::pushClipRect(const Rect& world) {
  Rect px = worldRectToPixels(world);
  Clip c{px.getMinX() + float(offsetX_), px.getMinY() + float(offsetY_),
         px.getMaxX() + float(offsetX_), px.getMaxY() + float(offsetY_)};
  if (!clips_.empty()) {
    const Clip& p = clips_.back();
    c.x0 = std::max(c.x0, p.x0); c.y0 = std::max(c.y0, p.y0);
    c.x1 = std::min(c.x1, p.x1); c.y1 = std::min(c.y1, p.y1);
    if (c.x1 < c.x0) c.x1 = c.x0;
    if (c.y1 < c.y0) c.y1 = c.y0;
  }
  clips_.push_back(c);
  applyClip();
}

void Renderer::popClipRect() {
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

void Renderer::pushTarget(SDL_Texture* target, int x, int y, int w, int h) {
  targets_.push_back({target, offsetX_, offsetY_, curW_, curH_});
  SDL_SetRenderTarget(sdl_, target);
  offsetX_ = x;
  offsetY_ = y;
  curW_ = w;
  curH_ = h;
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
  SDL_RenderClear(sdl_);
  applyClip();
}

void Renderer::popTarget() {
  if (targets_.empty()) return;
  TargetFrame f = targets_.back();
  targets_.pop_back();
  SDL_SetRenderTarget(sdl_, targets_.empty() ? nullptr : targets_.back().texture);
  offsetX_ = f.x;
  offsetY_ = f.y;
  curW_ = f.w;
  curH_ = f.h;
  applyClip();
}

void Renderer::drawTargetPixels(SDL_Texture* tex, int x, int y, int w, int h) {
  if (!tex || w <= 0 || h <= 0) return;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_Rect src{0, 0, w, h}, dst{x, y, w, h};
  SDL_RenderCopy(sdl_, tex, &src, &dst);
  ++stats_.drawCalls;
  ++stats_.copies;
  stats_.pixels += double(w) * h;
}

bool Renderer::isOnTarget(const AffineTransform& world, const Rect& q) const {
  SDL_FPoint p[4];
  Vec2 c[4] = {Vec2(q.getMinX(), q.getMinY()), Vec2(q.getMaxX(), q.getMinY()),
               Vec2(q.getMaxX(), q.getMaxY()), Vec2(q.getMinX(), q.getMaxY())};
  for (int i = 0; i < 4; ++i) {
    Vec2 v = worldToPixel(world.apply(c[i]));
    p[i] = {v.x, v.y};
  }
  Box b = boundsOf(p, 4);
  return b.x1 > 0 && b.y1 > 0 && b.x0 < float(curW_) && b.y0 < float(curH_);
}

void Renderer::drawTexture(Texture2D* tex, const Rect& src, bool rotated,
                           const AffineTransform& world, const Rect& quad, Color4B color,
                           BlendMode blend, bool flipX, bool flipY) {
  if (!tex || color.a == 0) return;
  SDL_Texture* t = tex->sdlTexture(sdl_);
  if (t) blit(t, src, rotated, world, quad, color, blend, flipX, flipY);
}

void Renderer::drawSdlTexture(SDL_Texture* tex, const Rect& src, bool rotated,
                              const AffineTransform& world, const Rect& quad, Color4B color,
                              BlendMode blend, bool flipX, bool flipY) {
  if (tex && color.a != 0) blit(tex, src, rotated, world, quad, color, blend, flipX, flipY);
}

void Renderer::blit(SDL_Texture* tex, const Rect& src, bool rotated, const AffineTransform& world,
                    const Rect& quad, Color4B color, BlendMode blend, bool flipX, bool flipY) {
  if (quad.size.width <= 0 || quad.size.height <= 0 || src.size.width <= 0 ||
      src.size.height <= 0)
    return;
  const float s = view_.scale;
  // The picture's top-left corner on the target and its full-width / full-height edges.
  Vec2 tl = worldToPixel(world.apply(Vec2(quad.getMinX(), quad.getMaxY())));
  Vec2 wx = world.applyVector(Vec2(quad.size.width, 0));
  Vec2 wy = world.applyVector(Vec2(0, -quad.size.height));
  Vec2 across(wx.x * s, -wx.y * s), down(wy.x * s, -wy.y * s);
  if (flipX) { tl += across; across = -across; }
  if (flipY) { tl += down; down = -down; }
  // A packer-rotated region: the sheet holds the picture turned clockwise, so its own axes are
  // the picture's "up" and "across".
  SDL_Rect srcPx;
  if (rotated) {
    tl += down;
    Vec2 a = -down, b = across;
    across = a;
    down = b;
    srcPx = {int(src.origin.x), int(src.origin.y), int(src.size.height), int(src.size.width)};
  } else {
    srcPx = {int(src.origin.x), int(src.origin.y), int(src.size.width), int(src.size.height)};
  }

  SDL_FPoint corners[4] = {{tl.x, tl.y},
                           {tl.x + across.x, tl.y + across.y},
                           {tl.x + across.x + down.x, tl.y + across.y + down.y},
                           {tl.x + down.x, tl.y + down.y}};
  Box b = boundsOf(corners, 4);
  Box lim{0, 0, float(curW_), float(curH_)};
  if (!clips_.empty()) {
    const Clip& c = clips_.back();
    lim = {std::max(0.0f, c.x0 - float(offsetX_)), std::max(0.0f, c.y0 - float(offsetY_)),
           std::min(float(curW_), c.x1 - float(offsetX_)),
           std::min(float(curH_), c.y1 - float(offsetY_))};
  }
  if (b.x1 <= lim.x0 || b.y1 <= lim.y0 || b.x0 >= lim.x1 || b.y0 >= lim.y1) {
    ++stats_.culled;
    return;
  }

  SDL_SetTextureBlendMode(tex, toSdl(blend));
  SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(tex, color.a);

  float la = std::sqrt(across.lengthSquared()), lb = std::sqrt(down.lengthSquared());
  float det = across.cross(down);
  float area = std::fabs(det);
  float visible = (std::min(b.x1, lim.x1) - std::max(b.x0, lim.x0)) *
                  (std::min(b.y1, lim.y1) - std::max(b.y0, lim.y0));
  stats_.pixels += std::min(area, visible);
  ++stats_.drawCalls;

  const float tol = 1e-4f * la * lb;
  const bool orthogonal = la > 0 && lb > 0 && std::fabs(across.dot(down)) <= tol;
  if (orthogonal) {
    const bool axisAligned = std::fabs(across.y) <= 1e-4f * la && std::fabs(down.x) <= 1e-4f * lb;
    if (axisAligned && across.x > 0 && down.y > 0) {
      // Round the edges, not the size, so neighbouring tiles meet without seams.
      float x0 = std::round(b.x0), y0 = std::round(b.y0);
      SDL_FRect dst{x0, y0, std::round(b.x1) - x0, std::round(b.y1) - y0};
      SDL_RenderCopyF(sdl_, tex, &srcPx, &dst);
      ++stats_.copies;
      return;
    }
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    double angle = 0;
    if (axisAligned) {
      if (across.x < 0) flip = SDL_RendererFlip(flip | SDL_FLIP_HORIZONTAL);
      if (down.y < 0) flip = SDL_RendererFlip(flip | SDL_FLIP_VERTICAL);
    } else if (det > 0) {
      angle = std::atan2(across.y, across.x) * kRadToDeg;
    } else {
      flip = SDL_FLIP_HORIZONTAL;
      angle = std::atan2(-down.x, down.y) * kRadToDeg;
    }
    Vec2 c = tl + across * 0.5f + down * 0.5f;
    SDL_FRect dst{c.x - la * 0.5f, c.y - lb * 0.5f, la, lb};
    SDL_RenderCopyExF(sdl_, tex, &srcPx, &dst, angle, nullptr, flip);
    ++stats_.copiesEx;
    return;
  }

  // Skew: only geometry draws it exactly.
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  float u0 = float(srcPx.x) / float(tw), v0 = float(srcPx.y) / float(th);
  float u1 = float(srcPx.x + srcPx.w) / float(tw), v1 = float(srcPx.y + srcPx.h) / float(th);
  SDL_Color col{color.r, color.g, color.b, color.a};
  SDL_Vertex v[4] = {{corners[0], col, {u0, v0}}, {corners[1], col, {u1, v0}},
                     {corners[2], col, {u1, v1}}, {corners[3], col, {u0, v1}}};
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(sdl_, tex, v, 4, kIdx, 6);
  ++stats_.geometry;
}

void Renderer::drawSolidRect(const AffineTransform& world, const Rect& q, Color4B color,
                             BlendMode blend) {
  if (color.a == 0 || q.size.width <= 0 || q.size.height <= 0) return;
  Vec2 c[4] = {Vec2(q.getMinX(), q.getMaxY()), Vec2(q.getMaxX(), q.getMaxY()),
               Vec2(q.getMaxX(), q.getMinY()), Vec2(q.getMinX(), q.getMinY())};
  SDL_FPoint p[4];
  for (int i = 0; i < 4; ++i) {
    Vec2 v = worldToPixel(world.apply(c[i]));
    p[i] = {v.x, v.y};
  }
  Box b = boundsOf(p, 4);
  if (b.x1 <= 0 || b.y1 <= 0 || b.x0 >= float(curW_) || b.y0 >= float(curH_)) {
    ++stats_.culled;
    return;
  }
  ++stats_.drawCalls;
  ++stats_.geometry;
  stats_.pixels += (std::min(b.x1, float(curW_)) - std::max(b.x0, 0.0f)) *
                   (std::min(b.y1, float(curH_)) - std::max(b.y0, 0.0f));
  SDL_BlendMode mode = color.a == 255 && blend != BlendMode::Additive && blend != BlendMode::Multiply
                           ? SDL_BLENDMODE_NONE
                           : toSdl(blend);
  SDL_SetRenderDrawBlendMode(sdl_, mode);
  if (world.b == 0 && world.c == 0) {
    float x0 = std::round(b.x0), y0 = std::round(b.y0);
    SDL_FRect r{x0, y0, std::round(b.x1) - x0, std::round(b.y1) - y0};
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(sdl_, &r);
    return;
  }
  SDL_Color col{color.r, color.g, color.b, color.a};
  SDL_Vertex v[4] = {{p[0], col, {0, 0}}, {p[1], col, {0, 0}}, {p[2], col, {0, 0}},
                     {p[3], col, {0, 0}}};
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, nullptr, v, 4, kIdx, 6);
}

}  // namespace engine
