/*
 * Turns a string into positioned lines of single-font runs, then into white textures that are
 * tinted when drawn. A setter that affects geometry goes through markDirty(), which runs layout()
 * at once and leaves the textures to the next draw(). layout() calls measure() one or more times,
 * shrinking the font until the text fits, and stores the resulting Layout, which render() later
 * reads to place the glyphs. Layout works in pixels at rasterScale_, while the content size, text
 * origin and text size are divided back into design units. draw() repeats the layout when the view
 * scale has changed, and the rasterizing when the textures cannot be used on the current renderer.
 */
#include "engine/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/font_cache.h"
#include "engine/renderer.h"

namespace engine {

namespace {

uint64_t g_rasterizations = 0;
constexpr int kMaxTextureSide = 8192;

// Decodes UTF-8; a damaged sequence becomes U+FFFD and decoding goes on.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 || (c >> 4) == 0xE || (c >> 3) == 0x1E) {
      // The lead byte gives the length (110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4), and the mask
      // on the next line keeps just its payload bits.
      len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
      uint32_t v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      bool ok = i + size_t(len) <= s.size();
      for (int k = 1; ok && k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc >> 6) != 0x2) ok = false;
        else v = (v << 6) | (cc & 0x3F);
      }
      // Surrogates and values past U+10FFFF count as damage too. On damage only the lead byte is
      // consumed, so the bytes after it get their own chance: E4 41 gives U+FFFD and then 'A'.
      if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
      else len = 1;
    }
    out.push_back(cp);
    i += size_t(len);
  }
  return out;
}

// The inverse of the decoder, six payload bits per trailing byte: U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// Scripts written without spaces may break between any two characters.
bool breaksAnywhere(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Chain order is priority: the first font that has the glyph wins. The result is an index into
// chain.fonts, or -1 when none has it.
int pickFont(const FontChain& chain, uint32_t cp) {
  for (size_t i = 0; i < chain.fonts.size(); ++i)
    if (TTF_GlyphIsProvided32(chain.fonts[i], cp)) return int(i);
  return -1;
}

}  // namespace

// The outcome of one measurement, in pixels. A run is a stretch of a line drawn with a single
// font, and its font number indexes the chain for this pixelSize, so the two belong together.
struct Label::Layout {
  struct Run { int font; std::string text; int width; };
  struct Line { std::vector<Run> runs; int width = 0; };
  std::vector<Line> lines;
  int pixelSize = 0, outlinePx = 0;
  int lineHeight = 0, ascent = 0;
  int width = 0, height = 0;  // texture size in pixels
  int missing = 0;            // characters no font of the chain has
};

RefPtr<Label> Label::create() {
  RefPtr<Label> l(new Label());
  if (!l->init()) return nullptr;
  // No layout is made here. rasterScale_ is still 0, so the first draw sees a changed scale and
  // lays the label out then, unless a setter has done so before.
  l->setAnchorPoint(Vec2(0.5f, 0.5f));
  return l;
}

RefPtr<Label> Label::create(const std::string& text, const std::string& font, float size,
                            Size dims, TextHAlignment h, TextVAlignment v) {
  RefPtr<Label> l(new Label());
  if (!l->init()) return nullptr;
  l->setAnchorPoint(Vec2(0.5f, 0.5f));
  l->text_ = text;
  l->fontName_ = font;
  l->fontSize_ = size > 0 ? size : 12;
  l->dimensions_ = dims;
  l->hAlign_ = h;
  l->vAlign_ = v;
  l->markDirty();
  return l;
}

Label::~Label() = default;

uint64_t Label::rasterizationCount() { return g_rasterizations; }

float Label::currentScale() const {
  float s = Director::instance().getViewScale();
  return s > 0 ? std::clamp(s, 0.25f, 8.0f) : 1.0f;
}

void Label::markDirty() {
  // Measured right away so that the content size is valid for the caller; several changes before a
  // draw still cost a single rasterization.
  layout(currentScale());
  needsRender_ = true;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  markDirty();
}

void Label::setFontName(const std::string& name) {
  if (name == fontName_) return;
  fontName_ = name;
  markDirty();
}

void Label::setFontSize(float size) {
  if (size <= 0 || size == fontSize_) return;
  fontSize_ = size;
  markDirty();
}

void Label::setDimensions(float w, float h) {
  // Zero means "not set" for either side, so negative values fall back to sizing by the text.
  Size d(std::max(0.0f, w), std::max(0.0f, h));
  if (d == dimensions_) return;
  dimensions_ = d;
  markDirty();
}

void Label::setContentSize(Size size) { setDimensions(size.width, size.height); }

void Label::setHorizontalAlignment(TextHAlignment a) {
  if (a == hAlign_) return;
  hAlign_ = a;
  markDirty();
}

void Label::setVerticalAlignment(TextVAlignment a) {
  if (a == vAlign_) return;
  vAlign_ = a;
  markDirty();
}

// No markDirty() is needed: the shadow reuses the existing textures with another offset and
// colour.
void Label::enableShadow(Color4B color, Vec2 offset) {
  shadow_ = true;
  shadowColor_ = color;
  shadowOffset_ = offset;
}

void Label::enableOutline(Color4B color, int width) {
  // Stored before the early return, so changing just the colour takes effect without a new layout.
  outlineColor_ = color;
  width = std::clamp(width, 0, 32);
  if (width == outlineWidth_) return;
  outlineWidth_ = width;
  markDirty();
}

void Label::disableOutline() {
  if (outlineWidth_ == 0) return;
  outlineWidth_ = 0;
  markDirty();
}

// Characters a line may not start with in Chinese and Japanese text: closing brackets and
// punctuation, small kana and the prolonged sound mark.
bool TextMayNotStartLine(uint32_t c) {
  static const char32_t kChars[] =
      U"、。，．・：；？！ー）」』】〕〉》〙〗｝］〟’”…‥ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
      U"!%),.:;?]}";
  for (const char32_t* p = kChars; *p; ++p)
    if (c == *p) return true;
  return false;
}

// Characters a line may not end with: opening brackets.
bool TextMayNotEndLine(uint32_t c) {
  static const char32_t kChars[] = U"（「『【〔〈《〘〖｛［〝‘“([{";
  for (const char32_t* p = kChars; *p; ++p)
    if (c == *p) return true;
  return false;
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) { return decodeUtf8(text); }

std::unique_ptr<Label::Layout> Label::measure(float scale, float fontSize) const {
  auto L = std::make_unique<Layout>();
  L->pixelSize = std::clamp(int(std::lround(fontSize * scale)), 1, 1024);
  // An enabled outline never rounds away: width 1 at scale 0.25 still gets one pixel.
  L->outlinePx = outlineWidth_ > 0 ? std::max(1, int(std::lround(float(outlineWidth_) * scale))) : 0;
  const FontChain& chain = FontCache::instance().chain(fontName_, L->pixelSize, 0);
  float room = fit_ == TextFit::None ? dimensions_.width : (maxWidth_ > 0 ? maxWidth_ : dimensions_.width);
  // The wrap limit is in pixels, less the outline on both sides: room 200 at scale 2 with a 2
  // pixel outline leaves 396. Zero switches wrapping off, which is how Shrink keeps one line per
  // paragraph.
  float wrap = room > 0 && fit_ != TextFit::Shrink ? room * scale - float(2 * L->outlinePx) : 0;
  // Without fonts the layout has no lines and zero size, and render() then makes no texture.
  if (chain.fonts.empty()) return L;

  int descent = 0;
  // The tallest ascent and deepest descent of the whole chain set the line height, so it does not
  // depend on which fonts a line happens to use. SDL_ttf reports descent as a negative number,
  // hence the sign change.
  for (TTF_Font* f : chain.fonts) {
    L->ascent = std::max(L->ascent, TTF_FontAscent(f));
    descent = std::max(descent, -TTF_FontDescent(f));
    L->lineHeight = std::max(L->lineHeight, TTF_FontLineSkip(f));
  }
  L->lineHeight = std::max(L->lineHeight, L->ascent + descent);

  std::vector<uint32_t> cps = decodeUtf8(text_);
  std::vector<int> font(cps.size()), adv(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == '\t') cps[i] = ' ';
    if (cps[i] == '\n' || cps[i] == '\r') continue;
    font[i] = pickFont(chain, cps[i]);
    if (font[i] < 0) {
      if (cps[i] != ' ') ++L->missing;
      // An unsupported character is counted but still laid out with the chain's first font, so it
      // keeps a place in the line.
      font[i] = 0;
    }
    int a = 0;
    if (TTF_GlyphMetrics32(chain.fonts[size_t(font[i])], cps[i], nullptr, nullptr, nullptr, nullptr, &a) != 0) a = 0;
    adv[i] = a;
  }

  // Builds the line for characters [a, b) by joining neighbours that share a font. Each run is
  // measured as a whole string, because kerning can make it differ from the sum of its advances.
  auto makeLine = [&](size_t a, size_t b) {
    while (b > a && cps[b - 1] == ' ') --b;  // trailing spaces do not count for alignment
    Layout::Line line;
    for (size_t i = a; i < b;) {
      size_t j = i;
      Layout::Run run{font[i], "", 0};
      while (j < b && font[j] == run.font) appendUtf8(run.text, cps[j++]);
      int w = 0, h = 0;
      TTF_SizeUTF8(chain.fonts[size_t(run.font)], run.text.c_str(), &w, &h);
      run.width = w;
      line.width += w;
      line.runs.push_back(std::move(run));
      i = j;
    }
    return line;
  };
  auto emitLine = [&](size_t a, size_t b) { L->lines.push_back(makeLine(a, b)); };

  size_t start = 0;
  // The loop runs one step past the end so that the last paragraph is emitted without a closing
  // newline. It follows that "a\n" gives two lines, the second empty, and an empty string gives
  // one empty line.
  for (size_t p = 0; p <= cps.size(); ++p) {
    if (p < cps.size() && cps[p] != '\n') continue;
    size_t end = p;  // one paragraph: [start, end)
    if (end > start && cps[end - 1] == '\r') --end;
    size_t lineStart = start;
    float width = 0;
    size_t lastBreak = std::string::npos;  // a line may end just before this index
    for (size_t i = start; i < end;) {
      // A space never forces a break; it may hang over the edge, since makeLine() trims it. The
      // exact measurement is made only once the summed advances pass 90% of the limit, which saves
      // measuring the line again for each character.
      uint32_t c = cps[i];
      // The sum of advances is a close guess; a shaped run can be a few pixels wider, so
      // near the edge the line is measured as it will be drawn.
      if (wrap > 0 && c != ' ' && i > lineStart && width + float(adv[i]) > wrap * 0.9f &&
          float(makeLine(lineStart, i + 1).width) > wrap) {
        // Prefers the last break opportunity, and cuts right before character i when there is none
        // on this line or when i itself may start one. If "hello world" overflows at the 'r'
        // (index 8), lastBreak is 6: "hello" is emitted and the next line starts at 'w'.
        size_t cut = breaksAnywhere(c) || lastBreak == std::string::npos || lastBreak <= lineStart
                         ? i
                         : lastBreak;
        // Closing punctuation stays with the character before it, an opening bracket with
        // the one after it: the break moves back until neither rule is broken.
        while (cut > lineStart + 1 && (TextMayNotStartLine(cps[cut]) || TextMayNotEndLine(cps[cut - 1]))) --cut;
        // The cut is at least one character past lineStart, so each break makes progress even when
        // a single glyph is wider than the limit.
        emitLine(lineStart, cut);
        lineStart = cut;
        while (lineStart < i && cps[lineStart] == ' ') ++lineStart;
        // Characters between the cut and i have already been passed over, so their advances are
        // summed again for the new line.
        width = 0;
        for (size_t k = lineStart; k < i; ++k) width += float(adv[k]);
        lastBreak = std::string::npos;
        continue;  // look at character i again on the new line
      }
      width += float(adv[i]);
      if (c == ' ' || breaksAnywhere(c)) lastBreak = i + 1;
      ++i;
    }
    emitLine(lineStart, end);
    start = p + 1;
  }
  int widest = 0;
  for (const auto& l : L->lines) widest = std::max(widest, l.width);
  bool empty = text_.empty();
  // Empty text still holds one empty line, so its size is forced to zero here. Sizes are capped
  // because they become texture dimensions.
  L->width = empty ? 0 : std::min(kMaxTextureSide, widest + 2 * L->outlinePx);
  L->height = empty ? 0 : std::min(kMaxTextureSide, int(L->lines.size()) * L->lineHeight + 2 * L->outlinePx);
  return L;
}

void Label::layout(float scale) {
  rasterScale_ = scale;
  std::unique_ptr<Layout> L = measure(scale, fontSize_);
  drawnFontSize_ = fontSize_;
  if (fit_ != TextFit::None && !text_.empty()) {
    float roomW = maxWidth_ > 0 ? maxWidth_ : dimensions_.width;
    float roomH = maxHeight_ > 0 ? maxHeight_ : dimensions_.height;
    auto fits = [&](const Layout& m) {
      // A side without a room limit (0) always fits. The half pixel absorbs rounding when design
      // units are scaled to pixels.
      return (roomW <= 0 || float(m.width) <= roomW * scale + 0.5f) &&
             (roomH <= 0 || float(m.height) <= roomH * scale + 0.5f);
    };
    // Each step is a whole pixel size smaller, so the text is redrawn crisp at the size it
    // ends up at; half the font size is the least a player can still read.
    const int least = std::max(1, int(std::lround(fontSize_ * scale * 0.5f)));
    // Each pass lowers the pixel size by at least one and stops at `least`, so the loop ends even
    // if the text never fits. Shrink can jump, since one line's width follows the font size
    // closely: at scale 1, size 40 and width 160 in a room of 100, the next try is 25. Wrap goes
    // one pixel at a time, because a smaller size also changes where lines break.
    while (!fits(*L) && L->pixelSize > least) {
      float size = float(L->pixelSize - 1) / scale;
      if (roomW > 0 && L->width > 0 && fit_ == TextFit::Shrink)
        size = std::min(size, drawnFontSize_ * roomW * scale / float(L->width));
      size = std::max(size, float(least) / scale);
      drawnFontSize_ = size;
      L = measure(scale, size);
    }
  }

  textSize_ = Size(float(L->width) / scale, float(L->height) / scale);
  // A dimension that is set fixes the content box even if the text is larger; one that is not set
  // takes the text's size.
  Size content(dimensions_.width > 0 ? dimensions_.width : textSize_.width,
               dimensions_.height > 0 ? dimensions_.height : textSize_.height);
  // The origin goes negative when the text is larger than its box: centred text 140 wide in a box
  // of 100 starts at -20 and sticks out equally on both sides.
  float x = 0, y = 0;
  if (dimensions_.width > 0) {
    if (hAlign_ == TextHAlignment::Center) x = (content.width - textSize_.width) * 0.5f;
    else if (hAlign_ == TextHAlignment::Right) x = content.width - textSize_.width;
  }
  // The y axis points up, so top alignment needs the largest offset. With no height set, the box
  // is as tall as the text and all three cases give 0.
  if (vAlign_ == TextVAlignment::Top) y = content.height - textSize_.height;
  else if (vAlign_ == TextVAlignment::Center) y = (content.height - textSize_.height) * 0.5f;
  textOrigin_ = Vec2(x, y);
  layout_ = std::move(L);
  // Calls the base class directly: Label's own override would store the measured size as
  // dimensions and start another layout.
  Node::setContentSize(content);
}

std::vector<std::string> Label::getLines() const {
  std::vector<std::string> out;
  if (!layout_) return out;
  for (const auto& line : layout_->lines) {
    std::string text;
    for (const auto& run : line.runs) text += run.text;
    out.push_back(std::move(text));
  }
  return out;
}

int Label::getMissingGlyphCount() const { return layout_ ? layout_->missing : 0; }

void Label::setFit(TextFit fit) {
  if (fit == fit_) return;
  fit_ = fit;
  markDirty();
}

void Label::setMaxWidth(float w) {
  w = std::max(0.0f, w);
  if (w == maxWidth_) return;
  maxWidth_ = w;
  markDirty();
}

void Label::setMaxHeight(float h) {
  h = std::max(0.0f, h);
  if (h == maxHeight_) return;
  maxHeight_ = h;
  markDirty();
}

namespace {
// Lays `src` (white glyphs with alpha) onto `dst` by keeping the stronger alpha, so that runs
// of different fonts touching each other leave no dark seams.
void mergeAlpha(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
  // ARGB8888 puts alpha in the top byte of each 32-bit pixel, which the shifts below rely on.
  SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_ARGB8888
                       ? src
                       : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!s) return;
  for (int row = 0; row < s->h; ++row) {
    int dy = y + row;
    if (dy < 0 || dy >= dst->h) continue;
    const uint32_t* sp = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + row * s->pitch);
    uint32_t* dp = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch);
    for (int col = 0; col < s->w; ++col) {
      int dx = x + col;
      if (dx < 0 || dx >= dst->w) continue;
      uint32_t a = sp[col] >> 24;
      // Keeps the maximum and does not add: alphas 120 and 200 overlapping give 200. The colour
      // bits stay white so that tinting works.
      if (a > (dp[dx] >> 24)) dp[dx] = (a << 24) | 0x00FFFFFFu;
    }
  }
  // Frees only the converted copy; `src` still belongs to the caller.
  if (s != src) SDL_FreeSurface(s);
}
}  // namespace

void Label::render() {
  // Cleared first, so when no texture can be made the attempt is not repeated every frame, but
  // waits for the next change.
  needsRender_ = false;
  fill_ = nullptr;
  outline_ = nullptr;
  const Layout* L = layout_.get();
  if (!L || L->width <= 0 || L->height <= 0) return;
  ++g_rasterizations;
  const FontChain& plain = FontCache::instance().chain(fontName_, L->pixelSize, 0);
  const FontChain* outlined = L->outlinePx > 0 ? &FontCache::instance().chain(fontName_, L->pixelSize, L->outlinePx) : nullptr;

  auto makeSurface = [&]() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, L->width, L->height, 32, SDL_PIXELFORMAT_ARGB8888);
    // Transparent white, not transparent black: only alpha varies over the surface, so smoothing
    // at glyph edges mixes in no dark colour.
    if (s) SDL_FillRect(s, nullptr, 0x00FFFFFFu);
    return s;
  };
  SDL_Surface* fill = makeSurface();
  SDL_Surface* outline = outlined ? makeSurface() : nullptr;
  if (!fill) return;
  const SDL_Color white{255, 255, 255, 255};
  for (size_t li = 0; li < L->lines.size(); ++li) {
    const auto& line = L->lines[li];
    // Lines are aligned here against the widest line; layout() has already placed the texture as a
    // whole inside the content box.
    int avail = L->width - 2 * L->outlinePx;
    int x = 0;
    if (hAlign_ == TextHAlignment::Center) x = (avail - line.width) / 2;
    else if (hAlign_ == TextHAlignment::Right) x = avail - line.width;
    int top = int(li) * L->lineHeight;
    for (const auto& run : line.runs) {
      if (!run.text.empty() && plain.fonts.size() > size_t(run.font)) {
        TTF_Font* f = plain.fonts[size_t(run.font)];
        // Puts all fonts on one baseline: with a line ascent of 30, a font whose ascent is 24 is
        // moved down by 6.
        int y = top + L->ascent - TTF_FontAscent(f);
        if (SDL_Surface* g = TTF_RenderUTF8_Blended(f, run.text.c_str(), white)) {
          // An outlined glyph image is larger by the outline on each side, so it goes at (x, y)
          // and the plain one is inset by outlinePx to sit in its middle.
          mergeAlpha(fill, g, x + L->outlinePx, y + L->outlinePx);
          SDL_FreeSurface(g);
        }
        if (outline && outlined->fonts.size() > size_t(run.font)) {
          if (SDL_Surface* g = TTF_RenderUTF8_Blended(outlined->fonts[size_t(run.font)], run.text.c_str(), white)) {
            mergeAlpha(outline, g, x, y);
            SDL_FreeSurface(g);
          }
        }
      }
      x += run.width;
    }
  }
  // The label can rasterize again, so the pixels go once they are on the device.
  fill_ = Texture2D::createFromSurface(fill, false);
  if (outline) outline_ = Texture2D::createFromSurface(outline, false);
}

void Label::draw(Renderer& r, const AffineTransform& world) {
  // Must clamp to the same range as currentScale(); otherwise a scale outside it would differ from
  // rasterScale_ on each draw and force a new layout every time.
  float scale = std::clamp(r.viewScale(), 0.25f, 8.0f);
  // Changes within 1% keep the textures: from 2.0, a scale of 2.01 is ignored and 2.05 is not.
  if (std::fabs(scale - rasterScale_) > 0.01f * rasterScale_) {
    layout(scale);
    needsRender_ = true;
  }
  // A new renderer (or none yet) has none of the uploaded pictures: make them again.
  if (fill_ && r.sdl() &&
      (!fill_->isDrawableOn(r.sdl()) || (outline_ && !outline_->isDrawableOn(r.sdl()))))
    needsRender_ = true;
  if (needsRender_) render();
  if (!fill_) return;
  const uint8_t o = displayedOpacity_;
  const Rect quad(textOrigin_, textSize_);
  const Rect src(0, 0, float(fill_->pixelsWide()), float(fill_->pixelsHigh()));
  // Drawn back to front: shadow, outline, fill. The shadow uses the outline texture when there is
  // one, so that it matches the full silhouette.
  if (shadow_) {
    Rect q(textOrigin_ + shadowOffset_, textSize_);
    // Opacity multiplies the colour's own alpha: 200 at opacity 128 gives 100.
    Color4B c(shadowColor_.r, shadowColor_.g, shadowColor_.b, uint8_t(shadowColor_.a * o / 255));
    r.drawTexture(outline_ ? outline_.get() : fill_.get(), src, false, world, q, c, BlendMode::Normal);
  }
  if (outline_) {
    Color4B c(outlineColor_.r, outlineColor_.g, outlineColor_.b, uint8_t(outlineColor_.a * o / 255));
    r.drawTexture(outline_.get(), src, false, world, quad, c, BlendMode::Normal);
  }
  // The node colour tints the fill alone; shadow and outline keep their own colours and follow
  // just the opacity.
  Color3B n = displayedColor_;
  Color4B c(uint8_t(n.r * textColor_.r / 255), uint8_t(n.g * textColor_.g / 255),
            uint8_t(n.b * textColor_.b / 255), uint8_t(o * textColor_.a / 255));
  r.drawTexture(fill_.get(), src, false, world, quad, c, BlendMode::Normal);
}

}  // namespace engine
