/*
 * Puts a pair of listeners in front of the screen below and takes them away again. attach copies
 * or moves the handlers into the listener callbacks, so whatever those capture must stay valid
 * until detach.
 */
#include "screens/common/modal_input.h"

#include <utility>

#include "engine/director.h"

using engine::KeyCode;

void ModalInput::attach(engine::Node* touchTarget, engine::Node* keyTarget, Handlers handlers) {
  engine::EventDispatcher& ev = engine::Director::instance().getEventDispatcher();
  touches_ = engine::EventListenerTouchOneByOne::create();
  touches_->setSwallowTouches(true);
  // Claiming every touch that arrives, together with swallowing, keeps it from the nodes behind
  // the panel.
  touches_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  if (handlers.tapped) touches_->onTouchEnded = [tapped = handlers.tapped](engine::Touch*, engine::Event*) { tapped(); };
  ev.addEventListenerWithSceneGraphPriority(touches_, touchTarget);
  keys_ = engine::EventListenerKeyboard::create();
  if (handlers.key) {
    keys_->onKeyPressed = [key = handlers.key](KeyCode k, engine::Event* e) {
      key(k);
      e->stopPropagation();
    };
    keys_->onKeyReleased = [close = handlers.close](KeyCode k, engine::Event* e) {
      if (k == KeyCode::Back && close) close();
      e->stopPropagation();
    };
  } else {
    // The press is stopped too, though closing waits for the release, so the screen below sees
    // neither half.
    keys_->onKeyPressed = [](KeyCode k, engine::Event* e) {
      if (k == KeyCode::Back || k == KeyCode::Enter) e->stopPropagation();
    };
    keys_->onKeyReleased = [close = std::move(handlers.close)](KeyCode k, engine::Event* e) {
      if (k != KeyCode::Back && k != KeyCode::Enter) return;
      e->stopPropagation();
      if (close) close();
    };
  }
  ev.addEventListenerWithSceneGraphPriority(keys_, keyTarget);
}

// Does nothing if not attached. Only the latest pair is remembered, so detach before attaching
// again.
void ModalInput::detach() {
  engine::EventDispatcher& ev = engine::Director::instance().getEventDispatcher();
  if (touches_) ev.removeEventListener(touches_.get());
  if (keys_) ev.removeEventListener(keys_.get());
  touches_ = nullptr;
  keys_ = nullptr;
}
