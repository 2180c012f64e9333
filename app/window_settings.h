#pragma once
// The window as the player left it: size, place, full screen and the UI scale, kept in the
// game's settings file and given back at the next start.
#include "engine/director.h"

namespace engine {
class UserDefault;
}

namespace app {

constexpr int kUiScaleMin = 100;  // percent of the 960 x 640 design size
constexpr int kUiScaleMax = 200;
constexpr int kUiScaleStep = 25;

struct WindowSettings {
  engine::WindowGeometry geometry;  // width 0: never stored
  bool fullscreen = false;
  int uiScale = kUiScaleMin;
};

WindowSettings LoadWindowSettings(const engine::UserDefault& store);
void SaveWindowSettings(engine::UserDefault& store, const WindowSettings& settings);

// The window size the UI scale gives: the design size times the scale, kept inside the
// display's usable area (maxWidth/maxHeight 0: no limit).
void WindowSizeForUiScale(int uiScale, int maxWidth, int maxHeight, int* width, int* height);

// What the director shows now, with the stored UI scale.
WindowSettings CurrentWindowSettings(int uiScale);

// The window part of the options: changed from the options page, applied at once and stored.
int GetUiScale();
void SetUiScale(int percent);  // snapped to kUiScaleStep and clamped; resizes a window
bool IsFullscreenMode();
void SetFullscreenMode(bool on);
// Remembers the window as it is now, or as it was when it closed (the frame loop's end, a
// change of mode). Headless runs store the UI scale only.
void StoreWindowSettings();

}  // namespace app
