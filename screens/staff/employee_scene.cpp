/*
 * Lists the staff as a scrolling row of cards under tabs, and serves as the chooser of an idle
 * employee when it is opened for a work. selectTab() has cardsOf() describe the tab's cards, and
 * update() then builds one node per frame from them, so node i belongs to card i while later cards
 * may still lack a node. A tap is matched to a node by position, and tapCard() opens an info
 * screen, a chooser or a popup. Hiring is paid for in doPopupOK(), after which the info screen
 * creates the employee.
 */
#include "screens/staff/employee_scene.h"

#include <algorithm>
#include <cstdio>

#include "economy/currency.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/layout_contract.h"
#include "engine/scroll_view.h"
#include "fleet/ship.h"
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
#include "screens/staff/employee_info_scene.h"
#include "staff/employee.h"

using engine::Node;
using engine::RefPtr;

namespace {

// "10/n" is the button of tab n; its child 10 marks the selected tab and its child 100 is the
// badge. Sequences "0" to "6" belong to the tabs, and "select" replaces them in the chooser.
const engine::LayoutContractRegistration kEmployeeListContract({
    .file = "scenes/GameEmployeeScene.ccbi",
    .owner = "GameEmployeeScene",
    .rootClass = "GameEmployeeScene",
    .nodes = {{"10/0", "button"}, {"10/6", "button"}, {"10/0/100", "any"}, {"10/6/10", "any"},
              {"20/0", "label"}, {"20/1", "label"}, {"20/2", "label"}, {"30", "scroll"},
              {"1/0/0/100", "label"}},
    .callbacks = {"press_Back", "press_Tab", "press_Costume", "press_ShipList"},
    .sequences = {"0", "1", "2", "3", "4", "5", "6", "select"},
});

// Used both for placing cards and for the container's width, so the two stay in step when it is
// changed.
constexpr float kCardStep = 220;
constexpr float kCardY = 160;

bool HoldsSkillOf(const _EMPLOYEE& e, int work) {
  // Empty slots are skipped by their zero id, so a work type left in one cannot count as a skill.
  for (const _EMPLOYEESKILL& s : e.skill)
    if (s.skillID != 0 && s.workType == work) return true;
  return false;
}

// Two work values mean idle. A test against kWorkIdle alone would count the other one as working.
bool IsIdle(const _EMPLOYEE& e) { return e.workType == kWorkIdle || e.workType == kWorkIdleQuery; }

}  // namespace

RefPtr<GameEmployeeScene> GameEmployeeScene::create() {
  RefPtr<GameEmployeeScene> s(new GameEmployeeScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameEmployeeScene::scene(int tab, int workType, int workID) {
  AddCompanySheets();
  GameEmployeeScene* screen = nullptr;
  RefPtr<engine::Scene> s =
      makeScene<GameEmployeeScene>("scenes/GameEmployeeScene.ccbi", "GameEmployeeScene", &screen);
  if (screen) {
    // The arguments are stored after makeScene has returned, so init() cannot use them; onEnter()
    // is the first to read them. A tab out of range goes to the nearest valid one, and a negative
    // work becomes 0.
    screen->tab_ = std::clamp(tab, 0, kTabCount - 1);
    screen->workType_ = std::max(0, workType);
    screen->workID_ = workID;
  }
  return s;
}

bool GameEmployeeScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Tab", [this](Node* sender, int) {
    if (!isTouchEnabled()) return;
    M_PlayEffect("sound/effect/button");
    // The tag of each tab button is its tab number.
    if (sender) selectTab(sender->getTag());
  });
  bindLayoutCallback("press_Costume", [this](Node*, int) {
    if (!isTouchEnabled()) return;
    M_PlayEffect("sound/effect/button");
    // Id 0 opens the costumes for browsing only, with nobody to dress.
    if (!PushScreen("GameEmployeeCostumeScene", 0)) OpenToast("의상 화면은 아직 준비 중입니다.");
  });
  bindLayoutCallback("press_ShipList", [this](Node*, int) {
    if (isTouchEnabled()) M_PlayEffect("sound/effect/button");
  });
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  return true;
}

engine::ScrollView* GameEmployeeScene::listView() const {
  return dynamic_cast<engine::ScrollView*>(getChildByTag(30));
}

Node* GameEmployeeScene::cardNode(int index) const {
  // A card that has been listed but not yet built gives null, so callers cannot count on a node
  // right after a tab change.
  if (index < 0 || index >= int(cardNodes_.size())) return nullptr;
  return cardNodes_[size_t(index)].get();
}

void GameEmployeeScene::onEnter() {
  GameScene::onEnter();
  M_Analytics_screen("Employee List");
  ShowResourceBar(getChildByTag(1), true);
  // The limit may have grown since the last visit, so it is read again on entry.
  clEmployeeManager::share()->maxSlot = GetEmployeeMaxCont();
  // The chooser shows idle staff whatever tab was asked for.
  if (chooseMode()) tab_ = kTabIdle;
  selectTab(tab_);
  // selectTab() runs no tab sequence in the chooser, so this one is not overridden.
  if (chooseMode()) runState("select");
  rowTouches_ = ListenToRows(this, listView());
}

void GameEmployeeScene::onExit() {
  StopListeningToRows(rowTouches_);
  clearCards();
  // Leaving the list counts as having seen the new staff, which removes the badge from the first
  // tab on the next visit.
  clEmployeeManager::share()->newBadge = false;
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

std::vector<GameEmployeeScene::Card> GameEmployeeScene::cardsOf(int tab) const {
  clEmployeeManager* staff = clEmployeeManager::share();
  std::vector<Card> out;
  auto employee = [&out](const _EMPLOYEE& e) { out.push_back({Card::Employee, e.uniqID, false}); };
  switch (tab) {
    case kTabAll:
      // The hire card has to come first: addNextCard() looks for it at index 0 to choose the
      // layout.
      out.push_back({Card::Add, 0, false});
      for (const _EMPLOYEE& e : staff->employees) employee(e);
      break;
    case kTabSecretary:
      for (int k = 1; k <= kSecretarySlots; ++k) {
        // Slots count from 1 and the level table from 0, so slot 3 is locked while the level is
        // below entry 2. An occupied slot shows its employee without any level test.
        if (const _EMPLOYEE* e = staff->getByWork(kWorkSecretary, k)) employee(*e);
        else out.push_back({Card::SecretarySlot, k, rm.level < __secretarySlotLockLevel[k - 1]});
      }
      break;
    case kWorkCaptain:
    case kWorkOfficer:
    case kWorkEngineer:
      // Each ship gives one card: the employee who does this job aboard, or an empty slot carrying
      // the ship's id. The tab number is passed on as the work value, so these tabs and works must
      // keep equal numbers.
      for (int i = 0; i < GetMyShipCount(); ++i) {
        const _SHIPDATA* ship = GetMyShipByIndex(i);
        if (!ship) continue;
        if (const _EMPLOYEE* e = staff->getByWork(tab, ship->uid)) employee(*e);
        else out.push_back({Card::ShipSlot, ship->uid, false});
      }
      break;
    case kTabPort:
      for (const _EMPLOYEE& e : staff->employees)
        if (e.workType == kWorkPort) employee(e);
      break;
    default:
      out.push_back({Card::Add, 0, false});
      // The chooser further narrows the idle staff to those with a skill for the work being
      // filled.
      for (const _EMPLOYEE& e : staff->employees)
        if (IsIdle(e) && (!chooseMode() || HoldsSkillOf(e, workType_))) employee(e);
      break;
  }
  return out;
}

// Apart from the new-staff badge on the first tab, a mark needs both an open place and an idle
// employee with a fitting skill, so it appears only when the player can act on it.
bool GameEmployeeScene::tabMark(int tab) const {
  clEmployeeManager* staff = clEmployeeManager::share();
  auto idleWith = [staff](int work) {
    for (const _EMPLOYEE& e : staff->employees)
      if (IsIdle(e) && HoldsSkillOf(e, work)) return true;
    return false;
  };
  if (tab == kTabAll) return staff->newBadge;
  if (tab == kTabSecretary) {
    // Counts the slots the level has opened. With 3 open and 2 secretaries at work a suitable idle
    // employee sets the mark; with 3 at work it stays off.
    int open = 0;
    for (int k = 0; k < 7 && k < int(std::size(__secretarySlotLockLevel)); ++k)
      if (rm.level >= __secretarySlotLockLevel[k]) ++open;
    return idleWith(kWorkSecretary) && staff->getCount(kWorkSecretary) < open;
  }
  if (tab >= kWorkCaptain && tab <= kWorkEngineer) {
    // Tested first, so the ships are searched only when there is somebody to place.
    if (!idleWith(tab)) return false;
    for (int i = 0; i < GetMyShipCount(); ++i)
      if (const _SHIPDATA* ship = GetMyShipByIndex(i); ship && !staff->getByWork(tab, ship->uid))
        return true;
  }
  return false;
}

void GameEmployeeScene::refreshHeader() {
  clEmployeeManager* staff = clEmployeeManager::share();
  int working = 0;
  for (const _EMPLOYEE& e : staff->employees)
    if (!IsIdle(e)) ++working;
  SetLabelAt(this, "20/0", FormatText("%d/%d", {working, staff->getCountAll()}));
  // Once the pay time has passed the countdown stays at zero instead of going negative.
  SetLabelAt(this, "20/1", M_GetTimeString(std::max(0, staff->nextSalaryTime - M_GetCurrentTimeSec())));
  SetLabelAt(this, "20/2", M_ItoCost(staff->getSalaryAll()));
}

void GameEmployeeScene::selectTab(int tab) {
  tab_ = std::clamp(tab, 0, kTabCount - 1);
  // The old nodes go before cards_ is replaced; otherwise a tap on an old node would pick whatever
  // new card has the same index.
  clearCards();
  cards_ = cardsOf(tab_);
  for (int i = 0; i < kTabCount; ++i) {
    SetVisibleAt(this, "10/" + std::to_string(i) + "/10", i == tab_);
    SetVisibleAt(this, "10/" + std::to_string(i) + "/100", tabMark(i));
  }
  // Skipped in the chooser, whose "select" state must stay.
  if (!chooseMode()) runState(std::to_string(tab_));
  refreshHeader();
  if (engine::ScrollView* view = listView()) {
    // Sized from the card list because the nodes do not exist yet: 5 cards need 110 + 5 * 220 =
    // 1210. The width never drops below that of the view, so a short list cannot scroll.
    const float width = std::max(view->getViewSize().width, 110 + kCardStep * float(cards_.size()));
    view->setContainerSize(engine::Size(width, view->getViewSize().height));
    view->setContentOffset(engine::Vec2(0, 0));
  }
}

// Only the nodes are dropped. cards_ keeps its content, and update() would build the row again
// from it.
void GameEmployeeScene::clearCards() {
  for (auto& node : cardNodes_)
    if (node) node->removeFromParent();
  cardNodes_.clear();
}

void GameEmployeeScene::drawCard(Node* node, const Card& c) {
  clEmployeeManager* staff = clEmployeeManager::share();
  switch (c.kind) {
    case Card::Add:
      // In the chooser this tells the card whether the star hire can be paid for, the same test
      // tapCard() makes.
      SetEmployeeAddSlot(node, chooseMode() && GetCristal() >= staff->getHireStar());
      break;
    case Card::Employee:
      if (const _EMPLOYEE* e = staff->get(c.id)) {
        if (SetEmployeeCard(node, *e))
          if (engine::ScrollView* view = listView()) {
            // A true result from SetEmployeeCard asks for this card to be brought into view. In a
            // view 800 wide a card at 990 gives x = 590, so the row moves to -590 and the card
            // sits in the middle. The clamp stops at both ends of the row; its lower bound cannot
            // exceed zero because the container is at least as wide as the view.
            const float x = node->getPositionX() - view->getViewSize().width * 0.5f;
            const float lowest = view->minContainerOffset().x;
            view->setContentOffset(engine::Vec2(std::clamp(-x, lowest, 0.0f), 0));
          }
      }
      break;
    case Card::SecretarySlot:
      node->setTag(c.id);
      if (c.locked) {
        M_RunAnimationCCBI(node, "lock");
        SetLabelAt(node, "40/1", FormatText("%s %d", {GetLocalString("LEVEL"),
                                                     int(__secretarySlotLockLevel[c.id - 1])}));
      } else {
        M_RunAnimationCCBI(node, "slot");
      }
      break;
    case Card::ShipSlot: {
      node->setTag(c.id);
      M_RunAnimationCCBI(node, "slot");
      if (const _SHIPDATA* ship = GetMyShip(c.id)) {
        const bool picture = SetFrameAt(node, "30/0", ship->image);
        // A ship whose picture frame is not found shows node "30/2" in its place.
        SetVisibleAt(node, "30/0", picture);
        SetVisibleAt(node, "30/2", !picture);
        SetLabelAt(node, "30/1", GetLocalString(ship->name));
      }
      break;
    }
  }
}

void GameEmployeeScene::addNextCard() {
  engine::ScrollView* view = listView();
  // One card is built per call, which spreads the loading of a long list over several frames.
  if (!view || cardNodes_.size() >= cards_.size()) return;
  const size_t index = cardNodes_.size();
  RefPtr<Node> node = M_MakeCCBI("scenes/UINodeEmployeeSlot.ccbi");
  if (!node) {
    // If the card layout cannot be loaded, the list is cut to what has been built, so the attempt
    // is not repeated every frame.
    cards_.resize(index);
    return;
  }
  const bool afterAdd = !cards_.empty() && cards_[0].kind == Card::Add;
  float x = 110 + kCardStep * float(index);
  // Only the first place differs: the hire card stands at 120 and higher up, an ordinary first
  // card at 110. The next ones fall at 330 and 550 either way.
  if (afterAdd) x = index == 0 ? 120 : 330 + kCardStep * float(index - 1);
  node->setPosition(engine::Vec2(x, afterAdd && index == 0 ? 180 : kCardY));
  view->getContainer()->addChild(node);
  translateLabelAll(node.get());
  // The node is positioned and stored before it is drawn, because drawCard() reads its position to
  // scroll to it.
  cardNodes_.push_back(node);
  drawCard(node.get(), cards_[index]);
}

void GameEmployeeScene::update(float) {
  UpdateResourceUI(getChildByTag(1), false);
  addNextCard();
}

void GameEmployeeScene::timerSec(float) {
  AddPlaySeconds(1.0);
  refreshHeader();
}

int GameEmployeeScene::cardAt(engine::Vec2 point) const {
  engine::ScrollView* view = listView();
  if (!view || !view->getContainer()) return -1;
  const engine::Vec2 inView = view->convertToNodeSpace(point);
  // Cards scrolled out of the view still have nodes, so a touch outside the visible window is
  // rejected before any card is tested.
  if (!engine::Rect(engine::Vec2(), view->getViewSize()).containsPoint(inView)) return -1;
  // Card boxes are in container coordinates, which move with the scrolling, so the point is
  // converted a second time.
  const engine::Vec2 p = view->getContainer()->convertToNodeSpace(point);
  for (size_t i = 0; i < cardNodes_.size(); ++i)
    if (cardNodes_[i]->getBoundingBox().containsPoint(p)) return int(i);
  return -1;
}

void GameEmployeeScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                       engine::Event* event) {
  // The base class handles the touch first, since the gesture read next comes from its state. A
  // drag is not a tap and opens nothing.
  GameScene::onTouchesEnded(touches, event);
  if (touchState().gesture != GESTURE_TAP) return;
  const int index = cardAt(touchState().touchPos);
  if (index >= 0) tapCard(index);
}

void GameEmployeeScene::openInfo(int type, int uniqID, int workType, int workID) {
  engine::Director::instance().pushScene(GameEmployeeInfoScene::scene(type, uniqID, workType, workID));
}

void GameEmployeeScene::tapCard(int index) {
  if (index < 0 || index >= int(cards_.size())) return;
  const Card c = cards_[size_t(index)];
  clEmployeeManager* staff = clEmployeeManager::share();
  M_PlayEffect("sound/effect/button");
  if (c.kind == Card::Add) {
    // The limit is brought up to date before canHire() is asked.
    staff->maxSlot = GetEmployeeMaxCont();
    if (!staff->canHire()) {
      OpenPopup("레벨 부족",
                "더 이상 직원을 채용할 수 없습니다. 레벨 업을 하여 수용 인원을 늘리시거나 다른 직원을 해고하셔야 합니다.",
                this, 0, -1);
      return;
    }
    // The chooser offers a candidate suited to the work if there are enough stars. Otherwise the
    // ordinary gold hire below is offered, and with too little gold the shop opens.
    if (chooseMode() && GetCristal() >= staff->getHireStar()) {
      const std::string text =
          FormatText("%s\n\n%s : %s",
                     {GetLocalString("해당 업무에 적합한 직원을 채용합니다. 좋은 직원을 채용하기 위해서는 그만한 대가를 지불해야 합니다. 진행할까요?"),
                      GetLocalString("스타"), M_ItoCost(staff->getHireStar())});
      OpenPopup("적합한 업무", text.c_str(), this, kPopupHireStar, -1);
      return;
    }
    if (GetGold() >= staff->getHireCost()) {
      OpenPopupCost("직원 채용", "새로운 직원을 채용할까요?", this, kPopupHireGold, 0, staff->getHireCost());
      return;
    }
    OpenShopPage(kShopPageGold);
    return;
  }
  // In the chooser only employee cards react, and the work and its target travel on to the info
  // screen.
  if (chooseMode()) {
    if (c.kind == Card::Employee) openInfo(GameEmployeeInfoScene::kTypeChoose, c.id, workType_, workID_);
    return;
  }
  switch (c.kind) {
    case Card::Employee:
      openInfo(GameEmployeeInfoScene::kTypeView, c.id, 0, 0);
      break;
    case Card::ShipSlot:
      // Pushes this same screen as a chooser: the current tab is the work to fill and the card's
      // id is the ship.
      engine::Director::instance().pushScene(GameEmployeeScene::scene(kTabIdle, tab_, c.id));
      break;
    case Card::SecretarySlot:
      if (c.locked) {
        OpenPopup("잠김", "레벨이 부족하여 사용할 수 없습니다.", this, 0, -1);
        return;
      }
      // For a secretary the target is the slot number, counted from 1.
      engine::Director::instance().pushScene(GameEmployeeScene::scene(kTabIdle, kWorkSecretary, c.id));
      break;
    default:
      break;
  }
}

void GameEmployeeScene::doPopupOK(int type) {
  // Room, price and funds are all checked again, since they may have changed while the popup was
  // open.
  clEmployeeManager* staff = clEmployeeManager::share();
  staff->maxSlot = GetEmployeeMaxCont();
  if (!staff->canHire()) return;
  if (type == kPopupHireStar) {
    const int stars = staff->getHireStar();
    if (GetCristal() < stars) return;
    AddCristal(-stars, "Add Employee New");
    M_PlayEffect("sound/effect/Victory2");
    // The payment comes first because building the info screen already adds the employee and
    // saves. Id -1 asks for a candidate made for the work; the gold hire below passes 0 and gets a
    // random one.
    openInfo(GameEmployeeInfoScene::kTypeHire, -1, workType_, workID_);
  } else if (type == kPopupHireGold) {
    const int gold = staff->getHireCost();
    if (GetGold() < gold) {
      OpenShopPage(kShopPageGold);
      return;
    }
    AddGold(-gold, "Add Employee New");
    M_PlayEffect("sound/effect/Victory2");
    openInfo(GameEmployeeInfoScene::kTypeHire, 0, workType_, workID_);
  }
}

void GameEmployeeScene::press_Back(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  engine::Director::instance().popScene();
}
