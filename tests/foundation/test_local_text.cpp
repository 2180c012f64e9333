// Localized text lookup, the text table and the stored language.
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/local_text.h"
#include "foundation_test_util.h"

namespace {

// Sets locale variables for one test and puts the old values back.
class ScopedEnv {
 public:
  // A null value unsets the variable, which is not the same as setting it to an empty string.
  // Every name is saved before it is touched, so the destructor can restore the state found here.
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  // The name is kept as an owned string and the value as an optional, where empty means the
  // variable was not set before.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// columns: key, Korean, English, Spanish, Portuguese, French, German, Chinese, Japanese, Russian
const std::string kTable =
    "key\tko\ten\tes\tpt\tfr\tde\tzh\tja\tru\n"
    "hello\t안녕\tHello\tHola\tOlá\tBonjour\tHallo\t你好\t\tПривет\n"
    " spaced\t띄움\tSpaced\t\t\t\t\t\t\t\n"
    "배가 도착하였습니다.\t배가 도착하였습니다.\tThe ship has arrived.\t\t\t\t\t\t船が到着しました。\t\n"
    "two\t둘\tline one\\nline two\n"
    "dup\t첫째\tfirst\n"
    "dup\t둘째\tsecond";

// The table is loaded at the first lookup and then kept in globals, as is the chosen language.
// Both are reset before and after each test, so that no test reads a table or language left by
// another.
class LocalTextTest : public found_test::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    ResetLocalText();
    SetLocalLanguage(LANG_ENGLISH);
  }
  void TearDown() override {
    ResetLocalText();
    SetLocalLanguage(LANG_ENGLISH);
    FoundationTest::TearDown();
  }
};

TEST_F(LocalTextTest, LookupByKeyOrKoreanInEveryLanguage) {
  // Written before the first lookup, because that lookup is what loads the table.
  writeAsset("data/LocalText.tsv", kTable);
  // A key is matched against the key column or the Korean column, and the language then picks the
  // cell. For example "안녕" in German finds the "hello" row and returns "Hallo". A key without a
  // row is returned unchanged, while a row with an empty cell gives an empty text.
  struct Case {
    const char* key;
    int language;
    const char* text;
  } cases[] = {
      {"hello", LANG_ENGLISH, "Hello"},   {"hello", LANG_KOREAN, "안녕"},
      {"hello", LANG_SPANISH, "Hola"},    {"hello", LANG_PORTUGUESE, "Olá"},
      {"hello", LANG_FRENCH, "Bonjour"},  {"hello", LANG_GERMAN, "Hallo"},
      {"hello", LANG_CHINESE, "你好"},    {"hello", LANG_RUSSIAN, "Привет"},
      {"hello", LANG_JAPANESE, ""},       // empty translation, no fallback
      {"hello", 3, "Hello"},              {"hello", 6, "Hello"},  // unlisted numbers read English
      {"hello", -1, "Hello"},             {"hello", 100, "Hello"},
      {"안녕", LANG_GERMAN, "Hallo"},     // the Korean text works as the key
      {"배가 도착하였습니다.", LANG_JAPANESE, "船が到着しました。"},
      {"two", LANG_ENGLISH, "line one\nline two"},
      {"dup", LANG_ENGLISH, "first"},     // the first entry wins
      {"unknown key", LANG_ENGLISH, "unknown key"},
      {" spaced", LANG_ENGLISH, ""},      // a key led by a space is never looked up
      {"", LANG_ENGLISH, ""},
  };
  for (const auto& c : cases) {
    // The same case goes through the stored language and through an explicit one; both ways have
    // to agree.
    SetLocalLanguage(c.language);
    EXPECT_STREQ(GetLocalString(c.key), c.text) << c.key << " in " << c.language;
    EXPECT_STREQ(GetLocalStringIn(c.key, c.language), c.text) << c.key << " in " << c.language;
  }
  EXPECT_STREQ(GetLocalString(nullptr), "");
  // kTable has seven lines. The header is not counted, but the second "dup" row is, even though
  // lookup never reaches it, and so is the last line without a line feed.
  EXPECT_EQ(__localTextNum, 6);
  EXPECT_STREQ(GetTableStr(1, 2), "Hello");
  EXPECT_EQ(GetTableString(2, 0), " spaced");
  EXPECT_STREQ(GetTableStr(3000, 0), "");
}

TEST_F(LocalTextTest, CarriageReturnLineEndsReadTheSame) {
  std::string crlf;
  for (char c : kTable) {
    // Only real line feeds get a carriage return; the backslash and n inside "two" are two
    // ordinary characters and stay as they are.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  writeAsset("data/LocalText.tsv", crlf);
  const char* keys[] = {"hello", "배가 도착하였습니다.", "two", "dup", "안녕"};
  // The nine language numbers that have a column of their own.
  const int languages[] = {0, 1, 2, 4, 5, 7, 8, 9, 11};
  // Results are copied into strings, because the table behind them is reset before the comparison.
  std::vector<std::string> fromCrlf;
  for (const char* k : keys)
    for (int l : languages) fromCrlf.push_back(GetLocalStringIn(k, l));

  // Without this reset the second asset would be ignored, since a loaded table is not read again.
  ResetLocalText();
  writeAsset("data/LocalText.tsv", kTable);
  size_t i = 0;
  for (const char* k : keys)
    for (int l : languages) EXPECT_EQ(fromCrlf[i++], GetLocalStringIn(k, l)) << k << " in " << l;
  // Russian is the last column, so a carriage return left in place would show up here as
  // "Привет\r".
  EXPECT_STREQ(GetLocalStringIn("hello", LANG_RUSSIAN), "Привет");  // no CR left on the last column
}

TEST_F(LocalTextTest, MissingTableShowsKeysUntilItAppears) {
  EXPECT_STREQ(GetLocalString("hello"), "hello");
  // A failed load is not remembered as done, which is why the next lookup tries again and finds
  // the new asset.
  EXPECT_FALSE(__isLocalString);
  writeAsset("data/LocalText.tsv", kTable);
  EXPECT_STREQ(GetLocalString("hello"), "Hello");
  EXPECT_TRUE(__isLocalString);
  // loaded once: a later change of the asset is not seen
  writeAsset("data/LocalText.tsv", "key\tko\ten\nhello\t\tChanged\n");
  EXPECT_STREQ(GetLocalString("hello"), "Hello");
}

TEST_F(LocalTextTest, OversizedTableIsCutAtTheGrid) {
  std::string big = "key\tko\ten\n";
  for (int i = 0; i < 2100; ++i)
    big.append("k").append(std::to_string(i)).append("\t\tv").append(std::to_string(i)).append("\n");
  writeAsset("data/LocalText.tsv", big);
  EXPECT_STREQ(GetLocalString("k2022"), "v2022");
  EXPECT_STREQ(GetLocalString("k2023"), "k2023");
  EXPECT_EQ(__localTextNum, kLocalTextMaxLines - 1);
}

TEST_F(LocalTextTest, LanguageCodes) {
  struct Case {
    int language;
    const char* code;
  } cases[] = {{0, "en"}, {1, "cn"}, {2, "fr"}, {4, "de"}, {5, "es"}, {7, "ru"},
               {8, "ko"}, {9, "ja"}, {11, "pt"}, {3, "en"}, {10, "en"}, {-5, "en"}};
  for (const auto& c : cases) {
    SetLocalLanguage(c.language);
    // An unlisted number is stored as given and not corrected: -5 reads back as -5, and only its
    // code falls back to "en".
    EXPECT_EQ(GetLocalLanguage(), c.language);
    EXPECT_STREQ(GetLocalLanguageCode(), c.code) << c.language;
  }
}

TEST_F(LocalTextTest, DeviceLanguageFromTheLocale) {
  // LC_ALL wins over LANG, as in the last case. A language without a column, such as "it_IT", a
  // plain "C" and a fully unset locale all give English.
  struct Case {
    const char* lcAll;
    const char* lang;
    int language;
  } cases[] = {
      {nullptr, "ko_KR.UTF-8", LANG_KOREAN}, {nullptr, "zh_CN.UTF-8", LANG_CHINESE},
      {nullptr, "pt_BR", LANG_PORTUGUESE},   {nullptr, "ja_JP.UTF-8", LANG_JAPANESE},
      {nullptr, "ru_RU.UTF-8", LANG_RUSSIAN}, {nullptr, "de_DE@euro", LANG_GERMAN},
      {nullptr, "it_IT.UTF-8", LANG_ENGLISH}, {nullptr, "C", LANG_ENGLISH},
      {nullptr, nullptr, LANG_ENGLISH},      {"fr_FR.UTF-8", "ko_KR.UTF-8", LANG_FRENCH},
  };
  for (const auto& c : cases) {
    // LC_MESSAGES is removed so that the machine's own setting cannot take precedence over LANG.
    ScopedEnv env({{"LC_ALL", c.lcAll}, {"LC_MESSAGES", nullptr}, {"LANG", c.lang}});
    // A null char pointer must not be streamed into the message, hence the substitute text.
    EXPECT_EQ(M_GetLanguage(), c.language) << (c.lang ? c.lang : "(unset)");
  }
}

TEST_F(LocalTextTest, StoredLanguageWinsOverTheDevice) {
  // Spanish as the device language differs from both the fixture's English and the stored
  // Japanese, so each result tells where it came from.
  ScopedEnv env({{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "es_ES.UTF-8"}});
  LoadLocalLanguage();
  EXPECT_EQ(GetLocalLanguage(), LANG_SPANISH);  // no file yet

  SetLocalLanguage(LANG_JAPANESE);
  SaveLocalLanguage();
  // The number is saved as four bytes, lowest first, and then scrambled: 9 becomes 09 00 00 00.
  // The explicit length 4 is needed because a string built from the literal alone would stop at
  // the first zero byte.
  EXPECT_EQ(readSave("com.quorvix.harbovale.lanuage"), Scrambled(std::string("\x09\0\0\0", 4)));
  // Moves away from Japanese, so that the load has to bring it back from the file.
  SetLocalLanguage(LANG_ENGLISH);
  LoadLocalLanguage();
  EXPECT_EQ(GetLocalLanguage(), LANG_JAPANESE);

  writeSave("com.quorvix.harbovale.lanuage", "ab");  // damaged: too short for its number
  LoadLocalLanguage();
  // A damaged file counts as no file: the device language is taken, and the Japanese set before is
  // not kept.
  EXPECT_EQ(GetLocalLanguage(), LANG_SPANISH);
}

}  // namespace
