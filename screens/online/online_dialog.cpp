/*
 * Supplies the overlay node and the shared life cycle of the modal dialogs. onEnter installs a
 * touch blocker and a Back key listener bound to the dialog, and onExit removes both. close takes
 * the node out of its parent, which in turn leads to onExit, so a subclass that overrides either
 * method has to call the base one.
 */
#include "screens/online/online_dialog.h"

#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "screens/common/game_scene.h"

engine::Node* OnlineOverlayRoot() {
  engine::Director& director = engine::Director::instance();
  if (!director.isInitialized()) return nullptr;
  if (engine::Node* root = director.getNotificationNode()) return root;
  engine::RefPtr<engine::Node> root = engine::Node::create();
  director.setNotificationNode(root);
  return director.getNotificationNode();
}

void OnlineDialog::onEnter() {
  engine::Layer::onEnter();
  closed_ = false;
  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  blocker_ = engine::EventListenerTouchOneByOne::create();
  blocker_->setSwallowTouches(true);
  blocker_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  events.addEventListenerWithSceneGraphPriority(blocker_, this);
  keys_ = engine::EventListenerKeyboard::create();
  // The press is swallowed too, so nothing below reacts to it; the action itself waits for the
  // release.
  keys_->onKeyPressed = [](engine::KeyCode key, engine::Event* event) {
    if (key == engine::KeyCode::Back) event->stopPropagation();
  };
  keys_->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
    if (key != engine::KeyCode::Back) return;
    event->stopPropagation();
    // onBack normally closes the dialog, which may drop its last owner while this handler is still
    // running.
    engine::RefPtr<OnlineDialog> keep(this);
    onBack();
  };
  events.addEventListenerWithSceneGraphPriority(keys_, this);
  GameScene::translateLabelAll(this);
}

void OnlineDialog::onExit() {
  engine::EventDispatcher& events = engine::Director::instance().getEventDispatcher();
  if (blocker_) events.removeEventListener(blocker_.get());
  if (keys_) events.removeEventListener(keys_.get());
  blocker_ = nullptr;
  keys_ = nullptr;
  engine::Layer::onExit();
}

void OnlineDialog::close() {
  if (closed_) return;
  // Set before the removal, so a nested call returns at once and isClosed is already true during
  // onExit.
  closed_ = true;
  engine::RefPtr<OnlineDialog> keep(this);
  removeFromParent();
}

void OnlineDialog::setLine(const char* path, const std::string& text) {
  auto* label = engine::findLayoutNode<engine::Label>(this, path);
  if (!label) return;
  label->setString(text);
  label->setVisible(!text.empty());
}
