#pragma once
// Keys of the desktop game beyond Esc: number and letter keys open the main screens from the
// world map and the port screen (by pressing the screen's own button, so every rule of the
// button still holds), and F1 or "?" shows which keys do what on the current screen.
#include <string>
#include <vector>

namespace engine {
class Node;
enum class KeyCode : int;
}

namespace app {

struct KeyShortcut {
  engine::KeyCode key;
  const char* keyName;   // as the help shows it ("1", "M")
  const char* callback;  // the layout callback of the button it presses
  const char* text;      // text key of what it opens
};

// The shortcuts of the world map and the port screen.
const std::vector<KeyShortcut>& MainScreenShortcuts();

// Presses the shortcut's button on `screen` when it is shown and enabled; true when pressed.
bool PressShortcut(engine::Node* screen, engine::KeyCode key);

// Shows or hides the key help over the running screen; returns it while shown.
engine::Node* ToggleKeyHelp();
engine::Node* GetKeyHelp();

// Listens for the keys above (once, at the launch).
void InstallKeyShortcuts();

}  // namespace app
