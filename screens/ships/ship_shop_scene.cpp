/*
 * Lists the ship models of one category and opens the tapped one in the ship info screen. loadList
 * resets the list for the current tab and counts its models; update then adds one row per tick
 * through setList until the count is reached, and keeps refreshing the prices of rows in view. A
 * row's tag holds its model id, which links the price refresh and the tap handler back to the
 * catalogue. scene() hands the category over in a global, which init reads.
 */
#include "screens/ships/ship_shop_scene.h"

#include <algorithm>
#include <cstring>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/list_rows.h"
#include "screens/ships/ship_info_scene.h"
#include "screens/ships/ship_screen_util.h"
#include "screens/ships/ui_list_node.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using ships::Format;

// Must be set before the layout is loaded, because init takes no argument and picks its tab from
// here.
int __selectedShipShopCategorIndex = -1;

namespace {

GameShipShopScene* g_shared = nullptr;

constexpr const char* kFile = "scenes/GameShipShopScene.ccbi";
constexpr const char* kRowFile = "scenes/UIListShipShipNode.ccbi";
constexpr float kRowHeight = 80;

const engine::LayoutContractRegistration kContract({
    .file = kFile,
    .owner = "GameShipShopScene",
    .rootClass = "GameShipShopScene",
    .nodes = {{"0/0", "scroll"}, {"0/2", "any"}, {"0/2/0/100", "text"}, {"0/100/0/1", "any"},
              {"0/100/4/1", "any"}, {"0/100/0/101", "any"}, {"0/100/4/101", "any"}, {"1", "any"}},
    .callbacks = {"press_Back", "press_Shop", "press_Tab"},
    .sequences = {"default"},
});

const engine::LayoutContractRegistration kRowContract({
    .file = kRowFile,
    .owner = "GameShipShopScene",
    .rootClass = "UIListNode",
    .nodes = {{"0/10", "text"},   {"0/15", "text"},   {"0/3/0", "any"},   {"0/3/4", "any"},
              {"0/3/11", "text"}, {"0/20", "sprite"}, {"0/12/0", "text"}, {"0/12/1", "any"},
              {"0/12/2", "any"},  {"0/13", "text"},   {"0/30/0", "text"}, {"0/9/0", "text"},
              {"0/9/1", "text"},  {"0/9/2", "text"}},
    .callbacks = {"press_SelectModel"},
    .sequences = {"default", "lock", "buy sale"},
});

engine::Color3B SizeColor(int size) {
  const MColor3B c = SizeLevelTextColor(size);
  return engine::Color3B(c.r, c.g, c.b);
}

// Anything outside the tab range opens the first tab: -1 and 5 both give 0.
int TabOf(int category) { return category >= 0 && category < GameShipShopScene::kTabs ? category : 0; }

}  // namespace

RefPtr<GameShipShopScene> GameShipShopScene::create() {
  RefPtr<GameShipShopScene> s(new GameShipShopScene());
  return s->init() ? s : nullptr;
}

GameShipShopScene* GameShipShopScene::sharedScene() { return g_shared; }

GameShipShopScene::~GameShipShopScene() {
  // A newer screen may have registered itself in init before this one dies, so the pointer is
  // cleared only if it is still ours.
  if (g_shared == this) g_shared = nullptr;
}

RefPtr<engine::Scene> GameShipShopScene::scene(int category) {
  __selectedShipShopCategorIndex = category;
  engine::LayoutReader reader;
  reader.addLoader("GameShipShopScene", engine::LayoutLoaderFor<GameShipShopScene>::loader());
  reader.addLoader("UIListNode", UIListNodeLoader::loader());
  RefPtr<GameShipShopScene> screen = engine::refCast<GameShipShopScene>(reader.load(kFile));
  RefPtr<engine::Scene> scene = engine::Scene::create();
  if (screen) scene->addChild(screen);
  return scene;
}

bool GameShipShopScene::init() {
  if (!GameScene::init()) return false;
  g_shared = this;
  tab_ = TabOf(__selectedShipShopCategorIndex);
  M_Analytics_screen("Ship shop");
  bindLayoutCallback("press_Shop", [this](Node* s, int e) { press_Shop(s, e); });
  bindLayoutCallback("press_Tab", [this](Node* s, int e) { press_Tab(s, e); });
  bindLayoutCallback("press_SelectModel", [this](Node* s, int e) { press_SelectModel(s, e); });
  // This tick drives row building, visibility and prices, so a freshly opened list fills over
  // several ticks.
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "shipShopUpdate");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "shipShopSec");
  return true;
}

engine::ScrollView* GameShipShopScene::list() {
  return dynamic_cast<engine::ScrollView*>(ships::At(this, "0/0"));
}

void GameShipShopScene::onEnter() {
  GameScene::onEnter();
  UpdateResourceUI(ships::At(this, "1"), true);
  // The screen is entered again when a pushed screen is popped. Repeating the steps below would
  // lower the list by the banner once more and throw away its rows and scroll position.
  if (entered_) return;
  entered_ = true;
  viewHeight_ = ships::FitListUnderBanner(this, list(), getBannerHeight(), viewHeight_);
  setScrollBar(ships::At(this, "0/50"), viewHeight_);
  loadList();
}

void GameShipShopScene::onExit() {
  ForgetResourceUI(ships::At(this, "1"));
  GameScene::onExit();
}

void GameShipShopScene::loadList() {
  // Makes update start building again from the first model of the tab.
  rowsBuilt_ = 0;
  const char* word = GetCategoryString(tab_);
  modelCount_ = GetShipDataCountInCategory(word);
  engine::ScrollView* view = list();
  for (Node* row : rows_) {
    // rows_ holds plain pointers that the container keeps alive, so the listener is dropped before
    // the row is removed, and the vector is cleared straight after.
    if (auto* manager = engine::LayoutAnimationManager::of(row)) manager->setListener(nullptr);
    row->removeFromParent();
  }
  rows_.clear();
  // Leaves one row height spare below the models and never goes under the view height: with a view
  // of 700, ten models give 880 and three give 700.
  contentHeight_ = std::max(viewHeight_, modelCount_ * kRowHeight + kRowHeight);
  if (view) {
    view->setContainerSize(engine::Size(view->getViewSize().width, contentHeight_));
    view->setContentOffset(view->minContainerOffset());
  }
  for (int i = 0; i < kTabs; ++i) {
    Node* button = ships::At(this, "0/100/" + std::to_string(i));
    // Child 1 marks the selected tab and child 101 a category that has a sale; 100 and 200 stay
    // hidden.
    ships::Show(button, "1", i == tab_);
    ships::Show(button, "100", false);
    ships::Show(button, "200", false);
    ships::Show(button, "101", IsShipSaleCategory(GetCategoryString(i)));
  }
}

// Builds at most one row, for the model at index rowsBuilt_, and fills in the parts that don't
// change while the list is shown. Prices are left to refreshRowPrice.
void GameShipShopScene::setList() {
  engine::ScrollView* view = list();
  const char* word = GetCategoryString(tab_);
  ships::SetText(this, "0/2/0/100", GetLocalString(word));
  _SHIPDATA* m = GetShipDataInCategoryByIndex(word, rowsBuilt_);
  // The category is compared again so that a record from another category never becomes a row.
  if (m && view && !std::strcmp(m->category, word)) {
    engine::LayoutReader reader;
    reader.addLoader("UIListNode", UIListNodeLoader::loader());
    reader.setOwner(this);
    RefPtr<Node> row = LoadListRow(reader, kRowFile, view);
    if (row) {
      // Counts the rows present, not the models tried, so a skipped model leaves no gap. With a
      // content height of 880 the first row sits at 840 and the second at 760.
      row->setPosition(engine::Vec2(ListRowCenterX(view), contentHeight_ - 40 - kRowHeight * float(rows_.size())));
      // refreshRowPrice and press_SelectModel find the model through this tag.
      row->setTag(m->shipId);
      view->getContainer()->addChild(row);
      rows_.push_back(row.get());
      translateLabelAll(row.get());
      const engine::Color3B color = SizeColor(m->sizeLevel);
      if (engine::Label* name = ships::LabelAt(row.get(), "0/10")) {
        name->setString(GetLocalString(m->name));
        name->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
        ships::OutlineLabel(name);
      }
      ships::SetText(row.get(), "0/15", GetSizeLevelName(m->sizeLevel));
      ships::SetTextColor(row.get(), "0/15", color);
      // One category index picks both the goods icon and the capacity figure, so the two always
      // match.
      const int category = GetShipCategoryID(m);
      ships::ShowOnly(ships::At(row.get(), "0/3"), category, kGoodsCategoryCount);
      ships::SetText(row.get(), "0/3/11", M_ItoCost(m->capacity[category]));
      ships::SetFrame(ships::SpriteAt(row.get(), "0/20"), m->image);
      const int owned = GetMyShipCount(m->shipId);
      ships::SetText(row.get(), "0/13", Format("x%d", owned));
      ships::Show(row.get(), "0/13", owned > 0);
      if (rm.level < m->level) {
        M_RunAnimationCCBI(row.get(), "lock");
        ships::SetText(row.get(), "0/30/0", Format("%s %d", GetLocalString("LEVEL"), m->level));
      }
      refreshRowPrice(row.get());
      // Same condition as the offer in refreshRowPrice. It excludes the lock case above, so a row
      // never runs both animations.
      if (GetShipSale(m) > 0 && rm.level >= m->level) M_RunAnimationCCBI(row.get(), "buy sale");
    }
  }
  // Advances even when no row came out; otherwise update would retry the same model on every tick
  // and buildAllRows would never end.
  ++rowsBuilt_;
}

// Runs again on each tick for rows in view, so a sale that starts or ends, or a level gained,
// shows without rebuilding the list.
void GameShipShopScene::refreshRowPrice(Node* row) {
  const _SHIPDATA* m = GetShipData(row->getTag());
  if (!m) return;
  bool stars = false;
  const int price = GetShipBuyPrice(m, 0, &stars);
  ships::Show(row, "0/12/1", stars);
  ships::Show(row, "0/12/2", !stars);
  ships::SetText(row, "0/12/0", M_ItoCost(price));
  const float sale = GetShipSale(m);
  const bool offer = sale > 0 && rm.level >= m->level;
  ships::Show(row, "0/9", offer);
  // The plain price and the offer block take turns; the block carries the old price, the reduced
  // price and the percentage.
  ships::Show(row, "0/12/0", !offer);
  if (!offer) return;
  // An offerTime of 0 means a flat 50 percent whatever GetShipSale returned: a sale of 30 then
  // still shows and prices as 50. The same figure feeds the label and the price, so they agree.
  const float d = m->offerTime == 0 ? 50.0f : sale;
  bool saleStars = false;
  const int now = GetShipBuyPrice(m, d, &saleStars);
  ships::SetText(row, "0/9/2", Format("%s\n%.0f%%", GetLocalString("할인"), double(d)));
  ships::SetText(row, "0/9/0", M_ItoCost(price));
  ships::SetText(row, "0/9/1", M_ItoCost(now));
}

void GameShipShopScene::buildAllRows() {
  while (rowsBuilt_ < modelCount_) setList();
}

void GameShipShopScene::update(float) {
  // One row per tick spreads the cost of loading row layouts.
  if (rowsBuilt_ < modelCount_) setList();
  UpdateResourceUI(ships::At(this, "1"), false);
  engine::ScrollView* view = list();
  for (Node* row : rows_) {
    const float y = row->convertToWorldSpace(engine::Vec2()).y;
    // World y runs upward from the bottom edge. The margin of 100 exceeds the row height of 80, so
    // a row sliding out at the bottom isn't hidden early. Hidden rows also skip the price work.
    const bool onScreen = y >= -100 && y <= engine::Director::instance().getVisibleSize().height;
    row->setVisible(onScreen);
    if (onScreen) refreshRowPrice(row);
  }
  updateScrollBar(view, int(rows_.size()));
}

void GameShipShopScene::timerSec(float) {
  AddPlaySeconds();
  PlayBGM();
}

void GameShipShopScene::press_Back(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  engine::Director::instance().popScene();
}

void GameShipShopScene::press_Shop(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  ships::OpenShop(ships::kShopDefault);
}

void GameShipShopScene::press_Tab(Node* sender, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  if (!sender || !sender->getParent()) return;
  // The button sits inside its tab's node, and that node's tag is the tab index.
  selectTab(sender->getParent()->getTag());
}

void GameShipShopScene::selectTab(int tab) {
  // Tapping the current tab does nothing, which keeps its rows and scroll position.
  if (tab < 0 || tab >= kTabs || tab == tab_) return;
  tab_ = tab;
  loadList();
}

void GameShipShopScene::press_SelectModel(Node* sender, int) {
  if (!isTouchEnabled() || isState("next")) return;
  M_PlayEffect("sound/effect/button");
  // The button may be nested at any depth, so the walk goes up to the nearest UIListNode, whose
  // tag is the model id. Without such an ancestor the tap has no effect.
  for (Node* n = sender; n; n = n->getParent())
    if (dynamic_cast<UIListNode*>(n)) {
      openModel(n->getTag());
      return;
    }
}

void GameShipShopScene::openModel(int modelId) {
  if (const _SHIPDATA* model = GetShipData(modelId))
    engine::Director::instance().pushScene(GameShipInfoScene::sceneShop(model));
}
