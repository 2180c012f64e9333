// EditBox: the byte limit never cuts a character, editing starts on a tap and ends on Return,
// Esc or a tap elsewhere, the delegate hears it all in order, IME composition.
#include <string>
#include <vector>

#include "engine/edit_box.h"
#include "engine/event.h"
#include "tests/engine/widgets_test_util.h"

namespace {

using engine::EditBox;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
namespace harness = widgets_test::harness;
namespace utf8 = engine::utf8;

// "가" is 3 bytes (EA B0 80), "é" 2, "🚢" 4.
TEST(Utf8Prefix, NeverEndsInsideACharacter) {
  // Both numbers are bytes: max is the room available and fit is how much of it whole characters
  // can use. With "가나다" and 8, two syllables take 6 and a third would need 9, so the answer is 6.
  struct Case {
    std::string text;
    size_t max;
    size_t fit;
  } cases[] = {
      {"abc", 10, 3},   {"abc", 2, 2},         {"가나다", 9, 9}, {"가나다", 8, 6},
      {"가나다", 7, 6}, {"가나다", 2, 0},      {"a가", 3, 1},    {"aé", 2, 1},
      {"🚢x", 3, 0},    {"🚢x", 4, 4},         {"", 0, 0},       {"x", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.max));
    EXPECT_EQ(utf8::fitPrefix(c.text, c.max), c.fit);
  }
  // Characters are counted here, not bytes: 1 + 3 + 4 bytes make three characters.
  EXPECT_EQ(utf8::charCount("a가🚢"), 3u);
  // The argument is a number of characters and the result a length in bytes: "a" and "가" take 1 +
  // 3 = 4. Asking for more characters than there are gives the whole length.
  EXPECT_EQ(utf8::charsPrefix("a가🚢", 2), 4u);
  EXPECT_EQ(utf8::charsPrefix("a가", 5), 4u);
  EXPECT_EQ(utf8::charsPrefix("a가", 0), 0u);
  // The result is the byte offset where the last character begins. Offset 0 comes back both for a
  // single character and for an empty string, so a caller that must tell them apart has to check
  // for empty itself.
  EXPECT_EQ(utf8::lastCharStart("ab가"), 2u);
  EXPECT_EQ(utf8::lastCharStart("가"), 0u);
  EXPECT_EQ(utf8::lastCharStart(""), 0u);
}

// Puts one box in the scene with a recorder as its delegate, so a test can compare the complete
// sequence of calls with a list.
class EditBoxTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    // The base class goes first, because the scene used below comes from it.
    WidgetTest::SetUp();
    box = EditBox::create(Size(300, 40));
    box->setPosition(Vec2(300, 300));
    box->setDelegate(&recorder);
    scene->addChild(box);
    harness::stepFrames(1);
  }
  void TearDown() override {
    // The box is let go before the base class tears down, the reverse of the order in SetUp.
    box = nullptr;
    WidgetTest::TearDown();
  }

  // Every call becomes one string in a single list, which makes the order between different kinds
  // of call testable. A change also records the text that was passed along.
  struct Recorder : engine::EditBoxDelegate {
    std::vector<std::string> log;
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("began"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { log.push_back("changed " + t); }
    void editBoxReturn(EditBox*) override { log.push_back("return"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("ended"); }
  } recorder;
  RefPtr<EditBox> box;
};

TEST_F(EditBoxTest, ByteLimitKeepsHangulWhole) {
  // A 10-byte field: three syllables (9 bytes) fit, a fourth does not, one ASCII letter does.
  struct Case {
    // The strings in typed are sent one after another as separate inputs. A limit of 0 means there
    // is none.
    const char* name;
    int limit;
    std::vector<std::string> typed;
    std::string expected;
  } cases[] = {
      {"one go", 10, {"가나다라"}, "가나다"},
      {"one by one", 10, {"가", "나", "다", "라", "a", "b"}, "가나다a"},
      {"ascii then hangul", 10, {"abcdefgh", "가"}, "abcdefgh"},
      {"exactly full", 9, {"가나다"}, "가나다"},
      {"no limit", 0, {"가나다라마바사"}, "가나다라마바사"},
      {"emoji", 5, {"a🚢🚢"}, "a🚢"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows use the same box, so each clears the text first and ends editing last.
    box->setText("");
    box->setMaxLength(c.limit);
    box->beginEditing();
    // The result says that a box took the input, not that all of it was kept. In "one by one" the
    // fourth syllable would make 12 bytes and is dropped, "a" then fills byte 10 and "b" is
    // dropped, yet each call must return true.
    for (const std::string& t : c.typed) ASSERT_TRUE(harness::typeText(t));
    EXPECT_EQ(box->getText(), c.expected);
    if (c.limit > 0) {
      EXPECT_LE(box->getText().size(), size_t(c.limit));
    }
    box->endEditing();
  }
}

// A name box of 64 characters in front of a 127-byte field: whichever limit comes first.
TEST_F(EditBoxTest, CharacterAndByteLimitsTogether) {
  box->setMaxCharacters(4);
  box->setMaxLength(10);
  box->beginEditing();
  ASSERT_TRUE(harness::typeText("abcdef"));
  EXPECT_EQ(box->getText(), "abcd") << "four characters";
  // Setting the text leaves the box in editing, so the next input still arrives without another
  // beginEditing.
  box->setText("");
  // Four syllables would satisfy the character limit but take 12 bytes, so this time the byte
  // limit decides.
  ASSERT_TRUE(harness::typeText("가나다라"));
  EXPECT_EQ(box->getText(), "가나다") << "ten bytes hold three syllables";
  box->setMaxCharacters(2);
  EXPECT_EQ(box->getText(), "가나") << "a lower limit cuts the text at once";
}

TEST_F(EditBoxTest, SetTextAndShrinkingLimitCutAtCharacters) {
  box->setMaxLength(5);
  box->setText("한국어");  // 9 bytes
  EXPECT_EQ(box->getText(), "한");
  // Lifting the limit first lets all 9 bytes in. Lowering it to 7 then has to cut existing text,
  // back to two syllables or 6 bytes.
  box->setMaxLength(0);
  box->setText("한국어");
  box->setMaxLength(7);
  EXPECT_EQ(box->getText(), "한국");
}

TEST_F(EditBoxTest, TapEditsAndReturnEnds) {
  EXPECT_FALSE(box->isEditing());
  harness::tap(Vec2(300, 300));
  EXPECT_TRUE(box->isEditing());
  EXPECT_EQ(EditBox::focused(), box.get());
  EXPECT_TRUE(engine::Director::instance().isTextInputActive());
  ASSERT_TRUE(harness::typeText("Ab"));
  harness::pressKey(engine::KeyCode::Backspace);
  ASSERT_TRUE(harness::typeText("가"));
  harness::pressKey(engine::KeyCode::Enter);
  EXPECT_FALSE(box->isEditing());
  EXPECT_EQ(EditBox::focused(), nullptr);
  EXPECT_FALSE(engine::Director::instance().isTextInputActive());
  EXPECT_EQ(box->getText(), "A가");
  // One input of two letters gives one change call, and Backspace gives its own. Return is
  // reported before the end of editing, and that order is part of what is checked.
  std::vector<std::string> want = {"began", "changed Ab", "changed A", "changed A가", "return",
                                   "ended"};
  EXPECT_EQ(recorder.log, want);
}

TEST_F(EditBoxTest, BackspaceRemovesAWholeCharacter) {
  box->setText("a가");
  box->beginEditing();
  // Of the 4 bytes the first delete takes 3, the whole syllable. The third call finds an empty
  // text and must change nothing.
  box->deleteBackward();
  EXPECT_EQ(box->getText(), "a");
  box->deleteBackward();
  box->deleteBackward();
  EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, EscEndsEditingWithoutReachingTheScreen) {
  int screenBack = 0;
  auto keys = engine::EventListenerKeyboard::create();
  // The screen reacts to Back when the key is released, so the box has to keep the release from it
  // as well as end its own editing.
  keys->onKeyReleased = [&](engine::KeyCode k, engine::Event*) {
    if (k == engine::KeyCode::Back) ++screenBack;
  };
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys,
                                                                                          scene);
  box->beginEditing();
  harness::pressBack();
  EXPECT_FALSE(box->isEditing());
  EXPECT_EQ(screenBack, 0) << "the Back that closed the keyboard is not the screen's Back";
  harness::pressBack();
  EXPECT_EQ(screenBack, 1);
  // Unlike Enter, this way of ending leaves no "return" in the log.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(EditBoxTest, TapElsewhereEndsEditing) {
  harness::tap(Vec2(300, 300));
  ASSERT_TRUE(box->isEditing());
  harness::tap(Vec2(700, 100));
  EXPECT_FALSE(box->isEditing());
  EXPECT_FALSE(harness::typeText("lost")) << "no box edits, so nothing takes the text";
  EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, OnlyOneBoxEdits) {
  RefPtr<EditBox> other = EditBox::create(Size(300, 40));
  other->setPosition(Vec2(300, 200));
  scene->addChild(other);
  box->beginEditing();
  // The switch is made by tapping the second box while the first still edits. The text must end up
  // only in the box that was tapped.
  ASSERT_TRUE(harness::typeText("one", other.get()));  // taps the other box first
  EXPECT_FALSE(box->isEditing());
  EXPECT_TRUE(other->isEditing());
  EXPECT_EQ(other->getText(), "one");
  EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, CompositionShowsUntilCommitted) {
  box->setMaxLength(6);
  box->beginEditing();
  engine::EventTextInput editing("ㅎ", true, 1);
  engine::Director::instance().getEventDispatcher().dispatchTextInput(editing);
  EXPECT_EQ(box->getComposition(), "ㅎ");
  EXPECT_EQ(box->getText(), "") << "composition is not text yet";
  // The second composition replaces the first instead of being added to it.
  engine::EventTextInput more("한", true, 1);
  engine::Director::instance().getEventDispatcher().dispatchTextInput(more);
  EXPECT_EQ(box->getComposition(), "한");
  // Committing clears the composition and adds the syllable to the text once.
  ASSERT_TRUE(harness::typeText("한"));
  EXPECT_EQ(box->getComposition(), "");
  EXPECT_EQ(box->getText(), "한");
}

TEST_F(EditBoxTest, ControlCharactersAndDisabledBoxes) {
  box->beginEditing();
  // The line break and the tab are dropped one by one, and the letters around them stay.
  ASSERT_TRUE(harness::typeText("a\nb\tc"));
  EXPECT_EQ(box->getText(), "abc") << "one line only";
  box->endEditing();
  box->setEnabled(false);
  harness::tap(Vec2(300, 300));
  EXPECT_FALSE(box->isEditing());
}

TEST_F(EditBoxTest, LeavingTheSceneEndsEditingQuietly) {
  box->beginEditing();
  // The "began" entry is cleared so that an empty log at the end proves no call was made on
  // leaving, not even "ended".
  recorder.log.clear();
  // The fixture still holds a reference, so the box can be questioned after the scene has let it
  // go.
  box->removeFromParent();
  EXPECT_FALSE(box->isEditing());
  EXPECT_EQ(EditBox::focused(), nullptr);
  EXPECT_FALSE(engine::Director::instance().isTextInputActive());
  EXPECT_TRUE(recorder.log.empty());
}

}  // namespace
