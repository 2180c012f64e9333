/*
 * Lets a screen hear touches that a scroll view also handles. A non-swallowing listener tied to
 * the view's container checks where a touch begins and passes it to the screen's own touch
 * handlers as a list of one. The caller holds the returned listener and gives it back to
 * StopForwardingScrollTouches().
 */
#include "screens/common/scroll_touch.h"

#include "engine/director.h"
#include "engine/scroll_view.h"
#include "screens/common/game_scene.h"

namespace {

bool IsShown(const engine::Node* view, ScrollTouchVisibility visibility) {
  if (visibility == ScrollTouchVisibility::View) return view->isVisible();
  for (const engine::Node* n = view; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

}  // namespace

engine::RefPtr<engine::EventListenerTouchOneByOne> ForwardScrollTouches(
    GameScene* screen, engine::ScrollView* view, ScrollTouchVisibility visibility) {
  if (!screen || !view || !view->getContainer()) return nullptr;
  auto l = engine::EventListenerTouchOneByOne::create();
  l->setSwallowTouches(false);
  // The handlers capture plain pointers that keep neither screen nor view alive, so the listener
  // has to be stopped before either goes away.
  l->onTouchBegan = [screen, view, visibility](engine::Touch* t, engine::Event* e) {
    if (!IsShown(view, visibility) || !screen->isTouchEnabled()) return false;
    const engine::Vec2 p = view->convertToNodeSpace(t->getLocation());
    // Tested against the visible window, not the larger container, so rows scrolled out of sight
    // cannot be touched.
    if (!engine::Rect(engine::Vec2(), view->getViewSize()).containsPoint(p)) return false;
    screen->onTouchesBegan({t}, e);
    return true;
  };
  l->onTouchMoved = [screen](engine::Touch* t, engine::Event* e) {
    if (screen->isTouchEnabled()) screen->onTouchesMoved({t}, e);
  };
  l->onTouchEnded = [screen](engine::Touch* t, engine::Event* e) {
    if (screen->isTouchEnabled()) screen->onTouchesEnded({t}, e);
  };
  // A cancelled touch leaves no gesture half done.
  l->onTouchCancelled = [screen](engine::Touch*, engine::Event*) {
    // Done even while the screen takes no touches, unlike moves and ends.
    screen->mutableTouchState().gesture = GESTURE_NONE;
    screen->mutableTouchState().touchPhase = TOUCH_ENDED;
  };
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
      l, view->getContainer());
  return l;
}

void StopForwardingScrollTouches(engine::RefPtr<engine::EventListenerTouchOneByOne>& listener) {
  if (listener)
    engine::Director::instance().getEventDispatcher().removeEventListener(listener.get());
  listener = nullptr;
}
