#pragma once
// The desktop's part of the options page: a "Display and sound" button that opens a panel
// with the music and effects volumes (sliders), the window mode, the UI scale and the
// notification switch. Everything in it is stored at once: the volumes in the options file,
// the window in the settings file (through the hooks the launch binds).
#include <functional>

#include <rapidjson/document.h>

namespace engine {
class Node;
}

struct DesktopOptionHooks {
  std::function<bool()> canChangeWindow;  // a real window (not headless)
  std::function<bool()> isFullscreen;
  std::function<void(bool)> setFullscreen;
  std::function<int()> uiScale;  // percent
  std::function<void(int)> setUiScale;
  int uiScaleMin = 100, uiScaleMax = 200, uiScaleStep = 25;
};
DesktopOptionHooks& GetDesktopOptionHooks();

// The music volume that "on" means (0..1, default 1): the music slider sets it.
float GetMusicLevel();
// Options file members of the levels ("mlevel", "slevel", whole percents).
void ReadSoundLevels(const rapidjson::Document& doc);
void WriteSoundLevels(rapidjson::Document& doc);

// Adds the panel's button to the options page (tab 10) of a community panel.
void AddDesktopOptionsButton(engine::Node* optionPage);
// Opens the panel over `owner` (the community panel); returns it.
engine::Node* OpenDesktopOptionsPanel(engine::Node* owner);
// The open panel, or null.
engine::Node* GetDesktopOptionsPanel();
