/*
 * Drives the loading screen from three repeating paths: a per-frame update, a once-a-second timer
 * and button callbacks. setSortList takes a fresh count of the port's orders and marks the rows as
 * outdated; updateList then replaces them at one row per frame, so anything that adds or changes
 * orders has to go through setSortList. A row carries its own identity, with the order id or a
 * negative marker in its tag and its last sequence in its name, and taps and refreshes work from
 * those two. Leaving is also split in two: a button starts the "back" or "close" sequence, and the
 * scene changes when completedAnimationSequenceNamed hears that it has ended.
 */
#include "screens/voyage/port_load_scene.h"

#include <algorithm>
#include <cstdio>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "fleet/cargo.h"
#include "fleet/ship.h"
#include "fleet/fleet_math.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/screen_registry.h"
#include "screens/voyage/voyage_common.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr const char* kLayout = "scenes/GamePortLoadScene2.ccbi";
constexpr const char* kRowLayout = "scenes/UIListPortLoadNode2.ccbi";

// Registered during static initialization, before any scene exists. The node paths, callback names
// and sequence names here are repeated as plain strings in the methods below, so a rename has to
// be made in both places.
const engine::LayoutContractRegistration kLoadContract({
    .file = kLayout,
    .owner = "GamePortLoadScene",
    .rootClass = "GamePortLoadScene",
    .nodes = {{"2", "text"},
              {"5/0", "text"},
              {"5/1", "text"},
              {"10/1", "any"},
              {"10/1/0", "text"},
              {"10/1/3", "any"},
              {"10/10", "any"},
              {"10/10/0", "text"},
              {"10/10/4", "text"},
              {"10/10/100", "sprite"},
              {"10/10/104", "sprite"},
              {"10/11", "any"},
              {"10/20/0", "text"},
              {"10/20/20", "any"},
              {"30", "any"},
              {"30/5", "text"},
              {"30/40/11", "sprite"},
              {"30/40/14", "sprite"},
              {"31", "scroll"}},
    .callbacks = {"press_Back", "press_Start", "press_Tab", "press_TitleTab", "press_RefreshAll",
                  "press_Shop", "press_ShipList"},
    .sequences = {"list", "loading", "back", "close"},
});

// The eight sequences are the row states passed to runRow. press_SelectLoad is listed here and not
// in the scene's contract because the button sits in the row layout, although the scene handles
// it.
const engine::LayoutContractRegistration kRowContract({
    .file = kRowLayout,
    .owner = "GamePortLoadScene",
    .nodes = {{"50", "button"},
              {"0/10", "text"},
              {"0/11", "text"},
              {"3/0", "sprite"},
              {"3/4", "sprite"},
              {"12/0", "text"},
              {"12/1", "sprite"},
              {"12/2", "sprite"},
              {"13", "sprite"},
              {"101/0", "text"},
              {"30/0", "text"}},
    .callbacks = {"press_SelectLoad"},
    .sequences = {"sail", "class", "wait", "over", "add", "add free", "none", "add wait"},
});

// The instance now on stage. It is set in onEnter and is null while no loading screen is entered.
GamePortLoadScene* g_shared = nullptr;

engine::Color3B ToColor(MColor3B c) { return engine::Color3B(c.r, c.g, c.b); }

// Gives the percentage by which port news changes the fee for one goods type. Zero means no
// change, and is also the answer when there is no news or the type lies outside the table, so
// callers need no check of their own.
int NewsChange(int port, int type) {
  const _NEWSMANAGER* news = GetMyNewsInPort(port, 0);
  if (!news || type < 0 || type >= kGoodsCategoryCount) return 0;
  return news->priceBonus[type];
}

// The row a button belongs to: the nearest ancestor (up to three steps) named as a row.
Node* RowOf(Node* sender) {
  // The search starts at the sender itself and then tries two parents. The rfind call with
  // position 0 is a prefix test, so a row matches whatever state follows "row:".
  Node* n = sender;
  for (int i = 0; i < 3 && n; ++i, n = n->getParent())
    if (n->getName().rfind("row:", 0) == 0) return n;
  return nullptr;
}

}  // namespace

RefPtr<GamePortLoadScene> GamePortLoadScene::create() {
  RefPtr<GamePortLoadScene> s(new GamePortLoadScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GamePortLoadScene::scene() {
  AddVoyageSheets();
  return GameScene::makeScene<GamePortLoadScene>(kLayout, "GamePortLoadScene");
}

GamePortLoadScene* GamePortLoadScene::sharedScene() { return g_shared; }

GamePortLoadScene::~GamePortLoadScene() {
  // Cleared only if it still points here, because another loading screen may have entered before
  // this one is destroyed.
  if (g_shared == this) g_shared = nullptr;
}

bool GamePortLoadScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Start", [this](Node* s, int e) { press_Start(s, e); });
  bindLayoutCallback("press_Tab", [this](Node* s, int e) { press_Tab(s, e); });
  bindLayoutCallback("press_TitleTab", [this](Node* s, int e) { press_TitleTab(s, e); });
  bindLayoutCallback("press_RefreshAll", [this](Node* s, int e) { press_RefreshAll(s, e); });
  bindLayoutCallback("press_Shop", [this](Node* s, int e) { press_Shop(s, e); });
  bindLayoutCallback("press_ShipList", [this](Node* s, int e) { press_ShipList(s, e); });
  bindLayoutCallback("press_SelectLoad", [this](Node* s, int e) { press_SelectLoad(s, e); });
  // Interval 0 runs update on every frame; list building, the countdown and the reward check all
  // depend on it.
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  return true;
}

void GamePortLoadScene::onEnter() {
  GameScene::onEnter();
  g_shared = this;
  runState("list");
  // Entered before, for instance when the ship list pushed over this screen is popped. Port, tab
  // and sort order are kept and only the orders are counted again; update then rebuilds the rows.
  if (entered_) {
    setSortList();
    return;
  }
  entered_ = true;
  portId_ = rm.portRank;
  SetVoyageLabel(this, "2", VoyagePortName(portId_));
  _SHIPDATA* ship = GetCurrentMyShip();
  if (ship) {
    if (const _EMPLOYEE* captain = clEmployeeManager::share()->getByWork(kWorkCaptain, ship->uid))
      captainFace_ = captain->modelType;
    // The highest goods type the ship can carry is shown first.
    for (int t = kLoadTabCount - 1; t >= 0; --t)
      if (ship->capacity[t] > 0) {
        // With capacities {10, 0, 5, 0, 0} the loop stops at type 2. If the ship can carry none of
        // the types, type 0 stays selected.
        selectedType_ = t;
        break;
      }
    SetVoyageLabel(this, "10/1/0", GetLocalString(ship->name));
  } else {
    SetVoyageVisible(this, "10/1", false);
    SetVoyageVisible(this, "10/10", false);
  }
  myPort_ = GetMyPort(portId_);
  if (ship) ChangeMyGoodsToPort(ship->uid, portId_);
  for (int i = 1; i <= 4; ++i) {
    char path[16];
    std::snprintf(path, sizeof path, "30/40/%d", 10 + i);
    SetVoyageVisible(this, path, i == 1);
  }
  // Brought up to date before the first count below, so the list does not start from outdated
  // orders.
  if (myPort_) UpdateMyPortSec(myPort_);
  // A stored 0 means that no order was chosen yet, and falls back to sort type 1.
  sortType_ = rm.portLoadSortType != 0 ? rm.portLoadSortType : 1;
  // The guidance's first instruction is to load an order: the home port always has one the
  // ship can carry to a port one leg away.
  if (ship && !IsTutorialStepDone(2) && GetMyGoodsLoadCount(ship->uid) == 0)
    tutorialOrder_ = EnsureFirstVoyageOrder(portId_, selectedType_);
  setSortList();
  updateList();
  refreshList();
  RunTutorialStep(this, 1);
  if (myPort_ && myPort_->nextRefresh <= M_GetCurrentTimeSec()) runState("loading");
}

void GamePortLoadScene::onExit() {
  if (g_shared == this) g_shared = nullptr;
  GameScene::onExit();
}

engine::ScrollView* GamePortLoadScene::listView() const {
  return engine::findLayoutNode<engine::ScrollView>(const_cast<GamePortLoadScene*>(this), "31");
}

// Recounts everything the list and tabs show and requests a rebuild. It touches no nodes: the old
// rows stay visible until the next updateList. Call it after any change to the port's orders or to
// the selected type.
void GamePortLoadScene::setSortList() {
  // Must run first, since the per-type counts here and the lookups by index in updateList read the
  // sorted list it prepares.
  SetGoodsOrderSortList(sortType_, portId_, true);
  for (int t = 0; t < kGoodsTypeCount; ++t) {
    counts_[t] = GetGoodsOrderSortCount(t);
    vip_[t] = GetVIPGoodsInPort(portId_, t) != nullptr;
  }
  waiting_ = GetGoodsOrderCount(portId_);
  capacity_ = myPort_ ? GetPortOrderMaxCount(myPort_) : 0;
  // Counts free places over all goods types, not just the selected one. Without a port the
  // capacity is 0, so no place is ever offered as free.
  free_ = capacity_ - waiting_;
  orderRows_ = counts_[selectedType_];
  // One less than the number of rows built, because allRowsBuilt asks for rowsBuilt_ to exceed it.
  // With 4 orders and free places it is 5 and six rows appear: four orders, the add row and a
  // waiting row. With no free place it is 4, and the add row is the last of five.
  rowsWanted_ = orderRows_ + (free_ > 0 ? 1 : 0);
  // Zero is the signal for updateList to throw away the old rows and start over.
  rowsBuilt_ = 0;
}

// Adds at most one row per call, which spreads the cost of loading layouts over several frames.
// Once the list is complete it only sets the category label, so calling it every frame is cheap.
void GamePortLoadScene::updateList() {
  engine::ScrollView* view = listView();
  if (!view) return;
  SetVoyageLabel(this, "30/5", GetCategoryLocalName(selectedType_));
  if (allRowsBuilt()) return;
  Node* container = view->getContainer();
  const float width = view->getViewSize().width;
  // Never lower than the view, so a short list still hangs from the top. The extra 1 matches the
  // extra row: with rowsWanted_ at 5 the six rows need 480, the first centred at 440 and the last
  // at 40.
  const float height = std::max(view->getViewSize().height, float(rowsWanted_ + 1) * kLoadRowHeight);
  // First row of a rebuild: the old rows go, the container gets its new size and the scroll
  // position is reset. Whoever wants to keep the position must save it before this runs.
  if (rowsBuilt_ == 0) {
    for (auto& row : rows_) row->removeFromParent();
    rows_.clear();
    view->setContainerSize(engine::Size(width, height));
    view->setContentOffset(view->minContainerOffset());
  }
  engine::LayoutReader reader;
  // The owner must be set before loading, so that the row's button can find the press_SelectLoad
  // callback bound in init.
  reader.setOwner(this);
  RefPtr<Node> row = reader.load(kRowLayout);
  // Counted before the null check, so a layout that fails to load costs one row but cannot keep
  // the building going forever.
  const int index = rowsBuilt_++;
  if (!row) return;
  row->setPosition(Vec2(width / 2, height - kLoadRowHeight / 2.0f - float(kLoadRowHeight * index)));
  container->addChild(row);
  rows_.push_back(row);
  GameScene::translateLabelAll(row.get());
  if (index < orderRows_) {
    fillOrderRow(row.get(), GetGoodsOrderSortByIndex(index, selectedType_));
    // The list shows itself again once its last order is in.
    if (index == orderRows_ - 1 && isState("list"))
      if (auto* manager = engine::LayoutAnimationManager::of(this)) manager->runSequence("list");
  } else {
    fillExtraRow(row.get(), index);
  }
  updateScrollBar(view, waiting_);
}

// Fills a row from its order and may be called again on the same row, as sorting and the VIP check
// do. It also writes to the order: price, star and fee are refreshed here, not just displayed.
void GamePortLoadScene::fillOrderRow(Node* row, _GOODSORDER* order) {
  if (!order) {
    // The negative tag keeps taps and later refreshes from looking for an order behind this row.
    row->setTag(kLoadRowNone);
    row->setName("row:");
    runRow(row, "none");
    return;
  }
  // The tag is the only link from the row back to its order, and it is an id, not a pointer, so
  // the order is looked up anew each time. Ids must not be negative, as negative tags mark the
  // extra rows.
  row->setTag(order->uniqId);
  row->setName("row:");
  if (auto* name = engine::findLayoutNode<engine::Label>(row, "0/10")) {
    const _PORTDB* dest = GetPortData(order->finishPortId);
    name->setString(VoyagePortName(order->finishPortId));
    if (dest) name->setColor(ToColor(SizeLevelTextColor(dest->size)));
    StyleOutlinedText(name);
  }
  const _GOODSDATA* goods = GetGoodsData(order->goodsId);
  SetVoyageLabel(row, "0/11", goods ? GetLocalString(goods->name) : "");
  if (goods) {
    order->basePrice = goods->basePrice;
    order->star = goods->star;
  }
  // An order pays either in stars or in money. A star order has its fee cleared; for the others
  // the fee is worked out now and read from transCost below.
  if (order->star > 0) order->transCost = 0;
  else GetGoodsOrderTransCost(order);
  for (int t = 0; t < 5; ++t) {
    char path[16];
    std::snprintf(path, sizeof path, "3/%d", t);
    // Five type icons lie in the same place, and only the one for this order's type is shown.
    SetVoyageVisible(row, path, t == order->goodsType);
  }
  if (auto* icon = engine::findLayoutNode<engine::Sprite>(row, "13"))
    icon->setSpriteFrame(GetPortIconName(GetPortData(order->finishPortId), false));
  _VIPGOODSORDER* vip = GetVIPGoods(order->uniqId);
  SetVoyageVisible(row, "101", vip != nullptr);
  if (vip) SetVoyageLabel(row, "101/0", M_GetTimeString(std::max(0, vip->expireTime - M_GetCurrentTimeSec())));
  auto* price = engine::findLayoutNode<engine::Label>(row, "12/0");
  const bool stars = order->star > 0;
  SetVoyageVisible(row, "12/1", !stars);
  SetVoyageVisible(row, "12/2", stars);
  if (price) {
    price->setColor(engine::Color3B(255, 255, 255));
    if (!stars) {
      const int fee = order->transCost;
      const int p = NewsChange(order->portId, order->goodsType);
      if (vip) {
        // The bonus is worked out once and then kept on the VIP order, so later fills show the
        // same amount. A fee of 1000 gives a bonus of 750, and the row shows 1750 with +750
        // beneath it.
        if (vip->bonusFee == 0) vip->bonusFee = TruncD(fee * 0.75);
        price->setString(FormatText("%s\n(+%s)", {std::string(M_ItoCost(fee + vip->bonusFee)),
                                                  std::string(M_ItoCost(vip->bonusFee))}));
      } else if (p != 0) {
        // With a fee of 1000 and news of -20, m is -200 and the row shows 800 and (-20%) in
        // orange; news of 15 gives 1150 and (+15%) in blue. A VIP order does not reach this
        // branch, so its row shows no news change.
        const int m = TruncD(fee * double(p) / 100.0);
        char text[96];
        // A negative number prints its own minus sign, so only the other format adds a plus. The
        // total is held at 0 in case the news takes away more than the whole fee.
        std::snprintf(text, sizeof text, p < 1 ? "%s\n(%d%%)" : "%s\n(+%d%%)", M_ItoCost(std::max(0, fee + m)), p);
        price->setString(text);
        price->setColor(m < 0 ? engine::Color3B(250, 151, 71) : engine::Color3B(86, 199, 246));
      } else {
        price->setString(M_ItoCost(fee));
      }
    } else if (vip) {
      price->setString(FormatText("%s+%s", {M_ItoCost(order->star), M_ItoCost(vip->star)}));
    } else {
      price->setString(M_ItoCost(order->star));
    }
  }
  // Comes last because it picks the row's state, which also completes the name that was set to a
  // bare "row:" above.
  refreshListNode(row);
}

void GamePortLoadScene::fillExtraRow(Node* row, int index) {
  row->setName("row:");
  // The row right after the orders offers more of them; a row beyond it only marks a free place
  // that is waiting to be filled.
  if (index == orderRows_) {
    // A share of 0 means this port offers no orders of the selected type, so the row shows "none"
    // and a tap on it does nothing.
    const int share = myPort_ && myPort_->db ? myPort_->db->orderShare[selectedType_] : 0;
    if (share == 0) {
      row->setTag(kLoadRowNone);
      runRow(row, "none");
    } else {
      row->setTag(kLoadRowAdd);
      // Free only when a video can be played and the port still has room. A full port can still
      // take more orders, but for a star.
      const bool free = M_AD_isPlayable() && free_ > 0;
      runRow(row, free ? "add free" : "add");
      // The two rows look different and say what they cost.
      SetVoyageLabel(row, "30/1", free ? GetLocalString("무료") : std::to_string(kAddOrderStars));
      SetVoyageLabel(row, "33", free ? GetLocalString("영상을 보면 주문 2개를 무료로 받습니다")
                                     : GetLocalString("스타 1개로 주문 2개를 더 받습니다"));
    }
    return;
  }
  row->setTag(kLoadRowWait);
  runRow(row, "add wait");
}

// Keeps the name and the animation in step. Row states should be changed through here, because
// press_SelectLoad tells the free row from the paid one by the name alone.
void GamePortLoadScene::runRow(Node* row, const char* state) {
  row->setName(std::string("row:") + state);
  M_RunAnimationCCBI(row, state);
}

std::string GamePortLoadScene::rowState(Node* row) {
  if (!row || row->getName().rfind("row:", 0) != 0) return {};
  // Skips the four characters of "row:", so "row:add free" gives "add free". A row without a state
  // yet gives an empty string.
  return row->getName().substr(4);
}

// Picks the state of an order row from the order and the ship as they are now. Extra rows and
// orders that no longer exist are left as they are.
void GamePortLoadScene::refreshListNode(Node* row) {
  if (!row || row->getTag() < 0) return;
  _GOODSORDER* order = GetGoodsOrder(row->getTag());
  if (!order) return;
  const _SHIPDATA* ship = GetCurrentMyShip();
  // Tested first: an order already on a ship stays "sail" even when nothing more would fit.
  if (order->shipUid != 0) {
    runRow(row, "sail");
  } else if (CanMyGoodsLoad(order->uniqId)) {
    const _PORTDB* dest = GetPortData(order->finishPortId);
    // Both states can be loaded. "class" marks a destination smaller than the ship's level, for
    // example a port of size 2 for a ship of level 3.
    runRow(row, ship && dest && dest->size < ship->sizeLevel ? "class" : "wait");
  } else {
    runRow(row, "over");
  }
}

// Order ids lead to a single row, but the negative tags can also be searched for; the first match
// in list order is returned.
Node* GamePortLoadScene::rowByTag(int tag) const {
  for (const auto& row : rows_)
    if (row->getTag() == tag) return row.get();
  return nullptr;
}

// Updates the ship's side of the screen, not the order rows: used and total room for each type,
// and whether the ship is full.
void GamePortLoadScene::refreshList() {
  const _SHIPDATA* ship = GetCurrentMyShip();
  if (!ship) return;
  for (int t = 0; t < 5; ++t) {
    char path[16];
    std::snprintf(path, sizeof path, "10/10/%d", t);
    auto* label = engine::findLayoutNode<engine::Label>(this, path);
    // Each icon's tag is its label's tag plus 100, so type 3 uses "10/10/3" and "10/10/103".
    std::snprintf(path, sizeof path, "10/10/%d", 100 + t);
    Node* icon = engine::findLayoutNode(this, path);
    const int used = GetMyGoodsLoadCapacity(ship->uid, t);
    const int cap = ship->capacity[t];
    if (label) {
      label->setString(FormatText("%d/%d", {used, cap}));
      if (cap <= 0) {
        label->setColor(engine::Color3B(128, 128, 128));
        label->setOpacity(128);
      } else {
        label->setColor(used < cap ? engine::Color3B(255, 128, 0) : engine::Color3B(255, 96, 0));
        label->setOpacity(255);
      }
    }
    // Dimmest for a type the ship cannot carry, brighter while room is left, and fully opaque when
    // that type is full.
    if (icon) icon->setOpacity(cap <= 0 ? 96 : used < cap ? 198 : 255);
  }
  fullyLoaded_ = IsMyShipFullyLoaded(ship->uid);
  SetVoyageVisible(this, "10/11", fullyLoaded_);
}

void GamePortLoadScene::updateTab() {
  for (int t = 0; t < kLoadTabCount; ++t) {
    char path[24];
    std::snprintf(path, sizeof path, "30/20/%d/1", t);
    SetVoyageVisible(this, path, t == selectedType_);
    std::snprintf(path, sizeof path, "30/20/%d/200", t);
    SetVoyageVisible(this, path, vip_[t]);
    std::snprintf(path, sizeof path, "30/20/%d/100", t);
    SetVoyageVisible(this, path, counts_[t] > 0);
    std::snprintf(path, sizeof path, "30/20/%d/100/2", t);
    SetVoyageLabel(this, path, std::to_string(counts_[t]));
  }
  // Each column has two sort types that share one arrow: 1 and 8, 2 and 6, 3 and 7, 4 and 9. The
  // second of each pair turns the arrow around. This must agree with the pairs in selectSortTab.
  const int active = sortType_ == 8 ? 1 : sortType_ == 6 ? 2 : sortType_ == 7 ? 3 : sortType_ == 9 ? 4 : sortType_;
  const bool reversed = sortType_ == 8 || sortType_ == 6 || sortType_ == 7 || sortType_ == 9;
  for (int i = 1; i <= 4; ++i) {
    char path[16];
    std::snprintf(path, sizeof path, "30/40/%d", 10 + i);
    if (Node* arrow = engine::findLayoutNode(this, path)) {
      // Hidden while rows are still being built, the same time in which selectSortTab ignores
      // taps.
      arrow->setVisible(allRowsBuilt() && i == active);
      arrow->setRotation(reversed ? 180 : 0);
    }
  }
}

void GamePortLoadScene::refreshCountdown() {
  if (!myPort_) {
    SetVoyageVisible(this, "10/20", false);
    return;
  }
  const int now = M_GetCurrentTimeSec();
  const int left = std::max(0, myPort_->nextRefresh - now);
  SetVoyageLabel(this, "10/20/0", M_GetTimeString2(left));
  SetVoyageVisible(this, "10/20/20", myPort_->adEnd > now);
  // Each switch also checks the current state, so a sequence is started once when the time runs
  // out or a new countdown begins, and not again on every frame. It also leaves "back" and "close"
  // undisturbed.
  if (left <= 0 && isState("list")) runState("loading");
  else if (left > 0 && isState("loading")) runState("list");
}

void GamePortLoadScene::checkVideoReward() {
  // Needs both: a video started from this screen and a reward reported for it. Until both hold,
  // this is a cheap test on each frame.
  if (!videoPending_ || !M_AD_isRewared()) return;
  // Cleared before anything is granted, so one video pays out once.
  videoPending_ = false;
  M_AD_ResetRewared();
  if (myPort_) {
    // The orders are of the type selected when the reward arrives, which need not be the one shown
    // when the video began.
    AddMyPortGoodsOrder(myPort_, selectedType_, 0);
    AddMyPortGoodsOrder(myPort_, selectedType_, 0);
  }
  M_Analytics_post("SHOW_AD/ADD_ORDER/PORT_LOAD_LIST/_");
  char effect[32];
  std::snprintf(effect, sizeof effect, "sound/effect/Heavy%d", M_Rand(1, 5));
  M_PlayEffect(effect);
  CallSave(true);
  setSortList();
}

void GamePortLoadScene::update(float) {
  // Ahead of the state check, so a reward that arrives while the screen is closing is still
  // granted and saved.
  checkVideoReward();
  // The rows are removed when these sequences end, so nothing is built or changed from here on.
  if (isState("back") || isState("close")) return;
  // True when the port's orders changed with time; the list is then counted again, and updateList
  // below starts the rebuild in this same frame.
  if (myPort_ && UpdateMyPortSec(myPort_)) setSortList();
  updateList();
  SetVoyageLabel(this, "5/0", M_ItoCost(GetGold()));
  SetVoyageLabel(this, "5/1", M_ItoCost(GetCristal()));
  const _SHIPDATA* ship = GetCurrentMyShip();
  const bool upgrading = ship && IsUpgradeShip(ship);
  SetVoyageVisible(this, "10/1/3", upgrading);
  if (engine::ScrollView* view = listView()) {
    // Rows far outside the view are not drawn.
    const float top = view->getViewSize().height + 100;
    for (const auto& row : rows_) {
      // Row positions are relative to the container, so the scroll offset is added to place them
      // in the view. For a view 400 high, rows from -100 to 500 stay visible; the margin keeps
      // half-scrolled rows from vanishing at the edges.
      const float y = row->getPositionY() + view->getContentOffset().y;
      row->setVisible(y >= -100 && y <= top);
    }
  }
  refreshCountdown();
  updateTab();
}

void GamePortLoadScene::timerSec(float) {
  AddPlaySeconds(1.0);
  PlayBGM();
  for (const auto& row : rows_) {
    if (row->getTag() < 0) continue;
    const _VIPGOODSORDER* vip = GetVIPGoods(row->getTag());
    Node* marker = engine::findLayoutNode(row.get(), "101");
    if (vip) {
      // The row is filled again only when its VIP mark and the order disagree, which happens when
      // VIP status begins or ends. Otherwise just the remaining time is rewritten, and the row's
      // animation is not restarted every second.
      if (marker && !marker->isVisible()) fillOrderRow(row.get(), GetGoodsOrder(row->getTag()));
      else SetVoyageLabel(row.get(), "101/0", M_GetTimeString(std::max(0, vip->expireTime - M_GetCurrentTimeSec())));
    } else if (marker && marker->isVisible()) {
      fillOrderRow(row.get(), GetGoodsOrder(row->getTag()));
    }
  }
}

void GamePortLoadScene::selectOrder(int uniqId) {
  _SHIPDATA* ship = GetCurrentMyShip();
  if (!ship) return;
  // A ship being upgraded takes no cargo, so this is refused before the order is touched.
  if (IsUpgradeShip(ship)) {
    OpenPopup(captainFace_, "", "실을 수 없습니다.", nullptr, 0, -1);
    return;
  }
  // 1 means the cargo changed and -1 that it was refused, which the player is told. Any other
  // result ends the tap silently.
  const int result = AddMyGoodsToShip(uniqId);
  if (result == -1) {
    OpenPopup(captainFace_, "", "실을 수 없습니다.", nullptr, 0, -1);
    return;
  }
  if (result != 1) return;
  RunTutorialStep(this, 2);
  char effect[32];
  std::snprintf(effect, sizeof effect, "sound/effect/Heavy%d", M_Rand(1, 5));
  M_PlayEffect(effect);
  const bool wasFull = fullyLoaded_;
  refreshList();
  // Rows that fit or not may change with the room left, so every row is looked at again.
  for (const auto& row : rows_) refreshListNode(row.get());
  if (wasFull != fullyLoaded_) refreshList();
}

// Routes a tap by the row's tag: 0 or above is an order, kLoadRowAdd asks for more orders, and the
// other markers are ignored.
void GamePortLoadScene::press_SelectLoad(Node* sender, int) {
  if (isState("back") || isState("close")) return;
  Node* row = RowOf(sender);
  if (!row) return;
  const int tag = row->getTag();
  if (tag >= 0) {
    selectOrder(tag);
    return;
  }
  if (tag != kLoadRowAdd) return;
  // Playability is asked again because it may have changed since the row was built. If the video
  // is gone, the tap falls through to the star offer.
  if (rowState(row) == "add free" && M_AD_isPlayable()) {
    M_PlayEffect("sound/effect/buy_coins");
    // Clears any earlier reward before the new video starts; otherwise checkVideoReward could pay
    // out for the old one.
    M_AD_ResetRewared();
    videoPending_ = true;
    M_AD_Play();
    return;
  }
  M_PlayEffect("sound/effect/button");
  if (GetCristal() >= kAddOrderStars) {
    // Nothing is charged yet. The stars are taken in doPopupOK, once the player agrees.
    OpenPopupCost("화물 추가", "스타를 사용하여 화물을 추가할까요?", this, kLoadPopupAddOrders, 1, kAddOrderStars);
  } else {
    OpenVoyageShop(kShopPageStar);
  }
}

void GamePortLoadScene::selectTab(int type) {
  // A tab change is ignored until the list is complete, so a rebuild is not restarted halfway
  // through.
  if (!allRowsBuilt() || type < 0 || type >= kGoodsTypeCount) return;
  selectedType_ = type;
  setSortList();
}

void GamePortLoadScene::press_Tab(Node* sender, int) {
  M_PlayEffect("sound/effect/button");
  // The button sits inside the tab node, and it is the tab node's tag that holds the goods type.
  if (sender && sender->getParent()) selectTab(sender->getParent()->getTag());
}

void GamePortLoadScene::selectSortTab(int tab) {
  // Complete rows are needed because the loop below pairs row i with order i.
  if (!allRowsBuilt()) return;
  switch (tab) {
    // A second tap on the same column reverses it: from 1 to 8, and from 8 back to 1. Coming from
    // another column, the first tap always gives the unreversed order.
    case 1: sortType_ = sortType_ == 1 ? 8 : 1; break;
    case 2: sortType_ = sortType_ == 2 ? 6 : 2; break;
    case 3: sortType_ = sortType_ == 3 ? 7 : 3; break;
    case 4: sortType_ = sortType_ == 4 ? 9 : 4; break;
    default: sortType_ = tab; break;
  }
  SetGoodsOrderSortList(sortType_, portId_, true);
  // The same orders in a new order: the rows are filled again where they stand.
  for (int i = 0; i < int(rows_.size()) && i < orderRows_; ++i)
    fillOrderRow(rows_[size_t(i)].get(), GetGoodsOrderSortByIndex(i, selectedType_));
}

void GamePortLoadScene::press_TitleTab(Node* sender, int) {
  M_PlayEffect("sound/effect/button");
  if (sender) selectSortTab(sender->getTag());
}

void GamePortLoadScene::press_RefreshAll(Node*, int) {
  M_PlayEffect("sound/effect/button");
  const std::string text = FormatText(GetLocalString("적재 물류 채우기 설명"), {std::to_string(kRefreshAllStars)});
  // Opens without looking at the balance; doPopupOK checks it when the player confirms.
  OpenPopup("적재 채우기", text.c_str(), this, kLoadPopupRefreshAll, -1);
}

// Carries out what a popup confirmed. Paid actions follow one order: check the stars, take them,
// change the orders, then save, so the save holds both the payment and what it bought.
void GamePortLoadScene::doPopupOK(int type) {
  switch (type) {
    case kLoadPopupRefreshAll:
      if (GetCristal() < kRefreshAllStars) {
        OpenVoyageShop(kShopPageStar);
        return;
      }
      AddCristal(-kRefreshAllStars, "Refresh Orders");
      M_PlayEffect("sound/effect/buy");
      if (myPort_) ResethMyPortGoodsOrder(myPort_);
      CallSave(true);
      break;
    case kLoadPopupAddOne:
      if (myPort_) AddMyPortGoodsOrderRand(myPort_, 0);
      break;
    case kLoadPopupAddOrders: {
      if (GetCristal() < kAddOrderStars) {
        OpenVoyageShop(kShopPageStar);
        return;
      }
      AddCristal(-kAddOrderStars, "Add Orders");
      M_PlayEffect("sound/effect/buy");
      if (myPort_) {
        AddMyPortGoodsOrder(myPort_, selectedType_, 0);
        AddMyPortGoodsOrder(myPort_, selectedType_, 0);
      }
      CallSave(true);
      break;
    }
    default:
      // Popups that are not this screen's leave the list alone.
      return;
  }
  engine::ScrollView* view = listView();
  // Read now, because building the first new row resets the scroll position.
  const Vec2 offset = view ? view->getContentOffset() : Vec2();
  setSortList();
  if (type == kLoadPopupAddOrders && view) {
    // The new rows are built below; the player keeps looking where they were.
    while (!allRowsBuilt()) updateList();
    // Clamped because the new list may be of a different height than the one the offset was taken
    // from.
    view->setContentOffset(view->clampOffset(offset));
  }
}

void GamePortLoadScene::press_Shop(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (inFirstLoading("tutorial 7-2")) return;
  OpenVoyageShop(kShopPageGold);
}

void GamePortLoadScene::press_ShipList(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (inFirstLoading("tutorial 7-3")) return;
  // The ship list goes back by popping itself, so it comes over this screen.
  PushVoyageScreen("GameShipListScene", 0);
}

// Checks what would stop the ship from sailing and starts "close" only if nothing does. The move
// to route selection follows when that sequence ends.
void GamePortLoadScene::press_Start(Node*, int) {
  if (isState("back") || isState("close")) return;
  _SHIPDATA* ship = GetCurrentMyShip();
  if (!ship) return;
  M_PlayEffect("sound/effect/button");
  // Unlike inFirstLoading, this also looks at the cargo: with an order on board the player may go
  // on even if the step is not marked as done.
  if (!IsTutorialStepDone(2) && GetMyGoodsLoadCount(ship->uid) == 0) {
    OpenPopup("", "tutorial 7-4", nullptr, 0, -1);
    return;
  }
  if (IsUpgradeShip(ship)) {
    OpenPopup(captainFace_, "", "실을 수 없습니다.", nullptr, 0, -1);
    return;
  }
  // Damage counts upwards, so a ship with durability 100 is stopped at damage 100.
  if (ship->damage >= ship->durability) {
    OpenPopup(captainFace_, "내구도", "배의 내구도가 0 입니다. 출항할 수 없습니다. 먼저 수리를 하십시오.", nullptr, 0, -1);
    return;
  }
  runState("close");
}

void GamePortLoadScene::press_Back(Node*, int) {
  if (isState("back") || isState("close")) return;
  if (inFirstLoading("tutorial 7-1")) return;
  M_PlayEffect("sound/effect/button");
  runState("back");
}

// The first loading keeps the player here until an order is on board; true when it said so.
bool GamePortLoadScene::inFirstLoading(const char* message) {
  // selectOrder runs step 2 after a successful load; once that step is done, the back, shop and
  // ship list buttons work normally.
  if (IsTutorialStepDone(2)) return false;
  OpenPopup("", message, nullptr, 0, -1);
  return true;
}

// The end of a sequence is what triggers the scene change, so the closing animation is seen in
// full. Other names, such as "list" and "loading", need no action.
void GamePortLoadScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name == "back") {
    for (auto& row : rows_) row->removeFromParent();
    rows_.clear();
    engine::Director::instance().replaceScene(MakePortScene(rm.portRank));
  } else if (name == "close") {
    for (auto& row : rows_) row->removeFromParent();
    rows_.clear();
    if (!ReplaceWithScreen("GameShipSelectSailScene", rm.portRank)) {
      VoyageToast("준비 중인 화면입니다.");
      runState("list");
    }
  }
}
