// The layout reader: node types and properties, tag paths, classes, callbacks tapped through
// the harness, member assignment, relative positions, included layouts.
#include <cmath>

#include "engine/clipping_node.h"
#include "engine/control_button.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/label_digits.h"
#include "engine/layer_color.h"
#include "engine/particle.h"
#include "engine/scale9_sprite.h"
#include "engine/scroll_view.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "tests/layout/layout_test_util.h"

namespace {

using engine::findLayoutNode;
using engine::LayoutReader;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using layout_test::TestScreen;
namespace harness = layout_test::harness;

// One child of the root for each kind of node, tagged 10 to 18, so that the tests can reach them
// by path. Changing a tag or the order of children breaks the paths used below, such as "#0/#2"
// for the third child of the first.
constexpr const char* kSample = R"({
  "version": 1,
  "type": "layer",
  "class": "TestScreen",
  "size": "screen",
  "children": [
    {"type": "node", "tag": 10, "name": "top", "position": [100, 200], "children": [
      {"type": "sprite", "tag": 2, "frame": "w20.png", "anchor": [0, 1], "scale": [2, 3],
       "rotation": 45, "flipX": true},
      {"type": "label", "tag": 3, "assign": "title", "text": "제목", "fontSize": 30,
       "dimensions": [200, 40], "hAlign": "center", "vAlign": "bottom", "color": [255, 0, 0],
       "opacity": 128, "z": 5, "outline": {"color": [0, 0, 0], "width": 2}},
      {"type": "node", "tag": 4, "children": [
        {"type": "digits", "tag": 0, "text": "123", "spacing": -2}
      ]}
    ]},
    {"type": "color", "tag": 11, "assign": "panel", "color": [10, 20, 30, 200],
     "size": [300, 100], "visible": false, "cascadeOpacity": true, "cascadeColor": true},
    {"type": "button", "tag": 12, "callback": "press_Ok", "title": "확인", "background": "w40.png",
     "size": [120, 60], "position": [400, 300], "zoomOnTouch": false,
     "states": {"disabled": {"title": "닫힘"}}},
    {"type": "scroll", "tag": 13, "size": [200, 300], "containerSize": [200, 600],
     "position": [700, 50], "children": [
       {"type": "node", "tag": 1, "position": ["50%", "100%-30"]}
     ]},
    {"type": "edit", "tag": 14, "size": [200, 40], "placeholder": "이름", "maxLength": 12},
    {"type": "clip", "tag": 15, "size": [50, 50], "inverted": true,
     "stencil": {"type": "color", "size": [50, 50]},
     "children": [{"type": "sprite", "tag": 1, "frame": "w10.png"}]},
    {"type": "scale9", "tag": 16, "frame": "w40.png", "size": [300, 80], "insets": [4, 4, 4, 4]},
    {"type": "particles", "tag": 17, "total": 30, "rate": 10, "life": [1, 0.5],
     "blend": "additive", "seed": 7},
    {"type": "skeleton", "tag": 18, "skeleton": "spine/water", "animation": "idle"}
  ]
})";

class ReaderTest : public layout_test::LayoutTest {
 protected:
  // The base fixture must run first, since it starts the headless director and the frames need the
  // texture cache. The sample refers to w10.png, w20.png and w40.png, which exist only in memory.
  void SetUp() override {
    LayoutTest::SetUp();
    addFrames({10, 20, 40});
  }
  // Writes the sample into the temporary folder and loads it with a reader that goes away on
  // return, so the tree has to stand without its reader. ASSERT macros need a void function, so a
  // failure is recorded with EXPECT and each caller checks the root itself.
  RefPtr<Node> loadSample() {
    writeAsset("scenes/Sample.ccbi", kSample);
    LayoutReader reader;
    reader.addLoader("TestScreen", engine::LayoutLoaderFor<TestScreen>::loader());
    RefPtr<Node> root = reader.load("scenes/Sample.ccbi");
    EXPECT_TRUE(root) << reader.lastError();
    return root;
  }
};

// Goes through the sample child by child and compares what each node holds with the JSON. The
// lookups that are followed by a dereference use ASSERT, so a missing node ends the test instead
// of crashing it.
TEST_F(ReaderTest, BuildsEveryNodeTypeWithItsProperties) {
  RefPtr<Node> root = loadSample();
  ASSERT_TRUE(root);
  auto* screen = dynamic_cast<TestScreen*>(root.get());
  ASSERT_NE(screen, nullptr) << "the root is made by the class's loader";
  // 960 by 640 is the size at which the fixture starts the director.
  EXPECT_EQ(root->getContentSize(), Size(960, 640)) << "a root of size \"screen\"";

  Node* top = findLayoutNode(root, "10");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->getName(), "top");
  EXPECT_EQ(top->getPosition(), Vec2(100, 200));

  auto* sprite = findLayoutNode<engine::Sprite>(root, "10/2");
  ASSERT_NE(sprite, nullptr);
  // Compares pointers: the sprite must use the very frame held in the cache, not a copy of it.
  EXPECT_EQ(sprite->getSpriteFrame(), engine::SpriteFrameCache::instance().getSpriteFrameByName("w20.png"));
  EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 1));
  EXPECT_FLOAT_EQ(sprite->getScaleX(), 2);
  EXPECT_FLOAT_EQ(sprite->getScaleY(), 3);
  EXPECT_FLOAT_EQ(sprite->getRotation(), 45);
  EXPECT_TRUE(sprite->isFlippedX());

  auto* label = findLayoutNode<engine::Label>(root, "10/3");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "제목") << "texts are kept as keys; screens translate them";
  EXPECT_FLOAT_EQ(label->getFontSize(), 30);
  EXPECT_EQ(label->getDimensions(), Size(200, 40));
  EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::Center);
  EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::Bottom);
  EXPECT_EQ(label->getColor(), engine::Color3B(255, 0, 0));
  EXPECT_EQ(label->getOpacity(), 128);
  EXPECT_EQ(label->getLocalZOrder(), 5);
  EXPECT_TRUE(label->isOutlineEnabled());
  EXPECT_EQ(screen->title, label) << "assigned to the screen's member";

  auto* digits = findLayoutNode<engine::LabelDigits>(root, "10/4/0");
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(digits->getString(), "123");

  // The colour has four numbers here, 10, 20, 30 and 200; the first three become the colour and
  // the fourth the opacity. The layer is invisible, and path lookup finds it all the same.
  auto* panel = findLayoutNode<engine::LayerColor>(root, "11");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getColor(), engine::Color3B(10, 20, 30));
  EXPECT_EQ(panel->getOpacity(), 200) << "a colour layer's alpha is its opacity";
  EXPECT_EQ(panel->getContentSize(), Size(300, 100));
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(panel->isCascadeOpacityEnabled());
  EXPECT_TRUE(panel->isCascadeColorEnabled());
  EXPECT_EQ(screen->panel, panel);

  auto* button = findLayoutNode<engine::ControlButton>(root, "12");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getCallbackName(), "press_Ok");
  EXPECT_EQ(button->getTitleForState(engine::ControlState::Normal), "확인");
  EXPECT_EQ(button->getTitleForState(engine::ControlState::Disabled), "닫힘");
  EXPECT_EQ(button->getTitleForState(engine::ControlState::Highlighted), "확인") << "falls back to normal";
  EXPECT_EQ(button->getPreferredSize(), Size(120, 60));
  EXPECT_FALSE(button->getZoomOnTouchDown());
  EXPECT_NE(button->getBackgroundForState(engine::ControlState::Normal), nullptr);

  auto* list = findLayoutNode<engine::ScrollView>(root, "13");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getViewSize(), Size(200, 300));
  EXPECT_EQ(list->getContainerSize(), Size(200, 600));
  Node* row = findLayoutNode(root, "13/1");
  ASSERT_NE(row, nullptr) << "a scroll view's children are its rows";
  EXPECT_EQ(row->getParent(), list->getContainer());
  // 50% of the container's width of 200 is 100, and 100%-30 of its height of 600 is 570. Measured
  // against the view, which is 300 high, y would be 270.
  EXPECT_EQ(row->getPosition(), Vec2(100, 570)) << "measured against the container";

  auto* edit = findLayoutNode<engine::EditBox>(root, "14");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->getContentSize(), Size(200, 40));
  EXPECT_EQ(edit->getPlaceHolder(), "이름");
  EXPECT_EQ(edit->getMaxLength(), 12);

  auto* clip = findLayoutNode<engine::ClippingNode>(root, "15");
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->isInverted());
  ASSERT_NE(clip->getStencil(), nullptr);
  EXPECT_EQ(clip->getStencil()->getContentSize(), Size(50, 50));
  // Tag 1 is the clipped child. The stencil is given under its own key and read through
  // getStencil, apart from the children.
  EXPECT_NE(findLayoutNode<engine::Sprite>(root, "15/1"), nullptr);

  auto* nine = findLayoutNode<engine::Scale9Sprite>(root, "16");
  ASSERT_NE(nine, nullptr);
  EXPECT_TRUE(nine->hasPicture());
  EXPECT_EQ(nine->getPreferredSize(), Size(300, 80));
  EXPECT_FLOAT_EQ(nine->getInsetLeft(), 4);

  auto* particles = findLayoutNode<engine::ParticleSystem>(root, "17");
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(particles->getTotalParticles(), 30);
  EXPECT_FLOAT_EQ(particles->getEmissionRate(), 10);
  EXPECT_TRUE(particles->isBlendAdditive());

  // The sample's skeleton is not written by the test, so this part needs HV_ASSETS to point at the
  // repository's assets.
  auto* skeleton = findLayoutNode<engine::SkeletonAnimation>(root, "18");
  ASSERT_NE(skeleton, nullptr) << "the repository's spine/water skeleton";
  ASSERT_NE(skeleton->getCurrent(0), nullptr);
  EXPECT_EQ(skeleton->getCurrent(0)->animation, "idle");

  // A count of one shows that the screen was told a single time, although the layout holds many
  // nested nodes.
  ASSERT_EQ(screen->loadedRoots.size(), 1u);
  EXPECT_EQ(screen->loadedRoots[0], root.get()) << "told once the whole layout stands";
}

TEST_F(ReaderTest, TagPathsFollowTagsAndIndexes) {
  RefPtr<Node> root = loadSample();
  ASSERT_TRUE(root);
  struct Case {
    const char* path;
    const char* expectName;  // "" for a null result
  };
  // Named through getChildByTag, so that the expected node does not depend on the "10/4" path
  // under test.
  findLayoutNode(root, "10")->getChildByTag(4)->setName("four");
  // The empty path is the root itself. "#0/#2" counts from 0 and so means the third child of the
  // first. An empty step, as in "10//4" or after a trailing slash, a step that is neither tag nor
  // index, a bare "#", and an index that is negative or too large all give null.
  const Case cases[] = {
      {"", "<root>"},   {"10", "top"},  {"#0", "top"},    {"#0/#2", "four"}, {"10/4", "four"},
      {"10/9", ""},     {"10//4", ""},  {"10/4/", ""},    {"x", ""},         {"#", ""},
      {"#99", ""},      {"10/#-1", ""},
  };
  root->setName("<root>");
  for (const Case& c : cases) {
    Node* n = findLayoutNode(root, c.path);
    if (*c.expectName) {
      ASSERT_NE(n, nullptr) << c.path;
      EXPECT_EQ(n->getName(), c.expectName) << c.path;
    } else {
      EXPECT_EQ(n, nullptr) << c.path;
    }
  }
}

// Loads a screen with a row inside it and taps the buttons by callback name, then checks whose
// counter moved. Tag 1 is used at two levels, which is no conflict because paths are followed one
// level at a time.
TEST_F(ReaderTest, ButtonsCallTheirOwnersWhenTapped) {
  // A row class inside the screen binds press_Row itself; press_Ok in the row is not the
  // row's, so it goes on to the screen around it.
  struct Row : engine::Node, engine::LayoutOwner {
    static RefPtr<Row> create() {
      RefPtr<Row> r(new Row());
      // The callback is stored in the row itself, so it captures a plain pointer. A captured
      // RefPtr would make the row hold a reference to itself and keep it from being freed.
      r->bindLayoutCallback("press_Row", [p = r.get()](Node*, int) { ++p->taps; });
      return r;
    }
    int taps = 0;
  };
  // The buttons are 100 by 50 and their positions lie at least 200 apart, so no tap on one can
  // land on another.
  writeAsset("scenes/Owners.ccbi", R"({
    "type": "layer", "class": "TestScreen",
    "children": [
      {"type": "button", "tag": 1, "callback": "press_Ok", "title": "OK",
       "size": [100, 50], "position": [200, 200]},
      {"type": "node", "tag": 2, "class": "Row", "children": [
        {"type": "button", "tag": 1, "callback": "press_Row", "title": "Row",
         "size": [100, 50], "position": [500, 200]},
        {"type": "button", "tag": 2, "callback": "press_Other", "title": "Other",
         "size": [100, 50], "position": [500, 400]}
      ]}
    ]})");
  LayoutReader reader;
  reader.addLoader("TestScreen", engine::LayoutLoaderFor<TestScreen>::loader());
  // The lambda converts to RefPtr<Node>, the type the other function loaders here return as well.
  // Row needs a function because its create does the binding.
  reader.addLoader("Row", engine::LayoutNodeLoader::fromFunction([] { return RefPtr<Node>(Row::create()); }));
  RefPtr<Node> root = reader.load("scenes/Owners.ccbi");
  ASSERT_TRUE(root) << reader.lastError();
  // The loaded tree joins the running scene and one frame passes before the first tap.
  scene->addChild(root);
  harness::stepFrames(1);
  auto* screen = static_cast<TestScreen*>(root.get());
  auto* row = dynamic_cast<Row*>(findLayoutNode(root, "2"));
  ASSERT_NE(row, nullptr);

  ASSERT_TRUE(harness::tapButton("press_Ok"));
  EXPECT_EQ(screen->okTaps, 1);
  EXPECT_EQ(screen->lastSender, findLayoutNode(root, "1")) << "the button is the sender";
  ASSERT_TRUE(harness::tapButton("press_Row"));
  ASSERT_TRUE(harness::tapButton("press_Row"));
  EXPECT_EQ(row->taps, 2);
  // Row binds press_Row and nothing else, so this button inside it is answered by the screen.
  ASSERT_TRUE(harness::tapButton("press_Other"));
  EXPECT_EQ(screen->otherTaps, 1);
  // Still one after four taps in all: the row's buttons did not reach the press_Ok callback.
  EXPECT_EQ(screen->okTaps, 1);
  ASSERT_EQ(screen->loadedRoots.size(), 1u);
}

// Nothing in this layout names a class, so neither the callback nor the member has a taker inside
// it. Both must be found in the owner given to the reader.
TEST_F(ReaderTest, ReaderOwnerTakesWhatNoClassOfTheLayoutKnows) {
  writeAsset("scenes/Plain.ccbi", R"({"children": [
      {"type": "button", "callback": "KEY_NEXT", "title": "Next", "size": [80, 40],
       "position": [100, 100]},
      {"type": "label", "assign": "title", "text": "t"}]})");
  // The owner is not part of the loaded tree or the scene. This reference keeps it alive until
  // after the tap, when its callback runs.
  RefPtr<TestScreen> owner = TestScreen::create();
  LayoutReader reader;
  reader.setOwner(owner.get());
  RefPtr<Node> root = reader.load("scenes/Plain.ccbi");
  ASSERT_TRUE(root) << reader.lastError();
  EXPECT_NE(owner->title, nullptr);
  scene->addChild(root);
  harness::stepFrames(1);
  ASSERT_TRUE(harness::tapButton("KEY_NEXT"));
  EXPECT_EQ(owner->nextCalls, 1);
}

TEST_F(ReaderTest, RelativeLengthsFollowTheDesignSize) {
  // Shows the accepted ways to write a relative length: a percentage, a percentage with an offset,
  // with or without spaces, and an object with a fraction. A missing offset counts as 0, so
  // {"fraction": 1} is the full height.
  writeAsset("scenes/Relative.ccbi", R"({
    "type": "layer", "size": "screen",
    "children": [
      {"tag": 1, "position": ["50%", "50%"]},
      {"tag": 2, "position": ["100%-40", "100% - 30"]},
      {"tag": 3, "position": [{"fraction": 0.25, "offset": 10}, {"fraction": 1}]},
      {"tag": 4, "size": ["50%", "25%+8"], "position": [0, 0], "children": [
        {"tag": 1, "position": ["100%", "50%"]}
      ]}
    ]})");
  // Expected results for one design size: centre, topRight and quarter belong to tags 1 to 3, half
  // is the size of tag 4, and inner is the position of its child.
  struct Case {
    Size design;
    Vec2 centre, topRight, quarter, inner;
    Size half;
  };
  // For 960 by 640, topRight is 960-40 and 640-30, quarter is 240+10 and the full 640, and half is
  // 480 by 160+8, or 168. The inner node lies at 100% and 50% of that, 480 and 84. A width of 1138
  // makes the quarter 284.5+10, or 294.5.
  const Case cases[] = {
      {Size(960, 640), Vec2(480, 320), Vec2(920, 610), Vec2(250, 640), Vec2(480, 84), Size(480, 168)},
      {Size(1138, 640), Vec2(569, 320), Vec2(1098, 610), Vec2(294.5f, 640), Vec2(569, 84), Size(569, 168)},
      {Size(960, 720), Vec2(480, 360), Vec2(920, 690), Vec2(250, 720), Vec2(480, 94), Size(480, 188)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.design.width)) + "x" + std::to_string(int(c.design.height)));
    // Set before the load, because lengths are worked out for the size in force when the nodes are
    // built. The document cache is not purged between rounds, so a cached document has to give the
    // new lengths too.
    engine::Director::instance().setDesignResolutionSize(c.design.width, c.design.height);
    LayoutReader reader;
    RefPtr<Node> root = reader.load("scenes/Relative.ccbi");
    ASSERT_TRUE(root) << reader.lastError();
    EXPECT_EQ(root->getContentSize(), c.design);
    EXPECT_EQ(findLayoutNode(root, "1")->getPosition(), c.centre);
    EXPECT_EQ(findLayoutNode(root, "2")->getPosition(), c.topRight);
    EXPECT_EQ(findLayoutNode(root, "3")->getPosition(), c.quarter);
    EXPECT_EQ(findLayoutNode(root, "4")->getContentSize(), c.half);
    EXPECT_EQ(findLayoutNode(root, "4/1")->getPosition(), c.inner) << "relative to its parent";
  }
}

// Includes one file twice, first with its own tag, position and animation and then with nothing
// but the file name. This shows which properties are replaced, which stay, and that the two copies
// share no state.
TEST_F(ReaderTest, IncludedLayoutsTakeTheIncludingNodesProperties) {
  // The file's own values are tag 7, size 100 by 20 and position 5, 5. They show through wherever
  // the including node says nothing.
  writeAsset("scenes/Row.ccbi", R"({
    "type": "node", "tag": 7, "size": [100, 20], "position": [5, 5],
    "sequences": [{"name": "blink", "duration": 0.2}],
    "children": [{"type": "label", "tag": 1, "text": "row",
                  "animations": {"blink": {"visible": [{"time": 0, "value": false}]}}}]})");
  writeAsset("scenes/List.ccbi", R"({
    "sequences": [{"name": "in", "duration": 1}],
    "children": [
      {"type": "layout", "file": "scenes/Row.ccbi", "tag": 3, "position": [40, 60],
       "animations": {"in": {"opacity": [{"time": 0, "value": 0}, {"time": 1, "value": 255}]}}},
      {"type": "layout", "file": "scenes/Row.ccbi"}
    ]})");
  LayoutReader reader;
  RefPtr<Node> root = reader.load("scenes/List.ccbi");
  ASSERT_TRUE(root) << reader.lastError();
  // The file says tag 7 and the include says 3. The size is given in the file alone, so it
  // survives the replaced tag and position.
  Node* first = findLayoutNode(root, "3");
  ASSERT_NE(first, nullptr) << "the including node's tag wins";
  EXPECT_EQ(first->getPosition(), Vec2(40, 60));
  EXPECT_EQ(first->getContentSize(), Size(100, 20)) << "what the include leaves unsaid stays";
  Node* second = findLayoutNode(root, "7");
  ASSERT_NE(second, nullptr) << "an include without a tag keeps the file's";
  EXPECT_EQ(second->getPosition(), Vec2(5, 5));
  EXPECT_NE(findLayoutNode<engine::Label>(root, "3/1"), nullptr);

  // Each root has its own manager: the outer one knows "in", the inner one "blink". The include
  // node's animation on "in" is thus played by the outer manager on the inner root.
  auto* outer = engine::LayoutAnimationManager::of(root);
  auto* inner = engine::LayoutAnimationManager::of(first);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr) << "each file keeps its own sequences";
  EXPECT_TRUE(outer->hasSequence("in"));
  EXPECT_FALSE(outer->hasSequence("blink"));
  EXPECT_TRUE(inner->hasSequence("blink"));
  EXPECT_TRUE(outer->runSequence("in"));
  // The key at time 0 has the value 0. It takes effect in runSequence itself, as no frame is
  // stepped before the check; the same holds for "blink" below.
  EXPECT_EQ(first->getOpacity(), 0) << "the including file animates the included root";
  EXPECT_TRUE(inner->runSequence("blink"));
  EXPECT_FALSE(findLayoutNode(root, "3/1")->isVisible());
  // Only the first copy's manager ran "blink", so the label under the second copy, tag 7, is still
  // visible.
  EXPECT_TRUE(findLayoutNode(root, "7/1")->isVisible()) << "the other copy is its own";
}

TEST_F(ReaderTest, ClassLoadersOfTheReaderComeBeforeTheGlobalOnes) {
  // Carries the number of the loader that made it in its tag. This works because the layout below
  // gives no tag that would replace it.
  struct Marked : engine::Node {
    static RefPtr<Node> make(int mark) {
      RefPtr<Marked> m(new Marked());
      m->setTag(mark);
      return m;
    }
  };
  writeAsset("scenes/Classy.ccbi", R"({"class": "Marked"})");
  auto& global = engine::LayoutLoaderRegistry::global();
  // The global registry outlives this test, so the entry is removed again at the end and cannot
  // answer for "Marked" in a later one.
  global.add("Marked", engine::LayoutNodeLoader::fromFunction([] { return Marked::make(1); }));
  {
    // This reader has no loaders of its own and falls back to the global one, which gives mark 1.
    LayoutReader reader;
    RefPtr<Node> n = reader.load("scenes/Classy.ccbi");
    ASSERT_TRUE(n) << reader.lastError();
    EXPECT_EQ(n->getTag(), 1);
  }
  {
    LayoutReader reader;
    // The global entry is still registered, so mark 2 shows that the reader's own loader is asked
    // first.
    reader.addLoader("Marked", engine::LayoutNodeLoader::fromFunction([] { return Marked::make(2); }));
    RefPtr<Node> n = reader.load("scenes/Classy.ccbi");
    ASSERT_TRUE(n) << reader.lastError();
    EXPECT_EQ(n->getTag(), 2);
  }
  global.remove("Marked");
}

}  // namespace
