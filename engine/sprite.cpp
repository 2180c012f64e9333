/*
 * Keeps a sprite's picture state (texture, rectangle, rotation, trim offset and content size)
 * consistent and hands it to the renderer as one quad. The factories build on create() and then go
 * through the setters, so a picture chosen at creation follows the same rules as one changed
 * later. The setters update the content size along with the rectangle, because drawRect() places
 * the picture from both.
 */
#include "engine/sprite.h"

#include "engine/renderer.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

RefPtr<Sprite> Sprite::create() {
  RefPtr<Sprite> s(new Sprite());
  return s->init() ? s : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
  RefPtr<Sprite> s = create();
  if (s) s->setTexture(TextureCache::instance().addImage(file));
  return s;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
  RefPtr<Sprite> s = create(file);
  // Without a texture the rectangle is not applied, so the sprite keeps the empty one from
  // setTexture instead of taking up space for a picture it lacks.
  if (s && s->texture_) s->setTextureRect(rect);
  return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture) {
  RefPtr<Sprite> s = create();
  if (s) s->setTexture(std::move(texture));
  return s;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture, const Rect& rect) {
  RefPtr<Sprite> s = createWithTexture(std::move(texture));
  if (s && s->texture_) s->setTextureRect(rect);
  return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame) {
  RefPtr<Sprite> s = create();
  // A null frame still yields a valid, empty sprite, which is also what an unknown frame name
  // produces.
  if (s && frame) s->setSpriteFrame(std::move(frame));
  return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

void Sprite::setTexture(RefPtr<Texture2D> texture) {
  texture_ = std::move(texture);
  // Frame, rotation and trim offset describe the previous picture and would misplace the new one,
  // so they go too.
  frame_ = nullptr;
  rotated_ = false;
  offset_ = Vec2();
  rect_ = texture_ ? Rect(Vec2(), texture_->getContentSize()) : Rect();
  setContentSize(rect_.size);
}

void Sprite::setTexture(const std::string& file) {
  setTexture(TextureCache::instance().addImage(file));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, rotated_, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
  rect_ = rect;
  rotated_ = rotated;
  offset_ = Vec2();
  setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
  // This early return is what makes an unknown name in the overload below keep the current
  // picture.
  if (!frame) return;
  frame_ = frame;
  texture_ = frame->getTexture();
  rect_ = frame->getRect();
  rotated_ = frame->isRotated();
  offset_ = frame->getOffset();
  setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
  setSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName(name));
}

void Sprite::setAliasTexParameters() {
  if (texture_) texture_->setAliasTexParameters();
}

void Sprite::setAntiAliasTexParameters() {
  if (texture_) texture_->setAntiAliasTexParameters();
}

Rect Sprite::drawRect() const {
  Size c = getContentSize();
  // A mirrored sprite mirrors its trim offset too, so the picture stays in its place.
  float ox = flipX_ ? -offset_.x : offset_.x, oy = flipY_ ? -offset_.y : offset_.y;
  // Centres the picture in the content, then shifts it by the trim offset. Content 100x80, picture
  // 60x40 and offset (5, -3) give x = 20 + 5 = 25 and y = 20 - 3 = 17; flipped in x, x becomes 15.
  return Rect((c.width - rect_.size.width) * 0.5f + ox, (c.height - rect_.size.height) * 0.5f + oy,
              rect_.size.width, rect_.size.height);
}

void Sprite::draw(Renderer& r, const AffineTransform& world) {
  if (!texture_) return;
  r.drawTexture(texture_.get(), rect_, rotated_, world, drawRect(),
                Color4B(displayedColor_, displayedOpacity_), blend_, flipX_, flipY_);
}

}  // namespace engine
