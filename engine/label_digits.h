#pragma once
// A label drawn from sprite frames, one frame per character: digits from a pattern such as
// "%d.png" (frame "7.png" for 7); other characters from frames set with setCharFrame. Unknown
// characters are skipped. Used like a Label.
#include <map>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"

namespace engine {

class LabelDigits : public Node, public LabelProtocol {
 public:
  // spacing: design units added after every character (negative to overlap).
  static RefPtr<LabelDigits> create(const std::string& text,
                                    const std::string& pattern = "%d.png", float spacing = 0);

  void setString(const std::string& text) override;
  const std::string& getString() const override { return text_; }
  bool isBitmapFont() const override { return true; }

  void setPattern(const std::string& pattern);  // must hold one %d
  void setSpacing(float spacing);
  void setCharFrame(char c, const std::string& frameName);
  // Pixel-exact sampling for the digit textures (digits are drawn at their native size).
  void setAliasTexParameters();

  void draw(Renderer& renderer, const AffineTransform& world) override;

 protected:
  LabelDigits() = default;

 private:
  void relayout();
  struct Glyph { RefPtr<SpriteFrame> frame; float x = 0; };

  std::string text_;
  std::string pattern_ = "%d.png";
  float spacing_ = 0;
  std::map<char, std::string> charFrames_;
  std::vector<Glyph> glyphs_;
  bool alias_ = false;
};

}  // namespace engine
