#include "screens/common/text_style.h"

#include "engine/label.h"

namespace {

// Perceived lightness 0..255 of the colour a label draws with.
int Lightness(const engine::Label* l) {
  const engine::Color4B t = l->getTextColor();
  const engine::Color3B n = l->getColor();
  const int r = t.r * n.r / 255, g = t.g * n.g / 255, b = t.b * n.b / 255;
  return (r * 299 + g * 587 + b * 114) / 1000;
}

}  // namespace

void StyleOutlinedText(engine::Label* label) {
  if (!label) return;
  label->disableShadow();
  label->enableOutline(engine::Color4B(kTextOutline.r, kTextOutline.g, kTextOutline.b, 255),
                       label->getFontSize() >= 22 ? 2 : 1);
}

void StyleShadowedText(engine::Label* label) {
  if (!label) return;
  // Never an outline and a shadow together; dark ink sits on light paper, where a shadow
  // only smears it.
  if (label->isOutlineEnabled() || Lightness(label) < 128) {
    label->disableShadow();
    return;
  }
  label->enableShadow(engine::Color4B(0, 0, 0, 110), engine::Vec2(0, -2));
}

MColor3B SizeLevelTextColor(int size) {
  switch (size) {
    case 1: return {132, 214, 100};
    case 2: return {104, 172, 240};
    case 3: return {255, 164, 56};
    case 4: return {255, 118, 124};
    default: return GetSizeLevelColor(size);
  }
}
