/*
 * Lets the player slide through a strip of costume pictures and buy the centred one for an
 * employee. offset_ is the strip's position and current_ the chosen index: during a drag place()
 * derives current_ from offset_, and while snapping_ is set update() moves offset_ towards
 * current_. refreshInfo() redraws the panel when the choice changes. A purchase goes from
 * press_Select() through a popup to doPopupOK(), which pays, saves and closes the screen.
 */
#include "screens/staff/employee_costume_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/popup.h"
#include "screens/ports/company_ui.h"
#include "staff/employee.h"

using engine::Node;
using engine::RefPtr;

namespace {

const engine::LayoutContractRegistration kCostumeContract({
    .file = "scenes/GameEmployeeCostumeScene.ccbi",
    .owner = "GameEmployeeCostumeScene",
    .rootClass = "GameEmployeeCostumeScene",
    .nodes = {{"10", "any"}, {"20/0", "label"}, {"20/1", "label"}, {"20/2", "label"},
              {"20/3", "button"}, {"20/4", "sprite"}, {"20/5", "sprite"}, {"20/6", "button"},
              {"1/0/0/100", "label"}},
    .callbacks = {"press_Back", "press_Select", "press_Lock"},
});

int UnlockLevelOf(const _COSTUME& c) { return M_AtoI(c.unlockValue); }

}  // namespace

RefPtr<GameEmployeeCostumeScene> GameEmployeeCostumeScene::create() {
  RefPtr<GameEmployeeCostumeScene> s(new GameEmployeeCostumeScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameEmployeeCostumeScene::scene(int uniqID) {
  AddCompanySheets();
  GameEmployeeCostumeScene* screen = nullptr;
  RefPtr<engine::Scene> s = makeScene<GameEmployeeCostumeScene>("scenes/GameEmployeeCostumeScene.ccbi",
                                                                "GameEmployeeCostumeScene", &screen);
  // The id arrives after the layout has been loaded, so init() cannot use it; onEnter() is where
  // it is first read. An id the staff does not know becomes 0.
  if (screen) screen->uniqID_ = clEmployeeManager::share()->get(uniqID) ? uniqID : 0;
  return s;
}

bool GameEmployeeCostumeScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Select", [this](Node*, int) {
    if (!isTouchEnabled() || closing_) return;
    M_PlayEffect("sound/effect/button");
    press_Select();
  });
  bindLayoutCallback("press_Lock", [this](Node*, int) {
    if (!isTouchEnabled()) return;
    M_PlayEffect("sound/effect/button");
    press_Lock();
  });
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  return true;
}

void GameEmployeeCostumeScene::onEnter() {
  GameScene::onEnter();
  M_Analytics_screen("Employee Costume List");
  ShowResourceBar(getChildByTag(1), true);
  // Start on the costume the employee wears.
  if (const _EMPLOYEE* e = clEmployeeManager::share()->get(uniqID_)) {
    clEmployeeManager* staff = clEmployeeManager::share();
    for (int i = 0; i < staff->getCostumeCount(); ++i)
      if (const _COSTUME* c = staff->getCostumeDataByIndex(i); c && c->id == e->modelType) current_ = i;
  }
  // Picture i is drawn at offset_ + kSpacing * i from the middle, so this value puts picture
  // current_ at distance 0. For index 3 it is -3 * kSpacing.
  offset_ = -kSpacing * float(current_);
  refreshInfo();
}

void GameEmployeeCostumeScene::onExit() {
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

void GameEmployeeCostumeScene::timerSec(float) { AddPlaySeconds(1.0); }

void GameEmployeeCostumeScene::update(float) {
  UpdateResourceUI(getChildByTag(1), false);
  clEmployeeManager* staff = clEmployeeManager::share();
  Node* strip = getChildByTag(10);
  // One picture a frame, in table order.
  if (strip && int(pictures_.size()) < staff->getCostumeCount()) {
    const _COSTUME* c = staff->getCostumeDataByIndex(int(pictures_.size()));
    // A sprite is added even when the costume or its texture is missing. place() uses positions in
    // pictures_ as costume indexes, so a gap would shift all later ones.
    RefPtr<engine::Sprite> picture = engine::Sprite::create();
    if (c) {
      if (RefPtr<engine::Texture2D> tex = engine::TextureCache::instance().addImage(
              "textures/secrytary/style_" + std::to_string(c->id) + ".png"))
        picture->setTexture(tex);
      // Black tint leaves just the outline of a locked costume visible.
      if (staff->isCostumeLocked(*c)) picture->setColor(engine::Color3B(0, 0, 0));
    }
    picture->setScale(0.5f);
    strip->addChild(picture);
    pictures_.push_back(picture);
  }
  if (snapping_) {
    const float target = -kSpacing * float(current_);
    // Covers 35% of the remaining way per update: a gap of 100 becomes 65, then about 42, and
    // falls below 0.5 after 13 steps. The cut-off then ends the motion exactly on the target,
    // which this formula would otherwise only creep towards.
    offset_ += (target - offset_) * 0.35f;
    if (std::fabs(target - offset_) < 0.5f) {
      offset_ = target;
      snapping_ = false;
    }
  }
  place();
}

// Lays out the pictures around the middle of the screen and, outside a snap, makes the nearest one
// current.
void GameEmployeeCostumeScene::place() {
  const float middle = getContentSize().width * 0.5f;
  float nearest = 1e9f;
  int nearestIndex = current_;
  for (size_t i = 0; i < pictures_.size(); ++i) {
    const float x = offset_ + kSpacing * float(i);
    pictures_[i]->setPosition(engine::Vec2(middle + x, kHeight));
    const float d = std::fabs(x);
    // Size falls evenly from 0.8 in the middle to 0.4 one spacing away: at half a spacing it is
    // 0.4 * 1.5 = 0.6. Beyond that it stays 0.4, so there is no jump.
    pictures_[i]->setScale(d < kSpacing ? 0.4f * (2 - d / kSpacing) : 0.4f);
    // A smaller distance gives a higher order, so the middle picture overlaps its neighbours.
    pictures_[i]->setLocalZOrder(-int(d));
    if (d < nearest) {
      nearest = d;
      nearestIndex = int(i);
    }
  }
  // During a snap current_ is the target. Taking the nearest picture then would let those passing
  // the middle replace it, and a move over several costumes would stop early.
  if (!snapping_ && nearestIndex != current_) {
    current_ = nearestIndex;
    refreshInfo();
  }
}

void GameEmployeeCostumeScene::showIndex(int i) {
  const int count = clEmployeeManager::share()->getCostumeCount();
  // With an empty table the upper bound below would be -1, less than the lower one, which
  // std::clamp does not allow. With 10 costumes, -1 becomes 0 and 12 becomes 9.
  if (count == 0) return;
  current_ = std::clamp(i, 0, count - 1);
  snapping_ = true;
  refreshInfo();
}

void GameEmployeeCostumeScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                              engine::Event* event) {
  GameScene::onTouchesMoved(touches, event);
  snapping_ = false;
  const int count = clEmployeeManager::share()->getCostumeCount();
  // 0 centres the first picture and -kSpacing * (count - 1) the last, so the strip cannot be
  // dragged past either end. std::max keeps the bounds in order when the table is empty.
  offset_ = std::clamp(offset_ + touchState().dragDelta.x, -kSpacing * float(std::max(0, count - 1)), 0.0f);
}

void GameEmployeeCostumeScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                              engine::Event* event) {
  GameScene::onTouchesEnded(touches, event);
  // The drag has already made the nearest picture current, so letting go just slides it into the
  // middle.
  snapping_ = true;
  refreshInfo();
}

void GameEmployeeCostumeScene::refreshInfo() {
  clEmployeeManager* staff = clEmployeeManager::share();
  const _COSTUME* c = staff->getCostumeDataByIndex(current_);
  Node* panel = getChildByTag(20);
  if (!c || !panel) return;
  const _EMPLOYEE* e = staff->get(uniqID_);
  const bool locked = staff->isCostumeLocked(*c);
  const bool worn = e && e->modelType == c->id;
  SetLabelAt(panel, "0", GetLocalString(c->name));
  SetLabelAt(panel, "1", M_ItoCost(c->price));
  SetLabelAt(panel, "2", locked ? FormatText("%s %d", {GetLocalString("레벨"), UnlockLevelOf(*c)}) : "");
  // The select button needs an employee, an unlocked costume and one that is not already worn;
  // press_Select() tests the same again.
  SetVisibleAt(panel, "3", e && !locked && !worn);
  SetVisibleAt(panel, "4", worn);
  // Shown when the level requirement equals the player's level exactly: a costume for level 7 has
  // it at level 7 and loses it at 8.
  SetVisibleAt(panel, "5", !std::strcmp(c->unlockType, "레벨") && UnlockLevelOf(*c) == rm.level);
  SetVisibleAt(panel, "6", locked);
}

void GameEmployeeCostumeScene::press_Select() {
  clEmployeeManager* staff = clEmployeeManager::share();
  const _COSTUME* c = staff->getCostumeDataByIndex(current_);
  const _EMPLOYEE* e = staff->get(uniqID_);
  if (!c || !e || staff->isCostumeLocked(*c) || e->modelType == c->id) return;
  // Nothing is paid yet. The popup gets kPopupBuy, the type doPopupOK() waits for.
  OpenPopupCost(c->name, "이 의상으로 갈아입힐까요?", this, kPopupBuy, 1, c->price);
}

void GameEmployeeCostumeScene::doPopupOK(int type) {
  if (type != kPopupBuy || closing_) return;
  clEmployeeManager* staff = clEmployeeManager::share();
  const _COSTUME* c = staff->getCostumeDataByIndex(current_);
  _EMPLOYEE* e = staff->get(uniqID_);
  // Checked again at the moment of payment, now including the stars. If they fall short, nothing
  // is changed and the screen stays open.
  if (!c || !e || staff->isCostumeLocked(*c) || GetCristal() < c->price) return;
  AddCristal(-c->price, "Buy costume");
  M_Analytics_moneyConsum(("STYPE_" + std::to_string(c->id)).c_str(), c->price);
  M_PlayEffect("sound/effect/buy");
  // Has to be kept before the next line overwrites it.
  staff->prevModelType = e->modelType;
  e->modelType = c->id;
  staff->save();
  // Staff and game are both saved before the screen closes, so the payment and the new costume are
  // stored together.
  CallSave(true);
  closing_ = true;
  engine::Director::instance().popScene();
}

void GameEmployeeCostumeScene::press_Lock() { OpenPopup("잠김", "레벨이 부족합니다.", this, 0, -1); }

void GameEmployeeCostumeScene::press_Back(Node*, int) {
  // closing_ is shared with the purchase, so the screen is popped once; a second tap could
  // otherwise pop the screen below as well.
  if (!isTouchEnabled() || closing_) return;
  M_PlayEffect("sound/effect/button");
  closing_ = true;
  engine::Director::instance().popScene();
}
