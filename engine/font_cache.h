#pragma once
// Fonts for labels: resolves a label's font name into a fallback chain of opened TTF faces.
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
  TTF_Font* open(const Face& face, int pixelSize, int outline);

  std::unordered_map<std::string, FontChain> chains_;     // by name|bold|size|outline
  std::unordered_map<std::string, TTF_Font*> opened_;     // by path|index|size|outline
  std::unordered_map<std::string, long> faceIndex_;       // Korean face of a collection
  std::unordered_set<std::string> reported_;
};

}  // namespace engine
