#pragma once
// A textured quad: a whole texture, a rectangle of it, or a sprite frame from a sheet. A sprite
// whose picture is missing is still a valid node; it has no texture and draws nothing.
#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

namespace engine {

class Sprite : public Node {
 public:
  static RefPtr<Sprite> create();
  static RefPtr<Sprite> create(const std::string& file);
  static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
  static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture);
  static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture, const Rect& rect);
  static RefPtr<Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame);
  static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);

  // Shows the whole texture (null clears the picture).
  void setTexture(RefPtr<Texture2D> texture);
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_.get(); }

  // The shown rectangle of the texture in pixels (top-left based); the content size follows
  // it. A rotated frame keeps its rotation: the rectangle is measured on the upright picture.
  void setTextureRect(const Rect& rect);
  void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize);
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rotated_; }

  // Shows a frame: its texture, rectangle, trim offset and untrimmed size (the content size).
  void setSpriteFrame(RefPtr<SpriteFrame> frame);
  void setSpriteFrame(const std::string& frameName);  // missing frame: keeps the current one
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  bool isFrameDisplayed(const SpriteFrame* frame) const { return frame_.get() == frame; }

  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }

  void setBlendMode(BlendMode b) { blend_ = b; }
  BlendMode getBlendMode() const { return blend_; }
  // Sampling of the sprite's texture (shared by every sprite of that texture).
  void setAliasTexParameters();
  void setAntiAliasTexParameters();

  void draw(Renderer& renderer, const AffineTransform& world) override;
  // The drawn rectangle in node space (the trimmed picture inside the content size).
  Rect drawRect() const;

 protected:
  Sprite();

 private:
  RefPtr<Texture2D> texture_;
  RefPtr<SpriteFrame> frame_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;  // trim offset (centre of the picture relative to the centre of the content)
  bool flipX_ = false, flipY_ = false;
  BlendMode blend_ = BlendMode::Normal;
};

}  // namespace engine
