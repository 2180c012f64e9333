/*
 * Runs a tappable node whose look is recomputed from its state rather than edited piece by piece.
 * Setters store a value and call refresh(), which picks the background and title for getState(),
 * works out the size and centres the parts. Touches arrive through a listener that lives from
 * onEnter to onExit; the touch handlers move the press flags first and report through sendEvents
 * afterwards, so a callback sees the button in its new state. A press inside a scroll view is also
 * fed to that list through forwardTo_, which can outlast the press itself.
 */
#include "engine/control_button.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/scale9_sprite.h"
#include "engine/scroll_view.h"

namespace engine {

RefPtr<ControlButton> ControlButton::create() {
  RefPtr<ControlButton> b(new ControlButton());
  return b->init() ? b : nullptr;
}

RefPtr<ControlButton> ControlButton::create(const std::string& title, const std::string& fontName,
                                            float fontSize) {
  return create(nullptr, title, fontName, fontSize);
}

RefPtr<ControlButton> ControlButton::create(RefPtr<Node> background, const std::string& title,
                                            const std::string& fontName, float fontSize) {
  RefPtr<ControlButton> b = create();
  if (!b) return nullptr;
  // The font is set before the title so that the refresh started by setTitleForState already
  // measures the text in its final font.
  b->title_->setFontName(fontName);
  b->title_->setFontSize(fontSize);
  b->setTitleForState(title, ControlState::Normal);
  if (background) b->setBackgroundForState(background, ControlState::Normal);
  return b;
}

ControlButton::~ControlButton() = default;

bool ControlButton::init() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // Fading or tinting a button fades or tints its background and title with it.
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  title_ = Label::create();
  if (!title_) return false;
  title_->setAnchorPoint(Vec2(0.5f, 0.5f));
  addChild(title_, 1);
  refresh();
  return true;
}

// --- backgrounds and titles ------------------------------------------------------------------

void ControlButton::setBackgroundForState(RefPtr<Node> background, ControlState state) {
  StateLook& l = look(state);
  if (l.background == background) return;
  // Keeps the old node alive while the slot is overwritten and the other states are searched for
  // it.
  RefPtr<Node> old = l.background;
  l.background = background;
  if (old) {
    bool stillUsed = false;
    // One node may serve several states, so it leaves the children only when no slot refers to it
    // any more. This slot already holds the new background and does not count as a use.
    for (const StateLook& other : looks_) stillUsed = stillUsed || other.background == old;
    if (!stillUsed) removeChild(old.get(), true);
  }
  if (background && background->getParent() != this) {
    // A background taken from another parent is detached without cleanup; the reference held here
    // keeps it alive until it is added again.
    if (background->getParent()) background->removeFromParentAndCleanup(false);
    // Order 0 puts backgrounds beneath the title, which init() added at 1.
    addChild(background, 0);
  }
  refresh();
}

void ControlButton::setBackgroundSpriteFrameForState(RefPtr<SpriteFrame> frame, ControlState state,
                                                     const Rect& capInsets) {
  if (!frame) {
    setBackgroundForState(nullptr, state);
    return;
  }
  setBackgroundForState(Scale9Sprite::createWithSpriteFrame(frame, capInsets), state);
}

bool ControlButton::setBackgroundPictureForState(const std::string& frameOrFile,
                                                 ControlState state, const Rect& capInsets) {
  RefPtr<Scale9Sprite> bg = Scale9Sprite::create(frameOrFile, capInsets);
  // A picture that cannot be loaded leaves the state's present background in place.
  if (!bg || !bg->hasPicture()) return false;
  setBackgroundForState(bg, state);
  return true;
}

Node* ControlButton::getBackgroundForState(ControlState state) const {
  const StateLook& l = look(state);
  return l.background ? l.background.get() : look(ControlState::Normal).background.get();
}

Node* ControlButton::getCurrentBackground() const { return getBackgroundForState(getState()); }

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
  StateLook& l = look(state);
  l.title = title;
  // The flag, not the text, decides the fallback: an empty title set for a state shows no text
  // there instead of the normal title.
  l.hasTitle = true;
  refresh();
}

std::string ControlButton::getTitleForState(ControlState state) const {
  const StateLook& l = look(state);
  return l.hasTitle ? l.title : look(ControlState::Normal).title;
}

void ControlButton::setTitleColorForState(Color3B color, ControlState state) {
  StateLook& l = look(state);
  l.titleColor = color;
  l.hasColor = true;
  refresh();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
  const StateLook& l = look(state);
  return l.hasColor ? l.titleColor : look(ControlState::Normal).titleColor;
}

void ControlButton::setTitleFontName(const std::string& name) {
  title_->setFontName(name);
  refresh();
}

void ControlButton::setTitleFontSize(float size) {
  title_->setFontSize(size);
  refresh();
}

// --- state -----------------------------------------------------------------------------------

ControlState ControlButton::getState() const {
  // The state is derived from three independent flags, so a selected button that is pressed and
  // let go returns to Selected without anything being remembered.
  if (!enabled_) return ControlState::Disabled;
  if (highlighted_) return ControlState::Highlighted;
  if (selected_) return ControlState::Selected;
  return ControlState::Normal;
}

void ControlButton::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling during a press drops it without an event. When the finger lifts, onTouchEnded finds
  // pushed_ false and reports nothing.
  if (!enabled_ && pushed_) releasePress();
  refresh();
}

void ControlButton::setSelected(bool selected) {
  selected_ = selected;
  refresh();
}

void ControlButton::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  refresh();
}

// --- size ------------------------------------------------------------------------------------

void ControlButton::setPreferredSize(Size size) {
  preferredSize_ = size;
  refresh();
}

// Goes through the preferred size, so an empty size makes the button size itself to its content
// again.
void ControlButton::setContentSize(Size size) { setPreferredSize(size); }

void ControlButton::setMargins(float horizontal, float vertical) {
  marginH_ = horizontal;
  marginV_ = vertical;
  refresh();
}

void ControlButton::setAdjustBackgroundImage(bool on) {
  adjustBackground_ = on;
  refresh();
}

namespace {

// A nine-slice reports its original size because refresh() stretches its content size; measuring
// that would feed the button's last size back into the next one. Other nodes count with their
// scale: 50 wide at scale 2 gives 100.
Size naturalSize(Node* n) {
  if (!n) return Size();
  if (auto* s9 = dynamic_cast<Scale9Sprite*>(n)) return s9->getOriginalSize();
  Size s = n->getContentSize();
  return Size(s.width * n->getScaleX(), s.height * n->getScaleY());
}

}  // namespace

void ControlButton::refresh() {
  // Does nothing until init() has made the title, and ignores setters that come back here while a
  // layout is running.
  if (!title_ || refreshing_) return;
  refreshing_ = true;
  ControlState state = getState();
  Node* current = getBackgroundForState(state);
  // Compares nodes rather than states, so a normal background standing in for another state, or
  // shared by several, stays visible.
  for (const StateLook& l : looks_)
    if (l.background) l.background->setVisible(l.background.get() == current);

  title_->setString(getTitleForState(state));
  title_->setColor(getTitleColorForState(state));
  if (!preferredSize_.isEmpty()) {
    // A button of a given size keeps its title inside it: a long translation is drawn smaller.
    float margin = std::min(marginH_, preferredSize_.width * 0.08f);
    // The margin is at most 8% of the width: at width 100 the default 12 becomes 8 and leaves 84
    // for the title, at 200 it stays 12 and leaves 176. The lower bound of 1 keeps the limit
    // positive on tiny buttons.
    title_->setMaxWidth(std::max(1.0f, preferredSize_.width - 2 * margin));
    title_->setMaxHeight(preferredSize_.height);
    title_->setFit(engine::TextFit::Shrink);
  } else {
    title_->setFit(engine::TextFit::None);
  }

  Size size = preferredSize_;
  if (size.isEmpty()) {
    // Each side takes the larger need. With the default margins, an 80 x 30 background and a 100 x
    // 20 title give 124 x 32.
    size = naturalSize(look(ControlState::Normal).background.get());
    if (!title_->getString().empty()) {
      Size t = title_->getContentSize();
      size.width = std::max(size.width, t.width + 2 * marginH_);
      size.height = std::max(size.height, t.height + 2 * marginV_);
    }
  }
  // Calls the base version on purpose: the override would store this computed size as the
  // preferred one, and the button would stop following its title.
  Node::setContentSize(size);
  Vec2 centre(size.width / 2, size.height / 2);
  for (const StateLook& l : looks_) {
    if (!l.background) continue;
    l.background->setAnchorPoint(Vec2(0.5f, 0.5f));
    l.background->setPosition(centre);
    if (adjustBackground_) {
      if (auto* s9 = dynamic_cast<Scale9Sprite*>(l.background.get())) s9->setContentSize(size);
    }
  }
  title_->setPosition(centre);
  refreshing_ = false;
}

// --- touches ---------------------------------------------------------------------------------

void ControlButton::addEventHandler(int events, Callback handler) {
  // Empty handlers are dropped here, which lets sendEvents call every stored one without a check.
  if (handler) handlers_.emplace_back(events, std::move(handler));
}

void ControlButton::setSwallowTouches(bool on) {
  swallow_ = on;
  if (listener_) listener_->setSwallowTouches(on);
}

bool ControlButton::isTouchInside(const Touch* touch) const {
  return touch && hitTest(touch->getLocation());
}

bool ControlButton::activate() {
  if (!enabled_ || !isRunning() || !isVisibleInTree()) return false;
  // Only the final event is sent; there is no TouchDown and no pressed look.
  sendEvents(ControlEvent::TouchUpInside);
  return true;
}

void ControlButton::sendEvents(int events) {
  RefPtr<ControlButton> keep(this);  // a callback may remove the button or change scenes
  if ((events & ControlEvent::TouchUpInside) && callback_) {
    // Runs a copy, since the callback may replace callback_ while it is executing. The handler
    // list below is copied for the same reason.
    Callback cb = callback_;
    cb(this, ControlEvent::TouchUpInside);
  }
  std::vector<std::pair<int, Callback>> handlers = handlers_;
  for (auto& [mask, fn] : handlers)
    if (mask & events) fn(this, events & mask);
}

void ControlButton::setPressLook(bool pressed) {
  // A second press must not record the already enlarged scale and darkened colour as the resting
  // ones.
  if (pressed == pressLook_) return;
  pressLook_ = pressed;
  if (pressed) {
    restScaleX_ = getScaleX();
    restScaleY_ = getScaleY();
    restColor_ = getColor();
    if (zoomOnTouchDown_) setScale(restScaleX_ * zoomScale_, restScaleY_ * zoomScale_);
    if (darkenOnTouchDown_) {
      // Integer arithmetic rounds down: 255 becomes 180 and 100 becomes 70.
      setColor(Color3B(uint8_t(restColor_.r * 180 / 255), uint8_t(restColor_.g * 180 / 255),
                       uint8_t(restColor_.b * 180 / 255)));
    }
  } else {
    if (zoomOnTouchDown_) setScale(restScaleX_, restScaleY_);
    if (darkenOnTouchDown_) setColor(restColor_);
  }
}

void ControlButton::releasePress() {
  // Leaves forwardTo_ alone, so a list that has taken over the drag keeps following the finger.
  pushed_ = false;
  touchId_ = -1;
  setPressLook(false);
  setHighlighted(false);
}

bool ControlButton::onTouchBegan(Touch* touch, Event*) {
  // Refusing while pushed_ is set ties the button to one finger at a time.
  if (!enabled_ || pushed_ || !isRunning() || !isVisibleInTree()) return false;
  if (!isTouchInside(touch)) return false;
  // A row scrolled out of its list is hidden by the clip; it must not take taps either.
  ScrollView* list = ScrollView::enclosing(this);
  if (list && !list->containsWorldPoint(touch->getLocation())) return false;
  forwardTo_ = (list && list->handleTouchBegan(touch)) ? list : nullptr;
  pushed_ = true;
  touchId_ = touch->getId();
  setHighlighted(true);
  setPressLook(true);
  sendEvents(ControlEvent::TouchDown);
  return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
  if (forwardTo_) {
    // A local reference holds the list through the call, even if forwardTo_ is cleared meanwhile.
    RefPtr<ScrollView> list = forwardTo_;
    list->handleTouchMoved(touch);
    if (pushed_ && list->isTouchMoved()) {
      // The finger is scrolling the list: this is no tap any more.
      releasePress();
      sendEvents(ControlEvent::TouchCancel);
      return;
    }
  }
  if (!pushed_ || touch->getId() != touchId_) return;
  bool inside = isTouchInside(touch);
  // highlighted_ also remembers whether the finger was inside at the last move. Sliding off sends
  // DragExit once, further moves outside send DragOutside, and coming back sends DragEnter.
  if (inside != highlighted_) {
    setHighlighted(inside);
    setPressLook(inside);
    sendEvents(inside ? ControlEvent::DragEnter : ControlEvent::DragExit);
  } else {
    sendEvents(inside ? ControlEvent::DragInside : ControlEvent::DragOutside);
  }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
  RefPtr<ControlButton> keep(this);
  if (forwardTo_) {
    RefPtr<ScrollView> list = forwardTo_;
    // Cleared before the call, so that an onExit set off by the list finds nothing left to cancel.
    forwardTo_ = nullptr;
    list->handleTouchEnded(touch);
  }
  if (!pushed_ || touch->getId() != touchId_) return;
  // Tested before releasePress puts the resting scale back, so the finger is judged against the
  // button as it was held.
  bool inside = isTouchInside(touch);
  releasePress();
  if (!enabled_) return;
  sendEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch* touch, Event*) {
  if (forwardTo_) {
    RefPtr<ScrollView> list = forwardTo_;
    forwardTo_ = nullptr;
    list->handleTouchCancelled(touch);
  }
  if (!pushed_ || touch->getId() != touchId_) return;
  releasePress();
  sendEvents(ControlEvent::TouchCancel);
}

void ControlButton::onEnter() {
  Node::onEnter();
  // Each entry builds a new listener from the stored swallow_ setting, which may have been changed
  // while the button was off the scene.
  listener_ = EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(swallow_);
  listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void ControlButton::onExit() {
  // The listener's functions hold a plain pointer to this button, so it is removed on every exit.
  if (listener_) Director::instance().getEventDispatcher().removeEventListener(listener_.get());
  listener_ = nullptr;
  if (forwardTo_) {
    forwardTo_->cancelTouch();
    forwardTo_ = nullptr;
  }
  // Leaving mid-press (a scene change from another button) keeps no pressed look.
  if (pushed_) releasePress();
  Node::onExit();
}

}  // namespace engine
