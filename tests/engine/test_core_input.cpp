// Input: dispatch order by drawing order, claiming and swallowing, pausing, and the SDL
// translation (mouse as touch 0, Ctrl+drag and finger pinches, Esc as Back, wheel).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "core_test_util.h"
#include "engine/control_button.h"
#include "engine/event.h"
#include "engine/key_focus.h"
#include "engine/node.h"

using namespace engine;

namespace {

// Listeners write what they hear into log, and tests compare it with the exact sequence expected,
// so both a missing call and an extra one fail. Touches enter in two ways: ev().dispatchTouch goes
// straight to the dispatcher in design coordinates, while pushAndStep sends raw SDL events through
// the director's translation first.
class Input : public core_test::EngineTest {
 protected:
  EventDispatcher& ev() { return Director::instance().getEventDispatcher(); }

  // A node at z with a one-by-one listener that logs and claims when `claim` says so.
  RefPtr<EventListenerTouchOneByOne> oneByOne(Node* n, const std::string& name, bool claim,
                                              bool swallow) {
    // The lambdas outlive this call, so name and claim are captured by value. The value returned
    // from onTouchBegan is the claim: with false, the moved and ended entries never appear for
    // that touch.
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      log.push_back(name + ".began");
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
    ev().addEventListenerWithSceneGraphPriority(l, n);
    return l;
  }

  // The returned reference keeps the node alive after removeFromParent, so a test can detach it
  // and still use it.
  RefPtr<Node> child(int z) {
    RefPtr<Node> n = Node::create();
    scene->addChild(n, z);
    return n;
  }

  // Pushes SDL events and lets one frame poll them.
  void pushAndStep(std::vector<SDL_Event> events) {
    // SDL copies each event into its queue, so the local vector may go away afterwards. Polling is
    // on for this single frame; the fixture's set-up turned it off, so frames stepped elsewhere
    // leave the queue alone.
    for (auto& e : events) SDL_PushEvent(&e);
    Director::instance().setPollEvents(true);
    step(1);
    Director::instance().setPollEvents(false);
  }

  // x and y are window pixels with y growing down. A motion event carries the held buttons in
  // state and ignores the button argument; the other types name the one button that changed.
  static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
    }
    return e;
  }

  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(Input, TheNodeDrawnLastHearsFirst) {
  // back and middle share z 0, so the order of adding decides: middle is added later and drawn
  // over back. Drawing runs back, middle, front, and hearing runs the other way.
  RefPtr<Node> back = child(0), front = child(5), middle = child(0);
  oneByOne(back.get(), "back", false, false);
  oneByOne(front.get(), "front", false, false);
  oneByOne(middle.get(), "middle", false, false);
  ev().dispatchTouch(TouchPhase::Began, 0, Vec2(10, 10));
  EXPECT_EQ(log, (Log{"front.began", "middle.began", "back.began"}));
  // A child is drawn after its parent, so it hears before it.
  log.clear();
  RefPtr<Node> kid = Node::create();
  // The kid belongs to back, so it is drawn before middle although it was created last. That puts
  // it between middle and back in the hearing order.
  back->addChild(kid);
  oneByOne(kid.get(), "kid", false, false);
  // Touch 0 was never ended, so this one takes a new id.
  ev().dispatchTouch(TouchPhase::Began, 1, Vec2(10, 10));
  EXPECT_EQ(log, (Log{"front.began", "middle.began", "kid.began", "back.began"}));
}

TEST_F(Input, AClaimedTouchGoesToItsClaimerAndSwallowingHidesIt) {
  RefPtr<Node> back = child(0), front = child(1);
  // The back listener would claim too, so its absence from the first log shows that swallowing
  // stopped the touch before it got there.
  oneByOne(back.get(), "back", true, false);
  oneByOne(front.get(), "front", true, true);
  std::vector<size_t> all;
  auto many = EventListenerTouchAllAtOnce::create();
  many->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { all.push_back(t.size()); };
  ev().addEventListenerWithSceneGraphPriority(many, scene.get());

  ev().dispatchTouch(TouchPhase::Began, 0, Vec2(5, 5));
  ev().dispatchTouch(TouchPhase::Moved, 0, Vec2(6, 5));
  ev().dispatchTouch(TouchPhase::Ended, 0, Vec2(7, 5));
  EXPECT_EQ(log, (Log{"front.began", "front.moved", "front.ended"}));
  EXPECT_TRUE(all.empty()) << "a swallowed touch reaches nobody after the claimer";

  log.clear();
  // With the swallowing listener gone, the same touch reaches back, which claims but does not
  // swallow. The all-at-once listener therefore gets its first call, holding one touch.
  ev().removeEventListenersForTarget(front.get());
  ev().dispatchTouch(TouchPhase::Began, 0, Vec2(5, 5));
  ev().dispatchTouch(TouchPhase::Ended, 0, Vec2(5, 5));
  EXPECT_EQ(log, (Log{"back.began", "back.ended"}));
  EXPECT_EQ(all, (std::vector<size_t>{1})) << "claimed without swallowing: others still hear it";
}

TEST_F(Input, PausedOrDetachedNodesDoNotHear) {
  RefPtr<Node> a = child(0);
  RefPtr<Node> detached = Node::create();
  oneByOne(a.get(), "a", false, false);
  oneByOne(detached.get(), "detached", false, false);
  a->pause();
  ev().dispatchTouch(TouchPhase::Began, 0, Vec2(1, 1));
  EXPECT_TRUE(log.empty());
  a->resume();
  ev().dispatchTouch(TouchPhase::Began, 1, Vec2(1, 1));
  EXPECT_EQ(log, (Log{"a.began"}));
  a->removeFromParent();  // cleanup removes its listeners for good
  // The listener left over is the one on the detached node, which never entered the scene and so
  // was not cleaned up with a.
  EXPECT_EQ(ev().listenerCount(), 1u);
}

TEST_F(Input, AListenerMayRemoveItselfWhileHearing) {
  RefPtr<Node> a = child(0), b = child(1);
  auto l = EventListenerTouchOneByOne::create();
  // Removing b drops this listener while the dispatcher is still going through its list. The walk
  // must carry on to a, and the later Ended must cope with a claimer that is gone. The local
  // reference to b keeps the node itself alive during the call.
  l->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("b.began");
    b->removeFromParent();
    return true;
  };
  ev().addEventListenerWithSceneGraphPriority(l, b.get());
  oneByOne(a.get(), "a", false, false);
  ev().dispatchTouch(TouchPhase::Began, 0, Vec2(1, 1));
  ev().dispatchTouch(TouchPhase::Ended, 0, Vec2(1, 1));
  EXPECT_EQ(log, (Log{"b.began", "a.began"}));
}

TEST_F(Input, TheLeftButtonIsTouchZeroInDesignSpace) {
  std::vector<std::pair<int, Vec2>> seen;
  auto many = EventListenerTouchAllAtOnce::create();
  auto record = [&](const std::vector<Touch*>& t, Event*) {
    for (Touch* x : t) seen.push_back({x->getId(), x->getLocation()});
  };
  many->onTouchesBegan = many->onTouchesEnded = record;
  ev().addEventListenerWithSceneGraphPriority(many, scene.get());
  // The modifier state is global to SDL, and a Ctrl left over from elsewhere would turn this click
  // into a pinch.
  SDL_SetModState(KMOD_NONE);
  // The window is 160 high, so y 150 becomes 160 - 150 = 10 and y 140 becomes 20.
  pushAndStep({mouse(SDL_MOUSEBUTTONDOWN, 10, 150), mouse(SDL_MOUSEBUTTONUP, 20, 140)});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 0);
  EXPECT_EQ(seen[0].second, Vec2(10, 10)) << "window y grows down, design y grows up";
  EXPECT_EQ(seen[1].second, Vec2(20, 20));
}

TEST_F(Input, CtrlDragMakesATwoFingerPinch) {
  std::vector<float> spans;
  size_t touchesAtStart = 0;
  auto many = EventListenerTouchAllAtOnce::create();
  many->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
    touchesAtStart = t.size();
    if (t.size() == 2) spans.push_back(t[0]->getLocation().distance(t[1]->getLocation()));
  };
  // The size check means that two fingers reported in separate calls would add no span, and the
  // count of three below would fail.
  many->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) {
    if (t.size() == 2) spans.push_back(t[0]->getLocation().distance(t[1]->getLocation()));
  };
  ev().addEventListenerWithSceneGraphPriority(many, scene.get());
  // SDL mouse events have no modifier field, so Ctrl has to be set in SDL's keyboard state before
  // the frame polls them.
  SDL_SetModState(KMOD_LCTRL);
  // The press is at x 120; the moves go to 180, 60 to its right, then to 100, 20 to its left.
  // Spans are taken at the start and at each move, which makes three, and the single release must
  // end both fingers.
  pushAndStep({mouse(SDL_MOUSEBUTTONDOWN, 120, 80), mouse(SDL_MOUSEMOTION, 180, 80),
               mouse(SDL_MOUSEMOTION, 100, 80), mouse(SDL_MOUSEBUTTONUP, 100, 80)});
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(touchesAtStart, 2u);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_GT(spans[1], spans[0]) << "dragging right spreads the fingers";
  EXPECT_LT(spans[2], spans[0]) << "dragging left pinches them";
  EXPECT_EQ(ev().activeTouchCount(), 0u);
}

TEST_F(Input, RealFingersGiveOneTouchEach) {
  std::vector<size_t> moved;
  auto many = EventListenerTouchAllAtOnce::create();
  int began = 0, ended = 0;
  many->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { began += int(t.size()); };
  many->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) { moved.push_back(t.size()); };
  many->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) { ended += int(t.size()); };
  ev().addEventListenerWithSceneGraphPriority(many, scene.get());
  // SDL gives finger positions as fractions of the window, so 0.4 and 0.6 are x 96 and 144 here.
  // Both fingers share a device id and differ in fingerId.
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 77;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  pushAndStep({finger(SDL_FINGERDOWN, 1, 0.4f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.6f, 0.5f),
               finger(SDL_FINGERMOTION, 2, 0.8f, 0.5f), finger(SDL_FINGERUP, 1, 0.4f, 0.5f),
               finger(SDL_FINGERUP, 2, 0.8f, 0.5f)});
  EXPECT_EQ(began, 2);
  // Began and ended are summed, so they may arrive in one call or several. Moves are kept per
  // call: a single 1 means the resting finger was not reported along with the moving one.
  EXPECT_EQ(moved, (std::vector<size_t>{1}));
  EXPECT_EQ(ended, 2);
}

TEST_F(Input, EscapeIsBackAndTheWheelScrolls) {
  std::vector<KeyCode> keys;
  float scrolled = 0;
  auto k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](KeyCode c, Event*) { keys.push_back(c); };
  ev().addEventListenerWithSceneGraphPriority(k, scene.get());
  auto m = EventListenerMouse::create();
  m->onMouseScroll = [&](EventMouse* e) { scrolled += e->getScrollY(); };
  ev().addEventListenerWithSceneGraphPriority(m, scene.get());
  SDL_Event up{};
  up.type = SDL_KEYUP;
  up.key.keysym.sym = SDLK_ESCAPE;
  SDL_Event a = up;
  a.key.keysym.sym = SDLK_a;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  // SDL has a whole and a fractional wheel field; both hold 2, so the expected scroll is the same
  // whichever is read.
  wheel.wheel.preciseY = 2;
  pushAndStep({up, a, wheel});
  EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::A}));
  EXPECT_EQ(scrolled, 2.0f);
}

TEST_F(Input, CustomEventsReachTheirListeners) {
  int background = 0;
  ev().addCustomEventListener(kEventComeToBackground, [&](EventCustom*) { ++background; });
  bool called = false;
  Director::instance().setOnEnterBackground([&] { called = true; });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  pushAndStep({e});
  EXPECT_TRUE(called);
  EXPECT_EQ(background, 1);
  // The director is a singleton and the callback refers to a local variable, so it must be cleared
  // before the test returns.
  Director::instance().setOnEnterBackground(nullptr);
}

// Minimised or unfocused, the game is in the background until it is neither; each change is
// told once, whatever order the desktop sends the window events in.
TEST_F(Input, MinimisedOrUnfocusedIsOneBackground) {
  std::vector<std::string> told;
  Director& d = Director::instance();
  d.setOnEnterBackground([&] { told.push_back("bg"); });
  d.setOnEnterForeground([&] { told.push_back("fg"); });
  auto window = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  // Both reasons for being in the background arrive in one frame, yet one call is expected. Each
  // must then be undone before the foreground call comes.
  pushAndStep({window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MINIMIZED)});
  EXPECT_EQ(told, (std::vector<std::string>{"bg"}));
  pushAndStep({window(SDL_WINDOWEVENT_RESTORED)});
  EXPECT_EQ(told, (std::vector<std::string>{"bg"})) << "restored but still unfocused";
  pushAndStep({window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(told, (std::vector<std::string>{"bg", "fg"}));
  d.setIdleWhenUnfocused(false);
  pushAndStep({window(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_EQ(told.size(), 2u) << "focus ignored when asked";
  // The setting and the focus are put back because the director outlives this test.
  d.setIdleWhenUnfocused(true);
  pushAndStep({window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  d.setOnEnterBackground(nullptr);
  d.setOnEnterForeground(nullptr);
}

// Alt+Enter (like F11) is the window's full-screen key; the scene sees plain Enter only.
TEST_F(Input, AltEnterIsNotEnter) {
  std::vector<KeyCode> keys;
  auto k = EventListenerKeyboard::create();
  k->onKeyPressed = [&](KeyCode c, Event*) { keys.push_back(c); };
  ev().addEventListenerWithSceneGraphPriority(k, scene.get());
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.sym = SDLK_RETURN;
  SDL_Event altEnter = enter;
  altEnter.key.keysym.mod = KMOD_LALT;
  SDL_Event f11 = enter;
  f11.key.keysym.sym = SDLK_F11;
  // If Alt+Enter leaked through, the list would hold two Enters; an F11 that leaked would add an
  // entry of its own.
  pushAndStep({altEnter, f11, enter});
  EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Enter}));
}

namespace {

// Tab walks the shown, enabled buttons in reading order (Shift+Tab back, wrapping round),
// Enter presses the focused one instead of going to the screen, Esc drops the focus.
TEST_F(Input, TabReachesTheButtonsAndEnterPressesTheFocusedOne) {
  std::vector<std::string> pressed;
  auto button = [&](const char* name, float x, float y) {
    RefPtr<ControlButton> b = ControlButton::create(name, "", 12);
    b->setPreferredSize(Size(40, 20));
    b->setPosition(x, y);
    b->setCallback([&pressed, name](Node*, int) { pressed.push_back(name); });
    scene->addChild(b);
    return b;
  };
  // The buttons are created out of reading order, so creation order cannot pass. The top right one
  // is also 2 units higher than the top left one, so such a small difference must still count as
  // the same row.
  RefPtr<ControlButton> bottom = button("bottom", 60, 30);
  RefPtr<ControlButton> right = button("top right", 180, 130);
  RefPtr<ControlButton> left = button("top left", 60, 128);
  RefPtr<ControlButton> off = button("disabled", 120, 80);
  off->setEnabled(false);
  std::vector<KeyCode> reached;
  auto k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](KeyCode c, Event*) { reached.push_back(c); };
  ev().addEventListenerWithSceneGraphPriority(k, scene.get());

  KeyFocus& focus = KeyFocus::instance();
  // KeyFocus is a singleton, so a provider set elsewhere is cleared first.
  focus.setRootProvider(nullptr);
  focus.install();
  auto key = [&](SDL_Keycode sym) {
    SDL_Event down{}, up{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = sym;
    up.type = SDL_KEYUP;
    up.key.keysym.sym = sym;
    // The press and the release go in the same frame. The listener above records releases, so a
    // key used by the focus must have its release held back as well.
    pushAndStep({down, up});
  };
  key(SDLK_TAB);
  EXPECT_EQ(focus.focused(), left.get());
  EXPECT_TRUE(left->isHighlighted());
  key(SDLK_TAB);
  EXPECT_EQ(focus.focused(), right.get());
  key(SDLK_TAB);
  EXPECT_EQ(focus.focused(), bottom.get()) << "the disabled one is skipped";
  key(SDLK_TAB);
  EXPECT_EQ(focus.focused(), left.get()) << "round again";
  EXPECT_FALSE(bottom->isHighlighted());
  // Shift goes in as a key event of its own and stays down across the Tab, whose own modifier
  // field is empty. It is released afterwards, or the later Tab would still go backwards.
  SDL_Event shiftDown{};
  shiftDown.type = SDL_KEYDOWN;
  shiftDown.key.keysym.sym = SDLK_LSHIFT;
  pushAndStep({shiftDown});
  key(SDLK_TAB);
  // The focus was on the first button, so going back wraps round to the last.
  EXPECT_EQ(focus.focused(), bottom.get()) << "Shift+Tab goes back";
  SDL_Event shiftUp = shiftDown;
  shiftUp.type = SDL_KEYUP;
  pushAndStep({shiftUp});
  key(SDLK_RETURN);
  EXPECT_EQ(pressed, (std::vector<std::string>{"bottom"}));
  EXPECT_EQ(focus.focused(), nullptr);
  EXPECT_TRUE(std::find(reached.begin(), reached.end(), KeyCode::Tab) == reached.end());
  EXPECT_TRUE(std::find(reached.begin(), reached.end(), KeyCode::Enter) == reached.end())
      << "the screen did not also hear that Enter";
  key(SDLK_RETURN);
  EXPECT_EQ(reached.back(), KeyCode::Enter) << "without a focus Enter goes to the screen";
  key(SDLK_TAB);
  key(SDLK_ESCAPE);
  EXPECT_EQ(focus.focused(), nullptr);
  // The count is still one: neither the Enter without a focus nor the Esc pressed a button.
  EXPECT_EQ(pressed.size(), 1u);
}

}  // namespace
