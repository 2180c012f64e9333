// ControlButton: taps, releases outside, disabled and hidden buttons, swallowing, states.
#include <functional>
#include <vector>

#include "engine/control_button.h"
#include "engine/event.h"
#include "engine/scale9_sprite.h"
#include "engine/texture.h"
#include "tests/engine/widgets_test_util.h"

namespace {

using engine::ControlButton;
using engine::ControlEvent::TouchUpInside;
using engine::ControlEvent::TouchUpOutside;
using engine::ControlState;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using widgets_test::harness::stepFrames;
using widgets_test::harness::tap;
using widgets_test::harness::touchDown;
using widgets_test::harness::touchMove;
using widgets_test::harness::touchUp;

// Sends simulated touches to buttons in a scene and checks what they report and how they look
// afterwards. The tests share one fixture: addButton places a button in the scene and can count
// its callbacks through an int the test owns, and the touch helpers press, move and lift at given
// points. Most checks come in pairs, the call count on one side and the visible result (scale,
// highlight, title, colour or background) on the other. Points are chosen against the button's
// rectangle, so changing its size or centre means working out the touch points again.
class ButtonTest : public widgets_test::WidgetTest {
 protected:
  // A 100 x 50 button centred on (200, 200).
  RefPtr<ControlButton> addButton(Vec2 centre = Vec2(200, 200), int z = 0, int* fired = nullptr) {
    RefPtr<ControlButton> b = ControlButton::create("OK", "", 20);
    // A fixed size keeps the touch rectangle independent of how wide the title is drawn. Around
    // (200, 200) it spans x 150 to 250 and y 175 to 225.
    b->setPreferredSize(Size(100, 50));
    b->setPosition(centre);
    // The counter is captured as a pointer, so the test's int must still exist whenever the button
    // can fire. The callback also asserts the event, so a release outside that reached it would
    // fail the test rather than merely add to the count.
    if (fired) b->setCallback([fired](engine::Node*, int event) {
      EXPECT_EQ(event, TouchUpInside);
      ++*fired;
    });
    scene->addChild(b, z);
    return b;
  }
};

TEST_F(ButtonTest, TapFiresOnceOnTouchUpInside) {
  int fired = 0;
  RefPtr<ControlButton> b = addButton(Vec2(200, 200), 0, &fired);
  // Press and release are at slightly different points, both inside the rectangle, so a small slip
  // of the finger still counts as a tap.
  touchDown(Vec2(210, 205));
  EXPECT_EQ(fired, 0) << "nothing fires on touch-down";
  EXPECT_TRUE(b->isHighlighted());
  EXPECT_EQ(b->getState(), ControlState::Highlighted);
  EXPECT_FLOAT_EQ(b->getScale(), ControlButton::kDefaultZoomScale) << "held buttons grow";
  stepFrames(3);
  touchUp(Vec2(212, 204));
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(b->isHighlighted());
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f) << "released buttons return to their size";
  // Extra frames after the release would reveal a second call that was queued rather than made at
  // once.
  stepFrames(2);
  EXPECT_EQ(fired, 1) << "one tap, one call";
  tap(Vec2(200, 200));
  EXPECT_EQ(fired, 2);
}

// Each path starts on the button; where the finger lifts decides.
TEST_F(ButtonTest, ReleasePositionDecides) {
  // The moves are the points visited between press and lift, and may be empty. The last two
  // numbers are how often each event is expected, so each row has exactly one of them at 1.
  struct Case {
    const char* name;
    std::vector<Vec2> moves;
    Vec2 up;
    int upInside, upOutside;
  } cases[] = {
      {"stay", {}, Vec2(200, 200), 1, 0},
      {"leave", {Vec2(400, 400)}, Vec2(400, 400), 0, 1},
      {"leave and return", {Vec2(400, 400), Vec2(205, 195)}, Vec2(205, 195), 1, 0},
      {"just past the edge", {}, Vec2(251, 200), 0, 1},
      {"on the edge", {}, Vec2(250, 225), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fired = 0, inside = 0, outside = 0;
    RefPtr<ControlButton> b = addButton(Vec2(200, 200), 0, &fired);
    b->setZoomOnTouchDown(false);  // keep the edge where the case expects it
    // One handler is registered for both events and tells them apart by bit. It runs beside the
    // callback from addButton, which is expected to hear only the inside release.
    b->addEventHandler(TouchUpInside | TouchUpOutside, [&](engine::Node*, int e) {
      if (e & TouchUpInside) ++inside;
      if (e & TouchUpOutside) ++outside;
    });
    touchDown(Vec2(200, 200));
    for (Vec2 m : c.moves) {
      touchMove(m);
      stepFrames(1);
    }
    // In the edge rows no move comes first, so the lift point alone decides. With the right edge
    // at 250, x 251 is outside, while the corner (250, 225) still counts as inside.
    touchUp(c.up);
    EXPECT_EQ(fired, c.upInside);
    EXPECT_EQ(inside, c.upInside);
    EXPECT_EQ(outside, c.upOutside);
    EXPECT_FALSE(b->isPushed());
    // Each row adds its own button at the same place. Leaving the old one there would put two
    // buttons under the next row's touch.
    b->removeFromParent();
  }
}

TEST_F(ButtonTest, DragOutsideDropsTheHighlight) {
  RefPtr<ControlButton> b = addButton();
  touchDown(Vec2(200, 200));
  touchMove(Vec2(400, 200));
  EXPECT_FALSE(b->isHighlighted());
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  // No new press happens here. The button goes on following a touch that has left it, so coming
  // back restores the highlight.
  touchMove(Vec2(200, 200));
  EXPECT_TRUE(b->isHighlighted());
  touchUp(Vec2(200, 200));
}

TEST_F(ButtonTest, UnavailableButtonsIgnoreTaps) {
  struct Case {
    const char* name;
    std::function<void(ControlButton*)> makeUnavailable;
  } cases[] = {
      {"disabled", [](ControlButton* b) { b->setEnabled(false); }},
      {"hidden", [](ControlButton* b) { b->setVisible(false); }},
      {"parent hidden", [](ControlButton* b) { b->getParent()->setVisible(false); }},
      {"paused", [](ControlButton* b) { b->pause(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The button gets a parent of its own so that the "parent hidden" row can hide that parent and
    // leave the scene visible.
    RefPtr<engine::Node> holder = engine::Node::create();
    scene->addChild(holder);
    int fired = 0;
    RefPtr<ControlButton> b = ControlButton::create("OK", "", 20);
    b->setPreferredSize(Size(100, 50));
    b->setPosition(Vec2(200, 200));
    b->setCallback([&](engine::Node*, int) { ++fired; });
    holder->addChild(b);
    // This must come after addChild, because one row reaches the parent through getParent().
    c.makeUnavailable(b.get());
    tap(Vec2(200, 200));
    EXPECT_EQ(fired, 0);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    holder->removeFromParent();
  }
}

TEST_F(ButtonTest, DisabledWhileHeldDoesNotFire) {
  int fired = 0;
  RefPtr<ControlButton> b = addButton(Vec2(200, 200), 0, &fired);
  touchDown(Vec2(200, 200));
  // Disabling in the middle of a touch takes effect at once: state and scale are checked before
  // the finger lifts. The lift that follows belongs to a press made while enabled and must still
  // not fire.
  b->setEnabled(false);
  EXPECT_EQ(b->getState(), ControlState::Disabled);
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  touchUp(Vec2(200, 200));
  EXPECT_EQ(fired, 0);
  // A fresh tap after enabling shows that the abandoned touch left nothing behind that blocks the
  // next one.
  b->setEnabled(true);
  tap(Vec2(200, 200));
  EXPECT_EQ(fired, 1);
}

TEST_F(ButtonTest, TopButtonSwallowsTheTouch) {
  int bottom = 0, top = 0, behind = 0;
  addButton(Vec2(200, 200), 0, &bottom);
  // The upper button covers x 170 to 270 and y 185 to 235. The two overlap at (210, 205), while
  // (160, 185) is left of 170 and so hits only the lower one.
  RefPtr<ControlButton> over = addButton(Vec2(220, 210), 1, &top);
  // The screen's own gesture listener hears only what no widget swallowed.
  auto all = engine::EventListenerTouchAllAtOnce::create();
  all->onTouchesBegan = [&](const std::vector<engine::Touch*>&, engine::Event*) { ++behind; };
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(all,
                                                                                          scene);
  tap(Vec2(210, 205));  // where both buttons are
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 0);
  EXPECT_EQ(behind, 0);

  tap(Vec2(160, 185));  // only the lower button
  EXPECT_EQ(bottom, 1);
  tap(Vec2(600, 500));  // no button
  // The count is 1 and not 2 because the lower button swallowed the tap before this one.
  EXPECT_EQ(behind, 1);

  over->setVisible(false);  // a hidden button lets the touch through
  tap(Vec2(210, 205));
  EXPECT_EQ(bottom, 2);
  EXPECT_EQ(top, 1);

  over->setVisible(true);
  over->setSwallowTouches(false);  // both hear it when the top one lets go
  tap(Vec2(210, 205));
  EXPECT_EQ(top, 2);
  EXPECT_EQ(bottom, 3);
}

TEST_F(ButtonTest, CallbackMayRemoveTheButton) {
  int fired = 0;
  RefPtr<ControlButton> b = addButton(Vec2(200, 200), 0, &fired);
  ControlButton* raw = b.get();
  // This replaces the callback set by addButton. If both stayed, one tap would count 2 instead of
  // 1.
  raw->setCallback([&fired](engine::Node* sender, int) {
    ++fired;
    sender->removeFromParent();
  });
  b = nullptr;  // the scene holds the only reference now
  // The callback removes the button while its own touch is being handled. Afterwards raw may point
  // to a destroyed object, so the checks below use only the scene and the counter.
  tap(Vec2(200, 200));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  tap(Vec2(200, 200));
  EXPECT_EQ(fired, 1);
}

TEST_F(ButtonTest, StatesFallBackToNormal) {
  RefPtr<ControlButton> b = addButton();
  b->setTitleForState("Buy", ControlState::Normal);
  b->setTitleForState("Sold out", ControlState::Disabled);
  b->setTitleColorForState(engine::Color3B(10, 20, 30), ControlState::Normal);
  EXPECT_EQ(b->getTitleForState(ControlState::Highlighted), "Buy");
  EXPECT_EQ(b->getTitleForState(ControlState::Selected), "Buy");
  // Disabled has its own title but no colour of its own. Each property falls back separately, so
  // the colour still comes from Normal.
  EXPECT_EQ(b->getTitleColorForState(ControlState::Disabled), engine::Color3B(10, 20, 30));
  EXPECT_EQ(b->getTitleLabel()->getString(), "Buy");
  b->setEnabled(false);
  // The label follows the state at once, with no frame stepped in between.
  EXPECT_EQ(b->getTitleLabel()->getString(), "Sold out");
  EXPECT_EQ(b->getCurrentTitle(), "Sold out");
  b->setEnabled(true);
  b->setSelected(true);
  EXPECT_EQ(b->getState(), ControlState::Selected);
  EXPECT_EQ(b->getTitleLabel()->getString(), "Buy");
}

TEST_F(ButtonTest, BackgroundsFollowStateAndSize) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  RefPtr<engine::Texture2D> tex = engine::Texture2D::createFromSurface(s);
  // Both sprites share one texture but are separate nodes, so each can be shown, hidden and
  // resized without the other.
  auto normal = engine::Scale9Sprite::createWithTexture(tex);
  auto pressed = engine::Scale9Sprite::createWithTexture(tex);
  RefPtr<ControlButton> b = ControlButton::create(normal, "", "", 20);
  b->setBackgroundForState(pressed, ControlState::Highlighted);
  scene->addChild(b);
  EXPECT_EQ(b->getContentSize(), Size(30, 30)) << "sized by its background";
  b->setPreferredSize(Size(180, 60));
  EXPECT_EQ(normal->getContentSize(), Size(180, 60)) << "nine-slice backgrounds stretch";
  // The hidden background is resized too. Otherwise the first press would show it at the old 30 x
  // 30.
  EXPECT_EQ(pressed->getContentSize(), Size(180, 60));
  EXPECT_TRUE(normal->isVisible());
  EXPECT_FALSE(pressed->isVisible());
  b->setPosition(Vec2(300, 300));
  touchDown(Vec2(300, 300));
  EXPECT_FALSE(normal->isVisible());
  EXPECT_TRUE(pressed->isVisible());
  touchUp(Vec2(300, 300));
  EXPECT_TRUE(normal->isVisible());
  EXPECT_EQ(b->getBackgroundForState(ControlState::Disabled), normal.get());
}

TEST_F(ButtonTest, DarkenInsteadOfZoom) {
  RefPtr<ControlButton> b = addButton();
  // Zoom is switched off so that the tint is the only change a press makes, and the scale has to
  // stay at 1.
  b->setZoomOnTouchDown(false);
  b->setDarkenOnTouchDown(true);
  touchDown(Vec2(200, 200));
  EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
  EXPECT_EQ(b->getColor(), engine::Color3B(180, 180, 180));
  touchUp(Vec2(200, 200));
  EXPECT_EQ(b->getColor(), engine::Color3B::WHITE);
}

}  // namespace
