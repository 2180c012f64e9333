// Scripted play: the parser accepts every command and names the line of a bad one; the runner
// drives the harness and stops at the first failing command.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/clock.h"
#include "engine/control_button.h"
#include "engine/edit_box.h"
#include "engine/label.h"
#include "engine/script.h"
#include "tests/engine/widgets_test_util.h"

namespace {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::testing::Script;
using engine::testing::ScriptCommand;
namespace harness = widgets_test::harness;
using K = ScriptCommand::Kind;

// The script has 17 lines; the comment and the blank line produce nothing, which leaves the 15
// commands indexed below in script order. Indentation, trailing spaces and a carriage return
// around a command are tolerated, as the tap line shows.
TEST(ScriptParse, EveryCommand) {
  Script s;
  ASSERT_TRUE(s.parse(
      "# a comment\n"
      "\n"
      "frames 30\n"
      "  tap 480 320  \r\n"
      "tap-node 0/7/1\n"
      "tap-button press_Back\n"
      "drag 10 20 30 40\n"
      "drag 10 20 30.5 -40 5\n"
      "pinch 480 320 1.5\n"
      "type 안녕 Harbour\\n!\n"
      "back\n"
      "wheel 100 200 -3\n"
      "clock +3600\n"
      "clock -1.5\n"
      "expect-label 0/3 Taps: 1\n"
      "expect-label 0/4\n"
      "screenshot out/demo shot.png\n"))
      << s.error();
  const auto& c = s.commands();
  ASSERT_EQ(c.size(), 15u);
  EXPECT_EQ(c[0].kind, K::Frames);
  EXPECT_EQ(c[0].frames, 30);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, K::Tap);
  EXPECT_FLOAT_EQ(c[1].args[0], 480);
  EXPECT_FLOAT_EQ(c[1].args[1], 320);
  EXPECT_EQ(c[2].kind, K::TapNode);
  EXPECT_EQ(c[2].text, "0/7/1");
  EXPECT_EQ(c[3].kind, K::TapButton);
  EXPECT_EQ(c[3].text, "press_Back");
  EXPECT_EQ(c[4].kind, K::Drag);
  EXPECT_EQ(c[4].frames, 10) << "default drag length";
  EXPECT_EQ(c[5].frames, 5);
  // Coordinates may be fractional or negative; the optional fifth number replaces the default of
  // 10 frames.
  EXPECT_FLOAT_EQ(c[5].args[2], 30.5f);
  EXPECT_FLOAT_EQ(c[5].args[3], -40);
  EXPECT_EQ(c[6].kind, K::Pinch);
  EXPECT_FLOAT_EQ(c[6].args[2], 1.5f);
  EXPECT_EQ(c[7].kind, K::Type);
  // The script itself holds a backslash followed by n, which the parser turns into a real newline.
  // Spaces inside the text survive.
  EXPECT_EQ(c[7].text, "안녕 Harbour\n!");
  EXPECT_EQ(c[8].kind, K::Back);
  EXPECT_EQ(c[9].kind, K::Wheel);
  EXPECT_FLOAT_EQ(c[9].args[2], -3);
  EXPECT_EQ(c[10].kind, K::Clock);
  // Clock arguments are signed seconds stored as milliseconds: +3600 becomes 3600000 and -1.5
  // becomes -1500.
  EXPECT_EQ(c[10].clockMs, 3600000);
  EXPECT_EQ(c[11].clockMs, -1500);
  EXPECT_EQ(c[12].kind, K::ExpectLabel);
  EXPECT_EQ(c[12].path, "0/3");
  EXPECT_EQ(c[12].text, "Taps: 1");
  EXPECT_EQ(c[13].text, "") << "an empty label";
  EXPECT_EQ(c[14].kind, K::Screenshot);
  // The file name runs to the end of the line, so it may contain a space.
  EXPECT_EQ(c[14].text, "out/demo shot.png");
  EXPECT_EQ(c[14].line, 17);
}

TEST(ScriptParse, BadLineNamesItsNumber) {
  struct Case {
    const char* script;
    int line;
    const char* says;
  } cases[] = {
      {"frames 1\nfly 3\n", 2, "unknown command 'fly'"},
      {"frames\n", 1, "frames N"},
      {"frames -1\n", 1, "frames N"},
      {"frames 2000000\n", 1, "frames N"},
      {"frames 1.5\n", 1, "frames N"},
      {"\n\ntap 1\n", 3, "tap X Y"},
      {"tap 1 2 3\n", 1, "tap X Y"},
      {"tap x 2\n", 1, "not a number"},
      {"tap nan 2\n", 1, "not a number"},
      {"tap 1e9 2\n", 1, "not a number"},
      {"tap-node 0/a\n", 1, "tap-node"},
      {"tap-node\n", 1, "tap-node"},
      {"tap-button\n", 1, "tap-button"},
      {"drag 1 2 3\n", 1, "drag"},
      {"drag 1 2 3 4 0\n", 1, "drag frames"},
      {"pinch 1 2 0\n", 1, "pinch scale"},
      {"type\n", 1, "type TEXT"},
      {"back now\n", 1, "usage: back"},
      {"wheel 1 2\n", 1, "wheel"},
      {"clock soon\n", 1, "clock"},
      {"clock +1e12\n", 1, "clock"},
      {"expect-label\n", 1, "expect-label"},
      {"expect-label 0//1 x\n", 1, "expect-label"},
      {"expect-above 0/3\n", 1, "expect-above"},
      {"expect-above 0/3 1,0x\n", 1, "expect-above"},
      {"screenshot\n", 1, "screenshot FILE"},
      {"# fine\nframes 1\n   \ntap 1 2\nTAP 1 2\n", 5, "unknown command 'TAP'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Script s;
    // A good script goes in first, so the emptiness check below also proves that a failed parse
    // drops the commands of the previous one.
    ASSERT_TRUE(s.parse("frames 1\n"));
    EXPECT_FALSE(s.parse(c.script, "play.txt"));
    EXPECT_NE(s.error().find("play.txt:" + std::to_string(c.line) + ": "), std::string::npos)
        << s.error();
    EXPECT_NE(s.error().find(c.says), std::string::npos) << s.error();
    EXPECT_TRUE(s.commands().empty()) << "nothing of a bad script is kept";
  }
}

TEST(ScriptParse, LoadReportsMissingFiles) {
  Script s;
  EXPECT_FALSE(s.load("/nonexistent/folder/script.txt"));
  EXPECT_NE(s.error().find("cannot read"), std::string::npos);
}

// Builds the small tree the scripts address by tag path: the root is tagged 0 and holds the label
// at 0/3, the button at 0/7 and the edit box at 0/8. Changing a tag here breaks the paths in the
// scripts below.
class ScriptRunTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    RefPtr<engine::Node> root = engine::Node::create();
    scene->addChild(root, 0, 0);
    count = engine::Label::create("Taps: 0", "", 20);
    root->addChild(count, 0, 3);
    RefPtr<engine::ControlButton> b = engine::ControlButton::create("Tap", "", 20);
    b->setPreferredSize(Size(100, 50));
    // The "tap 480 320" command relies on this position.
    b->setPosition(Vec2(480, 320));
    // tap-button and tap-button-if find the button by this name, not by its title.
    b->setCallbackName("press_Tap");
    // The count goes to the label as well, so a script can check with expect-label what the test
    // checks through taps.
    b->setCallback([this](engine::Node*, int) {
      ++taps;
      count->setString("Taps: " + std::to_string(taps));
    });
    root->addChild(b, 0, 7);
    box = engine::EditBox::create(Size(200, 40));
    box->setPosition(Vec2(200, 100));
    root->addChild(box, 0, 8);
  }
  // These references are members and would outlive the harness, so they are released before the
  // base class shuts it down.
  void TearDown() override {
    count = nullptr;
    box = nullptr;
    WidgetTest::TearDown();
  }
  int taps = 0;
  RefPtr<engine::Label> count;
  RefPtr<engine::EditBox> box;
};

TEST_F(ScriptRunTest, DrivesTheGame) {
  std::string shot = dir / "after.png";
  int64_t clockBefore = engine::Clock::nowMs();
  Script s;
  ASSERT_TRUE(s.parse("frames 3\n"
                      "tap 480 320\n"
                      "tap-button press_Tap\n"
                      "tap-button-if press_Tap\n"
                      "tap-node 0/7\n"
                      "tap-button-if press_Nothing\n"
                      "expect-label 0/3 Taps: 4\n"
                      "expect-label 0/7 Tap\n"
                      "tap-node 0/8\n"
                      "type 항구\n"
                      "expect-label 0/8 항구\n"
                      "clock +60\n"
                      "screenshot " + shot + "\n"))
      << s.error();
  ASSERT_TRUE(s.run()) << s.error();
  // One tap each by coordinates, by button name, by tap-button-if and by node path. The
  // tap-button-if for press_Nothing finds no button, yet the run goes on.
  EXPECT_EQ(taps, 4);
  EXPECT_EQ(box->getText(), "항구");
  // A lower bound, because stepped frames may move the clock beyond the scripted 60 seconds.
  EXPECT_GE(engine::Clock::nowMs() - clockBefore, 60000);
  EXPECT_TRUE(std::filesystem::exists(shot));
  // frames, four taps, the tap-if without its button, a tap, the typing
  EXPECT_EQ(s.framesStepped(), 3 + 2 * 4 + 2 + 2 + 1);
}

TEST_F(ScriptRunTest, StopsAtTheFirstFailure) {
  struct Case {
    const char* script;
    int line;
    const char* says;
  } cases[] = {
      {"tap-button press_Tap\nexpect-label 0/3 Taps: 2\ntap-button press_Tap\n", 2,
       "shows \"Taps: 1\", expected \"Taps: 2\""},
      {"frames 1\ntap-node 0/9\n", 2, "no node at 0/9"},
      {"tap-button press_Nothing\n", 1, "no button"},
      {"type Hello\n", 1, "no edit box"},
      {"expect-label 0 x\n", 1, "shows no text"},
      {"expect-above 0/3 0\n", 1, "not a number"},
      {"expect-above 0 0\n", 1, "shows no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // All cases share one scene, so only the counter starts afresh: the label keeps its text until
    // the next tap rewrites it. No case taps the edit box, which is why typing fails.
    taps = 0;
    Script s;
    ASSERT_TRUE(s.parse(c.script, "t")) << s.error();
    EXPECT_FALSE(s.run());
    EXPECT_NE(s.error().find("t:" + std::to_string(c.line) + ": "), std::string::npos)
        << s.error();
    EXPECT_NE(s.error().find(c.says), std::string::npos) << s.error();
    EXPECT_LE(taps, 1) << "commands after the failure do not run";
  }
}

// The comparison is strict and ignores the grouping comma: a box showing 12,500 is above 12499 but
// not above 12500.
TEST_F(ScriptRunTest, ExpectAboveComparesShownNumbers) {
  Script s;
  ASSERT_TRUE(s.parse("tap-node 0/8\ntype 12,500\nexpect-above 0/8 12499\nexpect-above 0/8 -3\n"))
      << s.error();
  EXPECT_TRUE(s.run()) << s.error();
  // Parsing again replaces the earlier commands, while the box keeps its typed text for the second
  // run.
  ASSERT_TRUE(s.parse("expect-above 0/8 12500\n", "t"));
  EXPECT_FALSE(s.run());
  EXPECT_NE(s.error().find("t:1: label 0/8 shows \"12,500\", expected more than 12500"),
            std::string::npos)
      << s.error();
}

TEST_F(ScriptRunTest, LoadsAFile) {
  std::string file = dir / "play.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before load
  // reads it.
  std::ofstream(file) << "tap-button press_Tap\nexpect-label 0/3 Taps: 1\n";
  Script s;
  ASSERT_TRUE(s.load(file)) << s.error();
  EXPECT_TRUE(s.run()) << s.error();
}

}  // namespace
