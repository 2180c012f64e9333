// The text table: read by the game's own lookup, it must hold every key in use, in all nine
// languages, with the Korean text's format specifiers in every translation.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/data_file.h"
#include "foundation/local_text.h"
#include "tests/data/data_fixture.h"

namespace {

// This array, kLanguageNames and the table's text columns share one order. Column 0 of an entry is
// its key and column 1 the Korean text, so column f belongs to kLanguageNames[f - 1]. A new
// language has to take the same place in both arrays and in kHeader, and the loops that run to 9
// must grow with it.
const int kLanguages[] = {LANG_KOREAN,  LANG_ENGLISH, LANG_SPANISH,  LANG_PORTUGUESE, LANG_FRENCH,
                          LANG_GERMAN,  LANG_CHINESE, LANG_JAPANESE, LANG_RUSSIAN};
const char* const kLanguageNames[] = {"ko", "en", "es", "pt", "fr", "de", "zh", "ja", "ru"};

// Builds the shell command for one of the text tools. The script path is quoted here but the
// arguments go in as they are, so callers quote their own paths. Standard error is joined to
// standard output so that a tool's messages end up in the lines the tests print or search.
std::string Tool(const std::string& script, const std::string& args) {
  return std::string(HV_PYTHON) + " \"" + HV_SOURCE_DIR + "/tools/text/" + script + "\" " + args + " 2>&1";
}

// The collector prints a line feed inside a key as backslash-n.
std::string DecodeKey(const std::string& shown) {
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Only the pair backslash and n is decoded, and the extra step over i swallows the n. Any
    // other backslash, including one at the very end, is copied unchanged.
    if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += shown[i];
    }
  }
  return out;
}

class TextTableTest : public DataTest {
 protected:
  // Forces the lazy load of the shipped table and returns the number of its data lines.
  int loadShippedTable() {
    // The returned text does not matter; the call is made for its side effect, after which
    // __isLocalString, __localTextNum and GetTableStr can be used.
    GetLocalStringIn("x", LANG_ENGLISH);
    std::ifstream in(assets() + "/data/LocalText.tsv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // Counting starts at 1 because the last line has no line feed after it: a header and two
    // entries contain two line feeds, which gives 3 lines and a result of 2. A file that cannot be
    // read gives 0.
    int lines = 1;
    for (char c : s) lines += c == '\n';
    return lines - 1;  // the header
  }
};

TEST_F(TextTableTest, GameReadsEveryLineWithAllNineLanguages) {
  const int lines = loadShippedTable();
  // These two checks stop the test at once, since comparing counts or walking the entries tells
  // nothing if the table did not load or does not fit. The limit itself already counts as too
  // many.
  ASSERT_TRUE(__isLocalString) << "data/LocalText.tsv did not load";
  ASSERT_LT(lines, kLocalTextMaxLines) << "the table has more entries than the game holds; raise "
                                          "kLocalTextMaxLines";
  EXPECT_EQ(__localTextNum, lines) << "the game read a different number of entries than the file has";
  std::vector<std::string> incomplete;
  for (int line = 1; line <= __localTextNum; ++line) {
    std::string langs;
    for (int f = 1; f <= 9; ++f)
      if (!*GetTableStr(line, f)) langs += std::string(" ") + kLanguageNames[f - 1];
    // An entry without a key can only be named by its line, and its missing languages are then not
    // listed.
    if (!*GetTableStr(line, 0)) incomplete.push_back("line " + std::to_string(line + 1) + ": empty key");
    else if (!langs.empty()) incomplete.push_back(std::string(GetTableStr(line, 0)) + " lacks" + langs);
  }
  EXPECT_TRUE(incomplete.empty()) << "entries with empty texts:\n" << Lines(incomplete);
}

TEST_F(TextTableTest, EveryKeyInUseHasAnEntry) {
  const CommandResult used = RunCommand(Tool("collect_keys.py", "--used"));
  ASSERT_EQ(used.status, 0) << "tools/text/collect_keys.py failed:\n" << Lines(used.lines);
  // A collector that ends with status 0 but finds next to nothing would let the check below pass
  // without testing much.
  ASSERT_GT(used.lines.size(), 100u) << "the collector found suspiciously few keys";
  loadShippedTable();
  std::vector<std::string> missing;
  for (const std::string& shown : used.lines) {
    // The comparison below is between addresses, not texts, so an entry whose English text equals
    // its key is not taken for a missing one. It needs this one string to stay unchanged between
    // the two c_str() calls. The report uses the undecoded form, which keeps each key on one line.
    const std::string key = DecodeKey(shown);
    // The lookup hands back the key itself only when no entry matches.
    if (GetLocalStringIn(key.c_str(), LANG_ENGLISH) == key.c_str()) missing.push_back(shown);
  }
  EXPECT_TRUE(missing.empty()) << missing.size()
                               << " key(s) used by code, tables or layouts but missing from "
                                  "data/LocalText.tsv (python3 tools/text/collect_keys.py --missing):\n"
                               << Lines(missing);
}

TEST_F(TextTableTest, TranslationsKeepTheKoreanFormatSpecifiers) {
  loadShippedTable();
  std::vector<std::string> wrong;
  for (int line = 1; line <= __localTextNum; ++line) {
    // The Korean text is the reference. The lists are compared element by element, so number and
    // order both count: "%d-%s" does not match "%s-%d", because the arguments are passed in one
    // order whatever the language.
    const std::vector<std::string> korean = FormatSpecifiers(GetTableStr(line, 1));
    for (int f = 2; f <= 9; ++f) {
      if (FormatSpecifiers(GetTableStr(line, f)) != korean)
        wrong.push_back(std::string(GetTableStr(line, 0)) + " (" + kLanguageNames[f - 1] + "): " +
                        GetTableStr(line, f));
    }
  }
  EXPECT_TRUE(wrong.empty()) << "translations whose specifiers differ from the Korean text:\n"
                             << Lines(wrong);
}

// The lookup matches a key or a Korean text in table order, so an earlier entry whose Korean
// text equals a later entry's key would hide that entry.
TEST_F(TextTableTest, EveryKeyFindsItsOwnEntry) {
  loadShippedTable();
  std::vector<std::string> hidden;
  for (int line = 1; line <= __localTextNum; ++line) {
    const char* key = GetTableStr(line, 0);
    // If entry 3 had the Korean text "A" and entry 8 the key "A", looking up "A" would give the
    // texts of entry 3. Texts are compared here, not addresses, so an earlier entry with the same
    // translations does no harm. The break reports a key once, however many languages differ.
    for (int language : kLanguages) {
      if (std::string(GetLocalStringIn(key, language)) != GetTableStr(line, GetLocalLanguageColumn(language))) {
        hidden.push_back(std::string(key) + " is hidden by an earlier entry with that Korean text");
        break;
      }
    }
  }
  EXPECT_TRUE(hidden.empty()) << Lines(hidden);
}

TEST_F(TextTableTest, ShippedTableMatchesItsSources) {
  // The merge tool does the comparing itself; the test relies on its exit status and prints its
  // output as the explanation.
  const CommandResult check = RunCommand(Tool("merge_text.py", "--check"));
  EXPECT_EQ(check.status, 0) << "content/text and assets/data/LocalText.tsv differ:\n" << Lines(check.lines);
}

// Global news put a port's name into their title.
TEST_F(TextTableTest, GlobalNewsTitlesTakeOnePortName) {
  const DataTable news = load("db_news");
  loadShippedTable();
  std::vector<std::string> wrong;
  for (size_t i = 1; i < news.rows.size(); ++i) {
    if (news.cell(i, 2) != "글로벌") continue;
    // The key is put together from the id in column 0, so id 7 gives newsTitle7. If the text table
    // lacks that key, the lookup returns the key itself, which contains no %s, and the title is
    // reported as wrong in all languages.
    const std::string key = "newsTitle" + std::to_string(news.num(i, 0));
    for (size_t l = 0; l < std::size(kLanguages); ++l) {
      const std::vector<std::string> specs = FormatSpecifiers(GetLocalStringIn(key.c_str(), kLanguages[l]));
      if (specs != std::vector<std::string>{"%s"}) wrong.push_back(key + " (" + kLanguageNames[l] + ")");
    }
  }
  EXPECT_TRUE(wrong.empty()) << "global news titles need exactly one %s:\n" << Lines(wrong);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A scratch folder for the text tools, removed afterwards.
class TextToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
    // the real path afterwards. dir_ is set only once the folder exists.
    std::string pattern = (fs::temp_directory_path() / "hv_text_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void write(const std::string& name, const std::string& text) {
    // Names may contain folders, which are created on the way. The unnamed stream is closed at the
    // end of its statement, so the content is on file before a tool starts in another process.
    // Binary mode keeps line ends exactly as the test gives them.
    const fs::path path = fs::path(dir_) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    // A file that does not exist reads as an empty string.
    std::ifstream in(fs::path(dir_) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

const char* const kHeader = "key\tko\ten\tes\tpt\tfr\tde\tzh\tja\tru\n";

// Only the key, the Korean and the English text vary; the other seven columns hold their language
// code. Those fixed texts have no format specifiers, so an entry with specifiers in its Korean
// text differs from them too.
std::string Entry(const std::string& key, const std::string& ko, const std::string& en) {
  return key + "\t" + ko + "\t" + en + "\tes\tpt\tfr\tde\tzh\tja\tru\n";
}

TEST_F(TextToolsTest, CollectorFindsKeysInCodeLayoutsAndTables) {
  // Korean literals count anywhere in code, English ones only when passed to a lookup or a popup,
  // so the Log text stays out. Both branches of a conditional count, neighbouring literals are
  // joined into one key, and a variable argument yields none. The quote in the character literal
  // must not open a string, or the literal on the next line would be read wrongly.
  write("screens/x/a.cpp",
        "// \"주석 안의 글\"\n"
        "/* \"블록 주석\" */\n"
        "void f(bool c, const char* name) {\n"
        "  GetLocalString(c ? \"Yes\" : \"No\");\n"
        "  OpenPopup(\"Title key\", \"본문\", nullptr, 0, -1);\n"
        "  const char* s = \"첫 줄\\n\" \"둘째 줄\";\n"
        "  GetLocalString(name);\n"
        "  GetLocalStringIn(\"English key\", 2);\n"
        "  Log(\"plain english\");\n"
        "  char q = '\"';\n"
        "  const char* t = \"따옴표 \\\"안\\\" 글\";\n"
        "}\n");
  // The layout has a comment, which strict JSON does not allow, and a title nested inside a button
  // state. The text "0" must not become a key.
  write("assets/scenes/A.ccbi",
        "{\"type\": \"layer\", // a comment\n"
        " \"children\": [{\"type\": \"label\", \"text\": \"레이아웃 글\"},\n"
        "  {\"type\": \"button\", \"title\": \"OK key\", \"states\": {\"disabled\": {\"title\": \"품절\"}}},\n"
        "  {\"type\": \"label\", \"text\": \"0\"}]}\n");
  write("assets/data/db_goods.tsv", "id\tname\ttype\n100\t상품 이름\tPEOPLE\n");
  // The news keys appear nowhere as text: id 7 alone has to produce newsTitle7 and newsBody7.
  write("assets/data/db_news.tsv", "id\tkind\n7\t뉴스\n");

  const CommandResult used = RunCommand(Tool("collect_keys.py", "--used --root \"" + dir_ + "\""));
  ASSERT_EQ(used.status, 0) << Lines(used.lines);
  const std::set<std::string> keys(used.lines.begin(), used.lines.end());
  // These are keys as the collector prints them, so the joined literal is expected with backslash
  // and n, not with a real line feed.
  for (const char* expected : {"Yes", "No", "Title key", "본문", "첫 줄\\n둘째 줄", "English key",
                               "따옴표 \"안\" 글", "레이아웃 글", "OK key", "품절", "상품 이름",
                               "newsTitle7", "newsBody7"})
    EXPECT_TRUE(keys.count(expected)) << "not found: " << expected;
  for (const char* unexpected : {"주석 안의 글", "블록 주석", "plain english", "0", "둘째 줄"})
    EXPECT_FALSE(keys.count(unexpected)) << "found by mistake: " << unexpected;
}

TEST_F(TextToolsTest, MergeRejectsTwoTextsForOneKey) {
  write("src/a.tsv", kHeader + Entry("항구", "항구", "Port"));
  write("src/b.tsv", kHeader + Entry("항구", "항구", "Harbour"));
  const CommandResult r = RunCommand(Tool("merge_text.py", "--sources \"" + dir_ + "/src\" --out \"" + dir_ + "/out.tsv\""));
  EXPECT_EQ(r.status, 1);
  const std::string all = Lines(r.lines);
  EXPECT_NE(all.find("b.tsv:2"), std::string::npos) << all;
  EXPECT_NE(all.find("a.tsv:2"), std::string::npos) << all;
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "out.tsv")) << "nothing is written on an error";
}

TEST_F(TextToolsTest, MergeRejectsChangedSpecifiers) {
  write("src/a.tsv", kHeader + Entry("%s-%d", "%s-%d", "%d-%s"));
  const CommandResult r = RunCommand(Tool("merge_text.py", "--sources \"" + dir_ + "/src\" --out \"" + dir_ + "/out.tsv\""));
  EXPECT_EQ(r.status, 1) << Lines(r.lines);
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "out.tsv"));
}

TEST_F(TextToolsTest, MergeJoinsSourcesIntoTheGameFormat) {
  // The comment line and the blank line have to be skipped, and so does the line in b.tsv that
  // holds nothing but a carriage return and a line feed.
  write("src/a.tsv", kHeader + Entry("항구", "항구", "Port") + "# a comment\n\n" +
                         Entry("두 줄", "첫째\\n둘째", "one\\ntwo"));
  write("src/b.tsv", std::string(kHeader) + "\r\n" + Entry("항구", "항구", "Port"));  // same texts again
  const CommandResult r = RunCommand(Tool("merge_text.py", "--sources \"" + dir_ + "/src\" --out \"" + dir_ + "/out.tsv\""));
  ASSERT_EQ(r.status, 0) << Lines(r.lines);
  const std::string table = read("out.tsv");
  // The expected text drops the last character of the final entry, its line feed. loadShippedTable
  // counts lines on that same assumption.
  EXPECT_EQ(table, std::string(kHeader) + Entry("항구", "항구", "Port") +
                       Entry("두 줄", "첫째\\n둘째", "one\\ntwo").substr(0, Entry("두 줄", "첫째\\n둘째", "one\\ntwo").size() - 1))
      << "one entry per key, the line-feed escape kept, no line feed after the last line";

  // The game reads the escape as a line break.
  ResetLocalText();
  LoadLocalTextData(reinterpret_cast<const uint8_t*>(table.data()), table.size());
  EXPECT_STREQ(GetLocalStringIn("두 줄", LANG_ENGLISH), "one\ntwo");
  EXPECT_EQ(__localTextNum, 2);
  // The text table is global, so the two scratch entries must not stay loaded for tests that run
  // later in the same process.
  ResetLocalText();
}

}  // namespace
