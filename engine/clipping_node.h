#pragma once
// Shows its children only where its stencil node draws. The stencil is never shown itself.
//
// With the default alpha threshold (1) the stencil's quads count whole, so a sprite or colour
// layer stencil without rotation is a rectangle: that case uses the SDL clip rectangle and costs
// nothing. Otherwise (a threshold below 1, rotated or nested stencils, inverted clipping) the
// children and the stencil are drawn into target textures over the stencil's bounds and combined
// on the CPU: stencil pixels with alpha above the threshold let the children through.
#include "engine/node.h"

struct SDL_Texture;

namespace engine {

class ClippingNode : public Node {
 public:
  static RefPtr<ClippingNode> create();
  static RefPtr<ClippingNode> create(RefPtr<Node> stencil);
  ~ClippingNode() override;

  // The stencil lives in this node's space; it runs (enter/exit, actions) with this node.
  void setStencil(RefPtr<Node> stencil);
  Node* getStencil() const { return stencil_.get(); }
  // 0..1; a stencil pixel lets the children through where its alpha is above the threshold.
  void setAlphaThreshold(float t) { alphaThreshold_ = t; }
  float getAlphaThreshold() const { return alphaThreshold_; }
  // Inverted: children show everywhere except where the stencil draws.
  void setInverted(bool inv) { inverted_ = inv; }
  bool isInverted() const { return inverted_; }

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
             Color3B parentColor) override;

  // Whether the last visit could use a plain clip rectangle (for tests and tuning).
  bool lastVisitUsedClipRect() const { return lastRect_; }

 protected:
  ClippingNode() = default;

 private:
  bool stencilRect(const AffineTransform& world, Rect* out) const;
  void visitMasked(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                   Color3B color);

  RefPtr<Node> stencil_;
  float alphaThreshold_ = 1;
  bool inverted_ = false;
  bool lastRect_ = false;
  SDL_Texture* scratch_ = nullptr;   // render target reused between frames
  SDL_Texture* result_ = nullptr;    // streaming texture with the combined pixels
  int scratchW_ = 0, scratchH_ = 0;
  uint32_t scratchGeneration_ = 0;
};

}  // namespace engine
