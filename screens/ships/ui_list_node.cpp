/*
 * Receives the taps from rows, cards and result panels and turns each into an action or passes it
 * on. init() ties each layout callback name to a method or to a forwarding lambda. A tap then
 * changes the game directly, goes to the ship list or ship info screen through its sharedScene(),
 * or is looked up by name in a handler map. That map is shared by all nodes and read at tap time,
 * so a handler may be bound after the node was created.
 */
#include "screens/ships/ui_list_node.h"

#include <map>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/layout_anim.h"
#include "fleet/cargo.h"
#include "fleet/ship.h"
#include "foundation/sound.h"
#include "screens/common/popup.h"
#include "screens/common/screen_registry.h"
#include "screens/ships/ship_info_scene.h"
#include "screens/ships/ship_list_scene.h"
#include "screens/ships/ship_screen_util.h"

using engine::Node;

namespace {

// A function-local static is built on first use, so a handler can be registered at any time, even
// from another static initializer.
std::map<std::string, UIListNodeHandler>& Handlers() {
  static std::map<std::string, UIListNodeHandler> handlers;
  return handlers;
}

// Forwarded to the ship info screen with the sender (its tag is the upgrade slot).
const char* const kShipInfoForwards[] = {"press_Ship_Equip_Add", "press_StartUpgradeShip",
                                         "press_StartUpgradeShipOK", "press_FinishUpgradeShip",
                                         "press_FinishUpgradeShipOK"};
// Forwarded to whoever bound them (port screen, port info screen); these play no sound here
// when their owner plays its own.
const char* const kHandlerForwards[] = {
    "press_ResultShare",         "press_ResultAD",
    "press_PortManager",         "press_PortSell",
    "press_PortAD",              "press_StartUpgradePortSize",
    "press_StartUpgradePortSizeOK", "press_FinishUpgradePortSize",
    "press_FinishUpgradePortSizeOK", "press_StartUpgradePort",
    "press_StartUpgradePortOK"};

bool IsSilent(const std::string& name) { return name == "press_ResultShare" || name == "press_ResultAD"; }

}  // namespace

// One handler per name: binding a name again replaces the earlier function.
void SetUIListNodeHandler(const std::string& callback, UIListNodeHandler handler) {
  if (handler) Handlers()[callback] = std::move(handler);
  else Handlers().erase(callback);
}

void ClearUIListNodeHandlers() { Handlers().clear(); }

engine::RefPtr<UIListNode> UIListNode::create() {
  engine::RefPtr<UIListNode> n(new UIListNode());
  return n->init() ? n : nullptr;
}

engine::RefPtr<engine::LayoutNodeLoader> UIListNodeLoader::loader() {
  return engine::LayoutLoaderFor<UIListNode>::loader();
}

bool UIListNode::init() {
  if (!Node::init()) return false;
  // Wraps a member function pointer so that the plain methods below can be bound by name in one
  // line each.
  auto bind = [this](const char* name, void (UIListNode::*fn)(Node*, int)) {
    bindLayoutCallback(name, [this, fn](Node* s, int e) { (this->*fn)(s, e); });
  };
  bind("press_SelectShip", &UIListNode::press_SelectShip);
  bind("press_SelectShipInfo", &UIListNode::press_SelectShipInfo);
  bind("press_SelectLoad", &UIListNode::press_SelectLoad);
  bind("press_LoadOver", &UIListNode::press_LoadOver);
  bind("press_Shop", &UIListNode::press_Shop);
  bind("press_BuyShip", &UIListNode::press_BuyShip);
  bind("press_Add_ShipSlot", &UIListNode::press_Add_ShipSlot);
  bind("press_ResultOK", &UIListNode::press_ResultOK);
  bind("press_ResultRank", &UIListNode::press_ResultRank);
  // Bound to an empty function: a tap on it has no effect and makes no sound.
  bindLayoutCallback("press_Level", [](Node*, int) {});
  for (const char* name : kShipInfoForwards) {
    std::string n = name;
    // The captured name is what forwardToShipInfo() later compares to choose the method.
    bindLayoutCallback(n, [this, n](Node* s, int e) { forwardToShipInfo(n, s, e); });
  }
  for (const char* name : kHandlerForwards) {
    std::string n = name;
    bindLayoutCallback(n, [this, n](Node* s, int e) {
      // The click sounds before the lookup, so it is heard even when no handler is bound.
      if (!IsSilent(n)) M_PlayEffect("sound/effect/button");
      forwardToHandler(n, s, e);
    });
  }
  return true;
}

void UIListNode::onExit() {
  // A row that leaves must not be told about its layout's animations any more.
  if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->setListener(nullptr);
  Node::onExit();
}

// With levels 2 the result is the tag of the button's grandparent; with 0 it is the sender's own
// tag. A null sender or a chain that ends early gives 0, which callers pass on as an id.
int UIListNode::AncestorTag(Node* sender, int levels) {
  Node* n = sender;
  for (int i = 0; i < levels && n; ++i) n = n->getParent();
  return n ? n->getTag() : 0;
}

void UIListNode::press_SelectShip(Node* sender, int) {
  M_PlayEffect("sound/effect/button");
  // Here the ship id is on the button itself, not on an ancestor.
  _SHIPDATA* ship = sender ? GetMyShip(sender->getTag()) : nullptr;
  if (!ship) return;
  // Both fields have to be set before the replace call, which picks the port or the sailing screen
  // from the current ship and port.
  rm.myShipID = ship->uid;
  rm.portRank = ship->portId;
  ships::ReplaceWithCurrentPortOrSea();
}

void UIListNode::press_SelectShipInfo(Node* sender, int event) {
  // The layout reader delivers a button's tap as its touch-up inside; nothing else opens it.
  if (event != engine::ControlEvent::TouchUpInside && event != engine::ControlEvent::TouchDown) return;
  M_PlayEffect("sound/effect/button");
  // The number of steps is tied to the layout: three for this button, two for press_SelectLoad()
  // and press_BuyShip(). Moving a button to another depth makes it read the wrong node's tag.
  _SHIPDATA* ship = GetMyShip(AncestorTag(sender, 3));
  if (!ship) return;
  engine::Director::instance().pushScene(GameShipInfoScene::scene(ship, ship->portId != 0));
}

void UIListNode::press_SelectLoad(Node* sender, int) {
  M_PlayEffect("sound/effect/button");
  AddMyGoodsToShip(AncestorTag(sender, 2));
}

void UIListNode::press_LoadOver(Node*, int) {
  M_PlayEffect("sound/effect/button");
  OpenPopup("", "실을 수 없습니다.", nullptr, 0, -1);
}

void UIListNode::press_Shop(Node* sender, int) {
  M_PlayEffect("sound/effect/button");
  if (!engine::Director::instance().getRunningScene()) return;
  // The button's tag chooses the shop page: nonzero opens stars, while zero or a missing sender
  // opens gold.
  ships::OpenShop(sender && sender->getTag() != 0 ? ships::kShopStar : ships::kShopGold);
}

// Buys the row's model for stars. The checks run from unknown model to level to stars, and nothing
// is spent until all three have passed.
void UIListNode::press_BuyShip(Node* sender, int) {
  M_PlayEffect("sound/effect/button");
  const int id = AncestorTag(sender, 2);
  const _SHIPDATA* model = GetShipData(id);
  if (!model) return;
  // Tested before the stars, so a player below the level gets the refusal and is not sent to the
  // shop.
  if (rm.level < model->level) {
    OpenPopup("구매 불가", "현재 레벨이 낮아 구매가 불가합니다.", nullptr, 0, -1);
    return;
  }
  const int stars = model->costStar;
  // Having exactly the price is enough: with a cost of 30, a balance of 20 opens the star shop and
  // leaves the balance alone, while 30 buys and leaves 0.
  if (GetCristal() < stars) {
    ships::OpenShop(ships::kShopStar);
    return;
  }
  AddCristal(-stars, ships::Format("배 구입 (%d)", id).c_str());
  M_PlayEffect("sound/effect/buy");
  AddMyShip(id, rm.portRank);
  // The stars are gone; the ship must not be lost with an unsaved game.
  CallSave(true);
  OpenPopup("", "구매 완료", nullptr, 0, -1);
}

// The list screen does the work; when none exists the tap is dropped.
void UIListNode::press_Add_ShipSlot(Node* sender, int event) {
  if (GameShipListScene* list = GameShipListScene::sharedScene()) list->press_Add_ShipSlot(sender, event);
}

void UIListNode::press_ResultOK(Node* sender, int event) {
  // The handler runs while the panel is still in the tree, so it can still walk up from the
  // sender; the panel is taken down afterwards.
  forwardToHandler("press_ResultOK", sender, event);
  // removeFromParent() may drop the last reference to this node, so this one keeps it alive until
  // the method returns.
  engine::RefPtr<Node> self(this);
  removeAllChildren();
  removeFromParent();
}

void UIListNode::press_ResultRank(Node*, int) {
  M_PlayEffect("sound/effect/button");
  ships::PushOrToast(ships::kRankScreen, 0);
}

// The names here must match kShipInfoForwards: a name added there without a branch here would be
// bound but do nothing. Without an open ship info screen the tap is ignored.
void UIListNode::forwardToShipInfo(const std::string& name, Node* sender, int event) {
  GameShipInfoScene* info = GameShipInfoScene::sharedScene();
  if (!info) return;
  if (name == "press_Ship_Equip_Add") info->press_Ship_Equip_Add(sender, event);
  else if (name == "press_StartUpgradeShip") info->press_StartUpgradeShip(sender, event);
  else if (name == "press_StartUpgradeShipOK") info->press_StartUpgradeShipOK(sender, event);
  else if (name == "press_FinishUpgradeShip") info->press_FinishUpgradeShip(sender, event);
  else if (name == "press_FinishUpgradeShipOK") info->press_FinishUpgradeShipOK(sender, event);
}

bool UIListNode::forwardToHandler(const std::string& name, Node* sender, int event) {
  auto it = Handlers().find(name);
  if (it == Handlers().end() || !it->second) return false;
  UIListNodeHandler handler = it->second;  // the handler may rebind itself
  handler(sender, event);
  return true;
}
