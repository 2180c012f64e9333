/*
 * Runs what all screens have in common: timers, input, named state, pausing, label translation and
 * the scroll bar. Entering creates the touch, key and mouse listeners anew and leaving removes
 * them, because their callbacks hold a bare pointer to the screen. Touch events pass through the
 * gesture recogniser first; the scroll bar code then reads its phase and position to choose a
 * scroll target. updateScrollBar eases the list towards that target and places the thumb, so a
 * drag has no effect until setScrollBar has supplied the bar and updateScrollBar the list.
 */
#include "screens/common/game_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/scroll_view.h"
#include "foundation/local_text.h"
#include "screens/common/game_hooks.h"
#include "screens/common/game_loop.h"
#include "screens/common/online_hooks.h"
#include "screens/common/popup.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::Vec2;

namespace {

// Not an owning pointer: it is cleared when that screen leaves or is destroyed, so callers must
// expect null and not keep it.
GameScene* g_shared = nullptr;

constexpr float kRowHeight = 80;  // design units per list row, for the thumb

// Null entries are dropped, so the recogniser may count fewer touches than the event carried.
std::vector<GestureTouch> toGesture(const std::vector<engine::Touch*>& touches) {
  std::vector<GestureTouch> out;
  out.reserve(touches.size());
  for (const engine::Touch* t : touches)
    if (t) out.push_back({t->getLocation(), t->getPreviousLocation()});
  return out;
}

// Children come before their parent, and buttons inside buttons are found too. The starting node
// itself is not passed to fn. fn runs while the child lists are being walked, so it must not add
// or remove nodes.
void forEachButton(Node* node, const std::function<void(engine::ControlButton*)>& fn) {
  for (const auto& child : node->getChildren()) {
    forEachButton(child.get(), fn);
    if (auto* b = dynamic_cast<engine::ControlButton*>(child.get())) fn(b);
  }
}

}  // namespace

GameScene* GameScene::sharedScene() { return g_shared; }

GameScene* GameScene::screenOf(Node* node) {
  for (Node* n = node; n; n = n->getParent())
    if (auto* s = dynamic_cast<GameScene*>(n)) return s;
  return nullptr;
}

GameScene::~GameScene() {
  if (g_shared == this) g_shared = nullptr;
}

bool GameScene::init() {
  if (!engine::Layer::init()) return false;
  isPaused_ = false;
  bannerHeight_ = online::BannerHeight();
  bindLayoutCallback("press_Back", [this](Node* sender, int event) { press_Back(sender, event); });
  // An interval of 0 means every frame. Overlay screens get both timers too; the callbacks test
  // isMainScene_ on each call.
  schedule([this](float dt) { sysUpdate(dt); }, 0.0f, "sysUpdate");
  schedule([this](float dt) { sysUpdateSec(dt); }, 1.0f, "sysUpdateSec");
  return true;
}

void GameScene::onEnter() {
  engine::Layer::onEnter();
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->setListener(this);
  if (isMainScene_) g_shared = this;
  bannerHeight_ = online::BannerHeight();
  // Each entry resets the name, so runState("default") does nothing until another state has run.
  stateName_ = "default";
  touchEnabled_ = true;

  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  touchListener_ = engine::EventListenerTouchAllAtOnce::create();
  touchListener_->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    if (touchEnabled_) onTouchesBegan(t, e);
  };
  touchListener_->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    if (touchEnabled_) onTouchesMoved(t, e);
  };
  touchListener_->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    if (touchEnabled_) onTouchesEnded(t, e);
  };
  // A cancelled touch ends the gesture without a tap.
  touchListener_->onTouchesCancelled = [this](const std::vector<engine::Touch*>&, engine::Event*) {
    touch_.gesture = GESTURE_NONE;
    touch_.touchPhase = TOUCH_ENDED;
    // Dropping the target also stops the list from easing on towards the last drag position.
    scrollTarget_ = Vec2();
  };
  events.addEventListenerWithSceneGraphPriority(touchListener_, this);

  keyListener_ = engine::EventListenerKeyboard::create();
  keyListener_->onKeyPressed = [this](engine::KeyCode k, engine::Event* e) { onKeyPressed(k, e); };
  keyListener_->onKeyReleased = [this](engine::KeyCode k, engine::Event* e) { onKeyReleased(k, e); };
  events.addEventListenerWithSceneGraphPriority(keyListener_, this);

  mouseListener_ = engine::EventListenerMouse::create();
  mouseListener_->onMouseDown = [this](engine::EventMouse* e) { onMouseDown(e); };
  mouseListener_->onMouseUp = [this](engine::EventMouse* e) { onMouseUp(e); };
  mouseListener_->onMouseMove = [this](engine::EventMouse* e) { onMouseMove(e); };
  mouseListener_->onMouseScroll = [this](engine::EventMouse* e) { onMouseScroll(e); };
  events.addEventListenerWithSceneGraphPriority(mouseListener_, this);

  translateLabelAll(this);

  ++entryCount_;
  // Steps of screens that do not start their own tutorial begin here.
  if (const auto& entered = GetGameHooks().screenEntered) entered(this, entryCount_);
}

void GameScene::onExit() {
  // If the next main screen entered before this one leaves, the pointer is already that screen's
  // and must stay.
  if (isMainScene_ && g_shared == this) g_shared = nullptr;
  RemovePopupScene(this);
  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  for (engine::EventListener* l :
       {static_cast<engine::EventListener*>(touchListener_.get()),
        static_cast<engine::EventListener*>(keyListener_.get()),
        static_cast<engine::EventListener*>(mouseListener_.get())}) {
    if (l) events.removeEventListener(l);
  }
  touchListener_ = nullptr;
  keyListener_ = nullptr;
  mouseListener_ = nullptr;
  if (auto* manager = engine::LayoutAnimationManager::of(this))
    if (manager->getListener() == this) manager->setListener(nullptr);
  engine::Layer::onExit();
}

void GameScene::completedAnimationSequenceNamed(const std::string&) {}
void GameScene::press_Back(Node*, int) {}
void GameScene::onMouseDown(engine::EventMouse*) {}
void GameScene::onMouseUp(engine::EventMouse*) {}
void GameScene::onMouseMove(engine::EventMouse*) {}
void GameScene::onMouseScroll(engine::EventMouse*) {}
void GameScene::doPopupOK(int) {}
void GameScene::doPopupNO(int) {}

void GameScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
  touch_.began(toGesture(touches));
  touchScrollBar();
}

void GameScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  touch_.moved(toGesture(touches));
  touchScrollBar();
}

void GameScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
  touch_.ended(toGesture(touches));
  touchScrollBar();
}

void GameScene::onKeyPressed(engine::KeyCode, engine::Event*) {}

void GameScene::onKeyReleased(engine::KeyCode key, engine::Event*) {
  if (key == engine::KeyCode::Back) press_Back(this, 1);
}

void GameScene::sysUpdate(float) {
  UpdatePopup(this);
  if (isMainScene_) M_Update();
}

void GameScene::sysUpdateSec(float) {
  // An overlay above a main screen runs this timer as well; without the test the game would tick
  // twice a second.
  if (isMainScene_) M_UpdateSec();
}

void GameScene::runState(const std::string& name) {
  if (stateName_ == name) return;
  // The name stays after the sequence ends, so the same sequence cannot be replayed until another
  // state or a new entry changes it.
  stateName_ = name;
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->runSequence(name);
}

void GameScene::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  // All three listeners are registered for this node, so keys and mouse go quiet along with touch,
  // Back included.
  if (enabled) events.resumeEventListenersForTarget(this);
  else events.pauseEventListenersForTarget(this);
}

void GameScene::setControlButtonEnabledAll(Node* node, bool enabled) {
  if (!node) return;
  forEachButton(node, [enabled](engine::ControlButton* b) {
    // A button that the layout gave another scale loses it here, whether it is being enabled or
    // disabled.
    b->setScale(1);
    b->setEnabled(enabled);
  });
}

void GameScene::setTouchEnabledAll(bool enabled) {
  setTouchEnabled(enabled);
  setControlButtonEnabledAll(this, enabled);
}

void GameScene::doPause() {
  isPaused_ = true;
  pause();
  forEachButton(this, [](engine::ControlButton* b) { b->pause(); });
}

void GameScene::doResume() {
  isPaused_ = false;
  resume();
  // Walks the tree as it is now, so a button added during the pause is resumed with the rest.
  forEachButton(this, [](engine::ControlButton* b) { b->resume(); });
}

// Only what lies below node is translated, not node itself. The text found in the layout serves as
// the lookup key.
void GameScene::translateLabelAll(Node* node) {
  if (!node) return;
  for (const auto& child : node->getChildren()) {
    Node* c = child.get();
    if (auto* button = dynamic_cast<engine::ControlButton*>(c)) {
      std::string title = button->getTitleForState(engine::ControlState::Normal);
      if (!title.empty()) {
        std::string text = GetLocalString(title.c_str());
        // The Normal title is the key for all four states, so differing titles set in the layout
        // are replaced by this one.
        for (auto state : {engine::ControlState::Normal, engine::ControlState::Highlighted,
                           engine::ControlState::Disabled, engine::ControlState::Selected})
          button->setTitleForState(text, state);
      }
      // The title label is the button's own; its children may still hold labels of the layout.
      for (const auto& inner : c->getChildren())
        if (inner.get() != button->getTitleLabel()) translateLabelAll(inner.get());
      // Going on to the general walk below would reach the title label and look up its already
      // translated text as a key.
      continue;
    }
    // What a player typed is not a key.
    if (dynamic_cast<engine::EditBox*>(c)) continue;
    if (auto* label = dynamic_cast<engine::Label*>(c); label && !label->isBitmapFont()) {
      StyleShadowedText(label);
      label->setString(GetLocalString(label->getString().c_str()));
    }
    if (c->getChildrenCount() > 0) translateLabelAll(c);
  }
}

// Example: a bar of 400 and 10 rows give a content of 800 and a thumb of 400 * 400 / 800 = 200.
// With 5 rows or fewer the list fits and the thumb fills the bar.
float GameScene::ScrollThumbHeight(float barHeight, int rowCount) {
  if (barHeight <= 0) return 0;
  const float content = float(std::max(0, rowCount)) * kRowHeight;
  if (content <= barHeight) return barHeight;
  return barHeight * barHeight / content;
}

void GameScene::setScrollBar(Node* bar, float height) {
  scrollBar_ = bar;
  scrollBarHeight_ = scrollBarFullHeight_ = height;
  if (!bar) return;
  if (Node* track = bar->getChildByTag(50)) {
    track->setContentSize(engine::Size(track->getContentSize().width, height));
    // The shift starts from the track's current position, so it adds up if the same bar is set
    // again.
    track->setPositionY(track->getPositionY() - bannerHeight_);
    if (Node* inner = track->getChildByTag(50)) {
      inner->setContentSize(engine::Size(inner->getContentSize().width, height));
      inner->setPositionY(height);
    }
  }
  if (Node* thumb = bar->getChildByTag(0)) {
    thumb->setPositionY(height);
    thumb->setContentSize(engine::Size(10, thumb->getContentSize().height));
  }
}

void GameScene::updateScrollBar(engine::ScrollView* view, int rowCount) {
  // Stored even when null, which makes touchScrollBar ignore drags until a list is given again.
  scrollView_ = view;
  if (!view || !scrollBar_) return;
  const float height = scrollBarHeight_;
  const Vec2 lowest = view->minContainerOffset();
  if (!scrollTarget_.isZero() && scrollTarget_ != view->getContentOffset()) {
    Vec2 offset = view->getContentOffset();
    // Covers half the remaining way on each call: from -600 towards -200 the list goes to -400,
    // then -300.
    offset.y += (scrollTarget_.y - offset.y) * 0.5f;
    // std::clamp needs its lower bound not above the upper one, so a positive lowest.y is cut to
    // 0.
    offset.y = std::clamp(offset.y, std::min(lowest.y, 0.0f), 0.0f);
    view->setContentOffset(offset);
  }
  Node* thumb = scrollBar_->getChildByTag(0);
  if (!thumb) return;
  float t = ScrollThumbHeight(height, rowCount);
  const float range = view->getContainerSize().height - height;
  float y = height;
  // At the lowest offset, the top of the list, y is the full bar height. It falls to t at offset 0
  // when the view is as tall as the bar.
  if (range > 0) y = height - (height - t) * (view->getContentOffset().y - lowest.y) / range;
  if (!std::isfinite(y)) y = height;
  // The list has been pulled past its top: the thumb shrinks by the overshoot and stays at the
  // bar's end. t must be reduced before y is reset.
  if (y > height) {
    t = std::max(0.0f, t - (y - height));
    y = height;
  }
  thumb->setContentSize(engine::Size(5, t));
  thumb->setPositionY(y);
}

// Must run after the recogniser has handled the event, since it reads touch_.
void GameScene::touchScrollBar() {
  if (!scrollBar_) return;
  if (touch_.touchPhase == TOUCH_ENDED) {
    scrollTarget_ = Vec2();
    return;
  }
  if (!scrollView_) return;
  const float height = scrollBarHeight_;
  if (height <= 0) return;
  Node* track = scrollBar_->getChildByTag(50);
  Vec2 onBar = scrollBar_->convertToNodeSpace(touch_.touchPos);
  bool onTrack = false;
  if (track) onTrack = track->getBoundingBox().containsPoint(onBar);
  // A nonzero target means a drag already has hold of the bar, so the finger may stray off the
  // track. A touch that slides onto the track takes hold as well.
  if (!onTrack && scrollTarget_.isZero()) return;
  const float content = scrollView_->getContainerSize().height;
  const float view = scrollView_->getViewSize().height;
  const float y = std::clamp(onBar.y, 0.0f, height);
  // The bar's top maps to the lowest offset. Example: content 1000, view and bar 400, lowest
  // offset -600; a touch at y 100 gives 600 * 300 / 400 - 600 = -150.
  scrollTarget_ = Vec2(0, (content - view) * (height - y) / height +
                              scrollView_->minContainerOffset().y);
}
