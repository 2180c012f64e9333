/*
 * Shows the update notice as an overlay on another screen. onEnter fills in the text and keeps the
 * address, and press_OK hands that address to OpenServerURL. Closing means that the overlay
 * removes itself, which the title notices by the missing tag.
 */
#include "screens/start/update_scene.h"

#include "engine/actions.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "foundation/sound.h"
#include "screens/common/online_hooks.h"
#include "screens/start/title_scene.h"

using engine::Node;
using engine::RefPtr;

namespace {

const engine::LayoutContractRegistration kUpdateContract({
    .file = "scenes/GameUpdateScene.ccbi",
    .owner = "GameUpdateScene",
    .rootClass = "GameUpdateScene",
    .nodes = {{"#0/#0/#0", "label"}, {"#0/#0/20", "button"}},
    .callbacks = {"press_OK", "press_Back"},
});

}  // namespace

GameUpdateScene::GameUpdateScene() { isMainScene_ = false; }

RefPtr<GameUpdateScene> GameUpdateScene::create() {
  RefPtr<GameUpdateScene> s(new GameUpdateScene());
  return s->init() ? s : nullptr;
}

RefPtr<GameUpdateScene> GameUpdateScene::scene() {
  return loadScreen<GameUpdateScene>("scenes/GameUpdateScene.ccbi", "GameUpdateScene");
}

bool GameUpdateScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_OK", [this](Node* s, int e) { press_OK(s, e); });
  scheduleUpdate();
  schedule([](float) { PlayBGM(); }, 1.0f, "updateSec");
  return true;
}

void GameUpdateScene::onEnter() {
  GameScene::onEnter();
  if (auto* text = engine::findLayoutNode<engine::Label>(this, "#0/#0/#0"))
    text->setString(online::UpdateInfo());
  url_ = online::UpdateURL();
  refreshClose();
}

void GameUpdateScene::refreshClose() {
  // Runs on every frame, not just on entry, so the close control disappears if the type becomes
  // required while the notice is up.
  if (Node* close = engine::findLayoutNode(this, "#0/#0/20"))
    close->setVisible(online::UpdateType() != kUpdateTypeRequired);
}

void GameUpdateScene::update(float) { refreshClose(); }

void GameUpdateScene::press_OK(Node*, int) {
  M_PlayEffect("sound/effect/button");
  OpenServerURL(url_);
}

void GameUpdateScene::press_Back(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // A required update has no way past it, the Back key included.
  if (online::UpdateType() == kUpdateTypeRequired) return;
  // The removal is itself an action, so the test for running actions keeps a second press from
  // queueing another one before the first has run.
  if (getNumberOfRunningActions() == 0) runAction(engine::RemoveSelf::create());
}

void GameUpdateScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key != engine::KeyCode::Back) return;
  // The title beneath must not hear it too.
  event->stopPropagation();
  press_Back(this, 1);
}
