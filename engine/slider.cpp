/*
 * Turns touches and key presses into a value from 0 to 1 and lays out the pictures to match. Touch
 * positions go through setFromPoint and key steps through stepBy; both end in changeTo, which
 * stores the value and then tells the callback. Storing runs layoutParts, so the pictures follow
 * value_. The listeners are made on the first onEnter and reused on later ones.
 */
#include "engine/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"

namespace engine {

namespace {
// A sheet frame when the frame cache has one of that name, else an image asset.
RefPtr<Sprite> picture(const std::string& name) {
  if (SpriteFrameCache::instance().getSpriteFrameByName(name))
    return Sprite::createWithSpriteFrameName(name);
  return Sprite::create(name);
}
}  // namespace

RefPtr<Slider> Slider::create(const std::string& track, const std::string& fill,
                              const std::string& thumb, float width) {
  RefPtr<Slider> s(new Slider());
  if (!s->build(track, fill, thumb, width)) return nullptr;
  return s;
}

bool Slider::build(const std::string& track, const std::string& fill, const std::string& thumb,
                   float width) {
  // The floor of 20 also keeps the division by width_ in setFromPoint away from zero.
  width_ = std::max(20.0f, width);
  track_ = Scale9Sprite::create(track);
  fill_ = Scale9Sprite::create(fill);
  RefPtr<Sprite> knob = picture(thumb);
  if (!track_ || !fill_ || !knob) return false;
  thumb_ = RefPtr<Node>(knob.get());
  RefPtr<Sprite> ring = picture(thumb);
  // A round thumb a little taller than the track, whatever size its picture has.
  const float th = knob->getContentSize().height, tr = track_->getContentSize().height;
  // Only shrinks: a thumb 100 high on a track 40 high gets 64 / 100 = 0.64, while a small thumb
  // stays at 1.
  const float k = th > 0 ? std::min(1.0f, tr * 1.6f / th) : 1.0f;
  knob->setScale(k);
  ring->setColor(Color3B(255, 200, 60));
  ring->setScale(k * 1.3f);
  ring_ = RefPtr<Node>(ring.get());
  ring_->setVisible(false);
  addChild(track_);
  addChild(fill_);
  addChild(ring_);
  addChild(thumb_);
  layoutParts();
  return true;
}

void Slider::layoutParts() {
  const float thumbSize = thumb_->getContentSize().height * thumb_->getScaleY();
  // The taller of the two sets the height, so parts centred on h / 2 fit inside the node.
  const float h = std::max(thumbSize, track_->getContentSize().height);
  setContentSize(Size(width_, h));
  const float trackH = track_->getContentSize().height;
  track_->setAnchorPoint(Vec2(0, 0.5f));
  track_->setContentSize(Size(width_, trackH));
  track_->setPosition(0, h * 0.5f);
  fill_->setAnchorPoint(Vec2(0, 0.5f));
  const float fillH = fill_->getContentSize().height;
  // The fill is never narrower than its own height, so near zero it must be hidden or a stub would
  // remain. With width 200 and fill height 20, a value of 0.05 gives 10, widened to 20.
  fill_->setVisible(value_ > 0.001f);
  fill_->setContentSize(Size(std::max(fillH, width_ * value_), fillH));
  fill_->setPosition(0, h * 0.5f);
  thumb_->setPosition(width_ * value_, h * 0.5f);
  ring_->setPosition(thumb_->getPosition());
}

void Slider::setValue(float value) {
  value_ = std::clamp(value, 0.0f, 1.0f);
  layoutParts();
}

void Slider::changeTo(float value, bool done) {
  float before = value_;
  setValue(value);
  // Compares clamped values, so dragging on past an end stays silent, but a finished change is
  // reported even when nothing moved.
  if (callback_ && (done || std::fabs(before - value_) > 1e-6f)) callback_(value_, done);
}

void Slider::setFromPoint(Vec2 world, bool done) {
  Vec2 local = convertToNodeSpace(world);
  // May fall outside 0 to 1 when the finger leaves the track; setValue clamps it.
  changeTo(local.x / width_, done);
}

void Slider::setFocused(bool focused) {
  focused_ = focused;
  ring_->setVisible(focused);
}

void Slider::stepBy(int steps) {
  // Keys land on whole steps, so 55 % and one press give 60 %, not 60.3 %.
  float v = std::round(value_ / step_ + float(steps)) * step_;
  changeTo(v, true);
}

void Slider::onEnter() {
  Node::onEnter();
  EventDispatcher& ev = Director::instance().getEventDispatcher();
  if (!touches_) {
    touches_ = EventListenerTouchOneByOne::create();
    touches_->setSwallowTouches(true);
    touches_->onTouchBegan = [this](Touch* t, Event*) {
      if (!isVisibleInTree()) return false;
      // The thumb sticks out of the track; a touch on its edge still counts.
      Vec2 local = convertToNodeSpace(t->getLocation());
      // Half the drawn thumb width, which is how far it overhangs at either end.
      const float pad = thumb_->getContentSize().width * thumb_->getScaleX() * 0.5f;
      if (local.x < -pad || local.x > width_ + pad || local.y < -8 ||
          local.y > getContentSize().height + 8)
        return false;
      setFromPoint(t->getLocation(), false);
      return true;
    };
    touches_->onTouchMoved = [this](Touch* t, Event*) { setFromPoint(t->getLocation(), false); };
    touches_->onTouchEnded = [this](Touch* t, Event*) { setFromPoint(t->getLocation(), true); };
    // A cancelled drag keeps the last value and still reports it as done.
    touches_->onTouchCancelled = [this](Touch*, Event*) { changeTo(value_, true); };
    keys_ = EventListenerKeyboard::create();
    keys_->onKeyPressed = [this](KeyCode key, Event* e) {
      if (!focused_ || !isVisibleInTree()) return;
      if (key == KeyCode::Left || key == KeyCode::Minus) stepBy(-1);
      else if (key == KeyCode::Right || key == KeyCode::Plus) stepBy(1);
      else return;
      // Reached only for keys that moved the slider; others pass on.
      if (e) e->stopPropagation();
    };
  }
  ev.addEventListenerWithSceneGraphPriority(touches_, this);
  ev.addEventListenerWithSceneGraphPriority(keys_, this);
}

void Slider::onExit() {
  EventDispatcher& ev = Director::instance().getEventDispatcher();
  if (touches_) ev.removeEventListener(touches_.get());
  if (keys_) ev.removeEventListener(keys_.get());
  Node::onExit();
}

}  // namespace engine
