#include "tests/audit/text_checks.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "engine/label.h"
#include "foundation/local_text.h"

namespace audit {

const char* const kFaultKinds[] = {"glyph", "korean", "english", "line-break",
                                   "screen", "box", "overlap", "style"};
const int kFaultKindCount = int(sizeof kFaultKinds / sizeof kFaultKinds[0]);

namespace {

// Less than this much of a text outside its box, or over another text, is antialiasing.
constexpr float kSlack = 1.5f;

bool IsHangul(uint32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x3130 && c <= 0x318F);
}

// A word of at least `least` Latin letters.
bool HasLatinWord(const std::string& text, size_t least) {
  size_t run = 0;
  for (unsigned char c : text) {
    run = std::isalpha(c) ? run + 1 : 0;
    if (run >= least) return true;
  }
  return false;
}

const char* CodeOf(int language) {
  int saved = GetLocalLanguage();
  SetLocalLanguage(language);
  const char* code = GetLocalLanguageCode();
  SetLocalLanguage(saved);
  return code;
}

// A pure primary or secondary (red, lime, blue, cyan, magenta) reads harshly as text.
bool IsHarsh(engine::Color3B c) {
  auto high = [](uint8_t v) { return v >= 235; };
  auto low = [](uint8_t v) { return v <= 40; };
  int highs = high(c.r) + high(c.g) + high(c.b), lows = low(c.r) + low(c.g) + low(c.b);
  return highs >= 1 && lows >= 1 && highs + lows == 3;
}

std::string Describe(const engine::Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f,%.0f %.0fx%.0f", r.origin.x, r.origin.y, r.size.width,
                r.size.height);
  return buf;
}

float Overhang(const engine::Rect& inner, const engine::Rect& outer) {
  return std::max({outer.getMinX() - inner.getMinX(), inner.getMaxX() - outer.getMaxX(),
                   outer.getMinY() - inner.getMinY(), inner.getMaxY() - outer.getMaxY(), 0.0f});
}

}  // namespace

bool HasHangul(const std::string& text) {
  for (uint32_t c : engine::DecodeUtf8(text))
    if (IsHangul(c)) return true;
  return false;
}

bool SameWords::has(const std::string& code, const std::string& text) const {
  for (const auto& [c, t] : entries)
    if ((c == code || c == "*") && t == text) return true;
  return false;
}

// Lines "code<TAB>text"; "#" starts a comment; "*" as the code stands for every language.
SameWords LoadSameWords(const std::string& path) {
  SameWords out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    out.entries.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return out;
}

std::vector<Fault> CheckTexts(const std::vector<ShownText>& texts, int language,
                              engine::Size screen, const SameWords& same) {
  std::vector<Fault> faults;
  auto add = [&](const ShownText& t, const char* kind, std::string detail) {
    faults.push_back({t.path, t.text, kind, std::move(detail)});
  };
  const std::string code = CodeOf(language);
  const bool cjk = language == LANG_CHINESE || language == LANG_JAPANESE;
  // In French, German, Spanish and Portuguese many texts are rightly the English ones (port
  // names, "Radar", "Type"); there only a text shown in English where the table has a
  // translation is a fault. In the other scripts an English word is out of place unless it is
  // on the list of same words.
  const bool latinScript = language == LANG_FRENCH || language == LANG_GERMAN ||
                           language == LANG_SPANISH || language == LANG_PORTUGUESE;
  const engine::Rect screenRect(0, 0, screen.width, screen.height);

  for (const ShownText& t : texts) {
    if (t.missingGlyphs > 0) add(t, "glyph", std::to_string(t.missingGlyphs) + " characters without a glyph");

    if (language != LANG_KOREAN && HasHangul(t.text)) add(t, "korean", "Hangul in " + code);
    if (language != LANG_ENGLISH) {
      // A text that is some entry's English: either the screen skipped the translation, or the
      // table's translation is the English left in place.
      if (const char* key = FindLocalKey(t.text.c_str(), LANG_ENGLISH)) {
        std::string mine = GetLocalStringIn(key, language);
        // Another entry may have the same English and this very text as its translation.
        const bool translation = FindLocalKey(t.text.c_str(), language) != nullptr;
        if (mine != t.text && !translation)
          add(t, "english", "untranslated; " + code + " is \"" + mine + "\"");
        else if (!latinScript && HasLatinWord(t.text, 3) && !same.has(code, t.text))
          add(t, "english", "the " + code + " translation is the English text");
      }
    }
    if (cjk) {
      for (size_t i = 1; i < t.lines.size(); ++i) {
        std::vector<uint32_t> cps = engine::DecodeUtf8(t.lines[i]);
        if (!cps.empty() && engine::TextMayNotStartLine(cps.front()))
          add(t, "line-break", "line " + std::to_string(i + 1) + " starts with closing punctuation");
      }
      for (size_t i = 0; i + 1 < t.lines.size(); ++i) {
        std::vector<uint32_t> cps = engine::DecodeUtf8(t.lines[i]);
        if (!cps.empty() && engine::TextMayNotEndLine(cps.back()))
          add(t, "line-break", "line " + std::to_string(i + 1) + " ends with an opening bracket");
      }
    }

    // The text style: a thin outline or a soft shadow, never both; an outline of at most a
    // tenth of the font size (and 1 for small text); no harsh colour.
    if (t.outline > 0 && t.shadowAlpha > 0)
      add(t, "style", "outline and shadow together");
    if (t.outline > std::max(1.0f, t.fontSize / 10.0f) + 0.01f)
      add(t, "style", "outline " + std::to_string(t.outline) + " on " + std::to_string(int(t.fontSize)) + " pt");
    if (t.shadowAlpha > 160 && t.outline == 0 && t.fontSize < 40)
      add(t, "style", "hard shadow");
    if (IsHarsh(t.colour)) add(t, "style", "harsh colour");

    if (!t.clipped && Overhang(t.ink, screenRect) > kSlack)
      add(t, "screen", "text " + Describe(t.ink) + " outside the screen");
    if (!t.clipped && !t.room.size.isEmpty() && Overhang(t.ink, t.room) > kSlack)
      add(t, "box", "text " + Describe(t.ink) + " outside its box " + Describe(t.room));
  }

  for (size_t a = 0; a < texts.size(); ++a) {
    for (size_t b = a + 1; b < texts.size(); ++b) {
      const engine::Rect& p = texts[a].ink;
      const engine::Rect& q = texts[b].ink;
      float w = std::min(p.getMaxX(), q.getMaxX()) - std::max(p.getMinX(), q.getMinX());
      float h = std::min(p.getMaxY(), q.getMaxY()) - std::max(p.getMinY(), q.getMinY());
      if (w > kSlack && h > kSlack)
        add(texts[b], "overlap", "over " + texts[a].path + " \"" + texts[a].text + "\"");
    }
  }
  return faults;
}

}  // namespace audit
