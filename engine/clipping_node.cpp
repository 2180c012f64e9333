/*
 * Clips a node's children to the shape of a stencil node, in one of two ways. visit first settles
 * the node's own transform and colour, then asks stencilRect for an upright rectangle to clip to.
 * When there is none, visitMasked renders the stencil and the children in turn into one scratch
 * texture, reads both back and merges them pixel by pixel. The stencil is not among the children,
 * so enter, exit and cleanup calls are passed on to it by hand. The textures are kept between
 * frames and count as valid only while Renderer::generation() matches the stored value.
 */
#include "engine/clipping_node.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "engine/layer_color.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine {

RefPtr<ClippingNode> ClippingNode::create() {
  RefPtr<ClippingNode> n(new ClippingNode());
  return n->init() ? n : nullptr;
}

RefPtr<ClippingNode> ClippingNode::create(RefPtr<Node> stencil) {
  RefPtr<ClippingNode> n = create();
  if (n) n->setStencil(std::move(stencil));
  return n;
}

ClippingNode::~ClippingNode() {
  // Textures of a renderer that is gone went with it.
  if (scratchGeneration_ == Renderer::generation()) {
    if (scratch_) SDL_DestroyTexture(scratch_);
    if (result_) SDL_DestroyTexture(result_);
  }
}

// A stencil swapped in while the node runs gets the enter calls it missed, after the outgoing one
// has had its exit calls. Setting the same stencil again does not restart it. With null, visit
// draws the children unclipped.
void ClippingNode::setStencil(RefPtr<Node> stencil) {
  if (stencil_ == stencil) return;
  if (stencil_ && isRunning()) {
    stencil_->onExitTransitionDidStart();
    stencil_->onExit();
  }
  stencil_ = std::move(stencil);
  if (stencil_ && isRunning()) {
    stencil_->onEnter();
    stencil_->onEnterTransitionDidFinish();
  }
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
  if (stencil_) stencil_->onExitTransitionDidStart();
  Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
  if (stencil_) stencil_->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  if (stencil_) stencil_->cleanup();
  Node::cleanup();
}

namespace {

// The part of a node's own drawing that a stencil counts when every quad counts whole.
Rect quadOf(const Node* n) {
  if (auto* s = dynamic_cast<const Sprite*>(n)) return s->getTexture() ? s->drawRect() : Rect();
  return Rect(Vec2(), n->getContentSize());
}

bool isPlainRectNode(const Node* n) {
  return typeid(*n) == typeid(Node) || dynamic_cast<const LayerColor*>(n) ||
         dynamic_cast<const Sprite*>(n);
}

void subtreeBounds(Node* n, const AffineTransform& parent, Rect* out, bool* any) {
  if (!n->isVisible()) return;
  AffineTransform w = n->getNodeToParentTransform().concat(parent);
  Rect q = quadOf(n);
  if (!q.isEmpty()) {
    Rect b = w.applyRect(q);
    *out = *any ? out->unionWithRect(b) : b;
    *any = true;
  }
  for (const auto& c : n->getChildren()) subtreeBounds(c.get(), w, out, any);
}

// Whole quads of the stencil subtree, for the threshold-1 mask on the masked path.
void drawQuads(Renderer& r, Node* n, const AffineTransform& parent) {
  if (!n->isVisible()) return;
  AffineTransform w = n->getNodeToParentTransform().concat(parent);
  Rect q = quadOf(n);
  // A plain Node with children is a mere container, so its own rectangle stays out of the mask; a
  // childless one counts. subtreeBounds includes both, which can only make the drawn area larger.
  if (!q.isEmpty() && (typeid(*n) != typeid(Node) || n->getChildren().empty()))
    r.drawSolidRect(w, q, Color4B::WHITE, BlendMode::Opaque);
  for (const auto& c : n->getChildren()) drawQuads(r, c.get(), w);
}

}  // namespace

// False means the stencil needs the masked path; true with an empty rectangle means nothing can
// show. The caller must have checked that a stencil is set.
bool ClippingNode::stencilRect(const AffineTransform& world, Rect* out) const {
  Node* s = stencil_.get();
  if (!s->isVisible()) {
    *out = Rect();
    return true;
  }
  if (!s->getChildren().empty() || !isPlainRectNode(s)) return false;
  AffineTransform w = s->getNodeToParentTransform().concat(world);
  // Rotation or skew leaves b or c non-zero, and an upright rectangle could not match the shape.
  if (w.b != 0 || w.c != 0) return false;
  if (alphaThreshold_ < 1) {
    // Below 1 the stencil's alpha decides: a colour layer is uniform, a picture is not.
    auto* layer = dynamic_cast<const LayerColor*>(s);
    if (!layer) return false;
    // With a threshold of 0.5, opacity 127 gives 0.498 and hides everything, while 128 gives 0.502
    // and keeps the whole rectangle.
    if (float(layer->getOpacity()) / 255.0f <= alphaThreshold_) {
      *out = Rect();
      return true;
    }
  }
  *out = w.applyRect(quadOf(s));
  return true;
}

void ClippingNode::visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                         Color3B parentColor) {
  if (!isVisible()) return;
  r.stats().nodesVisited++;
  prepareVisit(parentToWorld, parentOpacity, parentColor);
  if (!stencil_) {
    // Nothing to clip against: the children show as they are.
    visitChildren(r, 0);
    return;
  }
  Rect clip;
  // A clip rectangle can only keep what lies inside it, so inverted clipping takes the masked
  // path.
  if (!inverted_ && stencilRect(lastWorldTransform(), &clip)) {
    lastRect_ = true;
    if (clip.isEmpty()) return;
    r.pushClipRect(clip);
    visitChildren(r, -1);
    draw(r, lastWorldTransform());
    visitChildren(r, 1);
    r.popClipRect();
    return;
  }
  lastRect_ = false;
  visitMasked(r, lastWorldTransform(), displayedOpacity_, displayedColor_);
}

void ClippingNode::visitMasked(Renderer& r, const AffineTransform& world, uint8_t, Color3B) {
  SDL_Renderer* sdl = r.sdl();
  int x0 = 0, y0 = 0, x1 = r.targetWidth(), y1 = r.targetHeight();
  // Nothing shows outside the stencil, so its bounds are enough; inverted clipping has to cover
  // the whole target.
  if (!inverted_) {
    Rect b;
    bool any = false;
    subtreeBounds(stencil_.get(), world, &b, &any);
    if (!any) return;
    Rect px = r.worldRectToPixels(b);
    // Rounding outwards keeps partly covered edge pixels: 10.3 to 20.2 becomes 10 to 21, 11 pixels
    // wide.
    x0 = std::max(x0, int(std::floor(px.getMinX())));
    y0 = std::max(y0, int(std::floor(px.getMinY())));
    x1 = std::min(x1, int(std::ceil(px.getMaxX())));
    y1 = std::min(y1, int(std::ceil(px.getMaxY())));
  }
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return;

  if (scratchGeneration_ != Renderer::generation()) {
    scratch_ = result_ = nullptr;  // their renderer is gone
    scratchW_ = scratchH_ = 0;
    scratchGeneration_ = Renderer::generation();
  }
  if (w > scratchW_ || h > scratchH_) {
    if (scratch_) SDL_DestroyTexture(scratch_);
    if (result_) SDL_DestroyTexture(result_);
    // Each side only grows, so a stencil that changes size does not recreate the textures every
    // frame: 200x50 followed by 100x80 ends at 200x80.
    scratchW_ = std::max(w, scratchW_);
    scratchH_ = std::max(h, scratchH_);
    scratch_ = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratchW_, scratchH_);
    result_ = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, scratchW_, scratchH_);
    if (!scratch_ || !result_) {
      if (scratch_) SDL_DestroyTexture(scratch_);
      if (result_) SDL_DestroyTexture(result_);
      scratch_ = result_ = nullptr;
      scratchW_ = scratchH_ = 0;
      return;  // no render targets on this renderer: show nothing rather than everything
    }
  }

  const int ox = r.targetOffsetX() + x0, oy = r.targetOffsetY() + y0;
  const SDL_Rect area{0, 0, w, h};
  std::vector<uint32_t> mask(size_t(w) * size_t(h)), content(size_t(w) * size_t(h));

  // The mask must be read back before popTarget, because SDL reads from the current render target,
  // and before the second pass reuses the same texture. The stencil is visited at full opacity, so
  // fading this node does not thin the mask.
  r.pushTarget(scratch_, ox, oy, scratchW_, scratchH_);
  if (alphaThreshold_ >= 1)
    drawQuads(r, stencil_.get(), world);
  else
    stencil_->visit(r, world, 255, Color3B::WHITE);
  SDL_RenderReadPixels(sdl, &area, SDL_PIXELFORMAT_ARGB8888, mask.data(), w * 4);
  r.popTarget();

  r.pushTarget(scratch_, ox, oy, scratchW_, scratchH_);
  visitChildren(r, -1);
  draw(r, world);
  visitChildren(r, 1);
  SDL_RenderReadPixels(sdl, &area, SDL_PIXELFORMAT_ARGB8888, content.data(), w * 4);
  r.popTarget();

  // The cast truncates: 0.5 gives 127, so alpha 128 passes and 127 does not. At 1 and above the
  // mask holds solid quads, so any alpha above 0 counts.
  const uint32_t limit = alphaThreshold_ >= 1 ? 0 : uint32_t(std::max(0.0f, alphaThreshold_) * 255.0f);
  for (size_t i = 0; i < content.size(); ++i) {
    bool inside = (mask[i] >> 24) > limit;
    uint32_t c = content[i];
    uint32_t a = c >> 24;
    if (inside == inverted_ || a == 0) {
      content[i] = 0;
      continue;
    }
    if (a < 255) {
      // Drawing onto a transparent target left colours multiplied by their alpha; undo it so
      // the result blends like the children would have.
      uint32_t rr = std::min(255u, ((c >> 16) & 0xFF) * 255 / a);
      // A channel of 200 at alpha 128 arrives as 100, and 100 * 255 / 128 gives back 199. The cap
      // matters when rounding leaves a channel above its alpha, as the excess would spill into the
      // neighbouring channel.
      uint32_t gg = std::min(255u, ((c >> 8) & 0xFF) * 255 / a);
      uint32_t bb = std::min(255u, (c & 0xFF) * 255 / a);
      content[i] = (a << 24) | (rr << 16) | (gg << 8) | bb;
    }
  }
  SDL_UpdateTexture(result_, &area, content.data(), w * 4);
  r.drawTargetPixels(result_, x0, y0, w, h);
}

}  // namespace engine
