#pragma once
// The game's one text style (docs/art.md, "Text"): which colour, outline and shadow a text gets
// by what it is drawn on. Layouts give most labels their style; these serve the labels whose
// look the screens set themselves.
#include "engine/geometry.h"
#include "world/port_db.h"

namespace engine {
class Label;
}

// Ink on light paper and dark-on-light texts.
constexpr engine::Color3B kTextInk(27, 42, 74);
// Outlines: the navy of the ink, never black.
constexpr engine::Color3B kTextOutline(27, 42, 74);
// Warnings (a negative amount) on dark bars.
constexpr engine::Color3B kTextWarningOnDark(255, 128, 110);

// A name over a picture or the map, or in a class colour: a thin navy outline (1 unit, 2 from
// 22 points up) and no shadow.
void StyleOutlinedText(engine::Label* label);
// The soft shadow a light text gets on a dark panel; dark ink and outlined texts get none.
void StyleShadowedText(engine::Label* label);
// A port or ship class in its colour, toned to read beside the game's panels (the class hues
// of GetSizeLevelColor, less saturated); white for an unknown class.
MColor3B SizeLevelTextColor(int size);
