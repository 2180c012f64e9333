// Damaged layouts: every fault gives no node and one line naming the file and the JSON path.
#include "tests/layout/layout_test_util.h"

namespace {

using engine::LayoutReader;
using engine::RefPtr;

// One damaged layout, stored as scenes/Bad.ccbi, with the full line the reader must report for it.
// The deep nesting row is the exception: its text is built in the test and its message is checked
// in part.
struct BadCase {
  const char* what;
  const char* text;  // null: the file is missing
  const char* message;
};

// Indexes in JSON paths count from 0, while lines and columns count from 1. In the syntax row the
// second line has two spaces, then the brace at column 3, the comma at 12 and the unexpected
// closing brace at 13. A fault in an included file names that file first and the including node in
// brackets.
const BadCase kBadCases[] = {
    {"missing file", nullptr, "scenes/Bad.ccbi: file not found"},
    {"syntax", "{\"children\": [\n  {\"tag\": 1,}\n]}",
     "scenes/Bad.ccbi: line 2, column 13: Missing a name for object member."},
    {"top level", "[1, 2]", "scenes/Bad.ccbi: /: the top level must be the root node object"},
    {"unknown type", R"({"children": [{}, {}, {"type": "sprit"}]})",
     "scenes/Bad.ccbi: /children/2/type: unknown node type 'sprit'"},
    {"unknown property", R"({"children": [{"postion": [1, 2]}]})",
     "scenes/Bad.ccbi: /children/0/postion: unknown property 'postion'"},
    {"misplaced property", R"({"children": [{"type": "label", "frame": "a.png"}]})",
     "scenes/Bad.ccbi: /children/0/frame: property 'frame' does not apply to a label node"},
    {"bad value", R"({"children": [{"opacity": 300}]})",
     "scenes/Bad.ccbi: /children/0/opacity: expected a whole number from 0 to 255"},
    {"bad percentage", R"({"position": ["50", 0]})",
     "scenes/Bad.ccbi: /position/0: expected a percentage such as \"50%\" or \"100%-40\", not '50'"},
    {"twice", R"({"tag": 1, "tag": 2})", "scenes/Bad.ccbi: /tag: property given twice"},
    {"unknown sequence",
     R"({"children": [{"animations": {"clos": {"opacity": [{"time": 0, "value": 0}]}}}]})",
     "scenes/Bad.ccbi: /children/0/animations/clos: unknown sequence 'clos'"},
    {"key after the end",
     R"({"sequences": [{"name": "close", "duration": 0.5}],
         "children": [{"animations": {"close": {"opacity": [{"time": 0.7, "value": 0}]}}}]})",
     "scenes/Bad.ccbi: /children/0/animations/close/opacity/0/time: keyframe at 0.7 s is after the end of 'close' (0.5 s)"},
    {"unknown next", R"({"sequences": [{"name": "a", "duration": 1, "next": "b"}]})",
     "scenes/Bad.ccbi: /sequences/0/next: unknown sequence 'b'"},
    {"deep nesting", nullptr, "scenes/Bad.ccbi: "},  // text made below
    {"unknown class", R"({"children": [{"class": "Nope"}]})",
     "scenes/Bad.ccbi: /children/0/class: unknown class 'Nope'"},
    {"class of another type", R"({"children": [{"type": "sprite", "class": "TestScreen"}]})",
     "scenes/Bad.ccbi: /children/0/class: class 'TestScreen' does not make a sprite node"},
    {"unknown callback", R"({"class": "TestScreen", "children": [{"type": "button", "callback": "press_Bak"}]})",
     "scenes/Bad.ccbi: /children/0/callback: unknown callback 'press_Bak'"},
    {"unknown key callback",
     R"({"class": "TestScreen", "sequences": [{"name": "s", "duration": 1,
         "callbacks": [{"time": 0.5, "name": "KEY_NONE"}]}]})",
     "scenes/Bad.ccbi: /sequences/0/callbacks/0/name: unknown callback 'KEY_NONE'"},
    {"unknown member", R"({"class": "TestScreen", "children": [{"assign": "titel"}]})",
     "scenes/Bad.ccbi: /children/0/assign: no member 'titel' to assign"},
    {"member of another type", R"({"class": "TestScreen", "children": [{"assign": "title"}]})",
     "scenes/Bad.ccbi: /children/0/assign: member 'title' cannot hold a node"},
    {"missing include", R"({"children": [{"type": "layout", "file": "scenes/Gone.ccbi"}]})",
     "scenes/Gone.ccbi: file not found (included by scenes/Bad.ccbi: /children/0)"},
    {"include cycle", R"({"children": [{"type": "layout", "file": "scenes/Bad.ccbi"}]})",
     "scenes/Bad.ccbi: /children/0/file: 'scenes/Bad.ccbi' includes itself"},
    {"fault inside an include", R"({"children": [{"type": "layout", "file": "scenes/Broken.ccbi"}]})",
     "scenes/Broken.ccbi: /children/0/type: unknown node type 'x' (included by scenes/Bad.ccbi: /children/0)"},
};

class ErrorsTest : public layout_test::LayoutTest {};

// Loads each row twice with the same reader while stderr is captured. Both loads must fail with
// the same error, and the two together must print it once.
TEST_F(ErrorsTest, EveryFaultGivesNoNodeAndOneMessage) {
  std::string deep = "{\"children\": [";
  // The outer object, 70 nested ones and the innermost "{}" make 72 levels of nodes, closed again
  // in the same number.
  for (int i = 0; i < 70; ++i) deep += "{\"children\": [";
  deep += "{}";
  for (int i = 0; i < 70; ++i) deep += "]}";
  deep += "]}";
  // Written once before the loop, because each round removes Bad.ccbi and leaves this file for the
  // last row.
  writeAsset("scenes/Broken.ccbi", R"({"children": [{"type": "x"}]})");

  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(c.what);
    // All rows share one file name, so a document cached from the row before must not stand in for
    // this one.
    engine::purgeLayoutDocumentCache();
    std::error_code ec;
    // Clears the previous row's file; a row without text then really finds none.
    std::filesystem::remove(root_ + "assets/scenes/Bad.ccbi", ec);
    std::string text = c.text ? c.text : "";
    if (std::string(c.what) == "deep nesting") text = deep;
    // Empty text means that no file is written, which is how the missing file row gets its fault.
    if (!text.empty()) writeAsset("scenes/Bad.ccbi", text);

    LayoutReader reader;
    // Rows that name TestScreen need the class to be known, so that the fault found is the unbound
    // callback or member and not the class.
    reader.addLoader("TestScreen", engine::LayoutLoaderFor<layout_test::TestScreen>::loader());
    ::testing::internal::CaptureStderr();
    RefPtr<engine::Node> first = reader.load("scenes/Bad.ccbi");
    // Copied now, because the second load sets the reader's error again.
    std::string firstError = reader.lastError();
    RefPtr<engine::Node> second = reader.load("scenes/Bad.ccbi");
    std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    if (std::string(c.what) == "deep nesting") {
      // Where the nesting becomes too deep depends on the limit, so the path in the message is
      // left out of the comparison.
      EXPECT_NE(firstError.find(": nodes nested too deeply"), std::string::npos) << firstError;
    } else {
      EXPECT_EQ(firstError, c.message);
    }
    EXPECT_EQ(reader.lastError(), firstError) << "the second load fails the same way";
    EXPECT_EQ(printed, firstError + "\n") << "reported once";
  }
}

// Parses strings directly, with no reader and no file; the name passed in serves as the file name
// in the messages.
TEST_F(ErrorsTest, DocumentsParsedFromMemoryReportTheSameWay) {
  std::string error;
  EXPECT_EQ(engine::parseLayoutDocument("{\"tag\": \"one\"}", "mem.ccbi", &error), nullptr);
  EXPECT_EQ(error, "mem.ccbi: /tag: expected a whole number");
  EXPECT_EQ(engine::parseLayoutDocument("{} trailing", "mem.ccbi", &error), nullptr);
  // rfind with position 0 tests for a prefix. In "{} trailing" the first stray character is the
  // fourth, hence column 4; the parser's own wording after it is not compared.
  EXPECT_EQ(error.rfind("mem.ccbi: line 1, column 4: ", 0), 0u) << error;
  // The byte 0xff occurs in no valid UTF-8 text, so the parse must fail. The wording is left open.
  EXPECT_EQ(engine::parseLayoutDocument("\xff", "mem.ccbi", &error), nullptr);
  // Both comment styles are accepted, before the root object and inside it.
  auto ok = engine::parseLayoutDocument("// a comment\n{\"tag\": 3 /* here too */}", "mem.ccbi", &error);
  ASSERT_NE(ok, nullptr) << error;
  EXPECT_EQ(ok->root.tag, 3);
}

}  // namespace
