/*
 * Draws one picture as a stretchable frame of up to nine quads. The setters store the texture, its
 * region and the insets without building geometry; draw works out the slices afresh each time, so
 * a change of picture, size or insets shows at the next draw. sliceInsets turns the stored centre
 * rectangle into four border widths, and splitSpan lays those widths out along the node's current
 * size. Insets given as border widths need the picture to be set first.
 */
#include "engine/scale9_sprite.h"

#include <algorithm>

namespace engine {

RefPtr<Scale9Sprite> Scale9Sprite::create() {
  RefPtr<Scale9Sprite> s(new Scale9Sprite());
  return s->init() ? s : nullptr;
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& name, const Rect& capInsets) {
  RefPtr<Scale9Sprite> s = create();
  if (!s) return nullptr;
  s->setPicture(name);
  s->setCapInsets(capInsets);
  return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame,
                                                         const Rect& capInsets) {
  RefPtr<Scale9Sprite> s = create();
  if (!s) return nullptr;
  s->setSpriteFrame(std::move(frame));
  s->setCapInsets(capInsets);
  return s;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithTexture(RefPtr<Texture2D> texture, const Rect& rect,
                                                     const Rect& capInsets) {
  RefPtr<Scale9Sprite> s = create();
  if (!s) return nullptr;
  s->setTexture(std::move(texture), rect);
  s->setCapInsets(capInsets);
  return s;
}

// A sprite frame wins over an image of the same name. When no texture comes back, setTexture still
// runs with null, so the previous picture is dropped as well and the result is false.
bool Scale9Sprite::setPicture(const std::string& name) {
  SpriteFrameCache& frames = SpriteFrameCache::instance();
  if (frames.hasSpriteFrame(name)) {
    setSpriteFrame(frames.getSpriteFrameByName(name));
    return true;
  }
  RefPtr<Texture2D> tex = TextureCache::instance().addImage(name);
  setTexture(tex);
  return tex != nullptr;
}

void Scale9Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
  if (!frame) {
    setTexture(nullptr);
    return;
  }
  texture_ = frame->getTexture();
  rect_ = frame->getRect();
  rotated_ = frame->isRotated();
  if (getContentSize().isEmpty()) setContentSize(rect_.size);
}

void Scale9Sprite::setTexture(RefPtr<Texture2D> texture, const Rect& rect) {
  texture_ = std::move(texture);
  // A plain texture is upright. The flag left by an earlier rotated frame has to go, or draw would
  // read the region as turned.
  rotated_ = false;
  if (!texture_) {
    rect_ = Rect();
    return;
  }
  rect_ = rect.isEmpty() ? Rect(Vec2(), texture_->getContentSize()) : rect;
  if (getContentSize().isEmpty()) setContentSize(rect_.size);
}

// Stored unchecked, so it may be called before or after the picture is set; sliceInsets clamps the
// values when they are used.
void Scale9Sprite::setCapInsets(const Rect& centre) { capInsets_ = centre; }

// Works from the present picture size and keeps only the resulting centre. On a 90 x 60 picture,
// insets of 20, 10, 30, 10 become the centre (20, 10, 40, 40). A later picture of another width
// keeps the left border but gets a different right one.
void Scale9Sprite::setInsets(float left, float top, float right, float bottom) {
  Size s = rect_.size;
  capInsets_ = Rect(left, top, std::max(0.0f, s.width - left - right),
                    std::max(0.0f, s.height - top - bottom));
}

// Border widths in picture pixels, each within the picture so the source slices never
// reach outside it whatever insets a layout asks for.
void Scale9Sprite::sliceInsets(float* l, float* t, float* r, float* b) const {
  float w = rect_.size.width, h = rect_.size.height;
  Rect c = capInsets_;
  // Only an empty rectangle at the origin means thirds. Right and bottom are limited to what left
  // and top leave over, so a middle source span cannot go below zero.
  if (c.isEmpty() && c.origin.isZero()) c = Rect(w / 3, h / 3, w / 3, h / 3);
  *l = std::clamp(c.getMinX(), 0.0f, w);
  *t = std::clamp(c.getMinY(), 0.0f, h);
  *r = std::clamp(w - c.getMaxX(), 0.0f, w - *l);
  *b = std::clamp(h - c.getMaxY(), 0.0f, h - *t);
}

float Scale9Sprite::getInsetLeft() const { float l, t, r, b; sliceInsets(&l, &t, &r, &b); return l; }
float Scale9Sprite::getInsetTop() const { float l, t, r, b; sliceInsets(&l, &t, &r, &b); return t; }
float Scale9Sprite::getInsetRight() const { float l, t, r, b; sliceInsets(&l, &t, &r, &b); return r; }
float Scale9Sprite::getInsetBottom() const { float l, t, r, b; sliceInsets(&l, &t, &r, &b); return b; }

namespace {

// Splits `total` into border, middle, border. Borders that do not fit shrink in proportion.
void splitSpan(float total, float first, float last, float out[3]) {
  // With a total of 30 and borders of 20 and 40, f is 0.5 and the spans are 10, 0 and 20; draw
  // then skips the empty middle.
  float borders = first + last;
  if (borders > total && borders > 0) {
    float f = total / borders;
    out[0] = first * f;
    out[1] = 0;
    out[2] = last * f;
  } else {
    out[0] = first;
    out[1] = total - borders;
    out[2] = last;
  }
}

}  // namespace

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& world) {
  // Reset before the early returns, so a draw that puts out nothing reports 0 quads.
  lastQuads_ = 0;
  if (!texture_ || rect_.isEmpty()) return;
  Size size = getContentSize();
  if (size.isEmpty()) return;
  Color4B color(displayedColor_, displayedOpacity_);
  if (color.a == 0) return;

  if (!scale9_) {
    renderer.drawTexture(texture_.get(), rect_, rotated_, world, Rect(Vec2(), size), color,
                         blend_);
    lastQuads_ = 1;
    return;
  }

  float l, t, r, b;
  sliceInsets(&l, &t, &r, &b);
  float pw = rect_.size.width, ph = rect_.size.height;
  // Source spans, left to right and top to bottom, in picture pixels.
  const float srcX[3] = {0, l, pw - r};
  const float srcW[3] = {l, pw - l - r, r};
  const float srcY[3] = {0, t, ph - b};
  const float srcH[3] = {t, ph - t - b, b};
  // Destination spans in node space (y up, so the top row sits highest).
  float dstW[3], dstH[3];
  splitSpan(size.width, l, r, dstW);
  splitSpan(size.height, t, b, dstH);
  const float dstX[3] = {0, dstW[0], dstW[0] + dstW[1]};
  // For a height of 100 with borders of 20 on top and 30 below, the rows start at 80, 30 and 0,
  // while srcY counts down from the picture's top.
  const float dstY[3] = {size.height - dstH[0], dstH[2], 0};

  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // With all insets 0 only the centre slice is left, and the picture comes out as a single
      // quad.
      if (srcW[col] <= 0 || srcH[row] <= 0 || dstW[col] <= 0 || dstH[row] <= 0) continue;
      Rect src;
      // Only the origin is converted for a turned frame; the size passed on stays upright. With ph
      // 60, a top row 10 high starts 50 pixels into the region.
      if (!rotated_) {
        src = Rect(rect_.origin.x + srcX[col], rect_.origin.y + srcY[row], srcW[col], srcH[row]);
      } else {
        // Turned clockwise, the upright pixel (u, v) lies at (ph - v, u) of the sheet region.
        src = Rect(rect_.origin.x + ph - srcY[row] - srcH[row], rect_.origin.y + srcX[col],
                   srcW[col], srcH[row]);
      }
      Rect quad(dstX[col], dstY[row], dstW[col], dstH[row]);
      renderer.drawTexture(texture_.get(), src, rotated_, world, quad, color, blend_);
      ++lastQuads_;
    }
  }
}

}  // namespace engine
