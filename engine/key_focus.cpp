/*
 * Collects the pressable buttons below the current root and keeps one of them highlighted as the
 * keyboard focus. The list is not cached: each move or lookup walks the node tree again, so a
 * button that was hidden, disabled or removed simply stops being found. The focus is held as a
 * plain pointer, which is compared with that fresh list before it is used. Key and mouse
 * listeners, registered by install(), drive the moving, pressing and clearing.
 */
#include "engine/key_focus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/scene.h"

namespace engine {

namespace {

void collect(Node* n, std::vector<ControlButton*>& out) {
  // A hidden node cuts off its whole subtree, so a visible button inside a hidden panel is not
  // collected.
  if (!n || !n->isVisible()) return;
  if (auto* b = dynamic_cast<ControlButton*>(n)) {
    if (b->isEnabled()) out.push_back(b);
    return;  // a button's own children are its looks
  }
  for (const auto& c : n->getChildren()) collect(c.get(), out);
}

// Reading order: rows from the top (buttons within a few units share a row), then left to
// right.
std::vector<ControlButton*> buttonsOf(Node* root) {
  std::vector<ControlButton*> out;
  collect(root, out);
  std::vector<std::pair<Vec2, ControlButton*>> placed;
  for (ControlButton* b : out) {
    Size s = b->getContentSize();
    Vec2 centre = b->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f));
    placed.push_back({centre, b});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    if (std::fabs(a.first.y - b.first.y) > 12) return a.first.y > b.first.y;
    return a.first.x < b.first.x;
  });
  out.clear();
  for (auto& p : placed) out.push_back(p.second);
  return out;
}

RefPtr<EventListenerKeyboard> g_listener;
RefPtr<EventListenerMouse> g_mouse;

}  // namespace

KeyFocus& KeyFocus::instance() {
  static KeyFocus f;
  return f;
}

Node* KeyFocus::root() const {
  if (provider_)
    if (Node* n = provider_()) return n;
  return Director::instance().getRunningScene();
}

// The stored pointer owns nothing and may outlive its button, so it is only compared with
// addresses here; the pointer handed back comes from the live list.
ControlButton* KeyFocus::focused() const {
  if (!focused_) return nullptr;
  for (ControlButton* b : buttonsOf(root()))
    if (b == focused_) return b;
  return nullptr;
}

void KeyFocus::clear() {
  if (ControlButton* b = focused()) b->setHighlighted(false);
  focused_ = nullptr;
}

ControlButton* KeyFocus::move(int steps) {
  std::vector<ControlButton*> all = buttonsOf(root());
  ControlButton* current = focused();
  if (current) current->setHighlighted(false);
  focused_ = nullptr;
  if (all.empty()) return nullptr;
  int n = int(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[size_t(i)] == current) at = i;
  // With nothing focused, a forward move starts at the first button and a backward one at the
  // last. Otherwise the index wraps; the second modulo is for negative remainders: at 0 of 4 with
  // -1 step, (-1 % 4 + 4) % 4 gives 3.
  int next = at < 0 ? (steps >= 0 ? 0 : n - 1) : ((at + steps) % n + n) % n;
  focused_ = all[size_t(next)];
  focused_->setHighlighted(true);
  return focused_;
}

bool KeyFocus::press() {
  ControlButton* b = focused();
  if (!b) {
    focused_ = nullptr;
    return false;
  }
  // activate() may run game code that removes the button, so a reference is held until it returns.
  RefPtr<ControlButton> keep(b);
  b->setHighlighted(false);
  // Dropped before activating, so a focus set while the button's action runs is not wiped
  // afterwards.
  focused_ = nullptr;
  return b->activate();
}

void KeyFocus::install() {
  EventDispatcher& ev = Director::instance().getEventDispatcher();
  if (g_listener) ev.removeEventListener(g_listener.get());
  if (g_mouse) ev.removeEventListener(g_mouse.get());
  focused_ = nullptr;
  shift_ = false;
  g_listener = EventListenerKeyboard::create();
  // Before the screens: with a button focused, Enter is that button's, not the popup's OK.
  g_listener->onKeyPressed = [this](KeyCode k, Event* e) {
    // Shift is tracked ahead of the text input check, here and on release, so the flag does not go
    // stale while a field is being edited.
    if (k == KeyCode::Shift) shift_ = true;
    if (Director::instance().isTextInputActive()) return;
    if (k == KeyCode::Tab) {
      move(shift_ ? -1 : 1);
      e->stopPropagation();
    } else if ((k == KeyCode::Enter || k == KeyCode::Space) && focused()) {
      // Key down is only swallowed; the press itself happens on release.
      e->stopPropagation();
    }
  };
  g_listener->onKeyReleased = [this](KeyCode k, Event* e) {
    if (k == KeyCode::Shift) shift_ = false;
    if (Director::instance().isTextInputActive()) return;
    if (k == KeyCode::Tab) {
      e->stopPropagation();
    } else if ((k == KeyCode::Enter || k == KeyCode::Space) && focused()) {
      e->stopPropagation();
      press();
    } else if (k == KeyCode::Back) {
      clear();
    }
  };
  ev.addEventListenerWithFixedPriority(g_listener, -5);
  g_mouse = EventListenerMouse::create();
  g_mouse->onMouseDown = [this](EventMouse*) { clear(); };
  ev.addEventListenerWithFixedPriority(g_mouse, -5);
}

}  // namespace engine
