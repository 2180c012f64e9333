#pragma once
// The input of a panel laid over everything else: it takes every touch the panel's own controls
// do not, and Esc and Enter close it; other keys go on to the screen unless the panel reads
// every key itself.
#include <functional>

#include "engine/event.h"
#include "engine/node.h"

class ModalInput {
 public:
  struct Handlers {
    std::function<void()> close{};              // Esc or Enter let go
    std::function<void()> tapped{};             // a touch ended (optional)
    std::function<void(engine::KeyCode)> key{}; // set: every key pressed comes here, only Esc closes
  };
  // Listens from the panel's entry: touches at touchTarget's place in the scene graph, keys at
  // keyTarget's.
  void attach(engine::Node* touchTarget, engine::Node* keyTarget, Handlers handlers);
  // At the panel's exit.
  void detach();

 private:
  engine::RefPtr<engine::EventListenerTouchOneByOne> touches_;
  engine::RefPtr<engine::EventListenerKeyboard> keys_;
};
