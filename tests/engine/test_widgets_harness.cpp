// The test harness: design sizes, tag paths, buttons by callback name, texts, clock, pinch.
#include <cmath>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/control_button.h"
#include "engine/edit_box.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/scroll_view.h"
#include "tests/engine/widgets_test_util.h"

namespace {

using engine::ControlButton;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
namespace harness = widgets_test::harness;

// Checks the helpers that the other widget tests rely on, so that a failure there can be traced to
// the widget or to the helper. The first two tests cover plain calculations, window to design size
// and text to tag list, and need no scene. The rest build small node trees in a fixture and check
// how nodes and buttons are found, which text is read, how time advances, what touches a pinch
// sends and what a screenshot writes.
TEST(DesignSize, FollowsTheWindowAspect) {
  // Windows wider than 3:2 keep the height 640 and grow in width: 1920 x 1080 gives 640 * 1920 /
  // 1080 = 1137.78. Narrower ones keep the width 960 and grow in height: 1024 x 768 gives 960 *
  // 768 / 1024 = 720. The upright 640 x 960 window does not follow this and gets 960 x 640.
  struct Case {
    int w, h;
    float dw, dh;
  } cases[] = {
      {960, 640, 960, 640},   {1138, 640, 1138, 640}, {1920, 1080, 1137.78f, 640},
      {1024, 768, 960, 720},  {640, 960, 960, 640},   {2048, 1536, 960, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Size s = harness::designSizeForWindow(c.w, c.h);
    EXPECT_NEAR(s.width, c.dw, 0.01);
    EXPECT_NEAR(s.height, c.dh, 0.01);
  }
}

TEST(TagPath, Parsing) {
  // An empty path is valid and gives no tags, but an empty part between, before or after slashes
  // is an error. Negative tags are allowed, while spaces, fractions and numbers too large for an
  // int are refused.
  struct Case {
    const char* path;
    bool ok;
    std::vector<int> tags;
  } cases[] = {
      {"", true, {}},           {"0", true, {0}},      {"0/7/1", true, {0, 7, 1}},
      {"-1/3", true, {-1, 3}},  {"0//1", false, {}},   {"/0", false, {}},
      {"0/", false, {}},        {"a", false, {}},      {"1.5", false, {}},
      {"0 /1", false, {}},      {"99999999999", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<int> tags;
    EXPECT_EQ(harness::parseTagPath(c.path, &tags), c.ok);
    // After a failure the list is not checked, so nothing here promises what it then contains.
    if (c.ok) {
      EXPECT_EQ(tags, c.tags);
    }
  }
}

class HarnessTest : public widgets_test::WidgetTest {
 protected:
  // The returned pointer owns nothing. The parent keeps the node alive, so it is valid only while
  // the node stays in the tree.
  Node* add(Node* parent, int tag) {
    RefPtr<Node> n = Node::create();
    parent->addChild(n, 0, tag);
    return n.get();
  }
};

TEST_F(HarnessTest, FindsNodesByTagPath) {
  Node* a = add(scene, 0);
  Node* b = add(a, 7);
  Node* c = add(b, 1);
  Node* other = add(scene, 3);
  // This node has no children, so choosing it instead of b would make "0/7/1" find nothing.
  add(a, 7);  // a second child with the same tag: the first one counts
  EXPECT_EQ(harness::findByTagPath("0/7/1"), c);
  EXPECT_EQ(harness::findByTagPath("0/7"), b);
  EXPECT_EQ(harness::findByTagPath("3"), other);
  EXPECT_EQ(harness::findByTagPath(""), scene.get());
  EXPECT_EQ(harness::findByTagPath("7/1", a), c) << "from a given root";
  // A missing last step, a malformed path and a missing first step all give null, so a caller
  // cannot tell them apart by the result.
  EXPECT_EQ(harness::findByTagPath("0/7/2"), nullptr);
  EXPECT_EQ(harness::findByTagPath("0/x"), nullptr);
  EXPECT_EQ(harness::findByTagPath("5/7/1"), nullptr);

  // Rows of a list are found through the view, as layouts address them.
  RefPtr<engine::ScrollView> list = engine::ScrollView::create(Size(100, 100));
  other->addChild(list, 0, 4);
  // The row is a child of the view's inner container, yet the path below goes straight from the
  // view's tag 4 to the row's tag 9.
  Node* row = add(list->getContainer(), 9);
  EXPECT_EQ(harness::findByTagPath("3/4/9"), row);
}

TEST_F(HarnessTest, FindsButtonsByCallbackName) {
  auto button = [&](Node* parent, const std::string& name, int z) {
    RefPtr<ControlButton> b = ControlButton::create("x", "", 12);
    b->setCallbackName(name);
    parent->addChild(b, z);
    return b.get();
  };
  Node* screen = add(scene, 0);
  ControlButton* back = button(screen, "press_Back", 0);
  ControlButton* load = button(screen, "press_Load", 0);
  EXPECT_EQ(harness::findButton("press_Back"), back);
  EXPECT_EQ(harness::findButton("press_Load"), load);
  EXPECT_EQ(harness::findButton("press_None"), nullptr);

  // A popup over the screen has its own Back button: the one in front is found.
  Node* popup = add(scene, 1);
  // Screen and popup have the same z order, so the popup is in front only because it was added
  // later.
  ControlButton* popupBack = button(popup, "press_Back", 0);
  EXPECT_EQ(harness::findButton("press_Back"), popupBack);
  EXPECT_EQ(harness::findButton("press_Back", screen), back) << "within a given root";
  // Hidden, it gives way to the visible one.
  popup->setVisible(false);
  EXPECT_EQ(harness::findButton("press_Back"), back);
  // With no visible one, a hidden button is still found (and a tap on it refused).
  back->setVisible(false);
  // Both are hidden now, and among hidden buttons the one in front wins again.
  EXPECT_EQ(harness::findButton("press_Back"), popupBack);
  EXPECT_FALSE(harness::tapButton("press_Back"));

  int fired = 0;
  // The button is moved to the middle of the 960 x 640 design area, so the tap has a definite
  // place to land.
  load->setPosition(Vec2(480, 320));
  load->setCallback([&](Node*, int) { ++fired; });
  EXPECT_TRUE(harness::tapButton("press_Load"));
  EXPECT_EQ(fired, 1);
}

TEST_F(HarnessTest, ReadsTextsOfLabelsButtonsAndBoxes) {
  RefPtr<engine::Label> label = engine::Label::create("안녕", "", 20);
  RefPtr<ControlButton> button = ControlButton::create("Go", "", 20);
  button->setTitleForState("Wait", engine::ControlState::Disabled);
  button->setEnabled(false);
  RefPtr<engine::EditBox> box = engine::EditBox::create(Size(100, 30));
  box->setText("Ship");
  std::string text;
  EXPECT_TRUE(harness::readText(label, &text));
  EXPECT_EQ(text, "안녕");
  // The button is disabled, so the text read is the title it shows in that state and not its
  // normal "Go".
  EXPECT_TRUE(harness::readText(button, &text));
  EXPECT_EQ(text, "Wait");
  EXPECT_TRUE(harness::readText(box, &text));
  EXPECT_EQ(text, "Ship");
  RefPtr<Node> plain = Node::create();
  EXPECT_FALSE(harness::readText(plain, &text));
  EXPECT_FALSE(harness::readText(nullptr, &text));
}

TEST_F(HarnessTest, ClockAndFrames) {
  int64_t before = engine::Clock::nowMs();
  harness::advanceClockMs(3600 * 1000);
  // The comparison is "at least", which leaves room for the clock to move on between the two
  // readings.
  EXPECT_GE(engine::Clock::nowMs() - before, 3600 * 1000);
  uint64_t frames = engine::Director::instance().getTotalFrames();
  harness::stepFrames(30);
  EXPECT_EQ(engine::Director::instance().getTotalFrames(), frames + 30);
  EXPECT_FLOAT_EQ(engine::Director::instance().getDeltaTime(), harness::kFrameDt);
}

TEST_F(HarnessTest, PinchSpreadsTwoTouches) {
  std::vector<float> distances;
  auto all = engine::EventListenerTouchAllAtOnce::create();
  auto record = [&](const std::vector<engine::Touch*>& t, engine::Event*) {
    // Calls that carry only one touch are skipped, since a distance needs two.
    if (t.size() == 2) distances.push_back(t[0]->getLocation().distance(t[1]->getLocation()));
  };
  all->onTouchesBegan = record;
  all->onTouchesMoved = record;
  all->onTouchesEnded = record;
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(all,
                                                                                          scene);
  harness::pinch(Vec2(480, 320), 2.0f, 4);
  // This stops the test before front() and back() are used on an empty list.
  ASSERT_GE(distances.size(), 3u);
  EXPECT_FLOAT_EQ(distances.front(), 100);
  EXPECT_FLOAT_EQ(distances.back(), 200);
  // Equal neighbours are allowed, so the final lift may repeat the distance of the last move.
  for (size_t i = 1; i < distances.size(); ++i) EXPECT_GE(distances[i], distances[i - 1]);
}

TEST_F(HarnessTest, ScreenshotWritesAPicture) {
  std::string png = dir / "shot.png";
  ASSERT_TRUE(harness::saveScreenshot(png));
  widgets_test::Picture pic;
  ASSERT_TRUE(pic.load(png));
  EXPECT_EQ(pic.width, 960);
  EXPECT_EQ(pic.height, 640);
  // A missing folder is reported as a failure by the return value.
  EXPECT_FALSE(harness::saveScreenshot(dir / "missing/folder/shot.png"));
}

}  // namespace
