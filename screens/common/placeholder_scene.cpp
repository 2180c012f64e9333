/*
 * Chooses the scene for a port or for the world map, and supplies a plain three-label screen when
 * neither the screen registry nor a game hook provides one. MakePortScene and MakeWorldScene try
 * those sources in turn. The fallback is built by scene(), which stores the port and the role that
 * onEnter later reads to fill the labels. While it runs, a one-second timer credits play time.
 */
#include "screens/common/placeholder_scene.h"

#include "screens/common/screen_registry.h"

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "world/my_port.h"
#include "world/port_db.h"

using engine::RefPtr;

namespace {

const engine::LayoutContractRegistration kPlaceholderContract({
    .file = "scenes/GamePlaceholderScene.ccbi",
    .owner = "GamePlaceholderScene",
    .rootClass = "GamePlaceholderScene",
    .nodes = {{"0/1", "label"}, {"0/2", "label"}, {"0/3", "label"}},
});

std::string portName(int id) {
  // An id without port data gives an empty name, so the labels still get a valid text.
  const _PORTDB* db = GetPortData(id);
  return db ? GetLocalString(db->name) : std::string();
}

}  // namespace

RefPtr<GamePlaceholderScene> GamePlaceholderScene::create() {
  RefPtr<GamePlaceholderScene> s(new GamePlaceholderScene());
  return s->init() ? s : nullptr;
}

bool GamePlaceholderScene::init() {
  if (!GameScene::init()) return false;
  // The interval has to agree with the 1.0 that timerSec credits, because the tick ignores dt: 60
  // ticks add 60 played seconds.
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  return true;
}

RefPtr<engine::Scene> GamePlaceholderScene::scene(Stands forScreen, int portId) {
  GamePlaceholderScene* screen = nullptr;
  RefPtr<engine::Scene> s =
      makeScene<GamePlaceholderScene>("scenes/GamePlaceholderScene.ccbi", "GamePlaceholderScene",
                                      &screen);
  // onEnter reads both fields, so they are set before the scene is handed out.
  if (screen) {
    screen->stands_ = forScreen;
    screen->portId_ = portId;
  }
  return s;
}

void GamePlaceholderScene::onEnter() {
  // The screens it stands in for start the game clock.
  sys.simulationRunning = true;
  GameScene::onEnter();
  auto set = [this](const char* path, const std::string& text) {
    if (auto* l = engine::findLayoutNode<engine::Label>(this, path)) l->setString(text);
  };
  set("0/1", FormatText(GetLocalString("%s 항구"), {portName(portId_)}));
  set("0/2", GetLocalString(stands_ == Stands::Port ? "항구 화면은 아직 준비 중입니다."
                                                    : "세계 지도 화면은 아직 준비 중입니다."));
  std::string owned;
  for (int i = 0; i < GetMyPortCount(); ++i) {
    const _MYPORT* p = GetMyPortByIndex(i);
    if (!p) continue;
    // The separator goes in only once there is text before it: ports A and B give "A, B", a single
    // port gives "A".
    if (!owned.empty()) owned += ", ";
    owned += portName(p->id);
  }
  set("0/3", FormatText(GetLocalString("보유 항구: %s"), {owned}));
}

void GamePlaceholderScene::onExit() { GameScene::onExit(); }

void GamePlaceholderScene::timerSec(float) {
  AddPlaySeconds(1.0);
  PlayBGM();
}

RefPtr<engine::Scene> MakePortScene(int portId) {
  if (RefPtr<engine::Scene> s = MakeScreen("GamePortScene", portId)) return s;
  // An unbound hook tests false and a bound one may still return null; either way control falls
  // through to the placeholder.
  if (const auto& f = GetGameHooks().portScene) {
    if (RefPtr<engine::Scene> s = f(portId)) return s;
  }
  return GamePlaceholderScene::scene(GamePlaceholderScene::Stands::Port, portId);
}

RefPtr<engine::Scene> MakeWorldScene(int portId) {
  if (RefPtr<engine::Scene> s = MakeScreen("GameWorldScene", portId)) return s;
  if (const auto& f = GetGameHooks().worldScene) {
    if (RefPtr<engine::Scene> s = f(portId)) return s;
  }
  return GamePlaceholderScene::scene(GamePlaceholderScene::Stands::World, portId);
}
