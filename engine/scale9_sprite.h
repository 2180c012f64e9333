#pragma once
// A nine-slice picture: the corners keep their size, the edges stretch along one axis and the
// centre along both, so one small picture frames a panel or button of any size. Drawn as up
// to nine quads straight from the picture's texture (no copies).
//
// Insets are measured in picture pixels (1 pixel = 1 design unit, as for sprites), on the
// upright picture. A trimmed sheet frame is sliced as the trimmed rectangle it holds; nine-slice
// pictures are packed untrimmed anyway. A node smaller than its two borders shrinks the borders
// in proportion instead of turning them inside out.
#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

namespace engine {

class Scale9Sprite : public Node {
 public:
  // capInsets: the stretchable centre of the picture, in pixels from its top-left corner. An
  // empty rectangle means the middle third along each axis.
  static RefPtr<Scale9Sprite> create();
  // `name` is a sprite frame name when the frame cache has it, otherwise an image asset.
  static RefPtr<Scale9Sprite> create(const std::string& name, const Rect& capInsets = Rect());
  static RefPtr<Scale9Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame,
                                                    const Rect& capInsets = Rect());
  // rect: the part of the texture to use (pixels, top-left based); empty = the whole texture.
  static RefPtr<Scale9Sprite> createWithTexture(RefPtr<Texture2D> texture,
                                                const Rect& rect = Rect(),
                                                const Rect& capInsets = Rect());

  // Changing the picture keeps the node's size unless it had none yet.
  bool setPicture(const std::string& name);
  void setSpriteFrame(RefPtr<SpriteFrame> frame);
  void setTexture(RefPtr<Texture2D> texture, const Rect& rect = Rect());
  bool hasPicture() const { return texture_ != nullptr; }
  Texture2D* getTexture() const { return texture_.get(); }
  // Size of the picture in pixels; the content size starts at it.
  Size getOriginalSize() const { return rect_.size; }

  void setCapInsets(const Rect& centre);
  const Rect& getCapInsets() const { return capInsets_; }
  // The same as border widths: pixels kept unstretched on each side.
  void setInsets(float left, float top, float right, float bottom);
  float getInsetLeft() const;
  float getInsetTop() const;
  float getInsetRight() const;
  float getInsetBottom() const;

  // Layout files call the drawn size the preferred size; it is the content size.
  void setPreferredSize(Size size) { setContentSize(size); }
  Size getPreferredSize() const { return getContentSize(); }

  // Off: the whole picture stretched over the node as one quad, like a plain sprite.
  void setScale9Enabled(bool on) { scale9_ = on; }
  bool isScale9Enabled() const { return scale9_; }

  void setBlendMode(BlendMode b) { blend_ = b; }
  BlendMode getBlendMode() const { return blend_; }

  void draw(Renderer& renderer, const AffineTransform& world) override;
  // Quads handed to the renderer by the last draw (0 to 9).
  int lastQuadCount() const { return lastQuads_; }

 protected:
  Scale9Sprite() = default;

 private:
  void sliceInsets(float* left, float* top, float* right, float* bottom) const;

  RefPtr<Texture2D> texture_;
  Rect rect_;            // picture inside the texture, pixels, top-left based, upright size
  bool rotated_ = false; // the sheet holds the picture turned 90 degrees clockwise
  Rect capInsets_;
  bool scale9_ = true;
  BlendMode blend_ = BlendMode::Normal;
  int lastQuads_ = 0;
};

}  // namespace engine
