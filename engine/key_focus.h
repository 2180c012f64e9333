#pragma once
// Keyboard reach for buttons: Tab (Shift+Tab backwards) moves a focus over the shown, enabled
// buttons of the frontmost part of the screen, top to bottom and left to right, showing the
// focused one pressed; Enter or Space presses it, as a tap would. Esc and the mouse drop the
// focus. Which part is in front (a popup, a panel, the screen) the game tells through the
// root provider; without one the running scene is used.
#include <functional>

namespace engine {

class Node;
class ControlButton;

class KeyFocus {
 public:
  static KeyFocus& instance();

  // Listens to the keyboard (again after a director restart).
  void install();
  void setRootProvider(std::function<Node*()> provider) { provider_ = std::move(provider); }

  // Moves the focus by `steps` buttons (negative: backwards); returns the focused button.
  ControlButton* move(int steps);
  ControlButton* focused() const;
  // Presses the focused button; false when there is none (or it went away).
  bool press();
  void clear();

 private:
  KeyFocus() = default;
  Node* root() const;

  std::function<Node*()> provider_;
  ControlButton* focused_ = nullptr;  // checked against the live buttons before every use
  bool shift_ = false;
};

}  // namespace engine
