// ScrollView: offset range, dragging with and without bounce, inertia, the wheel, clipping and
// buttons inside a scrolled list.
#include <cmath>
#include <string>

#include "engine/control_button.h"
#include "engine/layer_color.h"
#include "engine/scroll_view.h"
#include "tests/engine/widgets_test_util.h"

namespace {

using engine::ControlButton;
using engine::RefPtr;
using engine::ScrollDirection;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;
namespace harness = widgets_test::harness;

class ScrollViewTest : public widgets_test::WidgetTest {
 protected:
  // A 300 x 400 view at (100, 100) over a 1200 high container, showing its top.
  RefPtr<ScrollView> addList(float containerHeight = 1200) {
    RefPtr<ScrollView> v = ScrollView::create(Size(300, 400));
    v->setPosition(Vec2(100, 100));
    v->setContainerSize(Size(300, containerHeight));
    v->setContentOffset(v->minContainerOffset());
    scene->addChild(v);
    return v;
  }
  // Rows of 60 units as buttons tagged 0.. from the top; taps are counted per row.
  void addRows(ScrollView* v, int count) {
    taps.assign(size_t(count), 0);
    float h = v->getContainerSize().height;
    for (int i = 0; i < count; ++i) {
      RefPtr<ControlButton> row = ControlButton::create("Row " + std::to_string(i), "", 18);
      row->setPreferredSize(Size(280, 56));
      row->setPosition(Vec2(150, h - 30 - 60 * float(i)));
      row->setCallback([this, i](engine::Node*, int) { ++taps[size_t(i)]; });
      v->getContainer()->addChild(row, 0, i);
    }
  }
  // Design-space centre of row i as the list shows it now.
  Vec2 rowCentre(ScrollView* v, int i) {
    return harness::nodeCentre(v->getContainer()->getChildByTag(i));
  }
  int totalTaps() const {
    int n = 0;
    for (int t : taps) n += t;
    return n;
  }
  std::vector<int> taps;
};

TEST_F(ScrollViewTest, OffsetRange) {
  struct Case {
    const char* name;
    ScrollDirection dir;
    Size container;
    Vec2 min, max;
  } cases[] = {
      {"tall list", ScrollDirection::Vertical, Size(300, 1200), Vec2(0, -800), Vec2(0, 0)},
      {"short list sits at the top", ScrollDirection::Vertical, Size(300, 100), Vec2(0, 300),
       Vec2(0, 300)},
      {"exact fit", ScrollDirection::Vertical, Size(300, 400), Vec2(0, 0), Vec2(0, 0)},
      {"wide strip", ScrollDirection::Horizontal, Size(900, 400), Vec2(-600, 0), Vec2(0, 0)},
      {"narrow strip sits at the left", ScrollDirection::Horizontal, Size(100, 400), Vec2(0, 0),
       Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefPtr<ScrollView> v = ScrollView::create(Size(300, 400));
    v->setDirection(c.dir);
    v->setContainerSize(c.container);
    EXPECT_EQ(v->minContainerOffset(), c.min);
    EXPECT_EQ(v->maxContainerOffset(), c.max);
    EXPECT_EQ(v->clampOffset(Vec2(5000, 5000)), c.max);
    EXPECT_EQ(v->clampOffset(Vec2(-5000, -5000)), c.min);
  }
}

TEST_F(ScrollViewTest, SmallMovesDoNotScroll) {
  RefPtr<ScrollView> v = addList();
  Vec2 start = v->getContentOffset();
  harness::touchDown(Vec2(250, 300));
  harness::touchMove(Vec2(250, 308));
  harness::stepFrames(1);
  EXPECT_EQ(v->getContentOffset(), start) << "within the tap distance";
  EXPECT_FALSE(v->isTouchMoved());
  harness::touchMove(Vec2(250, 330));
  EXPECT_TRUE(v->isTouchMoved());
  EXPECT_FLOAT_EQ(v->getContentOffset().y, start.y + 30) << "then it follows the finger exactly";
  harness::touchMove(Vec2(260, 350));
  EXPECT_FLOAT_EQ(v->getContentOffset().y, start.y + 50);
  EXPECT_FLOAT_EQ(v->getContentOffset().x, 0) << "a vertical list ignores sideways movement";
  harness::touchUp(Vec2(260, 350));
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewAreNotClaimed) {
  RefPtr<ScrollView> v = addList();
  Vec2 start = v->getContentOffset();
  harness::drag(Vec2(50, 300), Vec2(50, 500));  // left of the view
  EXPECT_EQ(v->getContentOffset(), start);
  v->setVisible(false);
  harness::drag(Vec2(250, 300), Vec2(250, 500));
  EXPECT_EQ(v->getContentOffset(), start);
}

TEST_F(ScrollViewTest, WithoutBounceDraggingStopsAtTheEnds) {
  RefPtr<ScrollView> v = addList();
  v->setBounceable(false);
  // Pull down at the top: nothing above to show.
  harness::touchDown(Vec2(250, 300));
  harness::touchMove(Vec2(250, 150));
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800);
  // Push far up: stops at the bottom end.
  for (int y = 160; y <= 1300; y += 60) {
    harness::touchMove(Vec2(250, float(y)));
    EXPECT_LE(v->getContentOffset().y, 0);
  }
  EXPECT_FLOAT_EQ(v->getContentOffset().y, 0);
  harness::touchUp(Vec2(250, 1300));
  harness::stepFrames(30);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, 0);
}

TEST_F(ScrollViewTest, BounceResistsAndSpringsBack) {
  RefPtr<ScrollView> v = addList();
  harness::touchDown(Vec2(250, 300));
  harness::touchMove(Vec2(250, 400));  // up 100: further down the list
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -700);
  harness::touchMove(Vec2(250, 200));
  harness::touchMove(Vec2(250, 100));  // down 300: the last 200 pull past the top
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -900) << "past the end the content moves at half speed";
  // Hold still so the release has no speed, then let go.
  harness::stepFrames(5);
  harness::touchUp(Vec2(250, 100));
  harness::stepFrames(1);
  EXPECT_TRUE(v->isScrolling());
  harness::stepFrames(15);
  EXPECT_FALSE(v->isScrolling());
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800) << "back exactly at the top";
}

TEST_F(ScrollViewTest, FlingCoastsAndStopsInRange) {
  RefPtr<ScrollView> v = addList(3000);
  harness::drag(Vec2(250, 150), Vec2(250, 450), 5);  // quick upward flick
  float released = v->getContentOffset().y;
  EXPECT_TRUE(v->isScrolling());
  harness::stepFrames(10);
  EXPECT_GT(v->getContentOffset().y, released) << "keeps going after the finger lifts";
  harness::stepFrames(300);
  EXPECT_FALSE(v->isScrolling());
  Vec2 end = v->getContentOffset();
  EXPECT_EQ(v->clampOffset(end), end);
  // A touch catches a coasting list.
  harness::drag(Vec2(250, 150), Vec2(250, 450), 5);
  harness::touchDown(Vec2(250, 300));
  harness::stepFrames(1);
  float caught = v->getContentOffset().y;
  harness::stepFrames(10);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, caught);
  harness::touchUp(Vec2(250, 300));
}

TEST_F(ScrollViewTest, WheelScrollsTheViewUnderThePointer) {
  RefPtr<ScrollView> v = addList();
  float step = v->getWheelStep();
  harness::wheel(Vec2(250, 300), -2);  // towards the user: further down the list
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800 + 2 * step);
  harness::wheel(Vec2(250, 300), 1);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800 + step);
  harness::wheel(Vec2(250, 300), 10);  // clamps at the top
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800);
  harness::wheel(Vec2(250, 300), -100);  // and at the bottom
  EXPECT_FLOAT_EQ(v->getContentOffset().y, 0);
  harness::wheel(Vec2(600, 300), 3);  // pointer elsewhere
  EXPECT_FLOAT_EQ(v->getContentOffset().y, 0);
}

// The keys scroll the list under the pointer: arrows by a wheel step, pages by most of the view;
// a list the pointer is not over hears nothing.
TEST_F(ScrollViewTest, KeysScrollTheListUnderThePointer) {
  RefPtr<ScrollView> v = addList();
  const float step = v->getWheelStep();
  const float page = v->getViewSize().height * 0.9f;
  harness::wheel(Vec2(250, 300), 0);  // the pointer comes over the list
  struct Case {
    engine::KeyCode key;
    float offset;
  } cases[] = {
      {engine::KeyCode::Down, -800 + step},
      {engine::KeyCode::Down, -800 + 2 * step},
      {engine::KeyCode::Up, -800 + step},
      {engine::KeyCode::PageDown, -800 + step + page},
      {engine::KeyCode::PageUp, -800 + step},
      {engine::KeyCode::PageUp, -800},  // clamped at the top
  };
  for (const Case& c : cases) {
    harness::pressKey(c.key);
    EXPECT_FLOAT_EQ(v->getContentOffset().y, c.offset) << int(c.key);
  }
  harness::wheel(Vec2(600, 300), 0);  // the pointer leaves the list
  harness::pressKey(engine::KeyCode::Down);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800);
}

TEST_F(ScrollViewTest, TapOnARowOfAScrolledList) {
  RefPtr<ScrollView> v = addList();
  addRows(v, 20);
  // Scroll so that rows 7.. are on top, then tap the row under the finger.
  v->setContentOffset(Vec2(0, -800 + 7 * 60));
  harness::stepFrames(1);
  Vec2 p = rowCentre(v, 8);
  ASSERT_TRUE(v->containsWorldPoint(p));
  harness::tap(p);
  EXPECT_EQ(taps[8], 1);
  EXPECT_EQ(totalTaps(), 1);

  // A little wobble still counts as a tap.
  harness::touchDown(p);
  harness::touchMove(p + Vec2(3, 6));
  harness::stepFrames(1);
  harness::touchUp(p + Vec2(3, 6));
  EXPECT_EQ(taps[8], 2);

  // A row scrolled out of the view lies under the clip: a tap there hits nothing.
  Vec2 hidden = rowCentre(v, 2);
  ASSERT_FALSE(v->containsWorldPoint(hidden));
  harness::tap(hidden);
  EXPECT_EQ(taps[2], 0);
  EXPECT_EQ(totalTaps(), 2);
}

TEST_F(ScrollViewTest, DragStartingOnARowScrolls) {
  RefPtr<ScrollView> v = addList();
  addRows(v, 20);
  Vec2 p = rowCentre(v, 1);
  auto* row = static_cast<ControlButton*>(v->getContainer()->getChildByTag(1));
  harness::touchDown(p);
  EXPECT_TRUE(row->isHighlighted());
  harness::touchMove(p + Vec2(0, 40));
  harness::stepFrames(1);
  EXPECT_FALSE(row->isHighlighted()) << "the press is given up once the list moves";
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -760);
  harness::touchMove(p + Vec2(0, 100));
  harness::touchUp(p + Vec2(0, 100));
  EXPECT_EQ(totalTaps(), 0);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -700);
  EXPECT_FALSE(v->isDragging());
  // The same through the harness, starting on a row: the list moves, no row fires.
  harness::stepFrames(90);  // let the release coast out
  ASSERT_FALSE(v->isScrolling());
  v->setContentOffset(Vec2(0, -800));
  float rest = v->getContentOffset().y;
  engine::Node* visible = v->getContainer()->getChildByTag(3);
  ASSERT_TRUE(v->containsWorldPoint(harness::nodeCentre(visible)));
  EXPECT_TRUE(harness::dragNode(visible, Vec2(0, 60), 6));
  EXPECT_GE(v->getContentOffset().y, rest + 60);
  EXPECT_EQ(totalTaps(), 0);
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesExactly) {
  RefPtr<ScrollView> v = addList();
  int scrolls = 0;
  v->setOnScroll([&](ScrollView*) { ++scrolls; });
  v->setContentOffset(Vec2(0, -200), true);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800);
  harness::stepFrames(2);
  float mid = v->getContentOffset().y;
  EXPECT_GT(mid, -800);
  EXPECT_LT(mid, -200);
  harness::stepFrames(10);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -200);
  EXPECT_FALSE(v->isScrolling());
  EXPECT_GE(scrolls, 3);
}

// Screens take lists out and put them back (cleanup stops timers and listeners).
TEST_F(ScrollViewTest, WorksAgainAfterRemovalAndReAdding) {
  RefPtr<ScrollView> v = addList();
  addRows(v, 20);
  v->removeFromParent();
  scene->addChild(v);
  harness::wheel(Vec2(250, 300), -1);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -800 + v->getWheelStep());
  v->setContentOffset(Vec2(0, -300), true);
  harness::stepFrames(10);
  EXPECT_FLOAT_EQ(v->getContentOffset().y, -300);
  harness::tap(rowCentre(v, 10));
  EXPECT_EQ(taps[10], 1);
}

TEST_F(ScrollViewTest, ChildrenAreClippedToTheView) {
  engine::Director::instance().setClearColor(engine::Color4B(0, 0, 0, 255));
  RefPtr<ScrollView> v = addList();
  // A red block covering the whole container: only the view's part may show.
  v->getContainer()->addChild(
      engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 300, 1200));
  harness::stepFrames(1);
  std::string png = dir / "clip.png";
  ASSERT_TRUE(harness::saveScreenshot(png));
  widgets_test::Picture pic;
  ASSERT_TRUE(pic.load(png));
  EXPECT_TRUE(widgets_test::near(pic.at(250, 300), engine::Color3B(255, 0, 0)))
      << widgets_test::describe(pic.at(250, 300));
  EXPECT_TRUE(widgets_test::near(pic.at(250, 520), engine::Color3B(0, 0, 0)))
      << "above the view: " << widgets_test::describe(pic.at(250, 520));
  EXPECT_TRUE(widgets_test::near(pic.at(250, 80), engine::Color3B(0, 0, 0)))
      << "below the view: " << widgets_test::describe(pic.at(250, 80));
  v->setClippingToBounds(false);
  ASSERT_TRUE(harness::saveScreenshot(png));
  ASSERT_TRUE(pic.load(png));
  EXPECT_TRUE(widgets_test::near(pic.at(250, 80), engine::Color3B(255, 0, 0)));
}

}  // namespace
