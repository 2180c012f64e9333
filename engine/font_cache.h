#pragma once
// Fonts for labels: resolves a label's font name into a fallback chain of opened TTF faces.
// Each font file is opened once (once more for outlined text) and set to the size a chain
// asks for when the chain is fetched, so a chain is good until the next chain() call for the
// same kind (plain or outlined); fetch it right before measuring or drawing.
// Asset font first (when the name is an existing asset), then the system chain: the Korean face
// of Noto Sans CJK, then DejaVu Sans. System fonts are found by probing known Debian paths, or
// only the folder named by HV_FONT_DIR when that is set.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct FontChain {
  std::vector<TTF_Font*> fonts;  // in fallback order; empty when no font could be opened
  int size = 0;
  int outline = 0;
};

class FontCache {
 public:
  static FontCache& instance();
  // Fonts at `pixelSize` with an outline of `outline` pixels (0 = none). Owned by the cache.
  const FontChain& chain(const std::string& fontName, int pixelSize, int outline);
  // Closes every font (before TTF_Quit).
  void clear();
  // The system font files found (for diagnostics and tests).
  std::vector<std::string> systemFontFiles(bool bold);

 private:
  struct Face { std::string path; long index; };
  std::vector<Face> systemChain(bool bold);
  long koreanFaceIndex(const std::string& path);
  TTF_Font* open(const Face& face, bool outlined);
  void apply(const FontChain& chain);
  // Fonts open now (each file at most twice: plain and outlined), for tests.
 public:
  size_t openFontCount() const;

 private:
  struct Opened {
    TTF_Font* font = nullptr;
    int size = 0, outline = 0;  // what it is set to now
  };
  std::unordered_map<std::string, FontChain> chains_;     // by name|bold|size|outline
  std::unordered_map<std::string, Opened> opened_;        // by path|index|outlined
  std::unordered_map<TTF_Font*, Opened*> state_;
  std::unordered_map<std::string, long> faceIndex_;       // Korean face of a collection
  std::unordered_set<std::string> reported_;
};

}  // namespace engine
