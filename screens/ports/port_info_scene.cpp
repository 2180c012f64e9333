/*
 * Runs the management screen of one owned port, where an upgrade or boost is first previewed in
 * the figures and then carried out by a second button. The first press sets confirm_ through
 * setConfirm(), which redraws everything; the matching OK method tests the conditions again, acts
 * and returns to kConfirmNone. refresh() fills in texts and pictures, while updateList() runs on
 * each frame and handles only what changes with time, tab or mode. The sale goes its own way: a
 * popup question, doPopupOK(), the "close" sequence and then the world map.
 */
#include "screens/ports/port_info_scene.h"

#include <cstdio>

#include "economy/currency.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "economy/model_hooks.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "screens/ports/company_ui.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Color3B;
using engine::Node;
using engine::RefPtr;

namespace {

GamePortInfoScene* g_shared = nullptr;

const Color3B kWhite(255, 255, 255);
// Marks a figure that shows a preview; kInk is the colour the same label returns to.
const Color3B kRed(255, 60, 40);
const Color3B kInk(27, 42, 74);

// The paths are child tags and mirror the strings used in refresh(), refreshManager() and
// updateList(). Under "0/1/0" are the tab buttons and under "0/1/1" the pages, both numbered in
// the order of the Tab values.
const engine::LayoutContractRegistration kPortInfoContract({
    .file = "scenes/GamePortInfoScene.ccbi",
    .owner = "GamePortInfoScene",
    .rootClass = "GamePortInfoScene",
    .nodes = {{"0/0/0", "label"},       {"0/0/30", "sprite"},      {"0/0/1/0", "label"},
              {"0/0/1/1", "label"},     {"0/0/1/13", "sprite"},    {"0/0/1/2", "label"},
              {"0/0/1/3", "label"},     {"0/0/2/0/0", "any"},      {"0/0/2/4/0", "any"},
              {"0/0/1/101/0", "any"},   {"0/0/1/102/0", "any"},    {"0/0/1/103/0", "any"},
              {"0/1/0/0/10", "any"},    {"0/1/0/4/10", "any"},     {"0/1/0/1/1", "label"},
              {"0/1/0/3/1", "label"},   {"0/1/0/0/2", "any"},
              {"0/1/1/0/0/1", "sprite"}, {"0/1/1/0/0/2", "label"}, {"0/1/1/0/0/3", "label"},
              {"0/1/1/0/0/4", "label"}, {"0/1/1/0/0/5", "label"}, {"0/1/1/0/0/11/10", "any"},
              {"0/1/1/1/1", "label"},   {"0/1/1/1/2", "sprite"},   {"0/1/1/1/3", "label"},
              {"0/1/1/1/20/1", "label"}, {"0/1/1/1/20/2", "label"}, {"0/1/1/1/20/3", "button"},
              {"0/1/1/1/21/0", "label"}, {"0/1/1/1/21/1", "label"}, {"0/1/1/1/21/3", "button"},
              {"0/1/1/2/1", "label"},   {"0/1/1/2/3", "label"},    {"0/1/1/2/20/1", "label"},
              {"0/1/1/2/20/3", "button"}, {"0/1/1/3/20/0", "label"}, {"0/1/1/3/20/3", "button"},
              {"0/1/1/4/1", "label"},   {"1/0/0/100", "label"}},
    .callbacks = {"press_Back", "press_Shop", "press_ShipList", "press_IconManager",
                  "press_IconSize", "press_IconLoad", "press_IconAD", "press_IconSell",
                  "press_PortManager", "press_StartUpgradePortSize",
                  "press_StartUpgradePortSizeOK", "press_FinishUpgradePortSize",
                  "press_FinishUpgradePortSizeOK", "press_StartUpgradePort",
                  "press_StartUpgradePortOK", "press_PortAD", "press_PortADOK", "press_PortSell"},
    .sequences = {"close"},
});

// Builds the text booked with a payment, such as "Upgrade Port (12)". It returns a string rather
// than the local buffer; callers may pass its c_str() straight into a call, since the temporary
// lives until that call ends.
std::string UpgradeReason(int portId) {
  char reason[48];
  std::snprintf(reason, sizeof reason, "Upgrade Port (%d)", portId);
  return reason;
}

std::string LevelText(int level) {
  return std::string(GetLocalString("LEVEL")) + " " + std::to_string(level);
}

// The skills of an employee, one line each: name and effect.
std::string SkillLines(const _EMPLOYEE& e) {
  std::string out;
  for (const _EMPLOYEESKILL& s : e.skill) {
    // A skillID of 0 is a slot without a skill and yields no line.
    if (s.skillID == 0) continue;
    char value[32];
    // A negative number prints its own minus, so only the others need the plus written out: -2.5
    // gives "-2.5%", 3 gives "+3.0%" and 0 gives "+0.0%".
    std::snprintf(value, sizeof value, s.value < 0 ? "%.1f%%" : "+%.1f%%", double(s.value));
    if (!out.empty()) out += "\n";
    out += std::string(GetLocalString(s.arg)) + "  " + GetLocalString(s.category) + " " + value;
  }
  return out;
}

}  // namespace

RefPtr<GamePortInfoScene> GamePortInfoScene::create() {
  RefPtr<GamePortInfoScene> s(new GamePortInfoScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GamePortInfoScene::scene(int port) {
  // Must come before the scene is made, because init() takes its port from rm.portRank. A port
  // that is 0 or not owned leaves the current one in place.
  if (port > 0 && IsMyPort(port)) rm.portRank = port;
  AddCompanySheets();
  return makeScene<GamePortInfoScene>("scenes/GamePortInfoScene.ccbi", "GamePortInfoScene");
}

GamePortInfoScene* GamePortInfoScene::sharedScene() { return g_shared; }

bool GamePortInfoScene::init() {
  if (!GameScene::init()) return false;
  // Wraps a handler in buttonGate(), so the methods bound this way need no touch test or click
  // sound of their own.
  auto bind = [this](const char* name, void (GamePortInfoScene::*fn)()) {
    bindLayoutCallback(name, [this, fn](Node*, int) {
      if (!buttonGate()) return;
      (this->*fn)();
    });
  };
  // The position in this list is the tab number handed to selectTab(), so the order must match the
  // Tab values.
  const char* tabNames[] = {"press_IconManager", "press_IconSize", "press_IconLoad", "press_IconAD",
                            "press_IconSell"};
  for (int i = 0; i < 5; ++i)
    bindLayoutCallback(tabNames[i], [this, i](Node*, int) {
      if (!buttonGate()) return;
      selectTab(i);
    });
  bind("press_PortManager", &GamePortInfoScene::press_PortManager);
  bind("press_StartUpgradePortSize", &GamePortInfoScene::press_StartUpgradePortSize);
  bind("press_StartUpgradePortSizeOK", &GamePortInfoScene::press_StartUpgradePortSizeOK);
  bind("press_FinishUpgradePortSize", &GamePortInfoScene::press_FinishUpgradePortSize);
  bind("press_FinishUpgradePortSizeOK", &GamePortInfoScene::press_FinishUpgradePortSizeOK);
  bind("press_StartUpgradePort", &GamePortInfoScene::press_StartUpgradePort);
  bind("press_StartUpgradePortOK", &GamePortInfoScene::press_StartUpgradePortOK);
  bind("press_PortAD", &GamePortInfoScene::press_PortAD);
  bind("press_PortADOK", &GamePortInfoScene::press_PortADOK);
  bind("press_PortSell", &GamePortInfoScene::press_PortSell);
  bind("press_Shop", &GamePortInfoScene::press_Shop);
  bind("press_ShipList", &GamePortInfoScene::press_ShipList);
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  // Fixed for the life of the screen; a later change of rm.portRank does not switch the port shown
  // here.
  portId_ = rm.portRank;
  return true;
}

void GamePortInfoScene::onEnter() {
  GameScene::onEnter();
  g_shared = this;
  M_Analytics_screen("Port info");
  ShowResourceBar(getChildByTag(1), true);
  if (auto* name = engine::findLayoutNode<engine::Label>(this, "0/0/0")) StyleNameLabel(name);
  // Done on each entry, so a manager or balance changed on a pushed screen shows after the return.
  refresh();
}

void GamePortInfoScene::onExit() {
  if (g_shared == this) g_shared = nullptr;
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

// Buttons answer only while the screen takes touches; each one clicks.
bool GamePortInfoScene::buttonGate() {
  if (!isTouchEnabled() || isState("close")) return false;
  M_PlayEffect("sound/effect/button");
  return true;
}

// Looks the record up by id on each call instead of keeping a pointer, which could go stale once
// the port is sold. The result can be null, and callers test for it.
_MYPORT* GamePortInfoScene::port() const { return GetMyPort(portId_); }

void GamePortInfoScene::update(float) {
  UpdateResourceUI(getChildByTag(1), false);
  // Handled here rather than in the touch event. If a confirm button has already ended the preview
  // by now, confirm_ is kConfirmNone and the second redraw is skipped.
  if (cancelPending_) {
    cancelPending_ = false;
    if (confirm_ != kConfirmNone) setConfirm(kConfirmNone);
  }
  updateList();
  UpdatePortSizeLevelUp(this);
}

void GamePortInfoScene::timerSec(float) {
  AddPlaySeconds(1.0);
  PlayBGM();
}

void GamePortInfoScene::refreshManager() {
  const _EMPLOYEE* manager = clEmployeeManager::share()->getByWork(kWorkPort, portId_);
  // 0 stands for no manager; press_PortManager() decides by it between the employee's page and the
  // list to choose from.
  managerID_ = manager ? manager->uniqID : 0;
  Node* page = engine::findLayoutNode(this, "0/1/1/0/0");
  if (!page) return;
  for (int tag : {1, 2, 3, 4}) SetVisibleAt(page, std::to_string(tag), manager != nullptr);
  SetVisibleAt(page, "5", manager == nullptr);
  // Hidden first, then shown only if there is a manager and the face picture was found, so the
  // portrait of an earlier manager cannot remain on the tab.
  SetVisibleAt(this, "0/1/0/0/2", false);
  if (manager) {
    const std::string face = "face_style_" + std::to_string(manager->modelType) + ".png";
    SetVisibleAt(this, "0/1/0/0/2", SetFrameAt(this, "0/1/0/0/2", face));
    SetFrameAt(page, "1", face);
    SetLabelAt(page, "2", LevelText(manager->level));
    SetLabelAt(page, "3", manager->name);
    SetLabelAt(page, "4", SkillLines(*manager));
    SetVisibleAt(page, "11/10", false);
  } else {
    // The mark appears only when the post is vacant and an idle employee for port work could fill
    // it.
    SetVisibleAt(page, "11/10", clEmployeeManager::share()->getIdleCount(kWorkPort) > 0);
  }
}

void GamePortInfoScene::refresh() {
  _MYPORT* p = port();
  _PORTDB* db = GetPortData(portId_);
  if (!p || !db) return;
  SetLabelAt(this, "0/0/0", GetLocalString(db->name));
  SetVisibleAt(this, "0/0/30", SetFrameAt(this, "0/0/30", std::string(db->flag) + ".png"));

  int shownSize = p->size;
  // The preview shows the size one step up: a port of size 2 gets the name, colour and icon of
  // size 3. At the top size there is no next step, so the real one stays.
  if (confirm_ == kConfirmSize && p->size < GetPortSizeMaxLevel()) shownSize = p->size + 1;
  SetLabelAt(this, "0/0/1/0", M_ItoCost(db->figure), kInk);
  const MColor3B c = SizeLevelTextColor(shownSize);
  SetLabelAt(this, "0/0/1/1", GetPortSizeName(shownSize), Color3B(c.r, c.g, c.b));
  SetFrameAt(this, "0/0/1/13", GetPortIconName(shownSize, false));

  // Same idea for the orders: the capacity of the next level in red, or the present one in the
  // normal colour when nothing is previewed or the level is already the highest.
  if (confirm_ == kConfirmOrders && p->orderLevel < GetPortOrderMaxLevel())
    SetLabelAt(this, "0/0/1/2", M_ItoCost(GetPortOrderMaxCount(p, p->orderLevel + 1)), kRed);
  else
    SetLabelAt(this, "0/0/1/2", M_ItoCost(GetPortOrderMaxCount(p)), kInk);

  const int refill = GetMyPortRefreshSec(p);
  // Turns the refill interval into refills per hour: 900 seconds give 4.00. An interval of 0 or
  // less gives 0.00 instead of a division by zero.
  double perHour = refill > 0 ? 3600.0 / refill : 0;
  const bool boosted = p->adEnd > M_GetCurrentTimeSec();
  // The boost preview doubles the rate, 4.00 to 8.00, but not while a boost is already running.
  if (confirm_ == kConfirmAD && !boosted) perHour *= 2;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.2f", perHour);
  SetLabelAt(this, "0/0/1/3", rate, confirm_ == kConfirmAD ? kRed : kInk);

  // The sale brings 40 percent of the present price, with the fraction cut off: 1001 gives 400.
  // The product is taken in double, so the factor is not lost to integer arithmetic.
  salePrice_ = static_cast<int>(static_cast<double>(GetPortPrice(portId_)) * 0.4);
  for (int i = 0; i < 5; ++i)
  {
    const std::string at = "0/0/2/" + std::to_string(i);
    if (Node* bar = engine::findLayoutNode(this, at + "/0")) bar->setScaleY(float(db->orderShare[i]) / 100.0f);
    SetLabelAt(this, at + "/1", std::to_string(db->orderShare[i]) + "%");
  }

  refreshManager();

  // Size page.
  Node* sizePage = engine::findLayoutNode(this, "0/1/1/1");
  if (sizePage) {
    const MColor3B now = SizeLevelTextColor(p->size);
    SetLabelAt(sizePage, "1", GetPortSizeName(p->size), Color3B(now.r, now.g, now.b));
    SetFrameAt(sizePage, "2", GetPortIconName(p->size, true));
    SetLabelAt(sizePage, "20/1", M_ItoCost(GetPortSizeUpgradeCost(p)));
    SetLabelAt(sizePage, "20/2", M_GetTimeString(GetPortSizeUpgradeSec(p)));
    SetLabelAt(sizePage, "21/1", M_ItoCost(GetPortSizeUpgradeFinishCost(p)));
    const bool top = p->size >= GetPortSizeMaxLevel();
    // The notice for the top size waits until no upgrade is pending, so it does not share the page
    // with the panel of a running one.
    SetVisibleAt(sizePage, "3", top && p->sizeUpgradeEnd == 0);
  }
  // Orders page.
  Node* orderPage = engine::findLayoutNode(this, "0/1/1/2");
  if (orderPage) {
    SetLabelAt(this, "0/1/0/2/1", std::to_string(p->orderLevel));
    SetLabelAt(orderPage, "1", LevelText(p->orderLevel));
    SetLabelAt(orderPage, "20/1", M_ItoCost(GetPortOrderUpgradeCost(p)));
    const bool top = p->orderLevel >= GetPortOrderMaxLevel();
    SetVisibleAt(orderPage, "20", !top);
    SetVisibleAt(orderPage, "3", top);
  }
  SetLabelAt(this, "0/1/1/4/1", M_ItoCost(salePrice_));
  updateList();
}

// Called on each frame by update() and at the end of refresh(). It sets visibility and countdowns
// only; prices and names belong in refresh().
void GamePortInfoScene::updateList() {
  _MYPORT* p = port();
  if (!p) return;
  const int32_t now = M_GetCurrentTimeSec();
  for (int i = 0; i < 5; ++i) {
    SetVisibleAt(this, "0/1/0/" + std::to_string(i) + "/10", i == tab_);
    SetVisibleAt(this, "0/1/1/" + std::to_string(i), i == tab_);
  }
  // Size page: the running panel replaces the upgrade panel while an upgrade runs.
  const bool running = p->sizeUpgradeEnd > 0;
  // An upgrade counts as running as long as sizeUpgradeEnd is set, even when that time has passed;
  // it is not compared with the clock here.
  const bool top = p->size >= GetPortSizeMaxLevel();
  Node* sizePage = engine::findLayoutNode(this, "0/1/1/1");
  if (sizePage) {
    SetVisibleAt(sizePage, "20", !running && !top);
    SetVisibleAt(sizePage, "21", running);
    // The clamp covers the moment between the end time and its handling: an end of 100 read at 103
    // shows zero time, not minus 3 seconds.
    const std::string left = running ? M_GetTimeString(std::max(0, p->sizeUpgradeEnd - now)) : "";
    if (running) SetLabelAt(sizePage, "21/0", left);
    SetLabelAt(this, "0/1/0/1/1", left);
    // kConfirmSize serves both purchases on this page. Whether an upgrade is running decides which
    // confirm button shows: the one that starts it for gold or the one that finishes it for stars.
    SetVisibleAt(sizePage, "20/3", confirm_ == kConfirmSize && !running);
    SetVisibleAt(sizePage, "21/3", confirm_ == kConfirmSize && running);
  }
  SetVisibleAt(this, "0/0/1/101/0", confirm_ == kConfirmSize);
  SetVisibleAt(this, "0/1/1/2/20/3", confirm_ == kConfirmOrders);
  SetVisibleAt(this, "0/0/1/102/0", confirm_ == kConfirmOrders);
  // Advertising page.
  const bool boosted = p->adEnd > now;
  // Unlike the size upgrade, the boost is compared with the clock, so the difference is above zero
  // here and the text empties by itself when the time is up.
  const std::string adLeft = boosted ? M_GetTimeString(p->adEnd - now) : "";
  SetLabelAt(this, "0/1/1/3/20/0", adLeft);
  SetLabelAt(this, "0/1/0/3/1", adLeft);
  SetVisibleAt(this, "0/1/1/3/20/3", confirm_ == kConfirmAD);
  SetVisibleAt(this, "0/0/1/103/0", confirm_ == kConfirmAD);
}

void GamePortInfoScene::setConfirm(int mode) {
  confirm_ = mode;
  refresh();
}

void GamePortInfoScene::selectTab(int tab) {
  if (tab < 0 || tab > 4) return;
  tab_ = tab;
  // Drops a cancel still waiting from the same touch. confirm_ is set directly and not through
  // setConfirm(), because the refresh() below redraws once for both changes.
  cancelPending_ = false;
  if (confirm_ != kConfirmNone) confirm_ = kConfirmNone;
  refresh();
}

void GamePortInfoScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                       engine::Event* event) {
  GameScene::onTouchesEnded(touches, event);
  // Only notes the wish to cancel; update() carries it out. Without a preview there is nothing to
  // cancel and the flag stays down.
  if (confirm_ != kConfirmNone) cancelPending_ = true;
}

void GamePortInfoScene::press_PortManager() {
  if (managerID_ > 0) {
    if (!PushScreen("GameEmployeeInfoScene", managerID_)) OpenToast("직원 화면은 아직 준비 중입니다.");
    return;
  }
  // The list in choose mode for this port's manager.
  if (!PushScreen("GameEmployeeChooseScene", kWorkPort * 1000000 + portId_))
    OpenToast("직원 화면은 아직 준비 중입니다.");
}

void GamePortInfoScene::press_StartUpgradePortSize() {
  _MYPORT* p = port();
  if (!p) return;
  // The top size is tested before the gold, so a player with a finished port is not sent to the
  // shop for nothing.
  if (p->size >= GetPortSizeMaxLevel()) {
    OpenPopup("항구 업그레이드", "최고 업그레이드 입니다.", this, 0, -1);
    return;
  }
  if (GetGold() < GetPortSizeUpgradeCost(p)) {
    OpenShopPage(kShopPageGold);
    return;
  }
  setConfirm(kConfirmSize);
}

void GamePortInfoScene::press_StartUpgradePortSizeOK() {
  _MYPORT* p = port();
  if (!p) return;
  M_PlayEffect("sound/effect/buy");
  // Read once, so the amount tested and the amount taken are the same.
  const int cost = GetPortSizeUpgradeCost(p);
  // All conditions are tested again, since time has passed since the preview. The test for
  // sizeUpgradeEnd keeps a second press from paying for an upgrade that is already running.
  if (p->size < GetPortSizeMaxLevel() && p->sizeUpgradeEnd == 0 && GetGold() >= cost) {
    AddGold(-cost, UpgradeReason(portId_).c_str());
    StartToUpgradePortSize(p);
    CallSave(true);
  } else if (GetGold() < cost) {
    OpenShopPage(kShopPageGold);
  }
  setConfirm(kConfirmNone);
}

void GamePortInfoScene::press_FinishUpgradePortSize() { setConfirm(kConfirmSize); }

void GamePortInfoScene::press_FinishUpgradePortSizeOK() {
  _MYPORT* p = port();
  if (!p) return;
  // The upgrade may have ended while the preview was open; then there is nothing left to finish
  // and no stars are taken.
  if (p->sizeUpgradeEnd == 0) {
    setConfirm(kConfirmNone);
    return;
  }
  const int stars = GetPortSizeUpgradeFinishCost(p);
  if (GetCristal() < stars) {
    OpenShopPage(kShopPageStar);
  } else {
    M_PlayEffect("sound/effect/buy");
    AddCristal(-stars, UpgradeReason(portId_).c_str());
    FinishToUPgradePortSize(this, p);
    // Saved after both the payment and the finished upgrade, so the two are stored together.
    CallSave(true);
  }
  setConfirm(kConfirmNone);
}

void GamePortInfoScene::press_StartUpgradePort() {
  _MYPORT* p = port();
  if (!p) return;
  if (p->orderLevel >= GetPortOrderMaxLevel()) {
    OpenPopup("항구 업그레이드", "최고 업그레이드 입니다.", this, 0, -1);
    return;
  }
  if (GetGold() < GetPortOrderUpgradeCost(p)) {
    OpenShopPage(kShopPageGold);
    return;
  }
  setConfirm(kConfirmOrders);
}

void GamePortInfoScene::press_StartUpgradePortOK() {
  _MYPORT* p = port();
  if (!p) return;
  M_PlayEffect("sound/effect/buy");
  const int cost = GetPortOrderUpgradeCost(p);
  // There is no end time to test as for the size: this upgrade has no waiting period and is
  // announced at once.
  if (p->orderLevel < GetPortOrderMaxLevel() && GetGold() >= cost) {
    AddGold(-cost, UpgradeReason(portId_).c_str());
    UpgradeMyPortOrderLevel(p);
    CallSave(true);
    refresh();
    const std::string text = std::string(GetLocalString("업그레이드가 성공하였습니다.")) + "\n" +
                             GetLocalString("물동량이 늘어났습니다. 이제 항구로 나가서 많은 물량을 실어 나르도록 해보시죠.");
    OpenPopup("업그레이드", text.c_str(), this, 0, -1);
  } else if (GetGold() < cost) {
    OpenShopPage(kShopPageGold);
  }
  setConfirm(kConfirmNone);
}

// Goes straight to the preview without a balance test, because the boost is paid for by watching a
// video and not with gold or stars.
void GamePortInfoScene::press_PortAD() { setConfirm(kConfirmAD); }

void GamePortInfoScene::press_PortADOK() {
  _MYPORT* p = port();
  if (!p) return;
  M_PlayEffect("sound/effect/buy");
  const auto& video = GetCompanyHooks().showRewardedVideo;
  // The hook may be unset, so it is tested before it is called. Either an unset hook or a false
  // result leads to the notice, and no boost is given.
  if (!video || !video()) {
    OpenPopup("광고하기", "광고가 없습니다.", this, 0, -1);
  } else {
    AddMyPortADBoost(p);
    CallSave(true);
  }
  setConfirm(kConfirmNone);
}

void GamePortInfoScene::press_PortSell() {
  // The sale is refused while one of the player's ships is heading for the port or lying in it, as
  // either would lose its place. doPopupOK() repeats both tests.
  if (GetSailingShipCountToFinishPort(kVoyageKindPlayer, portId_) > 0) {
    OpenPopup("항구 판매",
              "이 항구로 항해 중인 배가 있습니다. 항해가 끝난 후에 다시 시도하세요.", this, 0, -1);
    return;
  }
  if (GetMyShipInPort(portId_)) {
    OpenPopup("항구 판매",
              "항구에 배가 정박해 있어서 판매가 불가능 합니다. 배를 다른 항구로 옮긴 후 다시 시도하세요.",
              this, 0, -1);
    return;
  }
  // kPopupSell comes back as the type in doPopupOK(), which ignores any other value, such as the 0
  // used by the plain notices.
  OpenPopup("항구 판매",
            "항구 사용에 대한 모든 권리를 판매합니다. 업그레이드 데이타는 사라집니다. 판매할까요?",
            this, kPopupSell, -1);
}

void GamePortInfoScene::doPopupOK(int type) {
  if (type != kPopupSell || isState("close")) return;
  // Checked again: a ship may have come in while the question was open.
  if (GetSailingShipCountToFinishPort(kVoyageKindPlayer, portId_) > 0 || GetMyShipInPort(portId_))
    return;
  M_PlayEffect("sound/effect/buy");
  clEmployeeManager::share()->releaseWork(kWorkPort, portId_);
  // A negative result means the port was not sold; the screen then stays open, since touches are
  // turned off and the closing sequence started only afterwards.
  if (SellMyPort(portId_) < 0) return;
  setTouchEnabledAll(false);
  runState("close");
}

void GamePortInfoScene::completedAnimationSequenceNamed(const std::string& name) {
  // The change of scene waits for the end of the animation. It uses rm.portRank and not portId_,
  // which names the port just sold.
  if (name == "close") engine::Director::instance().replaceScene(MakeWorldScene(rm.portRank));
}

void GamePortInfoScene::press_Back(Node*, int) {
  // Calls the gate itself, because init() does not wrap this handler. That also blocks leaving for
  // the port's scene while the sale is closing the screen.
  if (!buttonGate()) return;
  engine::Director::instance().replaceScene(MakePortScene(rm.portRank));
}

void GamePortInfoScene::press_Shop() { OpenShopPage(kShopPageGold); }

void GamePortInfoScene::press_ShipList() {
  // Pushed, so that the list's Back comes back here.
  if (!PushScreen("GameShipListScene", 0)) OpenToast("배 목록은 아직 준비 중입니다.");
}
