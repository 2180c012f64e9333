/*
 * Lists the cargo orders loaded on the ship in rm.myShipID, one row per order with its
 * destination, goods and reward. onEnter fits the list under the banner once and then has setList
 * build all rows in one go; onExit removes them, so each entry starts from the current orders. In
 * between, the scheduled update touches only the resource bar and the scroll bar. The ship must
 * therefore be chosen in rm before the screen is entered.
 */
#include "screens/ships/ship_load_list_scene.h"

#include <algorithm>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/scroll_view.h"
#include "fleet/cargo.h"
#include "fleet/goods.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/online_hooks.h"
#include "screens/common/list_rows.h"
#include "screens/ships/ship_screen_util.h"
#include "screens/ships/ui_list_node.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;

namespace {

constexpr const char* kFile = "scenes/GameShipLoadListScene.ccbi";
constexpr const char* kRowFile = "scenes/UIListShipLoadNode.ccbi";
constexpr float kRowHeight = 80;

const engine::LayoutContractRegistration kContract({
    .file = kFile,
    .owner = "GameShipLoadListScene",
    .rootClass = "GameShipLoadListScene",
    .nodes = {{"0/0", "scroll"}, {"0/2", "any"}, {"0/50", "any"}, {"1", "any"}},
    .callbacks = {"press_Back", "press_Shop"},
    .sequences = {"default"},
});

// No callbacks are listed, and setList gives the reader no owner: these rows only display an order
// and do not react to taps.
const engine::LayoutContractRegistration kRowContract({
    .file = kRowFile,
    .owner = "GameShipLoadListScene",
    .rootClass = "UIListNode",
    .nodes = {{"0/10", "text"}, {"0/11", "text"}, {"0/13", "sprite"}, {"0/3/0", "any"},
              {"0/3/4", "any"}, {"0/12/0", "text"}, {"0/12/1", "any"}, {"0/12/2", "any"}},
});

}  // namespace

RefPtr<GameShipLoadListScene> GameShipLoadListScene::create() {
  RefPtr<GameShipLoadListScene> s(new GameShipLoadListScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameShipLoadListScene::scene() {
  engine::LayoutReader reader;
  reader.addLoader("GameShipLoadListScene", engine::LayoutLoaderFor<GameShipLoadListScene>::loader());
  reader.addLoader("UIListNode", UIListNodeLoader::loader());
  RefPtr<GameShipLoadListScene> screen = engine::refCast<GameShipLoadListScene>(reader.load(kFile));
  RefPtr<engine::Scene> scene = engine::Scene::create();
  // A layout that fails to load leaves the returned scene empty rather than null.
  if (screen) scene->addChild(screen);
  return scene;
}

bool GameShipLoadListScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Shop", [this](Node* s, int e) { press_Shop(s, e); });
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "shipLoadUpdate");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "shipLoadSec");
  return true;
}

engine::ScrollView* GameShipLoadListScene::list() {
  return dynamic_cast<engine::ScrollView*>(ships::At(this, "0/0"));
}

void GameShipLoadListScene::onEnter() {
  // Shown before the base entry reads its height, so the list moves below it.
  online::ShowBanner();
  GameScene::onEnter();
  M_Analytics_screen("Ship load");
  UpdateResourceUI(ships::At(this, "1"), true);
  // The fitting moves the list relative to where it stands, so it is done on the first entry only;
  // viewHeight_ keeps the result for later ones.
  if (!entered_) {
    entered_ = true;
    viewHeight_ = ships::FitListUnderBanner(this, list(), getBannerHeight(), viewHeight_);
  }
  setScrollBar(ships::At(this, "0/50"), viewHeight_);
  setList();
}

void GameShipLoadListScene::onExit() {
  online::HideBanner();
  // The rows go before the base class exits; the next onEnter builds new ones.
  removeRows();
  ForgetResourceUI(ships::At(this, "1"));
  GameScene::onExit();
}

// Runs both on exit and at the start of setList, so calling setList twice does not double the
// rows. Listeners are detached first, so a removed row's sequence reports to nobody.
void GameShipLoadListScene::removeRows() {
  for (Node* row : rows_) {
    if (auto* manager = engine::LayoutAnimationManager::of(row)) manager->setListener(nullptr);
    row->removeFromParent();
  }
  rows_.clear();
}

void GameShipLoadListScene::setList() {
  removeRows();
  engine::ScrollView* view = list();
  const int ship = rm.myShipID;
  shown_ = GetMyGoodsLoadCount(ship);
  // The container is never lower than the visible area, so a short list still starts at the top.
  // With a view of 600, three orders need only 240 and the height stays 600.
  const float height = std::max(viewHeight_, float(shown_) * kRowHeight);
  if (view) {
    view->setContainerSize(engine::Size(view->getViewSize().width, height));
    view->setContentOffset(view->minContainerOffset());
  }
  M_AddSpriteFramesWithFile("textures/worldmapUI.plist");
  for (int i = 0; i < shown_ && view; ++i) {
    const _GOODSORDER* o = GetMyGoodsLoadByIndex(ship, i);
    // A skipped order adds nothing to rows_, yet still counts in shown_ and so in the container
    // height and the scroll bar.
    if (!o) continue;
    engine::LayoutReader reader;
    reader.addLoader("UIListNode", UIListNodeLoader::loader());
    RefPtr<Node> row = LoadListRow(reader, kRowFile, view);
    if (!row) continue;
    // Placed by the number of rows made so far, not by i, so a skipped order leaves no gap. At
    // height 600 the rows sit at 560, 480 and 400.
    row->setPosition(engine::Vec2(ListRowCenterX(view), height - 40 - kRowHeight * float(rows_.size())));
    // The tag is the index among the ship's orders and can run ahead of the row's position when an
    // order was skipped.
    row->setTag(i);
    translateLabelAll(row.get());
    view->getContainer()->addChild(row);
    rows_.push_back(row.get());

    engine::Label* dest = ships::LabelAt(row.get(), "0/10");
    const _PORTDB* port = ships::CataloguePort(o->finishPortId);
    // An order whose port is not in the catalogue keeps its row, with an empty destination and the
    // icon hidden.
    if (dest) dest->setString(port ? GetLocalString(port->name) : "");
    ships::Show(row.get(), "0/13", port != nullptr);
    if (port) {
      const MColor3B c = SizeLevelTextColor(port->size);
      if (dest) {
        dest->setTextColor(engine::Color4B(c.r, c.g, c.b, 255));
        ships::OutlineLabel(dest);
      }
      ships::SetFrame(ships::SpriteAt(row.get(), "0/13"), GetPortIconName(port, false));
    }
    const _GOODSDATA* goods = GetGoodsData(o->goodsId);
    ships::SetText(row.get(), "0/11", goods ? GetLocalString(goods->name) : "");
    // If the goods record is not found, the type stored in the order itself still picks the right
    // symbol, though the name stays empty.
    ships::ShowOnly(ships::At(row.get(), "0/3"), goods ? goods->type : o->goodsType, kGoodsTypeCount);
    // Only one reward is shown, and stars win: an order with 2 stars and a profit of 500 shows 2
    // with the star symbol, while one with 0 stars shows 500.
    const bool stars = o->star >= 1;
    ships::Show(row.get(), "0/12/1", !stars);
    ships::Show(row.get(), "0/12/2", stars);
    ships::SetText(row.get(), "0/12/0", M_ItoA(stars ? o->star : o->profit));
  }
  // This path starts at the screen, unlike the 0/3 inside a row above. It tests rows_, not shown_,
  // so the node also appears when orders exist but no row could be made.
  ships::Show(this, "0/3", rows_.empty());
}

void GameShipLoadListScene::update(float) {
  UpdateResourceUI(ships::At(this, "1"), false);
  updateScrollBar(list(), shown_);
}

void GameShipLoadListScene::timerSec(float) {
  AddPlaySeconds();
  PlayBGM();
}

void GameShipLoadListScene::press_Back(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  engine::Director::instance().popScene();
}

void GameShipLoadListScene::press_Shop(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  ships::OpenShop(ships::kShopGold);
}
