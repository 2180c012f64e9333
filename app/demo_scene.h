#pragma once
// The demonstration scene shown until the game's own screens take over: sea and sky, a bobbing
// boat, a greeting in five scripts, a button, a list of twenty rows and a name box. It shows
// that drawing, text, input, actions and layout files work on this machine, and screenshots of
// it are tested. The scene is laid out by scenes/Demo.ccbi, its rows by scenes/DemoRow.ccbi.
#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {
class Scene;
}

namespace app {

// Tag paths of the demo (from the running scene): root 0; under it the pieces below.
namespace demo {
constexpr int kRoot = 0;
constexpr int kTitle = 1;       // 0/1 label "Harbovale"
constexpr int kPanel = 2;       // 0/2 dark panel; 0/2/1 the five-script greeting
constexpr int kGreeting = 1;
constexpr int kButton = 3;      // 0/3 button "press_Demo"
constexpr int kTapCount = 4;    // 0/4 label "Taps: N"
constexpr int kList = 5;        // 0/5 scroll view; 0/5/N row button N (1..20, "press_Row")
constexpr int kStatus = 6;      // 0/6 label naming the last row tapped
constexpr int kBoat = 7;        // 0/7 the boat sprite
constexpr int kNameBox = 8;     // 0/8 edit box
constexpr int kSun = 9;         // 0/9 the sun sprite
constexpr int kRowCount = 20;
constexpr float kRowHeight = 60;

// Colours the screenshot test looks for.
constexpr engine::Color3B kSea{24, 78, 128};
constexpr engine::Color3B kSky{150, 205, 240};
constexpr engine::Color3B kPanelColor{12, 28, 52};
constexpr engine::Color3B kSunColor{255, 214, 64};
}  // namespace demo

// Where scenes/Demo.ccbi puts the pieces for a design size (design units, y up); the
// screenshot test looks for them there.
struct DemoLayout {
  engine::Rect panel;      // greeting panel
  engine::Rect list;       // scroll view
  engine::Vec2 button;     // button centre
  engine::Vec2 boat;       // boat rest position
  engine::Vec2 sun;        // sun centre
  float horizon = 0;       // sky above, sea below
};
DemoLayout GetDemoLayout(engine::Size design);

// The greeting, one line per script.
extern const char* const kDemoGreeting;

engine::RefPtr<engine::Scene> CreateDemoScene();

}  // namespace app
