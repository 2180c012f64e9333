/*
 * Carries the window's size, place, mode and UI scale between the settings store and the live
 * window. LoadWindowSettings and SaveWindowSettings translate to and from the stored keys, while
 * StoreWindowSettings takes a snapshot of the director and saves it. The setters therefore change
 * the director first and store afterwards. The UI scale is cached in g_uiScale, which is filled
 * from the store on first use.
 */
#include "app/window_settings.h"

#include <SDL.h>

#include <algorithm>

#include "engine/user_default.h"

namespace app {

namespace {

// These names are the stored format: after a rename, values saved under the old name are no longer
// found.
constexpr const char* kWidth = "window.width";
constexpr const char* kHeight = "window.height";
constexpr const char* kX = "window.x";
constexpr const char* kY = "window.y";
constexpr const char* kFullscreen = "window.fullscreen";
constexpr const char* kUiScale = "window.uiScale";

// Rounds to the nearest step, then clamps: 112 gives 100, 113 gives 125, and 300 ends at 200.
int clampScale(int percent) {
  int snapped = (percent + kUiScaleStep / 2) / kUiScaleStep * kUiScaleStep;
  return std::clamp(snapped, kUiScaleMin, kUiScaleMax);
}

int g_uiScale = -1;  // -1: not read yet

}  // namespace

WindowSettings LoadWindowSettings(const engine::UserDefault& store) {
  WindowSettings s;
  int w = store.getInt(kWidth, 0), h = store.getInt(kHeight, 0);
  // A damaged or hand-edited file must not open a window nobody can use.
  if (w >= 64 && h >= 64 && w <= 16384 && h <= 16384) {
    s.geometry.width = w;
    s.geometry.height = h;
    // A position counts only as a pair and only beside a usable size.
    if (store.hasKey(kX) && store.hasKey(kY)) {
      s.geometry.x = store.getInt(kX, engine::WindowGeometry::kCentred);
      s.geometry.y = store.getInt(kY, engine::WindowGeometry::kCentred);
    }
  }
  s.fullscreen = store.getBool(kFullscreen, false);
  s.uiScale = clampScale(store.getInt(kUiScale, kUiScaleMin));
  return s;
}

// An empty size or a centred position is not written, so the values stored earlier stay.
void SaveWindowSettings(engine::UserDefault& store, const WindowSettings& s) {
  if (s.geometry.width > 0 && s.geometry.height > 0) {
    store.setInt(kWidth, s.geometry.width);
    store.setInt(kHeight, s.geometry.height);
    if (s.geometry.x != engine::WindowGeometry::kCentred &&
        s.geometry.y != engine::WindowGeometry::kCentred) {
      store.setInt(kX, s.geometry.x);
      store.setInt(kY, s.geometry.y);
    }
  }
  store.setBool(kFullscreen, s.fullscreen);
  store.setInt(kUiScale, clampScale(s.uiScale));
  store.flush();
}

// Scale 200 asks for 1920 x 1280; a limit of 1600 x 900 first makes it 1600 x 1066, then about
// 1350 x 900.
void WindowSizeForUiScale(int uiScale, int maxWidth, int maxHeight, int* width, int* height) {
  double k = clampScale(uiScale) / 100.0;
  double w = 960 * k, h = 640 * k;
  // Too big for the display: the largest 3:2 window that fits.
  if (maxWidth > 0 && w > maxWidth) h *= maxWidth / w, w = maxWidth;
  // The other side is scaled before this one is overwritten, because the ratio needs the old
  // value.
  if (maxHeight > 0 && h > maxHeight) w *= maxHeight / h, h = maxHeight;
  *width = std::max(64, int(w));
  *height = std::max(64, int(h));
}

WindowSettings CurrentWindowSettings(int uiScale) {
  engine::Director& d = engine::Director::instance();
  WindowSettings s;
  s.geometry = d.windowedGeometry();
  s.fullscreen = d.isFullscreen();
  s.uiScale = clampScale(uiScale);
  return s;
}

int GetUiScale() {
  if (g_uiScale < 0) g_uiScale = LoadWindowSettings(engine::UserDefault::instance()).uiScale;
  return g_uiScale;
}

// The cache is set first because StoreWindowSettings reads the scale back through GetUiScale. In
// full screen the scale is stored without resizing anything.
void SetUiScale(int percent) {
  g_uiScale = clampScale(percent);
  engine::Director& d = engine::Director::instance();
  if (d.isInitialized() && !d.isHeadless() && !d.isFullscreen()) {
    int maxW = 0, maxH = 0;
    SDL_Rect bounds;
    int display = d.sdlWindow() ? SDL_GetWindowDisplayIndex(d.sdlWindow()) : 0;
    // SDL reports a failed display lookup as a negative index, which becomes display 0. If the
    // bounds query fails, the limits stay 0, meaning no limit.
    if (SDL_GetDisplayUsableBounds(std::max(0, display), &bounds) == 0) {
      maxW = bounds.w;
      maxH = bounds.h;
    }
    int w = 0, h = 0;
    WindowSizeForUiScale(g_uiScale, maxW, maxH, &w, &h);
    d.setFrameSize(w, h);
  }
  StoreWindowSettings();
}

bool IsFullscreenMode() { return engine::Director::instance().isFullscreen(); }

void SetFullscreenMode(bool on) {
  engine::Director::instance().setFullscreen(on);
  StoreWindowSettings();
}

void StoreWindowSettings() {
  engine::Director& d = engine::Director::instance();
  // Headless runs (tests, screenshots) leave the player's window alone.
  if (d.isHeadless()) {
    engine::UserDefault& store = engine::UserDefault::instance();
    store.setInt(kUiScale, GetUiScale());
    store.flush();
    return;
  }
  SaveWindowSettings(engine::UserDefault::instance(), CurrentWindowSettings(GetUiScale()));
}

}  // namespace app
