/*
 * Shows one employee and carries out what the player may do with them: rename, teach and upgrade
 * skills, change work, fire, confirm a hire or draw another candidate. The arguments travel
 * through the four globals, which build() copies into the screen during init(); for the two hiring
 * types it also creates the employee there. Afterwards the screen holds just the id and fetches
 * the record through employee(). Costly or final actions open a popup first, and doPopupOK() does
 * the work once it is confirmed. A confirmed hire ends through the "thank you" sequence, whose
 * completion closes the screen.
 */
#include "screens/staff/employee_info_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/layout_contract.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/popup.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "screens/ports/company_ui.h"
#include "screens/staff/employee_card.h"
#include "screens/staff/select_secretary_scene.h"
#include "staff/employee.h"
#include "staff/skill_db.h"

using engine::Node;
using engine::RefPtr;

// These carry the arguments across create() and init(), which take none. They describe the next
// screen to be built; a screen already open works from its own copies.
int __employInfoType = 1;
int __employInfoUniqID = 0;
int __employInfoWorkType = 0;
int __employInfoWorkID = 0;

namespace {

// Nodes, callbacks and sequences are found by plain strings, so the compiler does not notice a
// renamed path. Keep this list in step with the lookups below.
const engine::LayoutContractRegistration kEmployeeInfoContract({
    .file = "scenes/GameEmployeeInfoScene.ccbi",
    .owner = "GameEmployeeInfoScene",
    .rootClass = "GameEmployeeInfoScene",
    .nodes = {{"0/1", "sprite"},   {"0/2", "sprite"},   {"0/30/3", "edit"},  {"0/30/7", "sprite"},
              {"0/30/8", "label"}, {"0/31/4", "label"}, {"0/31/5", "label"}, {"0/31/6", "label"},
              {"0/20/0", "button"}, {"0/20/2", "button"}, {"0/9", "label"}, {"0/11", "label"},
              {"0/10/100", "any"}, {"41/3", "label"}, {"43/3", "label"}, {"1/0/0/100", "label"}},
    .callbacks = {"press_Back", "press_Select", "press_Hire", "press_HireOK", "press_HireNew",
                  "press_HireNewOK", "press_Rest", "press_Fire", "press_Costume", "press_Skill"},
    .sequences = {"info", "info idle", "info change", "info idle change", "hire", "select",
                  "hire new", "costume new", "thank you"},
});

// The same slot layout sits three times under "0/20", and these paths are relative to one slot, as
// refreshSkill() uses them.
const engine::LayoutContractRegistration kSkillSlotContract({
    .file = "scenes/UIEmployeeSkillSlot.ccbi",
    .owner = "GameEmployeeInfoScene",
    .nodes = {{"1", "sprite"}, {"2", "label"}, {"3", "label"}, {"4", "label"}, {"5", "label"},
              {"7", "sprite"}, {"10", "label"}},
    .callbacks = {"press_Skill"},
    .sequences = {"working", "not working", "info", "lock", "lock star", "upgrade"},
});

// The plus sign is written by hand because printf adds just the minus: 5 gives "+5.0%", -2.5 gives
// "-2.5%" and 0 gives "+0.0%".
std::string Percent(const char* category, float value) {
  char number[32];
  std::snprintf(number, sizeof number, value < 0 ? "%.1f%%" : "+%.1f%%", double(value));
  return std::string(GetLocalString(category)) + " " + number;
}

}  // namespace

RefPtr<GameEmployeeInfoScene> GameEmployeeInfoScene::create() {
  RefPtr<GameEmployeeInfoScene> s(new GameEmployeeInfoScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameEmployeeInfoScene::scene(int type, int uniqID, int workType, int workID) {
  // The globals must be set before makeScene, because build() reads them while the new screen is
  // still in init().
  __employInfoType = type;
  __employInfoUniqID = uniqID;
  __employInfoWorkType = workType;
  __employInfoWorkID = workID;
  AddCompanySheets();
  return makeScene<GameEmployeeInfoScene>("scenes/GameEmployeeInfoScene.ccbi",
                                          "GameEmployeeInfoScene");
}

bool GameEmployeeInfoScene::init() {
  if (!GameScene::init()) return false;
  // Wraps a member function so that it runs only after buttonGate() lets the press through.
  // press_Back is not bound here and calls the gate itself.
  auto bind = [this](const char* name, void (GameEmployeeInfoScene::*fn)()) {
    bindLayoutCallback(name, [this, fn](Node*, int) {
      if (!buttonGate()) return;
      (this->*fn)();
    });
  };
  bind("press_Select", &GameEmployeeInfoScene::press_Select);
  bind("press_Hire", &GameEmployeeInfoScene::press_Hire);
  bind("press_HireOK", &GameEmployeeInfoScene::press_HireOK);
  bind("press_HireNew", &GameEmployeeInfoScene::press_HireNew);
  bind("press_HireNewOK", &GameEmployeeInfoScene::press_HireNewOK);
  bind("press_Rest", &GameEmployeeInfoScene::press_Rest);
  bind("press_Fire", &GameEmployeeInfoScene::press_Fire);
  bind("press_Costume", &GameEmployeeInfoScene::press_Costume);
  // Bound apart from the others because the three slots share one callback; the sender's tag tells
  // which slot was tapped.
  bindLayoutCallback("press_Skill", [this](Node* sender, int) {
    if (!buttonGate() || !sender) return;
    tapSkill(sender->getTag());
  });
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  build();
  return true;
}

// Types 2 and 5 hire their candidate as soon as the screen is built: leaving without firing
// it keeps it.
void GameEmployeeInfoScene::build() {
  type_ = __employInfoType;
  uniqID_ = __employInfoUniqID;
  // The query value is folded into plain idle, so the test further down does not try to assign it
  // as a work.
  workType_ = __employInfoWorkType == kWorkIdleQuery ? kWorkIdle : __employInfoWorkType;
  workID_ = __employInfoWorkID;
  // The other types show an employee who already exists, so the id passed in is enough.
  if (type_ != kTypeHire && type_ != kTypeHireOffer) return;
  clEmployeeManager* staff = clEmployeeManager::share();
  // An id of -1 on a type 2 hire asks for a candidate made for workType_; otherwise the candidate
  // is random. The flag is kept so that a redraw can ask for the same kind again.
  forPost_ = type_ == kTypeHire && uniqID_ == -1;
  _EMPLOYEE candidate = forPost_ ? staff->makeData(workType_, 0) : staff->makeRandData();
  // Work is given only through setWork, which keeps the secretary slots and crews sound.
  candidate.workType = kWorkIdle;
  candidate.workID = 0;
  staff->addEmployee(candidate);
  uniqID_ = candidate.uniqID;
  // Comes after addEmployee because setWork finds the employee by id.
  if (workType_ != kWorkIdle) staff->setWork(uniqID_, workType_, workID_);
  // The hire was paid before this screen: the candidate is kept, so both are saved now.
  staff->save();
  CallSave(true);
}

// Looks the record up on each call instead of keeping a pointer, since firing or redrawing removes
// the record. Callers check the result for null.
_EMPLOYEE* GameEmployeeInfoScene::employee() const { return clEmployeeManager::share()->get(uniqID_); }

void GameEmployeeInfoScene::onEnter() {
  GameScene::onEnter();
  ShowResourceBar(getChildByTag(1), true);
  if (auto* box = engine::findLayoutNode<engine::EditBox>(this, "0/30/3")) {
    box->setDelegate(this);
    box->setMaxCharacters(64);
    // The limit is in bytes and leaves one for the terminating zero; a Korean character takes
    // several bytes, so the count of characters alone would not protect the field.
    box->setMaxLength(int(sizeof(_EMPLOYEE::name)) - 1);
  }
  // Labels placed directly on a button (the skill slots) are not reached by the screen's
  // translation pass.
  for (int i = 0; i < 3; ++i) translateLabelAll(engine::findLayoutNode(this, "0/20/" + std::to_string(i)));
  _EMPLOYEE* e = employee();
  if (!e) return;
  refresh();
  SetLabelAt(this, "0/9", GetLocalString(("thank you " + std::to_string(M_Rand(0, 5))).c_str()));
  SetVisibleAt(this, "0/10/100", clEmployeeManager::share()->isNewCostume());
  switch (type_) {
    case kTypeView: {
      // The view has four opening sequences, from two questions: is the employee idle, and was the
      // costume just changed. An idle employee in a new costume gets "info idle change".
      const bool idle = e->workType == kWorkIdle;
      const bool changed = clEmployeeManager::share()->prevModelType != 0;
      runState(idle ? (changed ? "info idle change" : "info idle") : (changed ? "info change" : "info"));
      // Cleared once used, so the costume change is not played again the next time a view opens.
      clEmployeeManager::share()->prevModelType = 0;
      break;
    }
    case kTypeHire:
      SetLabelAt(this, "41/3", M_ItoCost(clEmployeeManager::share()->getHireCost()));
      runState("hire");
      break;
    case kTypeChoose:
    case kTypeFirstSecretary:
      runState("select");
      break;
    case kTypeHireOffer:
      // Kept in a member so that press_HireNewOK charges exactly the sum written on the label.
      offerPrice_ = HireOfferPrice(clEmployeeManager::share()->getHireCost());
      SetLabelAt(this, "0/11", FormatText("%s\n%d%%", {GetLocalString("할인"), 25}));
      SetLabelAt(this, "43/3", M_ItoCost(offerPrice_));
      M_PlayEffect("sound/effect/TaDa");
      runState("hire new");
      break;
    case kTypeNewCostume:
      M_PlayEffect("sound/effect/TaDa");
      runState("costume new");
      break;
    default:
      break;
  }
}

void GameEmployeeInfoScene::onExit() {
  // The box must not call back into a screen that has left the stage; onEnter sets the delegate
  // again.
  if (auto* box = engine::findLayoutNode<engine::EditBox>(this, "0/30/3")) box->setDelegate(nullptr);
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

// Refuses presses while touch is off, while the screen is closing and during "thank you", so one
// action cannot be started twice. The click sounds for accepted presses alone.
bool GameEmployeeInfoScene::buttonGate() {
  if (!isTouchEnabled() || closing_ || isState("thank you")) return false;
  M_PlayEffect("sound/effect/button");
  return true;
}

void GameEmployeeInfoScene::update(float) { UpdateResourceUI(getChildByTag(1), false); }

void GameEmployeeInfoScene::timerSec(float) { AddPlaySeconds(1.0); }

// Redraws everything that depends on the record. Call it after a change to the employee; it does
// not start the screen's own sequences, so it can run at any time while the screen is open.
void GameEmployeeInfoScene::refresh() {
  _EMPLOYEE* e = employee();
  if (!e) return;
  const std::string picture = "textures/secrytary/style_" + std::to_string(e->modelType) + ".png";
  SetPictureAt(this, "0/1", picture);
  SetPictureAt(this, "0/2", picture);
  // The box shows the stored name, which may be shorter than what was typed because
  // editBoxTextChanged cuts it.
  if (auto* box = engine::findLayoutNode<engine::EditBox>(this, "0/30/3")) box->setText(e->name);
  SetLabelAt(this, "0/31/4", FormatText("%s %s", {GetLocalString("급여"), M_ItoCost(e->salary)}));
  SetLabelAt(this, "0/31/5", FormatText("%s %d", {GetLocalString("LEVEL"), e->level}));
  SetLabelAt(this, "0/31/6", FormatText("%d/%d", {e->exp, GetNextExp(e->level)}));
  SetFrameAt(this, "0/30/7", WorkIconName(e->workType));
  SetLabelAt(this, "0/30/8", WorkLocalName(e->workType));
  for (int i = 0; i < 3; ++i) refreshSkill(i);
}

void GameEmployeeInfoScene::refreshSkill(int slot) {
  _EMPLOYEE* e = employee();
  Node* node = engine::findLayoutNode(this, "0/20/" + std::to_string(slot));
  if (!e || !node) return;
  // A reference into the employee's record: the category and value written below change the
  // employee, not a copy.
  _EMPLOYEESKILL& s = e->skill[slot];
  if (s.skillID == 0) {
    // An empty slot shows a lock and returns early, as there is no skill to describe. The first
    // slot has its own locked look.
    M_RunAnimationCCBI(node, slot == 0 ? "lock" : "lock star");
    SetVisibleAt(node, "7", false);
    return;
  }
  // The table is the authority on what a skill does at its level.
  if (const _SKILLDB* row = GetSkillData(s.skillID)) {
    // When the table has no row for the skill, the category and value already stored in the record
    // are shown.
    CopyPopupText(s.category, row->category);
    s.value = GetSkillValue(*row, s.level);
  }
  // An idle employee's skills are neutral; otherwise a skill counts as working only if its work
  // equals the employee's current one.
  const char* state = e->workType == kWorkIdle ? "info" : s.workType == e->workType ? "working" : "not working";
  M_RunAnimationCCBI(node, state);
  SetFrameAt(node, "1", SkillIconName(s.workType));
  SetLabelAt(node, "2", GetLocalString(s.arg));
  SetLabelAt(node, "3", Percent(s.category, s.value));
  SetLabelAt(node, "4", FormatText("%s %d", {GetLocalString("LEVEL"), s.level}));
  const int price = clEmployeeManager::share()->upgradeSkillCost(e, slot);
  SetLabelAt(node, "5", M_ItoCost(price == 0 ? 1000 : price));
  SetLabelAt(node, "10", FormatText("%s : %s", {GetLocalString("적합한 업무"), WorkLocalName(s.workType)}));
  // A skill may not outgrow its owner: at employee level 3 a level 2 skill shows the mark and a
  // level 3 skill does not.
  const bool canUpgrade = type_ == kTypeView && s.level < e->level;
  SetVisibleAt(node, "7", canUpgrade);
  // The first secretary is only being looked at, so the price is hidden, and tapSkill ignores taps
  // for the same type.
  SetVisibleAt(node, "5", type_ != kTypeFirstSecretary);
  SetVisibleAt(node, "6", type_ != kTypeFirstSecretary);
}

// The order of the checks decides the answer: an empty slot offers a new skill, a skill for
// another work explains why it is idle, a skill at the employee's level shows its description, and
// what remains offers the upgrade.
void GameEmployeeInfoScene::tapSkill(int slot) {
  _EMPLOYEE* e = employee();
  if (!e || slot < 0 || slot > 2 || type_ == kTypeFirstSecretary) return;
  const _EMPLOYEESKILL& s = e->skill[slot];
  // Remembered for doPopupOK, which receives the popup's type but not the slot.
  pendingSlot_ = slot;
  if (s.skillID == 0) {
    // The 1 goes with a price in stars; the gold popups of this screen pass 0 in its place.
    OpenPopupCost("새로운 능력 교육하기", "직원에게 각자의 성향에 따라 새로운 능력을 교육 시킵니다.",
                  this, kPopupAddSkill, 1, kAddSkillStars);
    return;
  }
  if (e->workType != kWorkIdle && s.workType != e->workType) {
    const std::string text =
        FormatText("%s\n\n%s : %s",
                   {GetLocalString("직원의 능력은 그 직원의 업무 아이콘과 능력의 아이콘이 일치할때 능력을 발휘하게 됩니다."),
                    GetLocalString("적합한 업무"), WorkLocalName(s.workType)});
    // Type 0 has no case in doPopupOK, so confirming a purely informative popup changes nothing.
    OpenPopup("능력 발휘", text.c_str(), this, 0, -1);
    return;
  }
  if (s.level >= e->level) {
    // Skills without a written description show their effect alone.
    const std::string key = "스킬" + std::to_string(s.skillID);
    // A text that comes back equal to its key has no translation, which is how a missing
    // description is recognised below.
    const std::string about = GetLocalString(key.c_str());
    const std::string effect = Percent(s.category, s.value);
    const std::string text = about == key ? effect : about + "\n\n" + effect;
    OpenPopup(GetLocalString(s.arg), text.c_str(), this, 0, -1);
    return;
  }
  OpenPopupCost("능력 업그레이드", "직원의 능력을 업그레이드합니다.", this, kPopupUpgradeSkill, 0,
                clEmployeeManager::share()->upgradeSkillCost(e, slot));
}

void GameEmployeeInfoScene::saveAll() {
  clEmployeeManager::share()->save();
  CallSave(true);
}

// Runs when a popup is confirmed, which can be well after the tap. Slots, money and the employee
// are therefore checked again here rather than trusted from the time the popup opened.
void GameEmployeeInfoScene::doPopupOK(int type) {
  clEmployeeManager* staff = clEmployeeManager::share();
  _EMPLOYEE* e = employee();
  if (!e) return;
  switch (type) {
    case kPopupAddSkill: {
      // A new skill always goes into the first empty slot, whichever empty slot was tapped, and
      // always costs its stars.
      const int slot = FirstEmptySkillSlot(*e);
      // The tapped slot must still be empty. With slot 0 filled, a tap on slot 2 teaches slot 1,
      // and the upgrade effect plays on slot 1.
      if (pendingSlot_ < 0 || pendingSlot_ > 2 || e->skill[pendingSlot_].skillID != 0 || slot < 0 ||
          GetCristal() < kAddSkillStars)
        return;
      staff->addRandSkillData(e);
      if (e->skill[slot].skillID == 0) return;  // the table gave nothing: nothing is charged
      AddCristal(-kAddSkillStars, "Employee Add Skill");
      staff->save();
      CallSave(false);
      M_PlayEffect("sound/effect/buy");
      refresh();
      M_RunAnimationCCBI(engine::findLayoutNode(this, "0/20/" + std::to_string(slot)), "upgrade");
      break;
    }
    case kPopupUpgradeSkill: {
      const int slot = pendingSlot_;
      if (slot < 0 || slot > 2 || e->skill[slot].skillID == 0) return;
      // Read before upgradeSkill changes the skill, so the sum charged is the one for the level
      // being left.
      const int cost = staff->upgradeSkillCost(e, slot);
      if (GetGold() < cost) {
        OpenShopPage(kShopPageGold);
        return;
      }
      // A nonzero result means no upgrade took place, so it returns before any gold is taken.
      if (staff->upgradeSkill(e, slot) != 0) return;
      AddGold(-cost, "Employee Skill Up");
      saveAll();
      M_PlayEffect("sound/effect/buy");
      refresh();
      M_RunAnimationCCBI(engine::findLayoutNode(this, "0/20/" + std::to_string(slot)), "upgrade");
      break;
    }
    case kPopupFire:
      // The company cannot be left without a secretary.
      if (e->workType == kWorkSecretary && staff->getCount(kWorkSecretary) <= 1) {
        OpenPopup("비서", "비서는 최소 1명이 있어야 합니다.", this, 0, -1);
        return;
      }
      // The record is gone after this call, so e must not be used below it.
      staff->removeEmployee(uniqID_);
      saveAll();
      closeScreens(1);
      break;
    case kPopupHireAgain:
    case kPopupHireOffer: {
      // Worked out while the old candidate is still on the staff, as it was when the popup showed
      // the price.
      const int cost = redrawPrice();
      if (GetGold() < cost) {
        OpenShopPage(kShopPageGold);
        return;
      }
      AddGold(-cost, type == kPopupHireAgain ? "Add Employee" : "Add Employee Again");
      // The old candidate leaves before scene() draws and hires the next one, so the two are never
      // on the staff together.
      staff->removeEmployee(uniqID_);
      saveAll();
      const int sameType = type_;
      const int work = workType_, target = workID_;
      // Set before the replacement, so late button presses and a finishing sequence no longer act
      // on this screen.
      closing_ = true;
      // A hire for a post draws again for that post, so the new candidate keeps its skill.
      engine::Director::instance().replaceScene(
          GameEmployeeInfoScene::scene(sameType, forPost_ ? -1 : 0, work, target));
      break;
    }
    default:
      break;
  }
}

void GameEmployeeInfoScene::press_Select() {
  _EMPLOYEE* e = employee();
  if (!e) return;
  clEmployeeManager* staff = clEmployeeManager::share();
  // Here the choice starts the game instead of assigning a work; StartNewGame needs just the look,
  // and no screens are popped.
  if (type_ == kTypeFirstSecretary) {
    staff->save();
    closing_ = true;
    StartNewGame(e->modelType);
    return;
  }
  // A false result leaves the screen open with the reason shown, and nothing is saved.
  if (!staff->setWork(uniqID_, workType_, workID_)) {
    OpenPopup("비서", "비서는 최소 1명이 있어야 합니다.", this, 0, -1);
    return;
  }
  // Marks the card that the list will draw as new.
  staff->newCardID = uniqID_;
  saveAll();
  // Closes this screen and the one beneath it, so the player returns to where the work was being
  // filled.
  closeScreens(2);
}

// Takes no gold, as the hire was paid earlier. Touch stays off while "thank you" plays, and
// completedAnimationSequenceNamed then closes the screen.
void GameEmployeeInfoScene::press_HireOK() {
  if (type_ != kTypeHire) return;
  M_PlayEffect("sound/effect/buy");
  setTouchEnabledAll(false);
  runState("thank you");
  saveAll();
}

void GameEmployeeInfoScene::press_HireNewOK() {
  if (type_ != kTypeHireOffer) return;
  if (GetGold() < offerPrice_) {
    OpenShopPage(kShopPageGold);
    return;
  }
  // Unlike press_HireOK, accepting the offer is what charges for it, at the discounted price fixed
  // in onEnter.
  AddGold(-offerPrice_, "Add Employee Sale");
  M_PlayEffect("sound/effect/buy");
  setTouchEnabledAll(false);
  runState("thank you");
  saveAll();
}

void GameEmployeeInfoScene::press_Hire() {
  if (type_ != kTypeHire) return;
  OpenPopupCost("직원 채용", "다른 직원을 채용할까요?", this, kPopupHireAgain, 0, redrawPrice());
}

void GameEmployeeInfoScene::press_HireNew() {
  if (type_ != kTypeHireOffer) return;
  OpenPopupCost("직원 채용", "다른 직원을 채용할까요?", this, kPopupHireOffer, 0, redrawPrice());
}

// Another candidate costs what this one cost: the level-up offer keeps its discount.
int GameEmployeeInfoScene::redrawPrice() const {
  const int full = clEmployeeManager::share()->getHireCost();
  return type_ == kTypeHireOffer ? HireOfferPrice(full) : full;
}

// Other sequences also end here and are ignored; closing_ prevents a second round of pops.
void GameEmployeeInfoScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name != "thank you" || closing_) return;
  clEmployeeManager::share()->newCardID = uniqID_;
  const bool forWork = workType_ != kWorkIdle && workType_ != kWorkIdleQuery;
  // A hire for a work pops two screens, this one and the one beneath; a hire without a work, or a
  // level-up offer, pops this one alone.
  closeScreens(type_ != kTypeHireOffer && forWork ? 2 : 1);
}

void GameEmployeeInfoScene::press_Rest() {
  _EMPLOYEE* e = employee();
  if (!e) return;
  clEmployeeManager* staff = clEmployeeManager::share();
  // Checked before setWork, so that the last secretary gets the explanation instead of a rest.
  if (e->workType == kWorkSecretary && staff->getCount(kWorkSecretary) <= 1) {
    OpenPopup("비서", "비서는 최소 1명이 있어야 합니다.", this, 0, -1);
    return;
  }
  staff->setWork(uniqID_, kWorkIdle, 0);
  saveAll();
  closeScreens(1);
}

void GameEmployeeInfoScene::press_Fire() { OpenPopup("해고", "DO YOU FIRE?", this, kPopupFire, -1); }

void GameEmployeeInfoScene::press_Costume() {
  if (!PushScreen("GameEmployeeCostumeScene", uniqID_)) OpenToast("의상 화면은 아직 준비 중입니다.");
}

void GameEmployeeInfoScene::press_Back(Node*, int) {
  if (!buttonGate()) return;
  clEmployeeManager::share()->save();
  closeScreens(1);
}

void GameEmployeeInfoScene::closeScreens(int count) {
  // Set before the first pop, so nothing that fires during the pops can close further screens.
  closing_ = true;
  engine::Director& director = engine::Director::instance();
  for (int i = 0; i < count; ++i) director.popScene();
}

void GameEmployeeInfoScene::editBoxEditingDidBegin(engine::EditBox*) {
  // Kept so that editBoxEditingDidEnd can bring the name back if the player leaves the box empty.
  if (_EMPLOYEE* e = employee()) nameBeforeEdit_ = e->name;
}

// Writes each keystroke straight into the record; saving waits until editing ends.
void GameEmployeeInfoScene::editBoxTextChanged(engine::EditBox*, const std::string& text) {
  _EMPLOYEE* e = employee();
  if (!e) return;
  const std::string fitted = FitEmployeeName(text);
  // The whole field is zeroed first, so a shorter name leaves no tail of the longer one: "Anna"
  // changed to "Al" would otherwise read "Alna".
  std::memset(e->name, 0, sizeof e->name);
  std::memcpy(e->name, fitted.data(), fitted.size());
}

void GameEmployeeInfoScene::editBoxEditingDidEnd(engine::EditBox* box) {
  _EMPLOYEE* e = employee();
  if (!e) return;
  // An employee may not stay nameless. The field was zeroed while typing, so copying the old bytes
  // back needs no clearing first.
  if (e->name[0] == '\0') {
    const std::string old = FitEmployeeName(nameBeforeEdit_);
    std::memcpy(e->name, old.data(), old.size());
    if (box) box->setText(old);
  }
  clEmployeeManager::share()->save();
}
