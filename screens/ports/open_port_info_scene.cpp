/*
 * Sells the player a new port by stages, taking the gold only at the last one. A tap goes through
 * press_Buy and buyPort to the cost popup, whose answer reaches doPopupOK; that starts the "open"
 * sequence, and the end of the sequence calls openPort, which tests the conditions again before
 * paying. price_ carries the agreed price across these stages, and opened_ marks a purchase that
 * has gone through. The panel lies either over a parent scene or in a scene of its own, and
 * standalone_ decides how it is left.
 */
#include "screens/ports/open_port_info_scene.h"

#include <cstdio>
#include <vector>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/port_news.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "screens/online/online_play.h"
#include "screens/ports/company_ui.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;

int32_t __selectPortRank = 0;

namespace {

// The panel that entered last. It is a plain pointer that keeps nothing alive, so onExit has to
// clear it.
GameOpenPortInfoScene* g_shared = nullptr;

// Node paths are child tags from the root down, the same strings refresh() passes to its setters.
// The sequence names matter as well: "open" is started in doPopupOK and awaited in
// completedAnimationSequenceNamed, so a rename must reach the layout and both methods.
const engine::LayoutContractRegistration kOpenPortContract({
    .file = "scenes/GameOpenPortInfoScene.ccbi",
    .owner = "GameOpenPortInfoScene",
    .rootClass = "GameOpenPortInfoScene",
    .nodes = {{"0/0/0", "label"},    {"0/0/4", "label"},  {"0/0/1000", "sprite"},
              {"0/0/30", "sprite"},  {"0/1/0", "label"},  {"0/1/1", "label"},
              {"0/1/2", "label"},    {"0/1/10/0", "label"}, {"0/1/13", "sprite"},
              {"0/2/0/0", "any"},    {"0/2/4/0", "any"},  {"1/0/0/100", "label"}},
    .callbacks = {"press_Back", "press_Buy", "press_News"},
    .sequences = {"second", "open"},
});

// Settings of the share card.
constexpr const char* kSharePicture = "https://harbovale.example/share/port.png";
constexpr const char* kStoreLink = "https://harbovale.example/store";

}  // namespace

GameOpenPortInfoScene::GameOpenPortInfoScene() { isMainScene_ = false; }

engine::RefPtr<GameOpenPortInfoScene> GameOpenPortInfoScene::create() {
  engine::RefPtr<GameOpenPortInfoScene> s(new GameOpenPortInfoScene());
  return s->init() ? s : nullptr;
}

RefPtr<GameOpenPortInfoScene> GameOpenPortInfoScene::createNode(int port) {
  // The range test comes first, so the catalogue is not asked for an id outside it. A record that
  // carries another id than the one asked for is refused too.
  const _PORTDB* db = IsPortIdInRange(port) ? GetPortData(port) : nullptr;
  if (!db || db->id != port) return nullptr;
  // Must be set before the layout is loaded: create() and init() take no arguments, and init()
  // copies the port from here into port_.
  __selectPortRank = port;
  AddCompanySheets();
  return loadScreen<GameOpenPortInfoScene>("scenes/GameOpenPortInfoScene.ccbi",
                                           "GameOpenPortInfoScene");
}

GameOpenPortInfoScene* GameOpenPortInfoScene::sharedScene() { return g_shared; }

RefPtr<engine::Scene> GameOpenPortInfoScene::scene(int port) {
  RefPtr<GameOpenPortInfoScene> panel = createNode(port);
  if (!panel) return nullptr;
  // From here on close() and openPort() pop the surrounding scene instead of treating the panel as
  // a child of the map.
  panel->standalone_ = true;
  RefPtr<engine::Scene> s = engine::Scene::create();
  s->addChild(panel);
  return s;
}

bool GameOpenPortInfoScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Buy", [this](Node*, int) { press_Buy(); });
  bindLayoutCallback("press_News", [this](Node*, int) { press_News(); });
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  port_ = __selectPortRank;
  enteredOnce_ = false;
  return true;
}

void GameOpenPortInfoScene::onEnter() {
  g_shared = this;
  GameScene::onEnter();
  ShowResourceBar(getChildByTag(1), true);
  refresh();
  // onEnter can run more than once, but the shift is relative to the current position, so it is
  // applied once only. With a banner 100 high the panel drops by 50; without the flag a second
  // entry would drop it by 100.
  if (!enteredOnce_) {
    enteredOnce_ = true;
    if (Node* panel = getChildByTag(0))
      panel->setPositionY(panel->getPositionY() - getBannerHeight() * 0.5f);
  }
  M_PlayEffect("sound/effect/ShipBell");
}

void GameOpenPortInfoScene::onExit() {
  // Another panel may have entered before this one leaves; its pointer must then stay.
  if (g_shared == this) g_shared = nullptr;
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

void GameOpenPortInfoScene::update(float) {
  // Set again on each frame, so the panel holds this order whatever order it was added with.
  setLocalZOrder(2);
  UpdateResourceUI(getChildByTag(1), false);
}

void GameOpenPortInfoScene::timerSec(float) {
  // The amount matches the 1.0 second interval given to schedule() in init(); change the two
  // together, or the play time drifts.
  AddPlaySeconds(1.0);
  PlayBGM();
}

void GameOpenPortInfoScene::refresh() {
  const _PORTDB* db = GetPortData(port_);
  if (!db) return;
  if (auto* name = engine::findLayoutNode<engine::Label>(this, "0/0/0")) {
    name->setString(GetLocalString(db->name));
    StyleNameLabel(name);
  }
  // SetFrameAt reports whether the picture was found, and that result becomes the visibility, so a
  // missing flag leaves no stale sprite on show.
  SetVisibleAt(this, "0/0/30", SetFrameAt(this, "0/0/30", std::string(db->flag) + ".png"));
  char count[32];
  std::snprintf(count, sizeof count, "%d/%d", GetMyPortCount(), GetMyPortMaxCount());
  SetLabelAt(this, "0/1/10/0", count);
  SetLabelAt(this, "0/1/0", M_ItoCost(db->figure));
  const MColor3B c = SizeLevelTextColor(db->size);
  SetLabelAt(this, "0/1/1", GetPortSizeName(db), engine::Color3B(c.r, c.g, c.b));
  SetFrameAt(this, "0/1/13", GetPortIconName(db, false));
  char range[32];
  std::snprintf(range, sizeof range, "%d~%d", db->orderBase, db->orderTop);
  SetLabelAt(this, "0/1/2", range);
  // Each share is a percentage: 35 gives a bar scaled to 0.35 of its height and the text "35%".
  for (int i = 0; i < 5; ++i)
  {
    const std::string at = "0/2/" + std::to_string(i);
    if (Node* bar = engine::findLayoutNode(this, at + "/0")) bar->setScaleY(float(db->orderShare[i]) / 100.0f);
    SetLabelAt(this, at + "/1", std::to_string(db->orderShare[i]) + "%");
  }
  // Kept as the price on offer. showBuyReason() reads it just below, so it has to be set first,
  // and openPort() later compares it with the current price.
  price_ = GetPortPrice(port_);
  SetLabelAt(this, "0/0/4", M_ItoCost(price_));
  showBuyReason();
  if (const _EMPLOYEE* secretary = clEmployeeManager::share()->getByWork(kWorkSecretary, 1)) {
    const std::string file = "textures/secrytary/style_" + std::to_string(secretary->modelType) + ".png";
    if (SetPictureAt(this, "0/0/1000", file)) {
      SetVisibleAt(this, "0/0/1000", true);
      M_PlayEffect("sound/effect/knockknock");
    }
  }
  if (IsMyPortSold(port_)) runState("second");
}

// The open button says before it is tapped why it cannot open the port yet: the level that
// gives room for another port, or the gold missing. It stays tappable for the full answer.
void GameOpenPortInfoScene::showBuyReason() {
  engine::ControlButton* buy = nullptr;
  // Walks the node tree from the panel down with a stack and stops at the first button bound to
  // press_Buy. The button is known by its callback, so its place in the layout does not matter.
  std::vector<Node*> open{this};
  while (!open.empty() && !buy) {
    Node* n = open.back();
    open.pop_back();
    if (auto* b = dynamic_cast<engine::ControlButton*>(n); b && b->getCallbackName() == "press_Buy") buy = b;
    for (const auto& c : n->getChildren()) open.push_back(c.get());
  }
  if (!buy) return;
  std::string reason;
  // Lack of room is reported before lack of gold. With 3 of 3 ports the title asks for level 4;
  // with room left, a price of 5000 and 3200 gold, it names the missing 1800.
  if (GetMyPortCount() >= GetMyPortMaxCount())
    reason = FormatText(GetLocalString("레벨 %d 필요"), {GetMyPortCount() + 1});
  else if (GetGold() < price_)
    reason = FormatText(GetLocalString("골드 %s 부족"), {M_ItoCost(price_ - GetGold())});
  // An empty reason puts back the normal title and the white colour, so a later refresh() also
  // undoes an earlier warning.
  buy->setTitleForState(reason.empty() ? GetLocalString("항구 오픈") : reason, engine::ControlState::Normal);
  buy->setColor(reason.empty() ? engine::Color3B(255, 255, 255) : engine::Color3B(160, 160, 160));
}

void GameOpenPortInfoScene::press_Buy() {
  if (!isTouchEnabled() || opened_) return;
  M_PlayEffect("sound/effect/button");
  if (GetMyPortCount() < GetMyPortMaxCount()) {
    buyPort();
    return;
  }
  const std::string text = FormatText("%s\n%s : %d/%d",
                                      {GetLocalString("더 많은 항구를 운영하려면 레벨을 높여야 합니다."),
                                       GetLocalString("항구"), GetMyPortCount(), GetMyPortMaxCount()});
  // The popup gets no receiver, unlike the cost popup, because the panel itself leaves on the next
  // line.
  OpenPopup("레벨 부족", text.c_str(), nullptr, 0, -1);
  close();
}

void GameOpenPortInfoScene::buyPort() {
  const _PORTDB* db = GetPortData(port_);
  if (!db) return;
  // Reads the price anew before it goes into the popup, so the player agrees to the current one.
  refresh();
  const std::string message =
      FormatText(GetLocalString("%s 항구를 오픈할까요?"), {GetLocalString(db->name)});
  OpenPopupCost(db->name, message.c_str(), this, kPopupBuy, 0, price_);
}

void GameOpenPortInfoScene::doPopupOK(int type) {
  if (type != kPopupBuy || opened_) return;
  // Nothing is paid here. The gold is only tested, so that the animation does not start for a
  // purchase that cannot be met.
  if (GetGold() < price_) {
    OpenShopPage(kShopPageGold);
    return;
  }
  // Touches stay off while the sequence plays; openPort() turns them on again if the purchase
  // falls through.
  setTouchEnabledAll(false);
  runState("open");
}

void GameOpenPortInfoScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name == "open") openPort();
}

void GameOpenPortInfoScene::openPort() {
  const _PORTDB* db = GetPortData(port_);
  if (!db || opened_) return;
  // The price was shown and agreed to; it is paid only if it still stands.
  if (IsMyPort(port_) || GetMyPortCount() >= GetMyPortMaxCount() || GetGold() < price_ ||
      GetPortPrice(port_) != price_) {
    // Undoes what doPopupOK() started. refresh() also loads the new price, so the gold test after
    // it uses that one: agreed at 5000, now 6000, with 5500 gold, the shop opens.
    setTouchEnabledAll(true);
    runState("default");
    refresh();
    if (GetGold() < price_) OpenShopPage(kShopPageGold);
    return;
  }
  // Set before the gold is taken and not cleared again in this class, so a second popup answer,
  // tap or sequence end cannot pay twice.
  opened_ = true;
  char reason[48];
  std::snprintf(reason, sizeof reason, "Open Port (%d)", port_);
  AddGold(-price_, reason);
  AddMyPort(port_);
  RefreshMyPortByNewPort(port_);
  online_play::Announce(FormatText(GetLocalString("%s 항구를 오픈하셨습니다."), {GetLocalString(db->name)}));

  const std::string message =
      FormatText(GetLocalString("<%s>\n%s"), {GetLocalString(db->name), GetLocalString(db->desc)});
  _POPUPSHARE share{};
  CopyPopupText(share.title, GetLocalString("Harbovale Tycoon"));
  CopyPopupText(share.message, message.c_str());
  CopyPopupText(share.picture, kSharePicture);
  CopyPopupText(share.link, kStoreLink);
  share.rewardGold = M_Rand(100, 1000);
  share.rewardStars = 0;
  OpenSharePopup("새로운 항구 오픈!", message.c_str(), share, nullptr);

  // The new port becomes the current one before its scene is built and before the save at the end.
  rm.portRank = port_;
  engine::Director& director = engine::Director::instance();
  // Pushed on its own, the panel's scene goes and the map under it gives way to the port.
  if (standalone_) director.popScene();
  director.replaceScene(MakePortScene(port_));
  CallSave(true);
}

void GameOpenPortInfoScene::press_News() {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  OpenPortNews(this, port_);
}

void GameOpenPortInfoScene::press_Back(Node*, int) {
  if (!isTouchEnabled() || opened_) return;
  M_PlayEffect("sound/effect/button");
  close();
}

void GameOpenPortInfoScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  // The key takes the same path as the button, so it is ignored as well while touches are off or
  // once the port is opened.
  if (key == engine::KeyCode::Back) press_Back(this, 1);
  else GameScene::onKeyReleased(key, event);
}

void GameOpenPortInfoScene::close() {
  if (standalone_) {
    engine::Director::instance().popScene();
    return;
  }
  // Removal may drop the last reference to the panel while its own method is still running; this
  // one holds it until close() returns. Callers must not use the panel's members after that, which
  // is why they call close() last.
  RefPtr<GameOpenPortInfoScene> keep(this);
  removeFromParent();
}
