/*
 * Shows the player's ships, the free slots and the offer of another slot as one scrolling list.
 * onEnter does the one-time setup; an update 30 times a second then drives updateList, which
 * creates at most one row per call, fills rows and stacks the visible ones. A row's tag tells what
 * it stands for, a ship uid, kEmptySlotTag or kAddSlotTag, and taps are dispatched on it.
 * resetList discards the rows when ships or slots change, while sorting and category tabs only set
 * rebuild_ to refill them. Choosing a ship stores it in rm and leaves when the "next" sequence
 * ends.
 */
#include "screens/ships/ship_list_scene.h"

#include <algorithm>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/list_rows.h"
#include "screens/common/live_notice.h"
#include "screens/common/popup.h"
#include "screens/ships/ship_info_scene.h"
#include "screens/ships/ship_screen_util.h"
#include "screens/ships/ship_shop_scene.h"
#include "screens/ships/ui_list_node.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using ships::Format;

namespace {

// Not owned. init sets it, so it points to the screen initialised last.
GameShipListScene* g_shared = nullptr;

constexpr const char* kFile = "scenes/GameShipListScene.ccbi";
constexpr const char* kRowFile = "scenes/UIListShipListNode.ccbi";
constexpr float kRowHeight = 80;
constexpr int kPopupBuySlot = 1;
// States start at 1 because updateList stores 0 in rowStates_ for a freshly filled row. 0 equals
// no state, so the next placement pass sees a change and starts the sequence.
constexpr int kRowWait = 1, kRowArrived = 2, kRowSail = 3, kRowUpgrade = 4;

// Paths are child tags counted from the root, the form ships::At takes: 0/2/0/10/11 is the arrow
// updateMarkers turns inside marker 10. A node moved in the layout must be changed here and where
// it is looked up.
const engine::LayoutContractRegistration kContract({
    .file = kFile,
    .owner = "GameShipListScene",
    .rootClass = "GameShipListScene",
    .nodes = {{"0/0", "scroll"},    {"0/1", "any"},       {"0/1/-1/1", "any"}, {"0/1/-1/100/2", "text"},
              {"0/1/4/1", "any"},   {"0/1/4/100/2", "text"}, {"0/2", "any"},   {"0/2/0/10/11", "any"},
              {"0/2/0/14/11", "any"}, {"1", "any"},       {"3/1", "any"},      {"0/50", "any"}},
    .callbacks = {"press_Back", "press_ShipShop", "press_Shop", "press_Tab", "press_TitleTab"},
    .sequences = {"default", "next", "close"},
});

const engine::LayoutContractRegistration kRowContract({
    .file = kRowFile,
    .owner = "GameShipListScene",
    .rootClass = "UIListNode",
    .nodes = {{"0/10", "text"}, {"0/11", "text"}, {"0/13", "text"}, {"0/20", "sprite"},
              {"0/21", "sprite"}, {"0/4/0", "any"}, {"0/4/4", "any"}, {"0/12/0", "text"},
              {"0/12/1", "text"}, {"0/12/2", "any"}, {"0/15", "any"}, {"0/3/0", "text"},
              {"9/0", "text"}, {"9/1", "text"}},
    .callbacks = {"press_SelectRow", "press_SelectShipInfo", "press_Add_ShipSlot"},
    .sequences = {"wait", "arrived", "sail", "upgrade", "add slot", "none"},
});

engine::Color3B SizeColor(int size) {
  const MColor3B c = SizeLevelTextColor(size);
  return engine::Color3B(c.r, c.g, c.b);
}

// Length is in bytes, not characters. A Korean name of 39 syllables at 3 bytes each in UTF-8 is
// 117 and fits; 40 syllables make 120 and do not. Null and empty names fail too.
bool NameFits(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  return n >= 1 && n <= 119;
}

// Climbs from the tapped node itself towards the root and stops at the first UIListNode; gives
// null when the sender is not inside a row.
UIListNode* RowOf(Node* sender) {
  for (Node* n = sender; n; n = n->getParent())
    if (auto* row = dynamic_cast<UIListNode*>(n)) return row;
  return nullptr;
}

// Row state of a ship as the list shows it.
int RowState(const _SHIPDATA* s) {
  // The order of the tests decides when several hold. Port 0 with start 3 and finish 7 is a ship
  // at sea, whatever its other fields say.
  if (s->portId == 0 && (s->startPortId > 0 || s->finishPortId > 0)) return kRowSail;
  // Tested before the upgrade, so a ship that has arrived and is also being upgraded shows as
  // arrived.
  if (s->arrivalPortId != 0 && s->arrivalPortId == s->finishPortId) return kRowArrived;
  if (IsUpgradeShip(s)) return kRowUpgrade;
  return kRowWait;
}

}  // namespace

RefPtr<GameShipListScene> GameShipListScene::create() {
  RefPtr<GameShipListScene> s(new GameShipListScene());
  return s->init() ? s : nullptr;
}

GameShipListScene* GameShipListScene::sharedScene() { return g_shared; }

GameShipListScene::~GameShipListScene() {
  // A newer screen may have taken over g_shared before this one is destroyed, so only the screen's
  // own entry is cleared.
  if (g_shared == this) g_shared = nullptr;
}

RefPtr<engine::Scene> GameShipListScene::scene() {
  engine::LayoutReader reader;
  reader.addLoader("GameShipListScene", engine::LayoutLoaderFor<GameShipListScene>::loader());
  reader.addLoader("UIListNode", UIListNodeLoader::loader());
  RefPtr<GameShipListScene> screen = engine::refCast<GameShipListScene>(reader.load(kFile));
  RefPtr<engine::Scene> scene = engine::Scene::create();
  // If the layout cannot be loaded or has another root class, the caller still gets a scene, only
  // without children.
  if (screen) scene->addChild(screen);
  return scene;
}

void GameShipListScene::open() { engine::Director::instance().pushScene(scene()); }

bool GameShipListScene::init() {
  if (!GameScene::init()) return false;
  g_shared = this;
  sortType_ = GetSortShipType();
  // Turns a member function into a named layout callback. The lambda captures this, so a binding
  // must not be used after the screen is gone.
  auto bind = [this](const char* name, void (GameShipListScene::*fn)(Node*, int)) {
    bindLayoutCallback(name, [this, fn](Node* s, int e) { (this->*fn)(s, e); });
  };
  bind("press_ShipShop", &GameShipListScene::press_ShipShop);
  bind("press_Shop", &GameShipListScene::press_Shop);
  bind("press_Tab", &GameShipListScene::press_Tab);
  bind("press_TitleTab", &GameShipListScene::press_TitleTab);
  bind("press_SelectShip", &GameShipListScene::press_SelectShip);
  bind("press_SelectRow", &GameShipListScene::press_SelectRow);
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "shipListUpdate");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "shipListSec");
  return true;
}

engine::ScrollView* GameShipListScene::list() {
  return dynamic_cast<engine::ScrollView*>(ships::At(this, "0/0"));
}

void GameShipListScene::onEnter() {
  GameScene::onEnter();
  M_Analytics_screen("Ship list");
  UpdateResourceUI(ships::At(this, "1"), true);
  // Coming back from a screen pushed above. The rows are still there, so only the scroll position
  // is restored, unless a count has changed; then resetList also sends the list back to its start.
  if (entered_) {
    if (engine::ScrollView* view = list()) view->setContentOffset(savedOffset_);
    // Something may have been bought or sold on the screens above.
    if (GetShipSlotCount() != slotCount_ || GetMyShipCount() != shipCount_) resetList();
    runState("default");
    return;
  }
  entered_ = true;
  const float banner = getBannerHeight();
  // The shift is relative to the current position, so it may run only once; repeated on each
  // entry, the nodes would sink by the banner height every time.
  for (const char* path : {"0/2", "0/1"})
    if (Node* n = ships::At(this, path)) n->setPositionY(n->getPositionY() - banner);
  if (engine::ScrollView* view = list()) {
    view->setPositionY(view->getPositionY() - banner);
    // Empties the container of anything the layout placed there, so that it holds only rows
    // tracked in rows_.
    view->getContainer()->removeAllChildren();
    viewHeight_ = view->getViewSize().height;
    view->setViewSize(engine::Size(view->getViewSize().width, viewHeight_));
  }
  SetSortShipList(sortType_, true);
  resetList();
  updateList();
  setScrollBar(ships::At(this, "0/50"), viewHeight_);
  ships::Show(this, "3/1", IsShipSaleAll());
  M_AddSpriteFramesWithFile("textures/secretaryFace.plist");
  M_AddSpriteFramesWithFile("textures/ships_top.plist");
  runState("default");
}

void GameShipListScene::onExit() {
  ForgetResourceUI(ships::At(this, "1"));
  GameScene::onExit();
}

void GameShipListScene::resetList() {
  // Sorts first, since the count and the rows built afterwards are read from the sorted view.
  SetSortShipList(sortType_, true);
  shipCount_ = GetSortShipListCount();
  slotCount_ = GetShipSlotCount();
  rowsBuilt_ = 0;
  for (int c = 0; c < 5; ++c) categoryCounts_[c] = GetMyShipCountByCategory(c);
  for (Node* row : rows_) {
    // Detaches the listener before removal, so a sequence still running on the old row reports to
    // nobody.
    if (auto* manager = engine::LayoutAnimationManager::of(row)) manager->setListener(nullptr);
    row->removeFromParent();
  }
  // rows_ holds plain pointers that may dangle after removal, and rowStates_ runs parallel to it
  // by index, so both are emptied together.
  rows_.clear();
  rowStates_.clear();
  rebuild_ = true;
}

void GameShipListScene::updateList() {
  engine::ScrollView* view = list();
  if (!view) return;
  const bool all = categoryTab_ < 0;
  const int inCategory = all ? 0 : categoryCounts_[std::clamp(categoryTab_, 0, 4)];
  // With a category chosen, ships of other categories take no room. 10 slots, 6 ships and 2
  // matching give (10 + 2 - 6) * 80 + 180 = 660, against 980 for the whole list.
  const float rowsHigh = all ? float(slotCount_) * kRowHeight + 180
                             : float(slotCount_ + inCategory - shipCount_) * kRowHeight + 180;
  const float H = std::max(viewHeight_, rowsHigh);
  // While rebuild_ is set, each pass resizes the container and puts the scroll position back to
  // its start, so the list cannot be scrolled until the flag clears.
  if (rebuild_) {
    view->setContainerSize(engine::Size(view->getViewSize().width, H));
    view->setContentOffset(view->minContainerOffset());
  }
  // One row per call spreads the layout loading over several frames. 6 ships and 10 slots end at
  // 11 rows: the ten slots and one more for the slot offer.
  if (rowsBuilt_ <= shipCount_ || rowsBuilt_ <= slotCount_) {
    engine::LayoutReader reader;
    reader.addLoader("UIListNode", UIListNodeLoader::loader());
    reader.setOwner(this);
    if (RefPtr<Node> row = LoadListRow(reader, kRowFile, view)) {
      row->setPosition(engine::Vec2(ListRowCenterX(view), H - 50 - kRowHeight * float(rowsBuilt_)));
      // No ship has uid -1, so the loop below sees a mismatch and fills the new row in this same
      // call.
      row->setTag(-1);
      translateLabelAll(row.get());
      view->getContainer()->addChild(row);
      rows_.push_back(row.get());
      rowStates_.push_back(0);
    }
    // Counts attempts, not successes, so a row layout that fails to load is not tried again on
    // each update.
    ++rowsBuilt_;
  }

  const int maxSlots = GetShipSlotMaxCount();
  // Gives each row its role by index. With 6 ships, 10 slots and a higher maximum, rows 0 to 5 are
  // ships, 6 to 9 empty slots and 10 the slot offer.
  for (size_t i = 0; i < rows_.size(); ++i) {
    Node* row = rows_[i];
    const int index = int(i);
    if (_SHIPDATA* s = GetSortShipListByIndex(index, -1)) {
      // Rows are reused: after a new sort the ship at this index may differ, and the uid in the
      // tag shows it.
      if (rebuild_ || row->getTag() != s->uid) {
        fillShipRow(row, index);
        rowStates_[i] = 0;
      }
    } else if (index > slotCount_) {
      row->setVisible(false);
      // With tag -1 the placement pass below finds no ship for this row and leaves it hidden.
      row->setTag(-1);
    } else if (index == slotCount_ && slotCount_ < maxSlots) {
      if (rebuild_ || row->getTag() != kAddSlotTag) {
        M_RunAnimationCCBI(row, "add slot");
        row->setTag(kAddSlotTag);
        slotPrice_ = GetShipSlotAddCost();
        ships::SetText(row, "9/1", Format("%s (%d/%d)", GetLocalString("배 보관 슬롯 확장"), slotCount_, maxSlots));
        ships::SetText(row, "9/0", M_ItoCost(slotPrice_));
      }
    } else if (rebuild_ || row->getTag() != kEmptySlotTag) {
      M_RunAnimationCCBI(row, "none");
      row->setTag(kEmptySlotTag);
    }
  }
  // Kept up to date on each pass, so onEnter can restore the position after another screen covered
  // the list.
  savedOffset_ = view->getContentOffset();

  // Placement: shown rows close up from the top without gaps.
  for (Node* row : rows_) row->setVisible(false);
  // y moves down only for rows that are shown. With H = 980 the first sits at 930 and the next at
  // 850, so filtered rows leave no gap.
  float y = H - 50;
  placedRows_ = 0;
  const int32_t now = M_GetCurrentTimeSec();
  for (size_t i = 0; i < rows_.size(); ++i) {
    Node* row = rows_[i];
    const int tag = row->getTag();
    // Catches both special tags, as kAddSlotTag is the larger. This relies on ship uids staying
    // below 900000.
    if (tag >= kEmptySlotTag) {
      row->setPosition(engine::Vec2(ListRowCenterX(view), y));
      row->setVisible(true);
      y -= kRowHeight;
      ++placedRows_;
      continue;
    }
    _SHIPDATA* s = tag > 0 ? GetMyShip(tag) : nullptr;
    if (!s || (!all && GetShipCategoryID(s) != categoryTab_)) continue;
    row->setPosition(engine::Vec2(ListRowCenterX(view), y));
    row->setVisible(true);
    y -= kRowHeight;
    ++placedRows_;
    const int state = RowState(s);
    // Sequences start only on a change of state; run on each pass, they would restart 30 times a
    // second.
    const bool changed = rebuild_ || rowStates_[i] != state;
    rowStates_[i] = state;
    s->stateCache = state;
    switch (state) {
      case kRowArrived:
        if (changed) M_RunAnimationCCBI(row, "arrived");
        break;
      case kRowUpgrade:
        if (changed) M_RunAnimationCCBI(row, "upgrade");
        ships::SetText(row, "0/3/0", M_GetTimeString(GetShipUpgradeMaxSec(s)));
        break;
      case kRowWait:
        if (changed) {
          M_RunAnimationCCBI(row, "wait");
          // Replaces the route text that fillShipRow left if the ship was at sea when its row was
          // filled.
          if (const _PORTDB* port = ships::CataloguePort(s->portId)) {
            ships::SetText(row, "0/11", GetLocalString(port->name));
            ships::OutlineLabel(ships::LabelAt(row, "0/11"));
          }
        }
        break;
      default:
        if (changed) M_RunAnimationCCBI(row, "sail");
        // The countdown is rewritten on each pass. A start at 1000 with 300 seconds to sail leaves
        // 180 at time 1120; after the end it stays at 0 until the state changes.
        if (clSailingShipData* v = GetSailingShipData(0, s->uid))
          ships::SetText(row, "0/13", M_GetTimeString2(std::max(0, v->startTime + v->totalSeconds - now)));
        break;
    }
  }
  // Hides ship rows more than one row height outside the screen to save drawing. The scroll bar is
  // unaffected because placedRows_ is already counted, and the next pass shows the rows again
  // before testing.
  if (all) {
    const float top = engine::Director::instance().getVisibleSize().height;
    for (Node* row : rows_) {
      if (row->getTag() <= 0 || !row->isVisible()) continue;
      const float sy = row->convertToWorldSpace(engine::Vec2()).y;
      if (sy <= 0 - kRowHeight || sy >= top + kRowHeight) row->setVisible(false);
    }
  }
  // With 6 ships the flag holds until a seventh row exists, so all ship rows are built and filled
  // before normal updates begin.
  if (int(rows_.size()) > shipCount_) rebuild_ = false;
  updateScrollBar(view, placedRows_);
}

void GameShipListScene::fillShipRow(Node* row, int index) {
  _SHIPDATA* s = GetSortShipListByIndex(index, -1);
  if (!s) return;
  // A ship with no port and no route would have nothing to show, so its record is changed to lie
  // in the player's first port.
  if (s->portId < 1 && s->startPortId < 1 && s->finishPortId < 1) {
    s->portId = GetMyPortFirst();
    s->stateCache = kRowWait;
  }
  row->setTag(s->uid);
  const engine::Color3B color = SizeColor(s->sizeLevel);
  if (engine::Label* name = ships::LabelAt(row, "0/10")) {
    name->setString(GetLocalString(s->name));
    name->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    ships::OutlineLabel(name);
  }
  ships::SetFrame(ships::SpriteAt(row, "0/20"), s->image);
  const _EMPLOYEE* captain = clEmployeeManager::share()->getByWork(kWorkCaptain, s->uid);
  engine::Sprite* face = ships::SpriteAt(row, "0/21");
  // The empty face stands in both when the ship has no captain and when the captain's picture
  // cannot be set.
  if (!(captain && ships::SetFrame(face, Format("face_style_%d.png", captain->modelType))))
    ships::SetFrame(face, "face_slot.png");
  ships::ShowOnly(ships::At(row, "0/4"), GetShipCategoryID(s), kGoodsCategoryCount);
  ships::SetText(row, "0/12/0", M_ItoCost(s->voyageGold));
  const bool stars = s->voyageStar >= 1;
  ships::Show(row, "0/12/1", stars);
  ships::Show(row, "0/12/2", stars);
  if (stars) ships::SetText(row, "0/12/1", M_ItoCost(s->voyageStar));

  engine::Label* line = ships::LabelAt(row, "0/11");
  auto showPort = [&](int id) {
    const _PORTDB* port = ships::CataloguePort(id);
    if (!line || !port) return;
    line->setString(GetLocalString(port->name));
    const engine::Color3B c = SizeColor(port->size);
    line->setTextColor(engine::Color4B(c.r, c.g, c.b, 255));
  };
  if (s->portId != 0) {
    // A port id the catalogue does not know is replaced in the ship's record itself, not just in
    // the text.
    if (!ships::CataloguePort(s->portId)) s->portId = GetMyPortFirst();
    showPort(s->portId);
  } else {
    const _PORTDB* from = ships::CataloguePort(s->startPortId);
    const _PORTDB* to = ships::CataloguePort(s->finishPortId);
    clSailingShipData* voyage = GetSailingShipData(0, s->uid);
    if (from && to && voyage) {
      const char* a = GetLocalString(from->name);
      const char* b = GetLocalString(to->name);
      // If either name fails NameFits, the line keeps its former text.
      if (line && NameFits(a) && NameFits(b)) line->setString(std::string(a) + " >\n> " + b);
      M_RunAnimationCCBI(row, "sail");
      const int left = voyage->startTime + voyage->totalSeconds - M_GetCurrentTimeSec();
      ships::SetText(row, "0/13", M_GetTimeString2(std::max(0, left)));
    } else if (from && to) {
      // Known ports but no voyage: the ship is shown where it was going.
      s->portId = s->finishPortId;
      // portId is no longer 0, so RowState stops reporting the ship as sailing from the next check
      // on.
      showPort(s->portId);
    } else if (GetMyPortFirst() > 0) {
      // Last resort when an end of the route is not in the catalogue: the ship moves to the
      // player's first port, if there is one.
      s->portId = GetMyPortFirst();
      showPort(s->portId);
    }
  }
  ships::OutlineLabel(line);
}

void GameShipListScene::updateMarkers() {
  Node* markers = ships::At(this, "0/2/0");
  if (markers) {
    struct Marker {
      int tag, asc, desc;
    };
    // Each entry pairs a marker tag with its ascending and descending sort codes. The pairs must
    // match those in SortForTitleTab, or the arrow would not follow the sorting.
    static const Marker kMarkers[] = {{14, 2, 6}, {10, 5, 10}, {11, 1, 8}, {12, 3, 7}, {13, 4, 9}};
    for (const Marker& m : kMarkers) {
      Node* marker = markers->getChildByTag(m.tag);
      if (!marker) continue;
      marker->setVisible(sortType_ == m.asc || sortType_ == m.desc);
      if (Node* arrow = marker->getChildByTag(11)) arrow->setRotation(sortType_ == m.desc ? 180.0f : 0.0f);
    }
  }
  if (Node* tabs = ships::At(this, "0/1")) {
    for (const auto& child : tabs->getChildren()) {
      const int tag = child->getTag();
      // Tag -1 is the tab for all ships and shows the total; 0 to 4 index categoryCounts_, so
      // other tags must be kept out.
      if (tag < -1 || tag > 4) continue;
      ships::Show(child.get(), "1", tag == categoryTab_);
      ships::SetText(child.get(), "100/2", M_ItoA(tag < 0 ? shipCount_ : categoryCounts_[tag]));
    }
  }
}

void GameShipListScene::update(float) {
  UpdateResourceUI(ships::At(this, "1"), false);
  // Tested ahead of the pause check, so a changed fleet drops the old rows even while the scene is
  // paused. Rows are built again from the next unpaused update.
  if (GetMyShipCount() != shipCount_) {
    resetList();
    return;
  }
  if (isScenePaused()) return;
  updateList();
  if (!isState("close")) clPopupManager::share()->updatePopup(this);
  updateMarkers();
}

void GameShipListScene::timerSec(float) {
  AddPlaySeconds();
  PlayBGM();
}

// A second tap on the same title reverses the order: from 1, tag 1 gives 8, and from 8 it gives 1
// again. Tags outside 1 to 5 are taken as the sort code itself, and negative ones keep the current
// code.
int GameShipListScene::SortForTitleTab(int tag, int current) {
  switch (tag) {
    case 1: return current == 1 ? 8 : 1;
    case 2: return current == 2 ? 6 : 2;
    case 3: return current == 3 ? 7 : 3;
    case 4: return current == 4 ? 9 : 4;
    case 5: return current == 5 ? 10 : 5;
    default: return tag >= 0 ? tag : current;
  }
}

void GameShipListScene::press_TitleTab(Node* sender, int) {
  if (!isTouchEnabled() || !sender) return;
  M_PlayEffect("sound/effect/button");
  const int next = SortForTitleTab(sender->getTag(), sortType_);
  if (next == sortType_) return;
  sortType_ = next;
  SetSortShipList(sortType_, false);
  // The number of rows stays the same, so refilling those in place is enough and resetList is not
  // needed.
  rebuild_ = true;
}

void GameShipListScene::press_Tab(Node* sender, int) {
  if (!isTouchEnabled() || !sender || !sender->getParent()) return;
  M_PlayEffect("sound/effect/card");
  // The category is the tag of the tab that contains the button, not of the button. Clamping keeps
  // it a valid index into categoryCounts_, with -1 for all.
  categoryTab_ = std::clamp(sender->getParent()->getTag(), -1, 4);
  rebuild_ = true;
  if (engine::ScrollView* view = list()) view->setContentOffset(view->minContainerOffset());
  savedOffset_ = engine::Vec2();
}

void GameShipListScene::press_Back(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  engine::Director::instance().popScene();
}

void GameShipListScene::press_SelectShip(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  ships::ReplaceWithCurrentPortOrSea();
}

void GameShipListScene::press_ShipShop(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  engine::Director& director = engine::Director::instance();
  // The list is popped before the shop is pushed, so going back from the shop leads to the screen
  // beneath the list. An empty slot row instead pushes the shop on top of the list.
  director.popScene();
  director.pushScene(GameShipShopScene::scene(-1));
}

void GameShipListScene::press_Shop(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  ships::OpenShop(ships::kShopDefault);
}

void GameShipListScene::press_SelectRow(Node* sender, int) {
  // Taps are ignored once "next" is running, as a second one could change the chosen ship during
  // the exit.
  if (!isTouchEnabled() || isState("next")) return;
  if (UIListNode* row = RowOf(sender)) selectRow(row, false);
}

void GameShipListScene::selectRow(Node* row, bool onInfoButton) {
  if (!row) return;
  M_PlayEffect("sound/effect/button");
  const int tag = row->getTag();
  if (tag == kEmptySlotTag) {
    engine::Director::instance().pushScene(GameShipShopScene::scene(categoryTab_));
    return;
  }
  if (tag == kAddSlotTag) {
    press_Add_ShipSlot(row, 0);
    return;
  }
  _SHIPDATA* s = GetMyShip(tag);
  if (!s) return;
  if (onInfoButton) {
    engine::Director::instance().pushScene(GameShipInfoScene::scene(s, s->portId != 0));
    return;
  }
  // Stored before the sequence starts, so the choice is in place when
  // completedAnimationSequenceNamed leaves the list. For a ship at sea portRank becomes 0.
  rm.portRank = s->portId;
  rm.myShipID = s->uid;
  runState("next");
}

void GameShipListScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name != "next") return;
  engine::Director::instance().popScene();
  ships::ReplaceWithCurrentPortOrSea();
}

void GameShipListScene::press_Add_ShipSlot(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (GetShipSlotCount() >= GetShipSlotMaxCount()) return;
  // Read again just before asking, because doPopupOK charges this stored value.
  slotPrice_ = GetShipSlotAddCost();
  OpenPopupCost("배 보관 슬롯 확장", "배보관 슬롯 확장 설명", this, kPopupBuySlot, 0, slotPrice_);
}

void GameShipListScene::doPopupOK(int type) {
  if (type != kPopupBuySlot) return;
  // The limit is tested again on confirmation, since the count may have changed while the popup
  // was open.
  if (GetShipSlotCount() >= GetShipSlotMaxCount()) return;
  // Too little gold leads to the shop and ends the purchase: nothing is charged, and the player
  // has to ask for the slot again.
  if (GetGold() < slotPrice_) {
    ships::OpenShop(ships::kShopGold);
    return;
  }
  AddGold(-slotPrice_, "Buy Ship slot");
  M_PlayEffect("sound/effect/buy");
  AddShipSlotCount(1);
  OpenPopup("", "IAP_Success", nullptr, 0, -1);
  // update watches only the number of ships, so a new slot would go unnoticed without this call.
  // Saving comes last, with both the payment and the slot in place.
  resetList();
  CallSave(true);
}
