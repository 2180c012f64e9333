#pragma once
// Text labels rendered with SDL2_ttf.
//
// Text is UTF-8 with '\n' line breaks. A font name that is an existing asset ("fonts/x.ttf") is
// used first; every glyph it lacks, and every glyph of a label whose font name is not an asset,
// comes from the system chain: Noto Sans CJK (its Korean face) and then DejaVu Sans, picked per
// glyph, so one line may mix Hangul, Chinese, Cyrillic and Latin letters. A font name containing
// "bold" picks the bold faces.
//
// The text is rasterised white at the window's pixel scale (so it stays sharp on large windows)
// and tinted at draw time: colour, opacity, shadow colour and outline colour never cause a new
// rasterisation. Text, font, size, dimensions, alignment, outline width and the window scale do,
// once, on the next draw; the content size is measured at once, so it is right straight after
// setString.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Line-break rules of the scripts written without spaces: a line may not start with closing
// punctuation (。、」 ...) nor end with an opening bracket. Wrapping keeps them.
bool TextMayNotStartLine(uint32_t c);
bool TextMayNotEndLine(uint32_t c);
// UTF-8 to code points; a damaged sequence gives U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

// What a label does with a text larger than its room (`setMaxWidth` / `setMaxHeight`, or its
// dimensions where those are not set). None: nothing, the text runs out. Shrink: one line per
// paragraph, drawn smaller until it fits, down to half the font size. Wrap: lines broken at
// the width, drawn smaller until they fit the height, down to half the font size.
enum class TextFit { None, Shrink, Wrap };

// What every text-showing node offers, so tools can read and set texts without knowing the kind.
class LabelProtocol {
 public:
  virtual ~LabelProtocol() = default;
  virtual void setString(const std::string& text) = 0;
  virtual const std::string& getString() const = 0;
  // Bitmap-digit labels are not translated or restyled by the screens.
  virtual bool isBitmapFont() const { return false; }
};

class Label : public Node, public LabelProtocol {
 public:
  // dimensions: (0, 0) sizes the label to its text; a width wraps lines at that width; a height
  // positions the text vertically inside it.
  static RefPtr<Label> create(const std::string& text, const std::string& fontName,
                              float fontSize, Size dimensions = Size(),
                              TextHAlignment h = TextHAlignment::Left,
                              TextVAlignment v = TextVAlignment::Top);
  static RefPtr<Label> create();
  ~Label() override;

  void setString(const std::string& text) override;
  const std::string& getString() const override { return text_; }

  void setFontName(const std::string& name);
  const std::string& getFontName() const { return fontName_; }
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }

  void setDimensions(float width, float height);
  Size getDimensions() const { return dimensions_; }
  void setWidth(float w) { setDimensions(w, dimensions_.height); }  // wrap width
  void setHorizontalAlignment(TextHAlignment a);
  void setVerticalAlignment(TextVAlignment a);
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }

  void setFit(TextFit fit);
  TextFit getFit() const { return fit_; }
  // The room a fitting label keeps its text in; 0 uses the dimensions (or nothing).
  void setMaxWidth(float w);
  void setMaxHeight(float h);
  float getMaxWidth() const { return maxWidth_; }
  float getMaxHeight() const { return maxHeight_; }
  // The font size the text is drawn at after fitting (the font size when nothing shrank).
  float getDrawnFontSize() const { return drawnFontSize_; }

  // --- what the text looks like once laid out (tools and the layout checks read these) ---
  // The box the glyphs are drawn in, in the label's own space (outline included).
  Rect getTextBounds() const { return Rect(textOrigin_, textSize_); }
  // The laid-out lines, after wrapping.
  std::vector<std::string> getLines() const;
  // Characters of the text that no font of the label's chain can draw.
  int getMissingGlyphCount() const;

  // Text colour, multiplied with the node colour (white by default).
  void setTextColor(Color4B c) { textColor_ = c; }
  Color4B getTextColor() const { return textColor_; }

  // A copy of the text drawn behind it, offset in design units.
  void enableShadow(Color4B color = Color4B(0, 0, 0, 255), Vec2 offset = Vec2(2, -2));
  void disableShadow() { shadow_ = false; }
  bool isShadowEnabled() const { return shadow_; }
  // An outline around the glyphs, `width` design units wide.
  void enableOutline(Color4B color, int width = 1);
  void disableOutline();
  bool isOutlineEnabled() const { return outlineWidth_ > 0; }
  int getOutlineWidth() const { return outlineWidth_; }
  Color4B getShadowColor() const { return shadowColor_; }

  void setContentSize(Size size) override;  // sets the dimensions (layouts size labels so)

  void draw(Renderer& renderer, const AffineTransform& world) override;

  // Label textures built since the start of the process (benchmarks check caching with it).
  static uint64_t rasterizationCount();

 protected:
  Label() = default;

 private:
  struct Layout;
  void markDirty();
  void layout(float pixelScale);  // measures lines and sizes (cheap, done at once)
  std::unique_ptr<Layout> measure(float pixelScale, float fontSize) const;
  void render();                  // draws the textures (lazily, on the next draw)
  float currentScale() const;

  std::string text_;
  std::string fontName_;
  float fontSize_ = 12;
  Size dimensions_;
  TextHAlignment hAlign_ = TextHAlignment::Left;
  TextVAlignment vAlign_ = TextVAlignment::Top;
  Color4B textColor_ = Color4B::WHITE;
  bool shadow_ = false;
  Color4B shadowColor_;
  Vec2 shadowOffset_;
  int outlineWidth_ = 0;
  TextFit fit_ = TextFit::None;
  float maxWidth_ = 0, maxHeight_ = 0;
  float drawnFontSize_ = 12;
  Color4B outlineColor_;

  std::unique_ptr<Layout> layout_;
  bool needsRender_ = true;
  float rasterScale_ = 0;          // pixel scale of the current layout
  RefPtr<Texture2D> fill_;         // white glyphs
  RefPtr<Texture2D> outline_;      // white outline glyphs (when enabled)
  Vec2 textOrigin_;                // bottom-left of the texture inside the content box (design)
  Size textSize_;                  // texture size in design units
};

}  // namespace engine
