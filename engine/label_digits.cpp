/*
 * Shows text as a row of sprite frames, one per character. relayout() looks up each character's
 * frame, places it from left to right and sets the content size; draw() only replays that glyph
 * list. Changes to text, pattern, spacing or character frames rebuild the whole list, so frames
 * must be in the SpriteFrameCache by then.
 */
#include "engine/label_digits.h"

#include <algorithm>
#include <cstdio>

namespace engine {

RefPtr<LabelDigits> LabelDigits::create(const std::string& text, const std::string& pattern,
                                        float spacing) {
  RefPtr<LabelDigits> l(new LabelDigits());
  if (!l->init()) return nullptr;
  l->setAnchorPoint(Vec2(0.5f, 0.5f));
  l->pattern_ = pattern;
  l->spacing_ = spacing;
  l->text_ = text;
  l->relayout();
  return l;
}

void LabelDigits::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
}

void LabelDigits::setPattern(const std::string& pattern) {
  pattern_ = pattern;
  relayout();
}

void LabelDigits::setSpacing(float spacing) {
  spacing_ = spacing;
  relayout();
}

void LabelDigits::setCharFrame(char c, const std::string& frameName) {
  charFrames_[c] = frameName;
  relayout();
}

void LabelDigits::setAliasTexParameters() {
  alias_ = true;
  // Covers the textures already in use; alias_ makes relayout() apply the setting to those of
  // later glyphs.
  for (auto& g : glyphs_)
    if (g.frame && g.frame->getTexture()) g.frame->getTexture()->setAliasTexParameters();
}

void LabelDigits::relayout() {
  glyphs_.clear();
  // The pattern comes from code or layouts; accept only one %d so formatting stays safe.
  size_t pct = pattern_.find('%');
  // A pattern such as "%03d" fails this test too. Digits are then skipped, while characters set
  // through setCharFrame() still show.
  bool patternOk = pct != std::string::npos && pattern_.compare(pct, 2, "%d") == 0 &&
                   pattern_.find('%', pct + 2) == std::string::npos;
  float x = 0, height = 0;
  SpriteFrameCache& cache = SpriteFrameCache::instance();
  for (char c : text_) {
    std::string name;
    auto it = charFrames_.find(c);
    // Looked up before the pattern, so a digit can be given a frame of its own.
    if (it != charFrames_.end()) {
      name = it->second;
    } else if (c >= '0' && c <= '9' && patternOk) {
      char buf[256];
      std::snprintf(buf, sizeof buf, pattern_.c_str(), c - '0');
      name = buf;
    } else {
      continue;
    }
    SpriteFrame* f = cache.getSpriteFrameByName(name);
    // Characters without a frame take up no width.
    if (!f) continue;
    if (alias_ && f->getTexture()) f->getTexture()->setAliasTexParameters();
    Glyph g;
    g.frame = f;
    g.x = x;
    glyphs_.push_back(g);
    // Advances by the untrimmed width, so trimming does not change the spacing. Two frames 20 wide
    // with spacing 2 start at 0 and 22 and end at 42.
    x += f->getOriginalSize().width + spacing_;
    height = std::max(height, f->getOriginalSize().height);
  }
  if (!glyphs_.empty()) x -= spacing_;  // no spacing after the last character
  // Strongly negative spacing could push x below zero.
  setContentSize(Size(std::max(0.0f, x), height));
}

void LabelDigits::draw(Renderer& r, const AffineTransform& world) {
  Color4B color(displayedColor_, displayedOpacity_);
  float h = getContentSize().height;
  for (const auto& g : glyphs_) {
    const SpriteFrame* f = g.frame.get();
    Size os = f->getOriginalSize();
    const Rect& rect = f->getRect();
    // For a box 20 wide, a trimmed part 12 wide and an offset of 1, the quad starts 4 + 1 = 5
    // after g.x.
    Vec2 o = f->getOffset();
    // Trimmed frames sit inside their untrimmed box; boxes share a bottom line, centred height.
    Rect quad(g.x + (os.width - rect.size.width) * 0.5f + o.x,
              (h - os.height) * 0.5f + (os.height - rect.size.height) * 0.5f + o.y,
              rect.size.width, rect.size.height);
    r.drawTexture(f->getTexture(), rect, f->isRotated(), world, quad, color, BlendMode::Normal);
  }
}

}  // namespace engine
