/*
 * Lays a list of port rows over another screen, or shows it in a scene of its own, and turns a tap
 * on an owned port into a change to that port's screen. The counts are read in init, and update
 * then adds one row per tick until all are built. Each row carries its port id as its tag;
 * touchList reads it back, onTouchesEnded stores it in rm.portRank and starts the "next" sequence,
 * and the end of that sequence opens the port. While the panel is up, popups are paused and the
 * screen below takes no touches; onExit undoes both.
 */
#include "screens/ports/my_port_list_scene.h"

#include <algorithm>
#include <cstdio>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_anim.h"
#include "engine/layout_contract.h"
#include "engine/scroll_view.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/online_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/ports/company_ui.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;

namespace {

// The paths, callbacks and sequences this code relies on in the panel's layout. Keep the list in
// step with the lookups below, such as "0/0" for the scroll view and "next" for leaving.
const engine::LayoutContractRegistration kPortListContract({
    .file = "scenes/GameMyPortListScene.ccbi",
    .owner = "GameMyPortListScene",
    .rootClass = "GameMyPortListScene",
    .nodes = {{"0/0", "scroll"}, {"0/1", "any"}, {"0/1/0", "label"}, {"2/50", "any"},
              {"2/0", "any"}, {"1/0/0/100", "label"}},
    .callbacks = {"press_Back", "press_Shop", "press_ShipList"},
    .sequences = {"next"},
});

const engine::LayoutContractRegistration kPortRowContract({
    .file = "scenes/UIListMyPortNode.ccbi",
    .owner = "GameMyPortListScene",
    .nodes = {{"0/1", "label"}, {"0/2", "label"}, {"0/3", "sprite"}, {"0/4", "label"},
              {"0/5", "sprite"}, {"0/10/10", "sprite"}},
    .sequences = {"ship", "port", "blank"},
});

}  // namespace

GameMyPortListScene::GameMyPortListScene() { isMainScene_ = false; }

engine::RefPtr<GameMyPortListScene> GameMyPortListScene::create() {
  engine::RefPtr<GameMyPortListScene> s(new GameMyPortListScene());
  return s->init() ? s : nullptr;
}

RefPtr<GameMyPortListScene> GameMyPortListScene::scene() {
  // The sheets are loaded first because the rows pick flags, icons and faces from the frame cache,
  // and SetFrameAt skips a frame it cannot find there.
  AddCompanySheets();
  return loadScreen<GameMyPortListScene>("scenes/GameMyPortListScene.ccbi", "GameMyPortListScene");
}

RefPtr<engine::Scene> GameMyPortListScene::standaloneScene() {
  RefPtr<GameMyPortListScene> panel = scene();
  if (!panel) return nullptr;
  panel->standalone_ = true;
  RefPtr<engine::Scene> s = engine::Scene::create();
  s->addChild(panel);
  return s;
}

bool GameMyPortListScene::init() {
  if (!GameScene::init()) return false;
  auto sound = [this](Node*, int) {
    if (isTouchEnabled()) M_PlayEffect("sound/effect/button");
  };
  bindLayoutCallback("press_Shop", sound);
  bindLayoutCallback("press_ShipList", sound);
  schedule([this](float dt) { update(dt); }, 1.0f / 30, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  owned_ = GetMyPortCount();
  // The larger count wins, so owned ports are listed even beyond the level's limit: 5 owned with a
  // limit of 3 gives 5 rows, and 3 owned with a limit of 5 gives 3 ports and 2 empty places.
  rows_ = std::max(GetMyPortMaxCount(), owned_);
  built_ = 0;
  enteredOnce_ = false;
  return true;
}

engine::ScrollView* GameMyPortListScene::listView() const {
  return engine::findLayoutNode<engine::ScrollView>(const_cast<GameMyPortListScene*>(this), "0/0");
}

void GameMyPortListScene::onEnter() {
  // Shown before the base entry reads its height, so the list moves below it.
  online::ShowBanner();
  GameScene::onEnter();
  M_Analytics_screen("My Port List");
  PausePopup();
  // Held so that onExit can give touches back to the same screen that loses them here.
  parentScreen_ = getParent();
  if (GameScene* below = GameScene::screenOf(getParent())) below->setTouchEnabledAll(false);
  setControlButtonEnabledAll(this, true);
  ShowResourceBar(getChildByTag(1), true);
  SetLabelAt(this, "0/1/0", FormatText("%d/%d", {GetMyPortCount(), GetMyPortMaxCount()}));

  rm.portListFlag1 = 0;
  // The explanation is shown only while the flag is 0, and the flag is set before the popup opens,
  // so entering again does not repeat it.
  if (rm.portListFlag2 == 0) {
    rm.portListFlag2 = 1;
    const std::string text = FormatText(
        GetLocalString("항구는 구매 후에 사용할 수 있습니다. 레벨에 따라서 구매 가능 항구 수가 늘어납니다.\n현재 보유한 항구는 %d개.\n보유 가능한 최대 항구 수는 %d개 입니다."),
        {owned_, GetMyPortMaxCount()});
    OpenPopup("항구", text.c_str(), nullptr, 0, -1);
  }
  engine::ScrollView* view = listView();
  // The header and view are moved relative to where they stand, so this must run only once; a
  // second entry would push them down by another banner height. With a box 400 high and a banner
  // of 50 the list gets 350, and it never gets less than one row.
  if (!enteredOnce_ && view) {
    enteredOnce_ = true;
    const float banner = getBannerHeight();
    if (Node* header = engine::findLayoutNode(this, "0/1")) header->setPositionY(header->getPositionY() - banner);
    view->setPositionY(view->getPositionY() - banner);
    const engine::Rect box = view->getBoundingBox();
    listHeight_ = std::max(kRowHeight, box.size.height - banner);
    view->setViewSize(engine::Size(view->getViewSize().width, listHeight_));
  }
  setScrollBar(getChildByTag(2), listHeight_);
  rowTouches_ = ListenToRows(this, listView());
}

void GameMyPortListScene::update(float) {
  // One row per tick spreads the layout loading over time instead of stalling the entry: at 30
  // ticks a second, 15 rows take about half a second.
  if (built_ < rows_) setList();
  updateScrollBar(listView(), owned_);
}

// Adds a fixed second per call, relying on the one-second schedule set in init and not on the
// measured time.
void GameMyPortListScene::timerSec(float) { AddPlaySeconds(1.0); }

void GameMyPortListScene::setList() {
  engine::ScrollView* view = listView();
  if (!view || built_ >= rows_) return;
  const float width = view->getViewSize().width;
  // With 10 rows and a 350 high view the container is 10 * 60 + 80 = 680 high. The offset becomes
  // 350 - 680 = -330, which shows the top, and the first row sits at 680 - 40 = 640 with the
  // others 60 apart below it. With few rows the container equals the view and the offset is 0.
  const float height = std::max(listHeight_, rows_ * kRowHeight + 80);
  if (built_ == 0) {
    removeList();
    view->setContainerSize(engine::Size(width, height));
    view->setContentOffset(engine::Vec2(0, listHeight_ - height));
  }
  RefPtr<Node> row = M_MakeCCBI("scenes/UIListMyPortNode.ccbi");
  if (!row) {
    // Counts the list as finished, or update would try the missing layout again on every tick.
    built_ = rows_;
    return;
  }
  row->setPosition(engine::Vec2(width * 0.5f, height - 40 - built_ * kRowHeight));
  row->setTag(-1);
  view->getContainer()->addChild(row);
  // Translation comes before filling, so it handles the layout's own texts and not the port data
  // written next.
  translateLabelAll(row.get());
  refreshListNode(row.get(), built_);
  ++built_;
}

void GameMyPortListScene::refreshListNode(Node* row, int n) {
  // Indexes from owned_ up are empty places. They, and ports without a database entry, get tag -1,
  // which the tap handler refuses.
  const _MYPORT* p = n < owned_ ? GetMyPortByIndex(n) : nullptr;
  const _PORTDB* db = p ? GetPortData(p->id) : nullptr;
  if (!p || !db) {
    row->setTag(-1);
    M_RunAnimationCCBI(row, "blank");
    return;
  }
  row->setTag(p->id);
  if (auto* name = engine::findLayoutNode<engine::Label>(row, "0/1")) {
    name->setString(GetLocalString(db->name));
    StyleNameLabel(name);
  }
  SetFrameAt(row, "0/5", std::string(db->flag) + ".png");
  const MColor3B c = SizeLevelTextColor(db->size);
  if (auto* cls = engine::findLayoutNode<engine::Label>(row, "0/4")) {
    cls->setString(GetPortSizeName(db));
    cls->setColor(engine::Color3B(c.r, c.g, c.b));
    StyleNameLabel(cls);
  }
  SetFrameAt(row, "0/3", GetPortIconName(db, false));
  const _EMPLOYEE* manager = clEmployeeManager::share()->getByWork(kWorkPort, p->id);
  // The slot picture stays when the port has no manager or the manager's face is not cached;
  // modelType 3 looks for "face_style_3.png".
  std::string face = "face_slot2.png";
  if (manager) {
    const std::string own = "face_style_" + std::to_string(manager->modelType) + ".png";
    if (IsFrameCached(own)) face = own;
  }
  SetFrameAt(row, "0/10/10", face);
  SetLabelAt(row, "0/2", M_ItoCost(p->score));
  M_RunAnimationCCBI(row, GetMyShipInPort(p->id) ? "ship" : "port");
}

void GameMyPortListScene::removeList() {
  engine::ScrollView* view = listView();
  if (!view || !view->getContainer()) return;
  // Listeners are cleared before the rows go, so a row's animation manager that outlives its row
  // has nobody left to call.
  for (const auto& row : view->getContainer()->getChildren())
    if (auto* manager = engine::LayoutAnimationManager::of(row.get())) manager->setListener(nullptr);
  view->getContainer()->removeAllChildren();
}

// Also gives touch feedback by shrinking the pressed row's child 0 to 0.99. The loop runs on after
// a hit so that the other rows return to full size. An empty row yields its tag of -1, so callers
// must test for a value above 0, not just for nonzero.
int GameMyPortListScene::touchList(engine::Vec2 point) {
  engine::ScrollView* view = listView();
  if (!view || !view->getContainer()) return 0;
  // Rows outside the visible window are not under the finger, wherever the container lies.
  const engine::Vec2 inView = view->convertToNodeSpace(point);
  const bool inside = engine::Rect(engine::Vec2(), view->getViewSize()).containsPoint(inView);
  Node* container = view->getContainer();
  const engine::Vec2 p = container->convertToNodeSpace(point);
  int hit = 0;
  for (const auto& row : container->getChildren()) {
    Node* v = row->getChildByTag(0);
    if (touchState().touchPhase == TOUCH_ENDED && v) v->setScale(1);
    if (inside && hit == 0 && row->getBoundingBox().containsPoint(p)) {
      if (touchState().touchPhase != TOUCH_ENDED && v) v->setScale(0.99f);
      hit = row->getTag();
    } else if (v) {
      v->setScale(1);
    }
  }
  return hit;
}

void GameMyPortListScene::onTouchesBegan(const std::vector<engine::Touch*>& touches,
                                         engine::Event* event) {
  if (isState("next")) return;
  // The base handler runs first because touchList works from touchState(), both for the position
  // and for the phase.
  GameScene::onTouchesBegan(touches, event);
  touchList(touchState().touchPos);
}

void GameMyPortListScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                         engine::Event* event) {
  if (isState("next")) return;
  GameScene::onTouchesMoved(touches, event);
  touchList(touchState().touchPos);
}

void GameMyPortListScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                         engine::Event* event) {
  if (isState("next")) return;
  GameScene::onTouchesEnded(touches, event);
  const int p = touchList(touchState().touchPos);
  // Drags that scroll the list and taps on empty rows end here without effect. Touches go off
  // before the sequence starts, so nothing else can be chosen while it plays.
  if (touchState().gesture == GESTURE_TAP && p > 0) {
    rm.portRank = p;
    setTouchEnabledAll(false);
    runState("next");
  }
}

void GameMyPortListScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name != "next") return;
  engine::Director& director = engine::Director::instance();
  // When standing alone, the panel's own scene is popped first, so the port screen replaces the
  // scene that pushed the panel instead of being stacked above it.
  if (standalone_) director.popScene();
  director.replaceScene(MakePortScene(rm.portRank));
}

void GameMyPortListScene::press_Back(Node*, int) {
  if (!isTouchEnabled()) return;
  M_PlayEffect("sound/effect/button");
  if (standalone_) {
    engine::Director::instance().popScene();
    return;
  }
  // The parent may hold the last reference, so this one keeps the object alive until the method
  // returns.
  RefPtr<GameMyPortListScene> keep(this);
  removeFromParent();
}

void GameMyPortListScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  // The key passes through the same touch check as the button, so it does nothing once a port has
  // been chosen.
  if (key == engine::KeyCode::Back) press_Back(this, 1);
  else GameScene::onKeyReleased(key, event);
}

void GameMyPortListScene::onExit() {
  StopListeningToRows(rowTouches_);
  removeList();
  // Uses the stored parent rather than getParent(), so the result does not depend on how far the
  // removal has got. The reference is dropped right after, so the panel does not keep that screen
  // alive.
  if (GameScene* below = GameScene::screenOf(parentScreen_.get())) below->setTouchEnabledAll(true);
  parentScreen_ = nullptr;
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
  ResumePopup();
  online::HideBanner();
}
