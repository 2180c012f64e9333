// The audit's rules on small hand-made screens: each fault class is found where it is and
// nowhere else, over the real text table.
#include "tests/audit/text_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/file_utils.h"
#include "foundation/local_text.h"

namespace {

using audit::ShownText;
using engine::Rect;

class TextChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* assets = std::getenv("HV_ASSETS");
    ASSERT_NE(assets, nullptr);
    engine::FileUtils::instance().setSearchPaths({assets});
    ResetLocalText();
  }

  static ShownText Text(std::string text, Rect ink, Rect room = Rect()) {
    ShownText t;
    t.path = "0/" + text;
    t.text = text;
    t.ink = ink;
    t.room = room;
    t.lines = {t.text};
    return t;
  }

  static std::string Kinds(const std::vector<ShownText>& texts, int language) {
    std::string out;
    for (const audit::Fault& f : audit::CheckTexts(texts, language, engine::Size(960, 640), same))
      out += (out.empty() ? "" : " ") + f.kind;
    return out;
  }
  static inline audit::SameWords same{{{"*", "OK"}}};
};

TEST_F(TextChecks, EachClassIsFoundWhereItIs) {
  const Rect box(100, 100, 200, 40);
  struct Case { ShownText text; int language; const char* kinds; };
  ShownText wrapped = Text("港に着きました。", Rect(110, 110, 100, 20));
  wrapped.lines = {"港に着きました", "。"};
  ShownText missing = Text("Port", Rect(110, 110, 50, 20));
  missing.missingGlyphs = 2;
  ShownText clipped = Text("Port", Rect(90, 110, 50, 20), box);
  clipped.clipped = true;
  const Case cases[] = {
      {Text("Port", Rect(110, 110, 50, 20), box), LANG_ENGLISH, ""},
      {Text("Port", Rect(90, 110, 50, 20), box), LANG_ENGLISH, "box"},
      {clipped, LANG_ENGLISH, ""},
      {Text("Port", Rect(930, 110, 50, 20)), LANG_ENGLISH, "screen"},
      {missing, LANG_ENGLISH, "glyph"},
      {Text("항구", Rect(110, 110, 50, 20)), LANG_GERMAN, "korean"},
      {Text("항구", Rect(110, 110, 50, 20)), LANG_KOREAN, ""},
      {wrapped, LANG_JAPANESE, "line-break"},
      {wrapped, LANG_ENGLISH, ""},
      {Text("OK", Rect(110, 110, 50, 20)), LANG_FRENCH, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.text + " in " + std::to_string(c.language));
    EXPECT_EQ(Kinds({c.text}, c.language), c.kinds);
  }
}

TEST_F(TextChecks, EnglishLeftInAnotherLanguageIsFound) {
  // An entry's English shown in German is a skipped translation.
  const char* key = "항구";
  std::string english = GetLocalStringIn(key, LANG_ENGLISH);
  std::string german = GetLocalStringIn(key, LANG_GERMAN);
  ASSERT_NE(english, german) << "the table translates this key";
  EXPECT_EQ(Kinds({Text(english, Rect(10, 10, 50, 20))}, LANG_GERMAN), "english");
  EXPECT_EQ(Kinds({Text(german, Rect(10, 10, 50, 20))}, LANG_GERMAN), "");
  // "Port" is French too: the same word is no fault there. In Russian the English word is.
  EXPECT_EQ(Kinds({Text(english, Rect(10, 10, 50, 20))}, LANG_FRENCH), "");
  EXPECT_EQ(Kinds({Text(english, Rect(10, 10, 50, 20))}, LANG_RUSSIAN), "english");
  // A table entry left in English in Japanese is found unless it is a same word.
  EXPECT_EQ(Kinds({Text("OK", Rect(10, 10, 50, 20))}, LANG_JAPANESE), "");
}

TEST_F(TextChecks, TheTextStyleIsKept) {
  struct Case { int outline, shadowAlpha; engine::Color3B colour; float size; const char* kinds; };
  const Case cases[] = {
      {1, 0, engine::Color3B(255, 255, 255), 16, ""},
      {2, 0, engine::Color3B(255, 255, 255), 24, ""},
      {0, 110, engine::Color3B(255, 255, 255), 16, ""},
      {2, 110, engine::Color3B(255, 255, 255), 24, "style"},   // outline and shadow
      {2, 0, engine::Color3B(255, 255, 255), 14, "style"},     // too heavy for 14 pt
      {0, 255, engine::Color3B(255, 255, 255), 16, "style"},   // hard shadow
      {1, 0, engine::Color3B(0, 255, 0), 16, "style"},         // lime
      {1, 0, engine::Color3B(255, 0, 0), 16, "style"},         // red
      {1, 0, engine::Color3B(255, 164, 56), 16, ""},           // the toned class orange
      {0, 0, engine::Color3B(27, 42, 74), 16, ""},             // ink
  };
  for (const Case& c : cases) {
    ShownText t = Text("Port", Rect(10, 10, 50, 20));
    t.outline = c.outline;
    t.shadowAlpha = c.shadowAlpha;
    t.colour = c.colour;
    t.fontSize = c.size;
    SCOPED_TRACE(std::to_string(c.outline) + "/" + std::to_string(c.shadowAlpha) + " at " + std::to_string(c.size));
    EXPECT_EQ(Kinds({t}, LANG_ENGLISH), c.kinds);
  }
}

TEST_F(TextChecks, TextsOverOneAnotherAreFoundOnce) {
  std::vector<ShownText> texts = {Text("a", Rect(10, 10, 100, 20)), Text("b", Rect(100, 15, 100, 20)),
                                  Text("c", Rect(300, 10, 100, 20))};
  EXPECT_EQ(Kinds(texts, LANG_ENGLISH), "overlap");
  // Touching edges (antialiasing) are no overlap.
  texts = {Text("a", Rect(10, 10, 100, 20)), Text("b", Rect(109, 10, 100, 20))};
  EXPECT_EQ(Kinds(texts, LANG_ENGLISH), "");
}

}  // namespace
