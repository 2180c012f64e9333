#pragma once
// The checks of the layout audit, on one screen's shown texts: geometry (inside its box and the
// screen, clear of other texts) and wording (glyphs, language, line breaks). Pure functions of
// what the audit collected, so the rules are tested on their own.
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace audit {

// One text on screen, as the audit found it.
struct ShownText {
  std::string path;          // tag path from the screen's root ("3/#1/title")
  std::string text;          // as shown (translated)
  engine::Rect ink;          // where its glyphs are drawn, design space
  engine::Rect room;         // the box it must keep inside, design space; empty = none
  std::vector<std::string> lines;
  int missingGlyphs = 0;
  bool clipped = false;      // partly hidden by a scrolling list (fit is not judged)
  // The look: drawn colour, font size, outline width (0 none), shadow opacity (0 none).
  engine::Color3B colour = engine::Color3B(255, 255, 255);
  float fontSize = 0;
  int outline = 0;
  int shadowAlpha = 0;
};

struct Fault {
  std::string path, text, kind, detail;
};

// The fault classes, in the order the table lists them.
extern const char* const kFaultKinds[];
extern const int kFaultKindCount;

// Texts that are the same word in English and this language (a code such as "fr"), one per
// line of the audit's word list.
struct SameWords {
  std::vector<std::pair<std::string, std::string>> entries;  // language code, text
  bool has(const std::string& code, const std::string& text) const;
};
SameWords LoadSameWords(const std::string& path);

// Every fault of the texts of one screen in `language` (a UI language number) on a screen of
// `screen` design size.
std::vector<Fault> CheckTexts(const std::vector<ShownText>& texts, int language,
                              engine::Size screen, const SameWords& same);

bool HasHangul(const std::string& text);

}  // namespace audit
