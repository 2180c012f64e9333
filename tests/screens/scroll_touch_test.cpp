// Touches on a scroll view handed on to the screen: only those that begin inside the view while
// it is shown and the screen takes touches.
#include <gtest/gtest.h>

#include <vector>

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/testing.h"
#include "screens/common/game_scene.h"
#include "screens/common/scroll_touch.h"
#include "tests/screens/screen_fixture.h"

namespace {

using engine::Vec2;

// Checks which touches a scroll view's listener passes on to the screen behind it. The fixture
// puts a 200 by 200 view at (100, 100) on a panel, and the panel on a screen that counts the touch
// calls it gets. The tests call the listener's callbacks directly, so they decide which phase
// arrives and need no input dispatch. Every override counts first and then lets the base class
// handle the touch, so a delivered touch shows as a counter one higher.
class CountingScene : public GameScene {
 public:
  static engine::RefPtr<CountingScene> create() {
    engine::RefPtr<CountingScene> s(new CountingScene());
    return s->init() ? s : nullptr;
  }
  void onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event* e) override {
    ++began;
    GameScene::onTouchesBegan(t, e);
  }
  void onTouchesMoved(const std::vector<engine::Touch*>& t, engine::Event* e) override {
    ++moved;
    GameScene::onTouchesMoved(t, e);
  }
  void onTouchesEnded(const std::vector<engine::Touch*>& t, engine::Event* e) override {
    ++ended;
    GameScene::onTouchesEnded(t, e);
  }
  // SetUp makes a new screen for each test, so the counts start from zero there; within a test
  // they only grow, and checks compare against an earlier value.
  int began = 0, moved = 0, ended = 0;
};

class ScrollTouches : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    screen = CountingScene::create();
    ASSERT_NE(screen, nullptr);
    panel = engine::Node::create();
    view = engine::ScrollView::create(engine::Size(200, 200));
    view->setPosition(Vec2(100, 100));
    panel->addChild(view);
    screen->addChild(panel);
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(screen);
    engine::Director::instance().runWithScene(scene);
    engine::testing::stepFrames(1);
    screen->setTouchEnabled(true);
  }

  // Whether a touch beginning at p reaches the screen.
  bool reaches(engine::EventListenerTouchOneByOne* l, Vec2 p) {
    engine::Touch t;
    t.location = t.previousLocation = t.startLocation = p;
    // The event holds the address of the touch on the stack, so both serve this one call only.
    engine::EventTouch e(engine::TouchPhase::Began, {&t});
    const int before = screen->began;
    const bool took = l->onTouchBegan(&t, &e);
    // Compares two answers: the listener's claim and the counter going up by exactly one. A touch
    // claimed but not delivered fails, and so does one delivered without a claim.
    EXPECT_EQ(took, screen->began == before + 1) << "claimed exactly when handed on";
    return took;
  }

  engine::RefPtr<CountingScene> screen;
  engine::RefPtr<engine::Node> panel;
  engine::RefPtr<engine::ScrollView> view;
};

TEST_F(ScrollTouches, OnlyTouchesInsideAShownViewReachTheScreen) {
  struct Case {
    const char* what;
    ScrollTouchVisibility visibility;
    bool viewShown, panelShown, screenTakes;
    Vec2 at;
    bool reaches;
  };
  constexpr auto kView = ScrollTouchVisibility::View;
  constexpr auto kChain = ScrollTouchVisibility::ViewAndParents;
  // The view covers 100 to 300 on both axes, so (150, 150) and (299, 299) lie inside, while x = 90
  // is left of it and y = 310 above it. The two "panel hidden" rows differ only in the visibility
  // mode: View ignores the parent, ViewAndParents does not.
  const Case cases[] = {
      {"inside", kView, true, true, true, {150, 150}, true},
      {"inside, whole chain", kChain, true, true, true, {299, 299}, true},
      {"left of the view", kView, true, true, true, {90, 150}, false},
      {"above the view", kChain, true, true, true, {150, 310}, false},
      {"view hidden", kView, false, true, true, {150, 150}, false},
      {"view hidden, whole chain", kChain, false, true, true, {150, 150}, false},
      {"panel hidden, view alone", kView, true, false, true, {150, 150}, true},
      {"panel hidden, whole chain", kChain, true, false, true, {150, 150}, false},
      {"screen takes no touches", kView, true, true, false, {150, 150}, false},
  };
  // Each case sets all three flags again and ends its own forwarding, so nothing carries over into
  // the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->setVisible(c.viewShown);
    panel->setVisible(c.panelShown);
    screen->setTouchEnabled(c.screenTakes);
    engine::RefPtr<engine::EventListenerTouchOneByOne> l =
        ForwardScrollTouches(screen.get(), view.get(), c.visibility);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(reaches(l.get(), c.at), c.reaches);
    StopForwardingScrollTouches(l);
  }
}

TEST_F(ScrollTouches, MovesAndEndsFollowAndStoppingUnregisters) {
  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  // Counted beforehand because the screen and the view may have listeners of their own; only the
  // difference belongs to the forwarding.
  const size_t before = events.listenerCount();
  engine::RefPtr<engine::EventListenerTouchOneByOne> l =
      ForwardScrollTouches(screen.get(), view.get(), ScrollTouchVisibility::View);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(events.listenerCount(), before + 1);
  EXPECT_FALSE(l->isSwallowTouches()) << "the view keeps its touches";

  ASSERT_TRUE(reaches(l.get(), Vec2(150, 150)));
  engine::Touch t;
  t.location = Vec2(160, 150);
  // The same event serves the end and cancel calls below; the callback invoked decides which
  // screen method runs.
  engine::EventTouch e(engine::TouchPhase::Moved, {&t});
  l->onTouchMoved(&t, &e);
  l->onTouchEnded(&t, &e);
  EXPECT_EQ(screen->moved, 1);
  EXPECT_EQ(screen->ended, 1);

  // Touches are switched off after the begin was accepted, and the later move and end must be held
  // back too, so both counts stay at 1.
  screen->setTouchEnabled(false);
  l->onTouchMoved(&t, &e);
  l->onTouchEnded(&t, &e);
  EXPECT_EQ(screen->moved, 1);
  EXPECT_EQ(screen->ended, 1);

  // The phase is set by hand so that the cancel has something to undo. Screen touches are still
  // off here, and the cancel must reset the state all the same.
  screen->mutableTouchState().touchPhase = TOUCH_BEGAN;
  l->onTouchCancelled(&t, &e);
  EXPECT_EQ(screen->touchState().gesture, GESTURE_NONE);
  EXPECT_EQ(screen->touchState().touchPhase, TOUCH_ENDED);

  StopForwardingScrollTouches(l);
  // The call takes the pointer by reference and empties it, so the caller keeps no handle to an
  // unregistered listener.
  EXPECT_EQ(l, nullptr);
  EXPECT_EQ(events.listenerCount(), before);
  // With either the view or the screen missing, the result is a null listener.
  EXPECT_EQ(ForwardScrollTouches(screen.get(), nullptr, ScrollTouchVisibility::View), nullptr);
  EXPECT_EQ(ForwardScrollTouches(nullptr, view.get(), ScrollTouchVisibility::View), nullptr);
}

}  // namespace
