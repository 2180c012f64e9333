#pragma once
// A solid-colour rectangle (a layer), by default as big as the design size.
#include "engine/renderer.h"
#include "engine/scene.h"

namespace engine {

class LayerColor : public Layer {
 public:
  static RefPtr<LayerColor> create();                 // transparent black, design size
  static RefPtr<LayerColor> create(Color4B color);    // design size
  static RefPtr<LayerColor> create(Color4B color, float width, float height);

  // Sets colour and opacity at once.
  void setColor4B(Color4B c) { setColor(c.rgb()); setOpacity(c.a); }
  void changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
  void changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
  void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

  void setBlendMode(BlendMode b) { blend_ = b; }
  BlendMode getBlendMode() const { return blend_; }

  void draw(Renderer& renderer, const AffineTransform& world) override;

 protected:
  LayerColor() = default;

 private:
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
