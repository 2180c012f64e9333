#pragma once
// Drawing through SDL_Renderer. Nodes hand over textured quads and solid rectangles in design
// space; the renderer maps them onto the current target (y flipped once, here) and picks the
// cheapest SDL call that draws the transform exactly:
//   axis-aligned, no flip        -> SDL_RenderCopyF
//   rotation and/or mirror       -> SDL_RenderCopyExF
//   anything else (skew)         -> SDL_RenderGeometry
// Quads entirely outside the target are skipped. Opaque pictures whose texture asks for it
// (map tiles) keep their scaled pixels between frames and are copied 1:1 while their size holds.
#include <cstdint>
#include <vector>

#include "engine/geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture2D;

// Our textures hold straight (not premultiplied) alpha, so "premultiplied" blending as the art
// tools name it looks the same as Normal here; it is kept as its own value so layouts and
// effects can say what they mean.
enum class BlendMode : uint8_t { Normal, Premultiplied, Additive, Multiply, Opaque };

struct FrameStats {
  int drawCalls = 0;       // SDL draw calls issued
  int copies = 0;          // of which SDL_RenderCopyF
  int copiesEx = 0;        // of which SDL_RenderCopyExF
  int geometry = 0;        // of which SDL_RenderGeometry / filled rects
  int culled = 0;          // quads skipped as outside the view
  int nodesVisited = 0;
  double pixels = 0;       // target pixels covered by the drawn quads
  int labelRasterizations = 0;  // label textures rebuilt this frame
};

// One SDL call of a frame with the state it was issued under, so a benchmark can issue the
// same frame straight to SDL and see what the scene graph costs on top.
struct RecordedDraw {
  enum Kind : uint8_t { Clear, Copy, CopyEx, Geometry, FillRect };
  Kind kind = Copy;
  SDL_Texture* target = nullptr;   // render target; null for the window
  int targetW = 0, targetH = 0;
  bool clipped = false;
  int clip[4] = {0, 0, 0, 0};      // x, y, w, h on the target
  SDL_Texture* texture = nullptr;  // null for solid colour
  int blend = 0;                   // SDL_BlendMode
  Color4B color;                   // colour and alpha modulation, or the fill colour
  int src[4] = {0, 0, 0, 0};
  float dst[4] = {0, 0, 0, 0};     // x, y, w, h
  double angle = 0;
  int flip = 0;                    // SDL_RendererFlip
  float xyuv[16] = {};             // Geometry: four corners as x, y, u, v
};

class DrawRecording {
 public:
  std::vector<RecordedDraw>& draws() { return draws_; }
  const std::vector<RecordedDraw>& draws() const { return draws_; }
  void clear() { draws_.clear(); }
  // Issues the recorded calls again on `sdl`, leaving the window as the target. The textures
  // must still be alive.
  void replay(SDL_Renderer* sdl) const;
  // Draw calls (clears not counted) and those landing wholly outside their target or clip.
  int drawCalls() const;
  int offTarget() const;

 private:
  std::vector<RecordedDraw> draws_;
};

// How design space lands on the target: pixel = origin + design * scale, with y flipped.
struct ViewMapping {
  float scale = 1;
  float originX = 0, originY = 0;   // pixel position of design (0, 0), measured from bottom-left
  int targetWidth = 0, targetHeight = 0;
};

class Renderer {
 public:
  explicit Renderer(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  SDL_Renderer* sdl() const { return sdl_; }

  // Starts a frame on the current target: clears it and resets the statistics.
  void beginFrame(const ViewMapping& view, Color4B clear);
  const ViewMapping& view() const { return view_; }
  float viewScale() const { return view_.scale; }

  // Draws texture pixels `src` (rows top-down, as stored) onto the local rectangle `quad` of a
  // node whose node-to-world transform is `world`. `rotated` means the sheet holds the picture
  // turned 90 degrees clockwise (src is then the unrotated size). Flips mirror inside the quad.
  void drawTexture(Texture2D* tex, const Rect& src, bool rotated, const AffineTransform& world,
                   const Rect& quad, Color4B color, BlendMode blend, bool flipX = false,
                   bool flipY = false);
  // Same with an SDL texture owned by the caller (labels, render targets).
  void drawSdlTexture(SDL_Texture* tex, const Rect& src, bool rotated,
                      const AffineTransform& world, const Rect& quad, Color4B color,
                      BlendMode blend, bool flipX = false, bool flipY = false);
  void drawSolidRect(const AffineTransform& world, const Rect& quad, Color4B color,
                     BlendMode blend);

  // Whether a local rectangle lands inside the current target at all.
  bool isOnTarget(const AffineTransform& world, const Rect& quad) const;

  // Clip to a design-space rectangle (already in world coordinates); nests by intersection.
  void pushClipRect(const Rect& worldRect);
  void popClipRect();
  bool hasClip() const { return !clips_.empty(); }

  // Redirects drawing into `target` (a render-target texture) whose pixel (0, 0) shows the
  // current target's pixel (x, y) (top-left based); restore with popTarget.
  void pushTarget(SDL_Texture* target, int x, int y, int width, int height);
  void popTarget();
  // The current target: its size and where it sits inside the outermost one.
  int targetWidth() const { return curW_; }
  int targetHeight() const { return curH_; }
  int targetOffsetX() const { return offsetX_; }
  int targetOffsetY() const { return offsetY_; }
  // Copies the top-left w x h pixels of a texture 1:1 onto the current target at (x, y),
  // blended, ignoring the view mapping.
  void drawTargetPixels(SDL_Texture* tex, int x, int y, int w, int h);

  // Design-space world point to target pixel (top-left based) and back.
  Vec2 worldToPixel(Vec2 p) const;
  Vec2 pixelToWorld(Vec2 px) const;
  Rect worldRectToPixels(const Rect& r) const;  // top-left based, floats

  // Copies every SDL call from now on into `out` (null stops); one test per call when off.
  void setRecording(DrawRecording* out) { recording_ = out; }

  FrameStats& stats() { return stats_; }
  const FrameStats& stats() const { return stats_; }

  // Incremented whenever a renderer is created; textures uploaded for an older one re-upload.
  static uint32_t generation();
  static void bumpGeneration();

 private:
  struct Clip { float x0, y0, x1, y1; };  // pixels of the outermost target, top-left based
  struct TargetFrame { SDL_Texture* texture; int x, y, w, h; };
  void applyClip();
  void blit(SDL_Texture* tex, const Rect& src, bool rotated, const AffineTransform& world,
            const Rect& quad, Color4B color, BlendMode blend, bool flipX, bool flipY,
            Texture2D* owner = nullptr);
  // A kept scaled copy of an opaque picture at one size: the part `region` of it (pixels of
  // the scaled picture, x0 y0 x1 y1), reused wherever the picture lands while it covers what
  // is on the target.
  struct ScaledCopy {
    uint64_t serial = 0;
    bool linear = true;
    int src[4] = {};
    int width = 0, height = 0;
    int region[4] = {};
    SDL_Texture* texture = nullptr;  // null: seen once; made when drawn at this size again
    size_t bytes = 0;
    uint32_t lastFrame = 0;
  };
  bool drawScaledCopy(Texture2D* owner, SDL_Texture* tex, const int src[4], const int dst[4],
                      const int vis[4]);

  RecordedDraw& record(RecordedDraw::Kind kind, SDL_Texture* tex, Color4B color, int blend);
  bool currentClip(int out[4]) const;

  SDL_Renderer* sdl_;
  DrawRecording* recording_ = nullptr;
  ViewMapping view_;
  FrameStats stats_;
  std::vector<Clip> clips_;
  std::vector<ScaledCopy> scaled_;
  size_t scaledBytes_ = 0;
  uint32_t frame_ = 0;
  std::vector<TargetFrame> targets_;
  int offsetX_ = 0, offsetY_ = 0;  // current target's origin inside the outermost target
  int curW_ = 0, curH_ = 0;
};

}  // namespace engine
