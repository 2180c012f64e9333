/*
 * Maps textured quads and solid rectangles from y-up world coordinates to top-left target pixels,
 * skips those that miss the target, and issues the rest as SDL calls chosen by the shape of the
 * transform. beginFrame has to come first, because it sets the view mapping, target size and frame
 * counter that later draws read. Clips are kept in pixels of the outermost target, so redirecting
 * to another target changes only the offset subtracted from them. While a recording is set, draws
 * are also logged with their target and clip, ready to be replayed or counted. Opaque, untinted
 * pictures can instead come from a byte-limited cache of scaled copies.
 */
#include "engine/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/texture.h"

namespace engine {

namespace {
uint32_t g_generation = 0;

// Scaled copies live while drawn within this many frames (the size of a moving picture
// wobbles by a pixel as its edges round), and all of them together stay under this size.
constexpr uint32_t kScaledCopyFrames = 8;
// 48 MiB is 50,331,648 bytes; at 4 bytes a pixel that is 12,582,912 pixels, for instance one copy
// of 4096 x 3072.
constexpr size_t kScaledCopyBytes = size_t(48) << 20;
// Pixels kept beyond the target's edges around a big picture's visible part.
constexpr int kScaledCopyMargin = 160;

SDL_BlendMode toSdl(BlendMode b) {
  switch (b) {
    case BlendMode::Normal:
    case BlendMode::Premultiplied: return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
    case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
  }
  // Reached only by a value outside the enumerators, since each of them returns inside the switch.
  return SDL_BLENDMODE_BLEND;
}

// Two opposite corners, not a corner and a size; boundsOf returns the smaller coordinates in x0
// and y0.
struct Box { float x0, y0, x1, y1; };

// Needs at least one point, because p[0] seeds the result.
Box boundsOf(const SDL_FPoint* p, int n) {
  Box b{p[0].x, p[0].y, p[0].x, p[0].y};
  for (int i = 1; i < n; ++i) {
    b.x0 = std::min(b.x0, p[i].x); b.x1 = std::max(b.x1, p[i].x);
    b.y0 = std::min(b.y0, p[i].y); b.y1 = std::max(b.y1, p[i].y);
  }
  return b;
}
void recordCopy(RecordedDraw& d, const SDL_Rect& src, const SDL_FRect& dst) {
  d.src[0] = src.x; d.src[1] = src.y; d.src[2] = src.w; d.src[3] = src.h;
  d.dst[0] = dst.x; d.dst[1] = dst.y; d.dst[2] = dst.w; d.dst[3] = dst.h;
}

// Vertex colours are not stored: replay gives all four corners the one colour of the draw, so only
// evenly coloured quads can be recorded this way.
void recordGeometry(RecordedDraw& d, const SDL_Vertex* v) {
  for (int i = 0; i < 4; ++i) {
    d.xyuv[4 * i] = v[i].position.x;
    d.xyuv[4 * i + 1] = v[i].position.y;
    d.xyuv[4 * i + 2] = v[i].tex_coord.x;
    d.xyuv[4 * i + 3] = v[i].tex_coord.y;
  }
}
}  // namespace

uint32_t Renderer::generation() { return g_generation; }
void Renderer::bumpGeneration() { ++g_generation; }

// The SDL renderer is not owned here and must outlive this object, because SDL frees a renderer's
// textures together with it.
Renderer::~Renderer() {
  for (ScaledCopy& c : scaled_)
    if (c.texture) SDL_DestroyTexture(c.texture);
}

void Renderer::beginFrame(const ViewMapping& view, Color4B clear) {
  // Scaled copies not drawn for a few frames belong to an older zoom: let them go.
  ++frame_;
  for (ScaledCopy& c : scaled_) {
    // The unsigned difference stays right when the counter wraps. An entry last drawn in frame 10
    // survives frame 18 (difference 8) and goes in frame 19.
    if (frame_ - c.lastFrame > kScaledCopyFrames && c.texture) {
      SDL_DestroyTexture(c.texture);
      scaledBytes_ -= c.bytes;
    }
  }
  // ScaledCopy has no destructor, so the textures had to be destroyed above before their entries
  // are erased. Entries seen only once, without a texture, expire here too.
  scaled_.erase(std::remove_if(scaled_.begin(), scaled_.end(),
                               [this](const ScaledCopy& c) {
                                 return frame_ - c.lastFrame > kScaledCopyFrames;
                               }),
                scaled_.end());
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
  // record() reads the target stack, clip stack and current size, so this has to follow the resets
  // above.
  if (recording_) record(RecordedDraw::Clear, nullptr, clear, SDL_BLENDMODE_NONE);
}

// The flip uses the height of the outermost target, not of the current one; the offset then moves
// the point into the current target. With scale 2, originY 10, targetHeight 600 and offsetY 50, y
// = 100 becomes 600 - 210 - 50 = 340.
Vec2 Renderer::worldToPixel(Vec2 p) const {
  return Vec2(view_.originX + p.x * view_.scale - float(offsetX_),
              float(view_.targetHeight) - (view_.originY + p.y * view_.scale) - float(offsetY_));
}

// Exact inverse of worldToPixel: the offset is added back before the flip is undone. The view
// scale must not be zero.
Vec2 Renderer::pixelToWorld(Vec2 px) const {
  float x = px.x + float(offsetX_), y = px.y + float(offsetY_);
  return Vec2((x - view_.originX) / view_.scale,
              (float(view_.targetHeight) - y - view_.originY) / view_.scale);
}

// The y flip turns the top edge (max y) into the smaller pixel y, so the result's origin is its
// top-left corner and its size is never negative.
Rect Renderer::worldRectToPixels(const Rect& r) const {
  Vec2 a = worldToPixel(Vec2(r.getMinX(), r.getMaxY()));
  Vec2 b = worldToPixel(Vec2(r.getMaxX(), r.getMinY()));
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Fills x, y, w, h in pixels of the current target, and leaves `out` untouched when there is no
// clip. Edges are rounded before the size is taken: 10.4 to 20.6 becomes 10 to 21, a width of 11.
bool Renderer::currentClip(int out[4]) const {
  if (clips_.empty()) return false;
  const Clip& c = clips_.back();
  int x0 = int(std::lround(c.x0)) - offsetX_, y0 = int(std::lround(c.y0)) - offsetY_;
  int x1 = int(std::lround(c.x1)) - offsetX_, y1 = int(std::lround(c.y1)) - offsetY_;
  out[0] = x0;
  out[1] = y0;
  out[2] = std::max(0, x1 - x0);
  out[3] = std::max(0, y1 - y0);
  return true;
}

// The rectangle passed to SDL is relative to the bound target, so this must run again whenever the
// clip stack, the target or its offset changes.
void Renderer::applyClip() {
  int c[4];
  if (!currentClip(c)) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  SDL_Rect r{c[0], c[1], c[2], c[3]};
  SDL_RenderSetClipRect(sdl_, &r);
}

// Call only while recording_ is set. The returned reference lasts until the next record(), which
// may reallocate the list, so callers fill in the remaining fields at once.
RecordedDraw& Renderer::record(RecordedDraw::Kind kind, SDL_Texture* tex, Color4B color,
                               int blend) {
  RecordedDraw& d = recording_->draws().emplace_back();
  d.kind = kind;
  d.target = targets_.empty() ? nullptr : targets_.back().texture;
  d.targetW = curW_;
  d.targetH = curH_;
  d.clipped = currentClip(d.clip);
  d.texture = tex;
  d.color = color;
  d.blend = blend;
  return d;
}

void DrawRecording::replay(SDL_Renderer* sdl) const {
  SDL_Texture* target = nullptr;
  SDL_SetRenderTarget(sdl, nullptr);
  for (const RecordedDraw& d : draws_) {
    // `target` starts as null to match the window bound just above, so SDL is asked to switch only
    // when the target really changes. The clip is set afterwards because it belongs to the bound
    // target.
    if (d.target != target) {
      SDL_SetRenderTarget(sdl, d.target);
      target = d.target;
    }
    if (d.clipped) {
      SDL_Rect r{d.clip[0], d.clip[1], d.clip[2], d.clip[3]};
      SDL_RenderSetClipRect(sdl, &r);
    } else {
      SDL_RenderSetClipRect(sdl, nullptr);
    }
    const SDL_BlendMode blend = SDL_BlendMode(d.blend);
    const SDL_Rect src{d.src[0], d.src[1], d.src[2], d.src[3]};
    const SDL_FRect dst{d.dst[0], d.dst[1], d.dst[2], d.dst[3]};
    if (d.texture) {
      // Geometry carries its colour in the vertices.
      const bool geometry = d.kind == RecordedDraw::Geometry;
      SDL_SetTextureBlendMode(d.texture, blend);
      SDL_SetTextureColorMod(d.texture, geometry ? 255 : d.color.r, geometry ? 255 : d.color.g,
                             geometry ? 255 : d.color.b);
      SDL_SetTextureAlphaMod(d.texture, geometry ? 255 : d.color.a);
    } else {
      SDL_SetRenderDrawBlendMode(sdl, blend);
      SDL_SetRenderDrawColor(sdl, d.color.r, d.color.g, d.color.b, d.color.a);
    }
    switch (d.kind) {
      case RecordedDraw::Clear: SDL_RenderClear(sdl); break;
      case RecordedDraw::Copy: SDL_RenderCopyF(sdl, d.texture, &src, &dst); break;
      case RecordedDraw::CopyEx:
        SDL_RenderCopyExF(sdl, d.texture, &src, &dst, d.angle, nullptr, SDL_RendererFlip(d.flip));
        break;
      case RecordedDraw::FillRect: SDL_RenderFillRectF(sdl, &dst); break;
      case RecordedDraw::Geometry: {
        SDL_Color col{d.color.r, d.color.g, d.color.b, d.color.a};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i)
          v[i] = {{d.xyuv[4 * i], d.xyuv[4 * i + 1]}, col, {d.xyuv[4 * i + 2], d.xyuv[4 * i + 3]}};
        // The corners run around the quad, so these indices form two triangles that share the
        // diagonal from corner 0 to corner 2.
        static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl, d.texture, v, 4, kIdx, 6);
        break;
      }
    }
  }
  SDL_SetRenderTarget(sdl, nullptr);
}

int DrawRecording::drawCalls() const {
  int n = 0;
  for (const RecordedDraw& d : draws_) n += d.kind != RecordedDraw::Clear;
  return n;
}

// Compares bounding boxes, so a slanted quad whose box overlaps the target while its pixels miss
// it is not counted. The result is therefore a lower bound.
int DrawRecording::offTarget() const {
  int n = 0;
  for (const RecordedDraw& d : draws_) {
    if (d.kind == RecordedDraw::Clear) continue;
    float x0 = 0, y0 = 0, x1 = float(d.targetW), y1 = float(d.targetH);
    if (d.clipped) {
      x0 = std::max(x0, float(d.clip[0]));
      y0 = std::max(y0, float(d.clip[1]));
      x1 = std::min(x1, float(d.clip[0] + d.clip[2]));
      y1 = std::min(y1, float(d.clip[1] + d.clip[3]));
    }
    float bx0 = d.dst[0], by0 = d.dst[1], bx1 = d.dst[0] + d.dst[2], by1 = d.dst[1] + d.dst[3];
    if (d.kind == RecordedDraw::Geometry) {
      // Geometry draws leave dst at zero, so their box has to come from the four recorded corners.
      bx0 = bx1 = d.xyuv[0];
      by0 = by1 = d.xyuv[1];
      for (int i = 1; i < 4; ++i) {
        bx0 = std::min(bx0, d.xyuv[4 * i]); bx1 = std::max(bx1, d.xyuv[4 * i]);
        by0 = std::min(by0, d.xyuv[4 * i + 1]); by1 = std::max(by1, d.xyuv[4 * i + 1]);
      }
    } else if (d.kind == RecordedDraw::CopyEx && d.angle != 0) {
      // Turned about its centre: the circle through the corners bounds it.
      const float cx = bx0 + d.dst[2] * 0.5f, cy = by0 + d.dst[3] * 0.5f;
      // Half the diagonal: a 30 x 40 picture gives a radius of 25, whatever the angle.
      const float r = 0.5f * std::sqrt(d.dst[2] * d.dst[2] + d.dst[3] * d.dst[3]);
      bx0 = cx - r; bx1 = cx + r; by0 = cy - r; by1 = cy + r;
    }
    // Merely touching an edge counts as off: on a target 800 wide, a quad from x = 800 to 900
    // covers no pixel.
    if (bx1 <= x0 || by1 <= y0 || bx0 >= x1 || by0 >= y1) ++n;
  }
  return n;
}

// The offset is added back so that the stored clip refers to the outermost target and stays valid
// when targets are pushed or popped later.
void Renderer::pushClipRect(const Rect& world) {
  Rect px = worldRectToPixels(world);
  Clip c{px.getMinX() + float(offsetX_), px.getMinY() + float(offsetY_),
         px.getMaxX() + float(offsetX_), px.getMaxY() + float(offsetY_)};
  if (!clips_.empty()) {
    const Clip& p = clips_.back();
    c.x0 = std::max(c.x0, p.x0); c.y0 = std::max(c.y0, p.y0);
    c.x1 = std::min(c.x1, p.x1); c.y1 = std::min(c.y1, p.y1);
    // Disjoint clips collapse to zero size instead of turning inside out. A parent of 0 to 100
    // with a child of 150 to 200 gives 150 to 100, corrected to 150 to 150; anything nested deeper
    // then stays empty as well.
    if (c.x1 < c.x0) c.x1 = c.x0;
    if (c.y1 < c.y0) c.y1 = c.y0;
  }
  clips_.push_back(c);
  applyClip();
}

// Restores the enclosing clip, or none at all once the stack is empty. Popping an empty stack
// leaves it empty.
void Renderer::popClipRect() {
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

// x and y replace the current offset and are not added to it, so within another pushed target they
// count from the outermost one. The texture stays the caller's.
void Renderer::pushTarget(SDL_Texture* target, int x, int y, int w, int h) {
  // Each frame pairs the new texture with the offset and size that were in force before it.
  // popTarget relies on this: it restores the numbers from the frame it removes but binds the
  // texture of the frame below.
  targets_.push_back({target, offsetX_, offsetY_, curW_, curH_});
  SDL_SetRenderTarget(sdl_, target);
  offsetX_ = x;
  offsetY_ = y;
  curW_ = w;
  curH_ = h;
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  // Cleared to zero alpha, so pixels nobody draws stay see-through when the target is later
  // blended onto another one.
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
  SDL_RenderClear(sdl_);
  if (recording_) record(RecordedDraw::Clear, nullptr, Color4B(0, 0, 0, 0), SDL_BLENDMODE_NONE);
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

// Takes x and y as pixels of the current target, with neither view mapping nor offset applied.
// Nothing is culled here, and the pixel statistic counts the full w x h even where a clip cuts it.
void Renderer::drawTargetPixels(SDL_Texture* tex, int x, int y, int w, int h) {
  if (!tex || w <= 0 || h <= 0) return;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_Rect src{0, 0, w, h}, dst{x, y, w, h};
  SDL_RenderCopy(sdl_, tex, &src, &dst);
  if (recording_) {
    RecordedDraw& d =
        record(RecordedDraw::Copy, tex, Color4B(255, 255, 255, 255), SDL_BLENDMODE_BLEND);
    recordCopy(d, src, SDL_FRect{float(x), float(y), float(w), float(h)});
  }
  ++stats_.drawCalls;
  ++stats_.copies;
  stats_.pixels += double(w) * h;
}

// Tests the box around the four transformed corners, so a turned quad just off a corner may still
// be reported as on the target. Clips are not considered, and touching an edge is not enough.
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

// Fully transparent draws leave before the SDL texture is even requested. Passing `tex` on as the
// owner is what lets blit use the kept scaled copies.
void Renderer::drawTexture(Texture2D* tex, const Rect& src, bool rotated,
                           const AffineTransform& world, const Rect& quad, Color4B color,
                           BlendMode blend, bool flipX, bool flipY) {
  if (!tex || color.a == 0) return;
  SDL_Texture* t = tex->sdlTexture(sdl_);
  if (t) blit(t, src, rotated, world, quad, color, blend, flipX, flipY, tex);
}

// Returns false when the caller has to draw the picture directly. `src` is x, y, w, h, while `dst`
// and `vis` are edges x0, y0, x1, y1; `vis` must be non-empty and lie within `dst`. The first draw
// at a size only registers an entry, the second builds the copy, and later ones reuse it while it
// covers what is visible.
bool Renderer::drawScaledCopy(Texture2D* owner, SDL_Texture* tex, const int src[4],
                              const int dst[4], const int vis[4]) {
  const int dw = dst[2] - dst[0], dh = dst[3] - dst[1];
  // What is needed now, in the scaled picture's own pixels.
  const int need[4] = {vis[0] - dst[0], vis[1] - dst[1], vis[2] - dst[0], vis[3] - dst[1]};
  auto same = [](const int* a, const int* b) { return std::equal(a, a + 4, b); };
  ScaledCopy* entry = nullptr;
  for (ScaledCopy& c : scaled_) {
    // Position is not part of the key, so a panned picture still matches, while a change of one
    // pixel in its scaled size starts a new entry.
    if (c.serial == owner->serial() && c.linear == owner->isAntiAlias() && same(c.src, src) &&
        c.width == dw && c.height == dh) {
      entry = &c;
      break;
    }
  }
  if (!entry) {
    // Seen once: drawn directly, kept only if it is drawn at this size again soon.
    ScaledCopy c;
    c.serial = owner->serial();
    c.linear = owner->isAntiAlias();
    std::copy(src, src + 4, c.src);
    c.width = dw;
    c.height = dh;
    c.lastFrame = frame_;
    scaled_.push_back(c);
    return false;
  }
  // `entry` points into scaled_, which must not grow or shrink from here to the end of the method.
  entry->lastFrame = frame_;
  // This points at the entry's own array, so after a rebuild it already shows the new region for
  // the final copy below.
  const int* r = entry->region;
  const bool covered = entry->texture && r[0] <= need[0] && r[1] <= need[1] &&
                       r[2] >= need[2] && r[3] >= need[3];
  if (!covered) {
    // Small pictures are kept whole; big ones keep what is on the target and a margin around
    // it, so a pan redraws them only now and then.
    int region[4] = {0, 0, dw, dh};
    // True when the scaled picture exceeds half the target's area; 64-bit products avoid overflow.
    // On 800 x 600 (480,000 pixels), 400 x 400 doubles to 320,000 and is kept whole, while 500 x
    // 500 doubles to 500,000 and is trimmed.
    if (int64_t(dw) * dh * 2 > int64_t(curW_) * curH_) {
      // For a picture scaled to 3000 pixels wide of which 1000 to 1800 is needed, the kept columns
      // are 840 to 1960.
      region[0] = std::max(0, need[0] - kScaledCopyMargin);
      region[1] = std::max(0, need[1] - kScaledCopyMargin);
      region[2] = std::min(dw, need[2] + kScaledCopyMargin);
      region[3] = std::min(dh, need[3] + kScaledCopyMargin);
    }
    const int w = region[2] - region[0], h = region[3] - region[1];
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // The old copy still holds most of the new region after a pan: it is copied over 1:1 and
    // only the newly exposed strips are scaled from the source again.
    SDL_Texture* old = entry->texture;
    int oldRegion[4];
    std::copy(entry->region, entry->region + 4, oldRegion);
    size_t oldBytes = entry->bytes;
    // The old texture is detached first, so that an early return below leaves the entry in its
    // plain "seen once" state. From here on only `old` refers to it, and each way out must drop
    // it.
    entry->texture = nullptr;
    entry->bytes = 0;
    scaledBytes_ -= oldBytes;
    auto dropOld = [&] {
      if (old) SDL_DestroyTexture(old);
      old = nullptr;
    };
    // A region larger than the whole budget could never fit, so other copies are not evicted for
    // it.
    if (bytes > kScaledCopyBytes) {
      dropOld();
      return false;
    }
    // Over budget: the copies drawn longest ago give up their pixels (not those of this frame).
    while (scaledBytes_ + oldBytes + bytes > kScaledCopyBytes) {
      ScaledCopy* oldest = nullptr;
      for (ScaledCopy& c : scaled_)
        if (c.texture && c.lastFrame != frame_ && (!oldest || c.lastFrame < oldest->lastFrame))
          oldest = &c;
      if (!oldest) {
        if (!old) return false;
        dropOld();  // without the old copy the whole region is scaled again
        oldBytes = 0;
        continue;
      }
      SDL_DestroyTexture(oldest->texture);
      // The entry itself stays, so the picture gets a new copy the next time it is drawn at this
      // size.
      oldest->texture = nullptr;
      scaledBytes_ -= oldest->bytes;
      oldest->bytes = 0;
    }
    SDL_Texture* copy =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) {
      dropOld();
      return false;
    }
    // The new texture is not cleared: the overlap and the strips, or the single full draw,
    // together write each of its pixels. Blending is off so that the source pixels are stored as
    // they are.
    SDL_SetRenderTarget(sdl_, copy);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    const SDL_Rect s{src[0], src[1], src[2], src[3]};
    // The whole scaled picture, shifted so that the region's corner lands on (0, 0). For a region
    // starting at x = 840 it begins at -840 and most of it falls outside the copy.
    const SDL_FRect d{float(-region[0]), float(-region[1]), float(dw), float(dh)};
    // Drawn with the same SDL call as a direct draw, so the pixels are the same; a strip is
    // the same call clipped to it.
    auto scaleInto = [&](int x0, int y0, int x1, int y1) {
      // Sides where nothing new came into view give empty strips.
      if (x1 <= x0 || y1 <= y0) return;
      const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderSetClipRect(sdl_, &clip);
      SDL_RenderCopyF(sdl_, tex, &s, &d);
    };
    // The part both regions share, in pixels of the scaled picture. Going from 840..1960 to
    // 1040..2160 shares 1040..1960: 920 columns are read from x = 200 of the old copy and written
    // at 0, leaving 920..1120 to be scaled.
    const int ox0 = std::max(region[0], oldRegion[0]), oy0 = std::max(region[1], oldRegion[1]);
    const int ox1 = std::min(region[2], oldRegion[2]), oy1 = std::min(region[3], oldRegion[3]);
    if (old && ox1 > ox0 && oy1 > oy0) {
      SDL_RenderSetClipRect(sdl_, nullptr);
      SDL_SetTextureBlendMode(old, SDL_BLENDMODE_NONE);
      const SDL_Rect from{ox0 - oldRegion[0], oy0 - oldRegion[1], ox1 - ox0, oy1 - oy0};
      const SDL_Rect to{ox0 - region[0], oy0 - region[1], ox1 - ox0, oy1 - oy0};
      SDL_RenderCopy(sdl_, old, &from, &to);
      // In the copy's own pixels: above, below, then left and right of the overlap.
      const int cx0 = ox0 - region[0], cy0 = oy0 - region[1];
      const int cx1 = ox1 - region[0], cy1 = oy1 - region[1];
      // The strips above and below span the full width and the side ones only the height of the
      // overlap, so no pixel is scaled twice.
      scaleInto(0, 0, w, cy0);
      scaleInto(0, cy1, w, h);
      scaleInto(0, cy0, cx0, cy1);
      scaleInto(cx1, cy0, w, cy1);
    } else {
      scaleInto(0, 0, w, h);
    }
    dropOld();
    // Building the copy changed both the bound target and the clip; both must be back before the
    // picture is drawn.
    SDL_SetRenderTarget(sdl_, targets_.empty() ? nullptr : targets_.back().texture);
    applyClip();
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    entry->texture = copy;
    entry->bytes = bytes;
    std::copy(region, region + 4, entry->region);
    scaledBytes_ += bytes;
  }
  const int w = need[2] - need[0], h = need[3] - need[1];
  // Source and destination have the same size, so no scaling happens here. Only this copy is
  // recorded, not the drawing that filled the texture, so a replay needs the kept texture to be
  // still alive.
  const SDL_Rect s{need[0] - r[0], need[1] - r[1], w, h}, d{vis[0], vis[1], w, h};
  SDL_RenderCopy(sdl_, entry->texture, &s, &d);
  if (recording_)
    recordCopy(record(RecordedDraw::Copy, entry->texture, Color4B(255, 255, 255, 255),
                      SDL_BLENDMODE_NONE),
               s, SDL_FRect{float(d.x), float(d.y), float(w), float(h)});
  return true;
}

// Reduces the quad to a corner and two edge vectors in pixels, folds flips and sheet rotation into
// them, and then picks the SDL call from their lengths, angle and signs alone.
void Renderer::blit(SDL_Texture* tex, const Rect& src, bool rotated, const AffineTransform& world,
                    const Rect& quad, Color4B color, BlendMode blend, bool flipX, bool flipY,
                    Texture2D* owner) {
  if (quad.size.width <= 0 || quad.size.height <= 0 || src.size.width <= 0 ||
      src.size.height <= 0)
    return;
  const float s = view_.scale;
  // The picture's top-left corner on the target and its full-width / full-height edges.
  Vec2 tl = worldToPixel(world.apply(Vec2(quad.getMinX(), quad.getMaxY())));
  Vec2 wx = world.applyVector(Vec2(quad.size.width, 0));
  Vec2 wy = world.applyVector(Vec2(0, -quad.size.height));
  Vec2 across(wx.x * s, -wx.y * s), down(wy.x * s, -wy.y * s);
  // A flip moves the start to the opposite side and reverses the edge, so the quad covers the same
  // area: a corner at x = 10 with an edge of 100 becomes 110 with -100.
  if (flipX) { tl += across; across = -across; }
  if (flipY) { tl += down; down = -down; }
  // A packer-rotated region: the sheet holds the picture turned clockwise, so its own axes are
  // the picture's "up" and "across".
  SDL_Rect srcPx;
  if (rotated) {
    // For an upright 30 x 20 picture at (0, 0) the corner becomes (0, 20), across (0, -20) and
    // down (30, 0), matching the 20 x 30 area read from the sheet.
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

  // Blend mode and modulation stay on an SDL texture between draws, so they are set anew each
  // time.
  SDL_SetTextureBlendMode(tex, toSdl(blend));
  SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(tex, color.a);

  float la = std::sqrt(across.lengthSquared()), lb = std::sqrt(down.lengthSquared());
  float det = across.cross(down);
  float area = std::fabs(det);
  // An estimate: the smaller of the quad's true area and the visible part of its box. A 100 x 100
  // quad turned by 45 degrees has a box of about 20,000 pixels but counts as 10,000.
  float visible = (std::min(b.x1, lim.x1) - std::max(b.x0, lim.x0)) *
                  (std::min(b.y1, lim.y1) - std::max(b.y0, lim.y0));
  stats_.pixels += std::min(area, visible);
  ++stats_.drawCalls;

  // Scaled by both lengths, so the test limits the cosine of the angle between the edges to 1e-4,
  // whatever the picture's size.
  const float tol = 1e-4f * la * lb;
  const bool orthogonal = la > 0 && lb > 0 && std::fabs(across.dot(down)) <= tol;
  if (orthogonal) {
    const bool axisAligned = std::fabs(across.y) <= 1e-4f * la && std::fabs(down.x) <= 1e-4f * lb;
    if (axisAligned && across.x > 0 && down.y > 0) {
      // Round the edges, not the size, so neighbouring tiles meet without seams.
      float x0 = std::round(b.x0), y0 = std::round(b.y0);
      SDL_FRect dst{x0, y0, std::round(b.x1) - x0, std::round(b.y1) - y0};
      // A kept copy holds plain source pixels, so a tint or another blend mode rules it out. It is
      // used only on the outermost target without a clip, and only when the size changes, since an
      // unscaled picture gains nothing from it.
      if (owner && owner->keepsScaledCopies() && blend == BlendMode::Opaque &&
          color == Color4B(255, 255, 255, 255) && targets_.empty() && clips_.empty() &&
          (int(dst.w) != srcPx.w || int(dst.h) != srcPx.h)) {
        const int sr[4] = {srcPx.x, srcPx.y, srcPx.w, srcPx.h};
        const int dr[4] = {int(x0), int(y0), int(std::round(b.x1)), int(std::round(b.y1))};
        const int vr[4] = {std::max(dr[0], int(std::ceil(lim.x0))),
                           std::max(dr[1], int(std::ceil(lim.y0))),
                           std::min(dr[2], int(std::floor(lim.x1))),
                           std::min(dr[3], int(std::floor(lim.y1)))};
        // Rounding can leave nothing visible: a picture from x = 799.6 on a target 800 wide passes
        // the cull test but starts at 800. The ordinary draw then handles it.
        if (vr[2] > vr[0] && vr[3] > vr[1] && drawScaledCopy(owner, tex, sr, dr, vr)) {
          ++stats_.copies;
          return;
        }
        SDL_SetTextureBlendMode(tex, toSdl(blend));
      }
      SDL_RenderCopyF(sdl_, tex, &srcPx, &dst);
      if (recording_) recordCopy(record(RecordedDraw::Copy, tex, color, toSdl(blend)), srcPx, dst);
      ++stats_.copies;
      return;
    }
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    double angle = 0;
    // Mirrors along the axes need no angle; with both edges reversed the two flips together make a
    // half turn.
    if (axisAligned) {
      if (across.x < 0) flip = SDL_RendererFlip(flip | SDL_FLIP_HORIZONTAL);
      if (down.y < 0) flip = SDL_RendererFlip(flip | SDL_FLIP_VERTICAL);
    } else if (det > 0) {
      angle = std::atan2(across.y, across.x) * kRadToDeg;
    } else {
      // A negative determinant means the picture is mirrored. It is flipped horizontally, which
      // leaves the down edge alone, so the angle is measured from that edge: down = (-1, 0) gives
      // 90 degrees.
      flip = SDL_FLIP_HORIZONTAL;
      angle = std::atan2(-down.x, down.y) * kRadToDeg;
    }
    Vec2 c = tl + across * 0.5f + down * 0.5f;
    // SDL turns the picture about the centre of dst when no pivot is given, so dst is the unturned
    // rectangle around the quad's centre. It is left unrounded, unlike the axis-aligned case.
    SDL_FRect dst{c.x - la * 0.5f, c.y - lb * 0.5f, la, lb};
    SDL_RenderCopyExF(sdl_, tex, &srcPx, &dst, angle, nullptr, flip);
    if (recording_) {
      RecordedDraw& d = record(RecordedDraw::CopyEx, tex, color, toSdl(blend));
      recordCopy(d, srcPx, dst);
      d.angle = angle;
      d.flip = flip;
    }
    ++stats_.copiesEx;
    return;
  }

  // Skew: only geometry draws it exactly.
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  // Geometry takes texture coordinates as fractions of the whole sheet: x = 64 with width 32 on a
  // sheet 256 wide gives 0.25 to 0.375.
  float u0 = float(srcPx.x) / float(tw), v0 = float(srcPx.y) / float(th);
  float u1 = float(srcPx.x + srcPx.w) / float(tw), v1 = float(srcPx.y + srcPx.h) / float(th);
  SDL_Color col{color.r, color.g, color.b, color.a};
  SDL_Vertex v[4] = {{corners[0], col, {u0, v0}}, {corners[1], col, {u1, v0}},
                     {corners[2], col, {u1, v1}}, {corners[3], col, {u0, v1}}};
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  // The colour travels in the vertices here, so the modulation set earlier goes back to neutral;
  // replay does the same.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(sdl_, tex, v, 4, kIdx, 6);
  if (recording_) recordGeometry(record(RecordedDraw::Geometry, tex, color, toSdl(blend)), v);
  ++stats_.geometry;
}

// Culling and the pixel count look only at the target's bounds, unlike blit, which also takes the
// clip into account; the clip set in SDL still trims the result.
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
  // At full alpha, ordinary blending just replaces the target's pixels, so it can be switched off.
  // Additive and Multiply depend on what is underneath and keep their mode.
  SDL_BlendMode mode = color.a == 255 && blend != BlendMode::Additive && blend != BlendMode::Multiply
                           ? SDL_BLENDMODE_NONE
                           : toSdl(blend);
  SDL_SetRenderDrawBlendMode(sdl_, mode);
  if (world.b == 0 && world.c == 0) {
    // The box stands in for the rectangle here, and boundsOf puts the smaller edge first, so a
    // mirrored one still gets a positive size. Edges are rounded as in blit, so fills and pictures
    // line up.
    float x0 = std::round(b.x0), y0 = std::round(b.y0);
    SDL_FRect r{x0, y0, std::round(b.x1) - x0, std::round(b.y1) - y0};
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(sdl_, &r);
    // A fill has no source area; replay does not read src for this kind.
    if (recording_) recordCopy(record(RecordedDraw::FillRect, nullptr, color, mode), SDL_Rect{}, r);
    return;
  }
  SDL_Color col{color.r, color.g, color.b, color.a};
  SDL_Vertex v[4] = {{p[0], col, {0, 0}}, {p[1], col, {0, 0}}, {p[2], col, {0, 0}},
                     {p[3], col, {0, 0}}};
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, nullptr, v, 4, kIdx, 6);
  if (recording_) recordGeometry(record(RecordedDraw::Geometry, nullptr, color, mode), v);
}

}  // namespace engine
