/*
 * Starts a layout sequence only when its name differs from the last one run, and is the layout's
 * animation listener while on stage.
 */
#include "screens/world/world_port_node.h"

#include "foundation/layout_helpers.h"

engine::RefPtr<UIWorldPort> UIWorldPort::create() {
  engine::RefPtr<UIWorldPort> n(new UIWorldPort());
  return n->init() ? n : nullptr;
}

void UIWorldPort::runAnimation(const std::string& name) {
  if (animation_ == name) return;
  animation_ = name;
  M_RunAnimationCCBI(this, name);
}

void UIWorldPort::onEnter() {
  engine::Node::onEnter();
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->setListener(this);
}

void UIWorldPort::onExit() {
  // A listener that someone else set in the meantime is left in place.
  if (auto* manager = engine::LayoutAnimationManager::of(this))
    if (manager->getListener() == this) manager->setListener(nullptr);
  engine::Node::onExit();
}

void UIWorldPort::completedAnimationSequenceNamed(const std::string&) {}
