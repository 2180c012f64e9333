/*
 * Builds solid rectangles, filling in transparent black and the director's window size where the
 * caller gives no colour or size, and draws them with the displayed colour and opacity.
 */
#include "engine/layer_color.h"

#include "engine/director.h"

namespace engine {

RefPtr<LayerColor> LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

RefPtr<LayerColor> LayerColor::create(Color4B color) {
  Size s = Director::instance().getWinSize();
  return create(color, s.width, s.height);
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float w, float h) {
  RefPtr<LayerColor> l(new LayerColor());
  // A failed init gives null, so callers check before use.
  if (!l->init()) return nullptr;
  l->setColor4B(color);
  l->setContentSize(Size(w, h));
  return l;
}

void LayerColor::draw(Renderer& r, const AffineTransform& world) {
  r.drawSolidRect(world, Rect(Vec2(), getContentSize()),
                  Color4B(displayedColor_, displayedOpacity_), blend_);
}

}  // namespace engine
