/*
 * Presents a single costume with its picture and name, lets a drag move the picture about, and
 * goes on to the next notice when closed. The scene factory puts the costume id on the finished
 * screen, and onEnter later reads it to fill the layout's nodes.
 */
#include "screens/staff/new_costume_scene.h"

#include "engine/director.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "fleet/ship.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/ports/company_ui.h"
#include "staff/employee.h"

using engine::Node;
using engine::RefPtr;

namespace {

const engine::LayoutContractRegistration kNewCostumeContract({
    .file = "scenes/GameNewCostumeScene.ccbi",
    .owner = "GameNewCostumeScene",
    .rootClass = "GameNewCostumeScene",
    .nodes = {{"0", "sprite"}, {"1", "label"}, {"2", "label"}},
    .callbacks = {"press_Back"},
});

}  // namespace

RefPtr<GameNewCostumeScene> GameNewCostumeScene::create() {
  RefPtr<GameNewCostumeScene> s(new GameNewCostumeScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameNewCostumeScene::scene(int costumeID) {
  AddCompanySheets();
  GameNewCostumeScene* screen = nullptr;
  RefPtr<engine::Scene> s =
      makeScene<GameNewCostumeScene>("scenes/GameNewCostumeScene.ccbi", "GameNewCostumeScene", &screen);
  // Set here because create() takes no arguments; it has to be in place before onEnter builds the
  // picture path from it.
  if (screen) screen->costumeID_ = costumeID;
  return s;
}

bool GameNewCostumeScene::init() { return GameScene::init(); }

void GameNewCostumeScene::onEnter() {
  GameScene::onEnter();
  SetPictureAt(this, "0", "textures/secrytary/style_" + std::to_string(costumeID_) + ".png");
  // An id the costume table lacks leaves the label with the layout's own text.
  if (const _COSTUME* c = clEmployeeManager::share()->getCostumeData(costumeID_))
    SetLabelAt(this, "2", GetLocalString(c->name));
  M_PlayEffect("sound/effect/TaDa");
}

void GameNewCostumeScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                         engine::Event* event) {
  GameScene::onTouchesMoved(touches, event);
  if (Node* picture = getChildByTag(0)) {
    const engine::Vec2 d = touchState().dragDelta;
    // dragDelta.y runs against the screen's y.
    picture->setPosition(picture->getPosition() + engine::Vec2(d.x, -d.y));
  }
}

void GameNewCostumeScene::press_Back(Node*, int) {
  if (!isTouchEnabled() || closing_) return;
  M_PlayEffect("sound/effect/button");
  // Set before the pop, so a second press cannot pop another scene or call ShowNewShip twice.
  closing_ = true;
  // The pop comes first because ShowNewShip may push the next notice, which a later pop would take
  // away.
  engine::Director::instance().popScene();
  ShowNewShip(false);
}
