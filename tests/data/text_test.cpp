// The text table: read by the game's own lookup, it must hold every key in use, in all nine
// languages, with the Korean text's format specifiers in every translation.
#include <fstream>
#include <sstream>

#include "foundation/data_file.h"
#include "foundation/local_text.h"
#include "tests/data/data_fixture.h"

namespace {

const int kLanguages[] = {LANG_KOREAN,  LANG_ENGLISH, LANG_SPANISH,  LANG_PORTUGUESE, LANG_FRENCH,
                          LANG_GERMAN,  LANG_CHINESE, LANG_JAPANESE, LANG_RUSSIAN};
const char* const kLanguageNames[] = {"ko", "en", "es", "pt", "fr", "de", "zh", "ja", "ru"};

std::string Tool(const std::string& script, const std::string& args) {
  return std::string(HV_PYTHON) + " \"" + HV_SOURCE_DIR + "/tools/text/" + script + "\" " + args + " 2>&1";
}

// The collector prints a line feed inside a key as backslash-n.
std::string DecodeKey(const std::string& shown) {
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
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
    GetLocalStringIn("x", LANG_ENGLISH);
    std::ifstream in(assets() + "/data/LocalText.tsv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    int lines = 1;
    for (char c : s) lines += c == '\n';
    return lines - 1;  // the header
  }
};

TEST_F(TextTableTest, GameReadsEveryLineWithAllNineLanguages) {
  const int lines = loadShippedTable();
  ASSERT_TRUE(__isLocalString) << "data/LocalText.tsv did not load";
  ASSERT_LT(lines, kLocalTextMaxLines) << "the table has more entries than the game holds; raise "
                                          "kLocalTextMaxLines";
  EXPECT_EQ(__localTextNum, lines) << "the game read a different number of entries than the file has";
  std::vector<std::string> incomplete;
  for (int line = 1; line <= __localTextNum; ++line) {
    std::string langs;
    for (int f = 1; f <= 9; ++f)
      if (!*GetTableStr(line, f)) langs += std::string(" ") + kLanguageNames[f - 1];
    if (!*GetTableStr(line, 0)) incomplete.push_back("line " + std::to_string(line + 1) + ": empty key");
    else if (!langs.empty()) incomplete.push_back(std::string(GetTableStr(line, 0)) + " lacks" + langs);
  }
  EXPECT_TRUE(incomplete.empty()) << "entries with empty texts:\n" << Lines(incomplete);
}

TEST_F(TextTableTest, EveryKeyInUseHasAnEntry) {
  const CommandResult used = RunCommand(Tool("collect_keys.py", "--used"));
  ASSERT_EQ(used.status, 0) << "tools/text/collect_keys.py failed:\n" << Lines(used.lines);
  ASSERT_GT(used.lines.size(), 100u) << "the collector found suspiciously few keys";
  loadShippedTable();
  std::vector<std::string> missing;
  for (const std::string& shown : used.lines) {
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
    const std::string key = "newsTitle" + std::to_string(news.num(i, 0));
    for (size_t l = 0; l < std::size(kLanguages); ++l) {
      const std::vector<std::string> specs = FormatSpecifiers(GetLocalStringIn(key.c_str(), kLanguages[l]));
      if (specs != std::vector<std::string>{"%s"}) wrong.push_back(key + " (" + kLanguageNames[l] + ")");
    }
  }
  EXPECT_TRUE(wrong.empty()) << "global news titles need exactly one %s:\n" << Lines(wrong);
}

}  // namespace
