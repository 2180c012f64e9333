// Every layout in the repository's assets parses, and every contract a class of the game
// registers holds for its layout. The checker itself is tried on layouts made to break them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/layout_contract.h"
#include "engine/layout_document.h"

namespace {

using engine::LayoutContract;

// Puts each message on a line of its own, so two messages give two lines and an empty list gives
// an empty string. The tests stream the result into a failed expectation.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The repository's assets as the only search path.
class RepositoryLayouts : public ::testing::Test {
 protected:
  // The search paths and the document cache are shared by the whole process. The old paths are
  // saved before they are replaced, and the purge follows the switch so that no document read
  // through other paths is served here.
  void SetUp() override {
    const char* assets = std::getenv("HV_ASSETS");
    // Must come before the next line, because building a std::string from a null pointer is
    // undefined. A fatal failure in SetUp makes gtest skip the test body.
    ASSERT_NE(assets, nullptr) << "HV_ASSETS names the repository's assets";
    assets_ = std::string(assets) + "/";
    saved_ = engine::FileUtils::instance().searchPaths();
    engine::FileUtils::instance().setSearchPaths({assets_});
    engine::purgeLayoutDocumentCache();
  }
  void TearDown() override {
    engine::purgeLayoutDocumentCache();
    engine::FileUtils::instance().setSearchPaths(saved_);
  }

  // Asset names of every layout file ("scenes/Demo.ccbi"), sorted.
  std::vector<std::string> layoutFiles() const {
    // Walks the assets folder recursively and gives names relative to it, with forward slashes on
    // every platform, the form in which layouts name each other.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(assets_)) {
      // The extension is what follows the last dot, compared with case, so "a.ccbi.bak" and
      // "a.CCBI" are both passed over.
      if (!e.is_regular_file() || e.path().extension() != ".ccbi") continue;
      names.push_back(std::filesystem::relative(e.path(), assets_).generic_string());
    }
    // Directory iteration has no fixed order; sorting keeps the list of problems the same from run
    // to run.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string assets_;

 private:
  std::vector<std::string> saved_;
};

// Gathers the problems of all layouts before the one expectation, so a single run shows every
// broken file and not just the first.
TEST_F(RepositoryLayouts, EveryLayoutParsesWithItsIncludes) {
  std::vector<std::string> files = layoutFiles();
  // With no files the loop below would check nothing and the test would pass.
  ASSERT_FALSE(files.empty()) << "no layout found under " << assets_;
  std::vector<std::string> problems;
  for (const std::string& f : files) {
    std::string error;
    auto doc = engine::loadLayoutDocument(f, &error);
    // Without a document there are no includes to walk, so the parse error is noted and the next
    // file is tried.
    if (!doc) {
      problems.push_back(error);
      continue;
    }
    for (const std::string& p : engine::checkLayoutIncludes(*doc)) problems.push_back(p);
  }
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(RepositoryLayouts, EveryRegisteredContractHolds) {
  const auto& contracts = engine::LayoutContractRegistry::global().contracts();
  // Guards against an empty registry, for which the loop below would pass without checking a
  // contract.
  ASSERT_FALSE(contracts.empty()) << "the demo scene registers one at least";
  std::vector<std::string> problems;
  for (const LayoutContract& c : contracts)
    for (const std::string& p : engine::checkLayoutContract(c)) problems.push_back(p);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// Takes the contract's first node path, deletes the tag it starts with from the parsed JSON, and
// checks the edited text against the unchanged contract. The edit is made in memory, so the asset
// on disk stays as it is.
TEST_F(RepositoryLayouts, RemovingATagFromACopyBreaksTheContract) {
  const LayoutContract* demo = nullptr;
  for (const LayoutContract& c : engine::LayoutContractRegistry::global().contracts())
    if (c.file == "scenes/Demo.ccbi") demo = &c;
  ASSERT_NE(demo, nullptr);
  ASSERT_FALSE(demo->nodes.empty());

  // The copy loses the tag of the first child of the root that the contract names.
  const std::string path = demo->nodes[0].path;
  // For "10/1" the slash is at 2, so the tag is 10. Without a slash, find gives npos and substr
  // keeps the whole path. The first step must be a tag: stoi throws on "#0" and on an empty path.
  const int tag = std::stoi(path.substr(0, path.find('/')));
  std::string text = engine::FileUtils::instance().getString("scenes/Demo.ccbi");
  rapidjson::Document json;
  // RapidJSON rejects comments by default, and layouts may contain them.
  json.Parse<rapidjson::kParseCommentsFlag>(text.c_str());
  ASSERT_FALSE(json.HasParseError());
  bool removed = false;
  // Looks at direct children of the root and does not stop at a match, so no second child with the
  // same tag can still satisfy the path.
  for (auto& child : json["children"].GetArray()) {
    if (child.HasMember("tag") && child["tag"].GetInt() == tag) {
      child.RemoveMember("tag");
      removed = true;
    }
  }
  ASSERT_TRUE(removed);
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  json.Accept(writer);

  std::string error;
  // The edited text is parsed under the original asset name because the expected message begins
  // with that name.
  auto copy = engine::parseLayoutDocument(out.GetString(), "scenes/Demo.ccbi", &error);
  ASSERT_NE(copy, nullptr) << error;
  std::vector<std::string> problems = engine::checkLayoutContract(*demo, *copy);
  // Losing one tag breaks each path that starts with it, so several messages may follow. The first
  // one belongs to nodes[0] and is the one compared.
  ASSERT_FALSE(problems.empty());
  // For the path "10/1" this reads "tag path 10/1: no child tagged 10 under the root", followed by
  // the owner.
  const std::string expected = "scenes/Demo.ccbi: tag path " + path + ": no child tagged " +
                               std::to_string(tag) + " under the root (relied on by " +
                               demo->owner + ")";
  EXPECT_EQ(problems[0], expected) << joined(problems);
}

// Holds one small screen layout, parsed from memory as scenes/Check.ccbi, and the Part.ccbi file
// it includes. The paths and messages in the tests depend on the tags and on the order of the
// children written here.
class ContractChecker : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, which is why the pattern is a mutable string and
    // serves as the folder's name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-contract-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    std::filesystem::create_directories(dir_ + "scenes");
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything reads it. The scenes folder must exist by then, since ofstream creates no folders.
    std::ofstream(dir_ + "scenes/Part.ccbi") << R"({"children": [
        {"type": "digits", "tag": 5},
        {"type": "button", "callback": "press_Part"}]})";
    saved_ = engine::FileUtils::instance().searchPaths();
    engine::FileUtils::instance().setSearchPaths({dir_});
    engine::purgeLayoutDocumentCache();
    std::string error;
    // Tag 2 occurs twice under 10 on purpose, for the ambiguous path. Tag 30 includes Part.ccbi,
    // so "30/5" leads to the digits inside that file.
    doc_ = engine::parseLayoutDocument(R"({
      "class": "Screen",
      "sequences": [{"name": "close", "duration": 1,
                     "callbacks": [{"time": 1, "name": "KEY_DONE"}]}],
      "children": [
        {"tag": 10, "children": [
          {"type": "label", "tag": 1}, {"type": "sprite", "tag": 2}, {"type": "sprite", "tag": 2}]},
        {"type": "button", "tag": 20, "callback": "press_Back"},
        {"type": "layout", "file": "scenes/Part.ccbi", "tag": 30},
        {"class": "UIListNode", "tag": 40}
      ]})", "scenes/Check.ccbi", &error);
    ASSERT_NE(doc_, nullptr) << error;
  }
  void TearDown() override {
    engine::purgeLayoutDocumentCache();
    engine::FileUtils::instance().setSearchPaths(saved_);
    // With an error_code, a failed clean-up does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_;
  std::shared_ptr<const engine::LayoutDocument> doc_;

 private:
  std::vector<std::string> saved_;
};

TEST_F(ContractChecker, KeptPromisesPass) {
  LayoutContract c;
  c.file = "scenes/Check.ccbi";
  c.owner = "Screen";
  c.rootClass = "Screen";
  // "10/1" and "#0/#0" reach the same label, by tag and by index. "text" accepts both a label and
  // digits, "node" accepts an include, a class name matches the node's class, and the empty path
  // is the root.
  c.nodes = {{"10/1", "label"}, {"10/1", "text"}, {"#0/#0", "label"}, {"30/5", "text"},
             {"30", "node"},    {"40", "UIListNode"}, {"20", "button"}, {"", "any"}};
  // One name from each source: a button, a key in a sequence, and a button inside the included
  // file.
  c.callbacks = {"press_Back", "KEY_DONE", "press_Part"};
  c.sequences = {"close"};
  EXPECT_TRUE(engine::checkLayoutContract(c, *doc_).empty()) << joined(engine::checkLayoutContract(c, *doc_));
}

// Each case fills in the one field it breaks. The rest stay empty and must add no message, so an
// empty rootClass, for example, counts as no promise.
TEST_F(ContractChecker, EachBrokenPromiseIsOneMessage) {
  struct Case {
    LayoutContract contract;
    std::string message;
  };
  const std::string file = "scenes/Check.ccbi: ";
  const std::string tail = " (relied on by Screen)";
  std::vector<Case> cases = {
      {{.nodes = {{"10/3", "any"}}}, "tag path 10/3: no child tagged 3 under 10"},
      {{.nodes = {{"20", "label"}}}, "tag path 20: expected label, the layout has a button"},
      {{.nodes = {{"40", "UIRow"}}},
       "tag path 40: expected UIRow, the layout has a node of class 'UIListNode'"},
      {{.nodes = {{"10/2", "sprite"}}},
       "tag path 10/2: 2 children tagged 2 under 10, so the path is ambiguous"},
      {{.nodes = {{"#9", "any"}}}, "tag path #9: no child #9 under the root (it has 4)"},
      {{.nodes = {{"30/6", "any"}}}, "tag path 30/6: no child tagged 6 under 30"},
      {{.nodes = {{"10/x", "any"}}}, "tag path 10/x: malformed step 'x'"},
      {{.callbacks = {"press_Nope"}}, "callback press_Nope: bound by no button or callback key"},
      {{.sequences = {"open"}}, "sequence open: not defined"},
      {{.rootClass = "Other"}, "root class: expected 'Other', the layout says 'Screen'"},
  };
  for (Case& c : cases) {
    c.contract.file = "scenes/Check.ccbi";
    c.contract.owner = "Screen";
    std::vector<std::string> problems = engine::checkLayoutContract(c.contract, *doc_);
    // Checks the count first, since reading problems[0] from an empty list would be undefined.
    ASSERT_EQ(problems.size(), 1u) << c.message << "\n" << joined(problems);
    EXPECT_EQ(problems[0], file + c.message + tail);
  }
}

// Of three includes the first is sound, the second has no file and the third includes itself.
// Parsing succeeds all the same; the faults come out when checkLayoutIncludes follows the files.
TEST_F(ContractChecker, MissingIncludesAndCyclesAreFound) {
  std::ofstream(dir_ + "scenes/Loop.ccbi") << R"({"children": [{"type": "layout", "file": "scenes/Loop.ccbi"}]})";
  std::string error;
  auto doc = engine::parseLayoutDocument(R"({"children": [
      {"type": "layout", "file": "scenes/Part.ccbi"},
      {"type": "layout", "file": "scenes/Gone.ccbi"},
      {"type": "layout", "file": "scenes/Loop.ccbi"}]})", "scenes/Top.ccbi", &error);
  ASSERT_NE(doc, nullptr) << error;
  std::vector<std::string> problems = engine::checkLayoutIncludes(*doc);
  ASSERT_EQ(problems.size(), 2u) << joined(problems);
  EXPECT_EQ(problems[0], "scenes/Top.ccbi: /children/1/file: cannot include it: scenes/Gone.ccbi: file not found");
  // The cycle is reported where it closes, in Loop.ccbi, and not at the include in Top.ccbi that
  // led there.
  EXPECT_EQ(problems[1], "scenes/Loop.ccbi: /children/0/file: 'scenes/Loop.ccbi' includes itself");
}

}  // namespace
