/*
 * Runs the screen of one port: a harbour picture that pans and zooms, the docked ship, trucks that
 * can carry gold, the port's labels and badges, and the panel that pays out a finished voyage.
 * scene() stores the port in rm.portRank and loads the layout; onEnter reads it back, picks the
 * harbour and the current ship, then fills the labels. From there a frame update drives the water,
 * the result and the popups, while a one-second timer drives the countdown, the badges and the
 * trucks. A ship whose arrivalPortId names this port triggers the result, which holds other popups
 * back until its income is collected. Leaving goes through a named sequence, and its completion
 * chooses the next scene from rm.
 */
#include "screens/port/port_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/layout_anim.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "engine/sprite_batch_node.h"
#include "engine/sprite_frame.h"
#include "fleet/cargo.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/bind_callbacks.h"
#include "screens/common/online_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/port_news.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/game_hooks.h"
#include "screens/common/screen_registry.h"
#include "screens/common/staff_badge.h"
#include "screens/common/toast.h"
#include "screens/community/community_hooks.h"
#include "screens/online/online_play.h"
#include "screens/ships/ui_list_node.h"
#include "staff/employee.h"
#include "world/humor.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// The talk panel laid over this screen, tagged as when pushed.
constexpr int kOverScreenTag = 10000;

// The port scene now entered. It is set in onEnter and cleared only by the scene it points to, so
// an older scene that exits late cannot wipe the pointer of a newer one.
GamePortScene* g_shared = nullptr;

// Each number in a path is a child tag, so "10/2/1" is child 1 of child 2 of child 10. The lookups
// below use the same strings, so a tag changed in the layout has to be changed here and in the
// code that reads it.
const engine::LayoutContractRegistration kPortContract({
    .file = "scenes/GamePortScene.ccbi",
    .owner = "GamePortScene",
    .rootClass = "GamePortScene",
    .nodes = {{"0", "node"},
              {"1/0/0/100", "label"},
              {"1/0/1/101", "label"},
              {"10/0", "label"},
              {"10/1", "label"},
              {"10/2", "any"},
              {"10/2/0/0", "sprite"},
              {"10/2/1", "label"},
              {"10/2/2/1", "any"},
              {"10/2/2/4", "any"},
              {"10/10", "any"},
              {"10/13/1", "any"},
              {"10/13/4", "any"},
              {"10/30", "sprite"},
              {"10/40/10", "sprite"},
              {"11/10", "any"},
              {"11/11", "any"},
              {"12/1", "any"},
              {"12/1/0/0", "node"},
              {"12/1/10", "label"},
              {"12/2", "any"},
              {"12/2/10/0", "label"},
              {"20/0/1", "any"},
              {"20/0/2", "any"},
              {"20/1/1", "any"},
              {"20/1/3", "any"},
              {"20/2/1", "any"},
              {"20/2/3", "any"},
              {"20/3/1", "any"},
              {"20/6/1", "any"}},
    .callbacks = {"press_WorldMap", "press_Load", "press_PortInfo",
                  "press_PortFace", "press_Employee", "press_Ship", "press_ShipList",
                  "press_ShipShop", "press_Shop", "press_Finance", "press_PortRank",
                  "press_Prev", "press_Next", "press_OpenGiftBox", "press_UI"},
    .sequences = {"default", "close", "next", "result"},
});

// setHarbour builds these file names from the size level, with lv0 as the fallback. All five share
// one shape: child 0 is the docked ship with its touch area 20 and upgrade mark 21, child 1 holds
// the trucks, child 2 the water tiles and child 3 the waves.
const engine::LayoutContractRegistration kHarbourContracts[] = {
    engine::LayoutContractRegistration({.file = "scenes/UIMapPort_lv0.ccbi",
                                        .owner = "GamePortScene",
                                        .nodes = {{"0", "node"}, {"0/20", "any"}, {"0/21", "any"},
                                                  {"1", "node"}, {"2", "node"}, {"3", "node"}}}),
    engine::LayoutContractRegistration({.file = "scenes/UIMapPort_lv1.ccbi",
                                        .owner = "GamePortScene",
                                        .nodes = {{"0", "node"}, {"0/20", "any"}, {"0/21", "any"},
                                                  {"1", "node"}, {"2", "node"}, {"3", "node"}}}),
    engine::LayoutContractRegistration({.file = "scenes/UIMapPort_lv2.ccbi",
                                        .owner = "GamePortScene",
                                        .nodes = {{"0", "node"}, {"0/20", "any"}, {"0/21", "any"},
                                                  {"1", "node"}, {"2", "node"}, {"3", "node"}}}),
    engine::LayoutContractRegistration({.file = "scenes/UIMapPort_lv3.ccbi",
                                        .owner = "GamePortScene",
                                        .nodes = {{"0", "node"}, {"0/20", "any"}, {"0/21", "any"},
                                                  {"1", "node"}, {"2", "node"}, {"3", "node"}}}),
    engine::LayoutContractRegistration({.file = "scenes/UIMapPort_lv4.ccbi",
                                        .owner = "GamePortScene",
                                        .nodes = {{"0", "node"}, {"0/20", "any"}, {"0/21", "any"},
                                                  {"1", "node"}, {"2", "node"}, {"3", "node"}}}),
};

// The root is a UIListNode, not this scene, so the panel's buttons reach the scene through the
// handlers that bindResultHandlers registers by name.
const engine::LayoutContractRegistration kResultContract({
    .file = "scenes/LayerResult.ccbi",
    .owner = "GamePortScene",
    .rootClass = "UIListNode",
    .nodes = {{"0/0/10", "label"},
              {"0/0/11", "label"},
              {"0/0/12", "label"},
              {"0/0/13", "label"},
              {"0/0/20", "label"},
              {"0/0/21", "label"},
              {"0/0/23", "label"},
              {"0/0/80", "any"},
              {"0/0/90", "any"},
              {"0/0/91", "any"},
              {"0/0/100", "any"},
              {"0/0/100/0", "any"},
              {"0/0/100/10", "any"},
              {"0/0/100/11", "any"},
              {"0/0/1000", "sprite"},
              {"0/0/2000", "sprite"}},
    .callbacks = {"press_ResultOK", "press_ResultAD", "press_ResultShare"},
    .sequences = {"result"},
});

// Base names of sprite frames: startTruck appends ".png" or "_back.png" and picks an index from 0
// to 4, so a change in the number of colours also needs new bounds there.
const char* const kTruckColours[] = {"truck_black", "truck_blue", "truck_green", "truck_orange",
                                     "truck_red"};

// The ship picture is 640 wide; its model's width value sets how big it stands at the quay.
constexpr float kShipPictureWidth = 640;
constexpr float kDockedShipScale = 1.5f;
constexpr int kDockedPictureTag = 100;

void setLabel(Node* root, const char* path, const std::string& text) {
  if (auto* l = engine::findLayoutNode<engine::Label>(root, path)) l->setString(text);
}

// A path that finds no node is passed over without a word, so a layout may lack a badge and the
// screen still works.
void showPath(Node* root, const char* path, bool visible) {
  if (Node* n = engine::findLayoutNode(root, path)) n->setVisible(visible);
}

void fillResourceBar(Node* bar) {
  if (!bar) return;
  setLabel(bar, "0/0/100", M_ItoCost(GetGold()));
  setLabel(bar, "0/1/101", M_ItoCost(GetCristal()));
  setLabel(bar, "0/2/102", std::to_string(rm.level));
  // A bound view writes last, so its easing shows.
  UpdateResourceUI(bar, false);
}

// May give null; the callers in this file test for it and then act as if nobody were employed.
clEmployeeManager* staff() { return clEmployeeManager::share(); }

}  // namespace

// The share of the next gift already earned, as a number of ring pieces rounded down. With 30 of
// 120 traded the ratio is 0.25, a quarter of kGiftRingPieces; 150 of 120 is clamped to the full
// ring. A zero or negative count or target gives an empty ring, which also keeps the division away
// from zero.
int GiftRingPieceCount(int tradeNow, int tradeNext) {
  if (tradeNext <= 0 || tradeNow <= 0) return 0;
  const double ratio = double(tradeNow) / double(tradeNext);
  return std::clamp(int(ratio * kGiftRingPieces), 0, kGiftRingPieces);
}

RefPtr<GamePortScene> GamePortScene::create() {
  RefPtr<GamePortScene> s(new GamePortScene());
  return s->init() ? s : nullptr;
}

// Lets go of held popups here too, in case the scene is destroyed while it still holds them; after
// a normal onExit the call does nothing.
GamePortScene::~GamePortScene() {
  if (g_shared == this) g_shared = nullptr;
  holdPopupsForResult(false);
}

// arrivalPortId marks a voyage that ended here and has not been shown yet. setResult sets it to 0,
// which turns this false and stops the same arrival from being shown twice.
bool GamePortScene::isResultDue() const {
  const _SHIPDATA* ship = GetCurrentMyShip();
  return ship && ship->arrivalPortId == portId_ && ship->portId == portId_;
}

// Called on many frames in a row, so the flag lets through only real changes. Each HoldPopups from
// this scene is thereby matched by one ReleasePopups.
void GamePortScene::holdPopupsForResult(bool hold) {
  if (hold == holdingPopups_) return;
  holdingPopups_ = hold;
  if (hold) HoldPopups();
  else ReleasePopups();
}

GamePortScene* GamePortScene::sharedScene() { return g_shared; }

RefPtr<engine::Scene> GamePortScene::scene(int port, bool) {
  // Has to be set before the scene is entered, because onEnter takes its port from rm.portRank.
  // The second argument is ignored. If the layout does not load, the caller gets an empty scene,
  // not null.
  rm.portRank = port;
  engine::LayoutReader reader;
  reader.addLoader("GamePortScene", engine::LayoutLoaderFor<GamePortScene>::loader());
  reader.addLoader("UIListNode", UIListNodeLoader::loader());
  RefPtr<Node> root = reader.load("scenes/GamePortScene.ccbi");
  RefPtr<engine::Scene> scene = engine::Scene::create();
  if (root) scene->addChild(root);
  return scene;
}

bool GamePortScene::init() {
  if (!GameScene::init()) return false;
  using S = GamePortScene;
  BindLayoutCallbacks(this, {{"press_WorldMap", &S::press_WorldMap},
                             {"press_Load", &S::press_Load},
                             {"press_PortInfo", &S::press_PortInfo},
                             {"press_PortFace", &S::press_PortFace},
                             {"press_Employee", &S::press_Employee},
                             {"press_Ship", &S::press_Ship},
                             {"press_ShipList", &S::press_ShipList},
                             {"press_ShipShop", &S::press_ShipShop},
                             {"press_Shop", &S::press_Shop},
                             {"press_Finance", &S::press_Finance},
                             {"press_PortRank", &S::press_PortRank},
                             {"press_WorldRank", &S::press_PortRank},
                             {"press_Prev", &S::press_Prev},
                             {"press_Next", &S::press_Next},
                             {"press_PortText", &S::press_PortText},
                             {"press_News", &S::press_News},
                             {"press_Talk", &S::press_Talk},
                             {"press_OpenGiftBox", &S::press_OpenGiftBox},
                             {"press_UI", &S::press_UI}});
  // Interval 0 means once per frame, which the water and the result need; the second timer ticks
  // once a second and counts play time, so its interval and the 1.0 it adds in timerSec belong
  // together.
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  resultMultiplier_ = 1.0f;
  // Starting from zero makes the first timer tick with a docked ship send a truck each way at
  // once, since the countdowns are lowered before they are tested.
  outCountdown_ = inCountdown_ = 0;
  outTrucks_ = inTrucks_ = 0;
  return true;
}

// Can run again when a screen pushed over this one closes. The part up to the firstEntry_ test is
// therefore repeated, to pick up a changed ship, manager or gold, while the part after it is done
// once per scene.
void GamePortScene::onEnter() {
  sys.simulationRunning = true;
  GameScene::onEnter();
  g_shared = this;
  // The flag, face, wave and truck pictures are looked up by frame name, so the sheets must be
  // loaded before setPortUI runs; a flag whose frame is not in the cache is hidden.
  for (const char* sheet : {"textures/truck.plist", "textures/seaobject.plist",
                            "textures/flags.plist", "textures/secretaryFace.plist",
                            "textures/worldmapUI.plist"})
    M_AddSpriteFramesWithFile(sheet);
  fillResourceBar(getChildByTag(1));
  online::ShowBanner();
  bindResultHandlers(true);

  // Everything below works on portId_, so it must be set before the harbour, ship and labels are
  // built.
  portId_ = rm.portRank;

  _MYPORT* my = GetMyPort(portId_);
  const _PORTDB* db = GetPortData(portId_);
  // The port table's size wins, then the player's own port record, then 1. The clamp to 1..4
  // matters because the level becomes part of a file name, a child tag and a label path.
  sizeLevel_ = db ? std::clamp(int(db->size), 1, 4) : (my ? std::clamp(int(my->size), 1, 4) : 1);
  setHarbour();

  // The current ship is the one docked here, or none.
  _SHIPDATA* current = GetCurrentMyShip();
  if (rm.myShipID != 0 && (!current || current->portId != portId_)) rm.myShipID = 0;
  if (rm.myShipID == 0)
    if (_SHIPDATA* docked = GetMyShipInPort(portId_)) rm.myShipID = docked->uid;
  // Comes after rm.myShipID is settled, because it shows the current ship. It must also run before
  // setResult, which clears the arrival marker that starts the sail-in movement.
  showShip();
  setPortUI();

  if (!firstEntry_) return;
  firstEntry_ = false;
  const bool canSell = IsShipSaleAll();
  showPath(this, "11/11", canSell);
  showPath(this, "20/3/1", canSell);
  refreshBadges();
  showPath(this, "11/10", false);
  refreshGiftUI();
  online_play::PortScreenOpened(portId_);
  const float top = scrHeight - online::BannerHeight() - 4;
  for (int tag : {10, 12})
    if (Node* n = getChildByTag(tag)) n->setPositionY(top);
  // The resource bar moves down with them, or the banner would hide the player's gold.
  if (Node* bar = getChildByTag(1)) bar->setPositionY(top - 26);
  StopLoopEffectAll();
  M_PlayEffect("sound/effect/Port05", true);
  M_PlayEffect("sound/effect/Port06", true);
  // A tutorial step showing now goes first; the frame update shows the result after it. Popups
  // wait from now on, or one would slip in between the step and the result.
  if (isResultDue()) {
    holdPopupsForResult(true);
    if (!IsTutorialStepRunning()) setResult();
  }
}

// Undoes what onEnter set up outside the scene: the shared pointer, the panel handlers, the popup
// hold and the resource bar's registration.
void GamePortScene::onExit() {
  if (g_shared == this) g_shared = nullptr;
  bindResultHandlers(false);
  holdPopupsForResult(false);
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

void GamePortScene::bindResultHandlers(bool bind) {
  if (!bind) {
    for (const char* name : {"press_ResultOK", "press_ResultShare", "press_ResultAD"})
      SetUIListNodeHandler(name, {});
    return;
  }
  // The lambdas keep a bare pointer to this scene and are stored under a name outside it, so
  // onExit has to replace them with empty ones before the scene can go away.
  SetUIListNodeHandler("press_ResultOK", [this](Node* s, int e) { press_ResultOK(s, e); });
  SetUIListNodeHandler("press_ResultShare", [this](Node* s, int e) { press_ResultShare(s, e); });
  SetUIListNodeHandler("press_ResultAD", [this](Node* s, int e) { press_ResultAD(s, e); });
}

// Both this and truckLayer are null until setHarbour has found or loaded a picture, so callers
// have to check.
Node* GamePortScene::dockedShip() const { return harbour_ ? harbour_->getChildByTag(0) : nullptr; }
Node* GamePortScene::truckLayer() const { return harbour_ ? harbour_->getChildByTag(1) : nullptr; }

// ---- the harbour ----

void GamePortScene::setHarbour() {
  Node* container = getChildByTag(0);
  if (!container) return;
  // The picture is tagged with its size level, so a second entry finds the one already loaded and
  // keeps the player's zoom.
  harbour_ = container->getChildByTag(sizeLevel_);
  if (!harbour_) {
    char file[64];
    std::snprintf(file, sizeof file, "scenes/UIMapPort_lv%d.ccbi", sizeLevel_);
    RefPtr<Node> picture;
    if (engine::FileUtils::instance().isFileExist(file)) picture = M_MakeCCBI(file);
    // A missing or unreadable picture for the level falls back to lv0. It is still tagged with
    // sizeLevel_, so the lookup above finds it next time.
    if (!picture) picture = M_MakeCCBI("scenes/UIMapPort_lv0.ccbi");
    if (!picture) return;
    picture->setPosition(Vec2(-180, -140));
    picture->setScale(0.7f);
    container->addChild(picture, -1, sizeLevel_);
    harbour_ = picture.get();
  }
  if (Node* water = harbour_->getChildByTag(2)) setWater(water);
  // Hidden until showShip has decided whether a ship stands here. Trucks and touches test this
  // visibility, so an empty quay has no traffic.
  if (Node* ship = dockedShip()) ship->setVisible(false);
}

// Fills the layer with 9 by 9 tiles set 512 apart, from -512 to 3584 both ways. Old tiles are
// dropped first because each entry calls this again. water_ keeps the tiles for updateWater, and
// if the texture fails to load the layer stays with what it has.
void GamePortScene::setWater(Node* layer) {
  water_.clear();
  layer->removeAllChildren();
  for (int ix = 0; ix < 9; ++ix)
    for (int iy = 0; iy < 9; ++iy) {
      RefPtr<engine::Sprite> tile = engine::Sprite::create("textures/water_tile.png");
      if (!tile) return;
      tile->setPosition(Vec2(-512.0f + 512.0f * float(ix), -512.0f + 512.0f * float(iy)));
      layer->addChild(tile);
      water_.push_back(tile);
    }
}

void GamePortScene::updateWater() {
  for (const auto& w : water_) {
    Vec2 p = w->getPosition();
    // The drift is a fixed step per frame, not scaled by time. A tile that reaches 3072 on the
    // right returns to -512 and one that sinks to -512 returns to 3072; that jump is 3584, seven
    // tiles of 512, so the pattern carries on.
    p.x += 0.5f;
    p.y -= 0.1f;
    if (p.x >= 3072) p.x = -512;
    if (p.y >= 3072) p.y = -512;
    if (p.y <= -512) p.y = 3072;
    w->setPosition(p);
  }
  // Counts 0 to 60 and starts over. A wave is tried when the count is 0, 20, 40 or 60, four times
  // in 61 frames.
  waveFrame_ = waveFrame_ >= 60 ? 0 : waveFrame_ + 1;
  if (waveFrame_ % 20 != 0 || !harbour_) return;
  Node* area = harbour_->getChildByTag(3);
  if (!area) return;
  char frame[32];
  std::snprintf(frame, sizeof frame, "seaobj_wave_%d.png", M_Rand(0, 3));
  RefPtr<engine::Sprite> wave = engine::Sprite::createWithSpriteFrameName(frame);
  if (!wave) return;
  // Waves only on the water, below the quay edge.
  const float x = float(M_Rand(0, 2600));
  // The quay edge runs as a slanted line over the picture. At x = 1000 it lies at 224, so y is
  // drawn between -200 and 224. At x = 0 it lies at -353, below the usual floor of -200, so y is
  // taken from the 200 units beneath the edge instead; this keeps the lower bound of the draw
  // below the upper one.
  const float quay = 0.577f * x - 353;
  const float y = quay <= -200 ? quay - float(M_Rand(0, 200)) : float(M_Rand(-200, int(quay)));
  wave->setPosition(Vec2(x, y));
  wave->setScale(1.5f / float(M_Rand(1, 4)));
  wave->setOpacity(0);
  // Fading in, holding and fading out take 0.6 + 1.2 + 0.6 = 2.4 seconds, the same as the move, so
  // the wave is invisible when it removes itself. Without that last step waves would pile up.
  wave->runAction(engine::Sequence::create(
      {engine::Spawn::create({engine::MoveBy::create(2.4f, Vec2(36, -7)),
                              engine::Sequence::create({engine::FadeTo::create(0.6f, 200),
                                                        engine::DelayTime::create(1.2f),
                                                        engine::FadeOut::create(0.6f)})}),
       engine::CallFuncN::create([](Node* n) { n->removeFromParent(); })}));
  area->addChild(wave);
}

void GamePortScene::showShip() {
  Node* node = dockedShip();
  if (!node) return;
  // The ship node outlives this call, so the picture from an earlier entry has to go before a new
  // one is added under the same tag.
  node->removeChildByTag(kDockedPictureTag);
  _SHIPDATA* ship = GetCurrentMyShip();
  // shipUid_ stands for the ship at this quay, 0 for none. press_Ship and the tap on the ship rely
  // on it, so a current ship that is at sea or in another port must not be stored.
  shipUid_ = ship && ship->portId == portId_ ? ship->uid : 0;
  if (!shipUid_) {
    node->setVisible(false);
    return;
  }
  node->setVisible(true);
  // The docked ship in the middle of the screen.
  if (harbour_ && harbour_->getParent()) {
    // Shifts the whole harbour by the gap between the ship and the screen centre: a ship at x 700
    // with the centre at 400 moves the picture by -300. The clamp afterwards may hold it back near
    // an edge, so the ship can end up off centre.
    const Vec2 onScreen = node->getParent()->convertToWorldSpace(node->getPosition());
    harbour_->setPosition(harbour_->getPosition() + (Vec2(scrCx, scrCy) - onScreen));
    clampHarbour();
  }
  SetMyShipNode(ship->uid, node, kDockedShipScale, true);
  const std::string file = std::string("textures/ships/") + ship->image;
  if (engine::FileUtils::instance().isFileExist(file)) {
    if (RefPtr<engine::Sprite> picture = engine::Sprite::create(file)) {
      const float width = ship->imageWidth > 0 ? float(ship->imageWidth) : kShipPictureWidth;
      // A model width of 320 gives 320 / 640 * 1.5 = 0.75; a width of 0 or less counts as 640 and
      // gives 1.5.
      picture->setScale(width / kShipPictureWidth * kDockedShipScale);
      node->addChild(picture, -1, kDockedPictureTag);
    }
  }
  if (Node* area = node->getChildByTag(20)) area->setVisible(true);
  showPath(node, "21", IsUpgradeShip(ship));
  // A ship that has just arrived is set 100 right and 60 up, then slides back in two seconds, so
  // it ends exactly where the layout put it. This reads the marker that setResult clears.
  if (ship->arrivalPortId == portId_) {
    node->setPosition(node->getPosition() + Vec2(100, 60));
    node->runAction(engine::MoveBy::create(2.0f, Vec2(-100, -60)));
    M_PlayEffect("sound/effect/ShipHorn");
  }
}

// Moves the harbour by the smallest step that closes a gap at a screen edge. A left edge at 30
// moves it by -30; a right edge at 780 on an 800 wide screen moves it by +20. The bounding box is
// in the parent's space, so the parent's origin is added before comparing. Panning, zooming and
// update all finish with this.
void GamePortScene::clampHarbour() {
  if (!harbour_) return;
  const engine::Rect box = harbour_->getBoundingBox();
  Vec2 p = harbour_->getPosition();
  const Vec2 origin = harbour_->getParent() ? harbour_->getParent()->convertToWorldSpace(Vec2()) : Vec2();
  // Keep the picture covering the screen.
  const float left = box.origin.x + origin.x, bottom = box.origin.y + origin.y;
  if (left > 0) p.x -= left;
  else if (left + box.size.width < scrWidth) p.x += scrWidth - (left + box.size.width);
  if (bottom > 0) p.y -= bottom;
  else if (bottom + box.size.height < scrHeight) p.y += scrHeight - (bottom + box.size.height);
  harbour_->setPosition(p);
}

// ---- labels and badges ----

void GamePortScene::setPortUI() {
  // The marks start hidden and are switched on by the tests that follow. The news mark 20/0/1 is
  // not among those: refreshBadges sets it on the first entry and timerSec each second.
  showPath(this, "10/10", false);
  showPath(this, "20/0/1", false);
  const _PORTDB* db = GetPortData(portId_);
  if (auto* name = engine::findLayoutNode<engine::Label>(this, "10/0")) {
    name->setString(db ? GetLocalString(db->name) : "");
    StyleOutlinedText(name);
  }
  if (auto* cls = engine::findLayoutNode<engine::Label>(this, "10/1")) {
    cls->setString(GetPortSizeName(sizeLevel_));
    const MColor3B c = SizeLevelTextColor(sizeLevel_);
    cls->setTextColor(engine::Color4B(c.r, c.g, c.b, 255));
    StyleOutlinedText(cls);
  }
  if (auto* flag = engine::findLayoutNode<engine::Sprite>(this, "10/30")) {
    const std::string frame = db ? std::string(db->flag) + ".png" : std::string();
    const bool known = !frame.empty() && engine::SpriteFrameCache::instance().hasSpriteFrame(frame);
    // Set only when the frame is loaded; for an unknown port or flag the sprite is hidden, so it
    // does not keep the layout's placeholder.
    if (known) flag->setSpriteFrame(frame);
    flag->setVisible(known);
  }
  showPath(this, "20/1/1", false);
  clEmployeeManager* s = staff();
  // An employee is found by kind of work and place: kind 5 goes with a port id, and kind 2, used
  // further down, with a ship's uid.
  const _EMPLOYEE* manager = s ? s->getByWork(5, portId_) : nullptr;
  if (auto* face = engine::findLayoutNode<engine::Sprite>(this, "10/40/10")) {
    char frame[64];
    std::snprintf(frame, sizeof frame, "face_style_%d.png", manager ? manager->modelType : 0);
    if (manager && engine::SpriteFrameCache::instance().hasSpriteFrame(frame))
      face->setSpriteFrame(frame);
    else if (!manager)
      face->setSpriteFrame("face_slot.png");
  }
  // Both marks appear only when the port has no manager and an idle employee could take the post,
  // so they point to something the player can do now.
  if (!manager && s && s->getIdleCount(5) > 0) {
    showPath(this, "10/10", true);
    showPath(this, "20/1/1", true);
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string path = "10/13/" + std::to_string(i);
    showPath(this, path.c_str(), i == sizeLevel_);
  }
  updatePortUI();
}

void GamePortScene::updatePortUI() {
  // Skipped while the player has the interface hidden; the next timer tick after it returns brings
  // the values up to date.
  if (!uiVisible_) return;
  showPath(this, "10/2", false);
  showPath(this, "20/1/3", false);
  const _MYPORT* my = GetMyPort(portId_);
  if (my && my->sizeUpgradeEnd > 0) {
    // sizeUpgradeEnd is the second at which the enlargement ends, and 0 means none is running. The
    // time left is held at 0 once that second has passed, until the record itself changes.
    showPath(this, "20/1/3", true);
    showPath(this, "10/2", true);
    const int left = std::max(0, my->sizeUpgradeEnd - M_GetCurrentTimeSec());
    setLabel(this, "10/2/1", M_GetTimeString(left));
    const int total = GetPortSizeUpgradeSec(my->db ? my->db->size : my->size);
    if (Node* bar = engine::findLayoutNode(this, "10/2/0/0"))
      bar->setScaleX(total > 0 ? std::clamp(float(total - left) / float(total), 0.0f, 1.0f) : 0);
    for (int i = 1; i <= 4; ++i) {
      const std::string path = "10/2/2/" + std::to_string(i);
      // Shows the size being built, not the present one: a port of size 2 shows picture 3.
      showPath(this, path.c_str(), i == my->size + 1);
    }
  }
  const _SHIPDATA* ship = GetCurrentMyShip();
  const bool upgradable = ship && ship->portId == portId_ && IsUpgradeShip(ship);
  showPath(this, "20/2/3", upgradable);
  if (Node* node = dockedShip()) showPath(node, "21", upgradable);
}

void GamePortScene::refreshBadges() {
  clEmployeeManager* s = staff();
  // The staff badge follows the world map's rule, all three parts of it.
  showPath(this, "20/6/1", StaffNeedsAttention());
  bool captain = false;
  if (const _SHIPDATA* ship = GetCurrentMyShip(); ship && ship->portId == portId_) {
    // The mark shows if the ship has no captain while an idle one exists, or if damage has reached
    // half the durability. The half is a whole-number division, so durability 101 gives 50. A
    // durability of 0 is left out, or an undamaged ship would pass the test with 0 >= 0.
    if (s && s->getIdleCount(2) > 0 && !s->getByWork(2, ship->uid)) captain = true;
    else if (ship->durability > 0 && ship->damage >= ship->durability / 2) captain = true;
  }
  showPath(this, "20/2/1", captain);
  showPath(this, "20/0/1", GetMyNewsInPort(portId_, 0) != nullptr);
  showPath(this, "20/0/2", IsVIPGoodsInPort(portId_));
}

void GamePortScene::refreshGiftUI() {
  const _MYPORT* my = GetMyPort(portId_);
  // A port without a record of the player's counts as no trade and no gifts, which gives an empty
  // ring and the text 0/0.
  const int tradeNow = my ? my->tradeNow : 0, tradeNext = my ? my->tradeNext : 0;
  const int gifts = my ? my->giftCount : 0;
  if (Node* ring = engine::findLayoutNode(this, "12/1/0/0")) {
    // The ring is rebuilt from nothing on each call, as it is refreshed again after a result and
    // after a gift is opened.
    ring->removeAllChildren();
    RefPtr<engine::SpriteBatchNode> batch =
        engine::SpriteBatchNode::create("textures/ui_circle_part.png");
    if (batch) {
      batch->setPosition(Vec2(40, 40));
      batch->setScale(0.65f);
      const int pieces = GiftRingPieceCount(tradeNow, tradeNext);
      for (int i = 0; i < pieces; ++i) {
        RefPtr<engine::Sprite> piece = engine::Sprite::createWithTexture(RefPtr<engine::Texture2D>(batch->getTexture()));
        if (!piece) break;
        // With the anchor in the corner, each piece turns about the batch's origin at (40, 40).
        // Piece i is turned by 3 * i degrees, so thirty pieces reach from 0 to 87.
        piece->setAnchorPoint(Vec2(0, 0));
        piece->setRotation(3.0f * float(i));
        batch->addChild(piece);
      }
      ring->addChild(batch);
    }
  }
  // The ring and the gift box share one place: the ring shows while no gift waits, the box as soon
  // as there is at least one.
  showPath(this, "12/1", gifts < 1);
  showPath(this, "12/2", gifts > 0);
  setLabel(this, "12/1/10", std::to_string(tradeNow) + "/" + std::to_string(tradeNext));
  setLabel(this, "12/2/10/0", std::to_string(gifts));
}

// Runs each frame, so it puts back groups 10, 11 and 20 if anything else changed their visibility.
// The resource bar and the gift group are not hidden by it.
void GamePortScene::updateMenuUI() {
  for (int tag : {10, 11, 20})
    if (Node* n = getChildByTag(tag)) n->setVisible(uiVisible_);
  if (uiVisible_) fillResourceBar(getChildByTag(1));
}

// ---- frame and second ----

void GamePortScene::update(float) {
  if (isScenePaused()) return;
  online::PostToken();
  if (!harbour_) return;
  updateWater();
  updateResult();
  // Catches a ship that docks while the screen is open, and a result that had to wait for a
  // tutorial step. The hold comes before the tutorial test so that no popup gets in while waiting.
  if (isResultDue() && !isResultShown()) {
    holdPopupsForResult(true);
    if (!IsTutorialStepRunning()) setResult();
  } else if (holdingPopups_ && !isResultShown()) {
    // However the panel went, the popups it held back may show now.
    holdPopupsForResult(false);
  }
  // Level, rank and grade windows wait until the result panel is gone and the screen is not
  // closing. The counter is not reset here, so the first two frames are skipped and after that the
  // checks run on each frame that gets here.
  if (!isState("close") && !isResultShown()) {
    if (++levelCheckTicks_ >= 3) {
      UpdateLevelUp(this);
      if (_MYPORT* my = GetMyPort(portId_); my && my->db)
        OpenRankUp(this, my->db->name, my->rank, my->announcedRank);
      OpenGradeUp(this);
    }
  }
  clampHarbour();
  updateMenuUI();
}

void GamePortScene::timerSec(float) {
  if (isScenePaused()) return;
  // One tick counts as one second of play; ticks while the scene is paused return above and add
  // nothing.
  AddPlaySeconds(1.0);
  PlayBGM();
  updatePortUI();
  UpdateMyPortAll(this);
  UpdateMyShipAll(this);
  showPath(this, "20/0/1", GetMyNewsInPort(portId_, 0) != nullptr);
  showPath(this, "20/0/2", IsVIPGoodsInPort(portId_));
  updateTrucks();
}

// ---- trucks ----

void GamePortScene::updateTrucks() {
  Node* ship = dockedShip();
  if (!ship || !ship->isVisible()) return;
  // Counts timer ticks, so a new truck leaves one to four seconds after the last, separately for
  // each direction.
  if (--outCountdown_ <= 0) {
    outCountdown_ = M_Rand(1, 4);
    startTruck(true);
  }
  if (--inCountdown_ <= 0) {
    inCountdown_ = M_Rand(1, 4);
    startTruck(false);
  }
}

// Puts one truck on the road and leaves it to drive and remove itself. Gives null if there is no
// truck layer or the frame is missing; updateTrucks does not use the result.
Node* GamePortScene::startTruck(bool outgoing) {
  Node* layer = truckLayer();
  if (!layer) return nullptr;
  const int counter = outgoing ? outTrucks_++ : inTrucks_++;
  // Alternate trucks of a direction take lane 0 and lane 16, which keeps two that start close
  // together apart.
  const float lane = float(counter % 2) * 16;
  char frame[48];
  std::snprintf(frame, sizeof frame, outgoing ? "%s.png" : "%s_back.png",
                kTruckColours[M_Rand(0, 4)]);
  RefPtr<engine::Sprite> truck = engine::Sprite::createWithSpriteFrameName(frame);
  if (!truck) return nullptr;
  truck->setScale(0.8f);
  const float r1 = float(M_Rand(0, 15));
  Vec2 from, by;
  if (outgoing) {
    // With lane 0 and no random offset an outgoing truck starts at (2159, 1046) and ends at (184,
    // -102), near where incoming ones start. An incoming truck drives the same slope the other
    // way.
    from = Vec2(2159 - r1 + lane, 1046 - float(M_Rand(0, 23)));
    by = Vec2(lane - 1975, -1148);
  } else {
    from = Vec2(138 - r1 + lane, float(M_Rand(0, 31)) - 120);
    by = Vec2(lane + 1975, 1148);
  }
  truck->setPosition(from);
  // Three in ten trucks carry gold.
  if (M_Rand(0, 99) <= 29) {
    // Tag 1 means there is gold to collect; touchCar pays only trucks with a tag above 0.
    truck->setTag(1);
    if (RefPtr<engine::Sprite> gold = engine::Sprite::createWithSpriteFrameName("seaobj_gold.png")) {
      gold->setPosition(Vec2(38, 36));
      gold->setScale(0.25f);
      truck->addChild(gold, 1, 1);
    }
  }
  truck->runAction(engine::Sequence::create(
      {engine::MoveBy::create(float(M_Rand(8, 11)), by),
       engine::CallFuncN::create([](Node* n) { n->removeFromParent(); })}));
  // The drawing order is 0 or 16 for outgoing trucks and 120 or 136 for incoming ones, so incoming
  // trucks are drawn over outgoing ones and lane 16 over lane 0.
  layer->addChild(truck, int(lane) + (outgoing ? 0 : 120));
  return truck.get();
}

bool GamePortScene::touchCar(Vec2 at) {
  Node* ship = dockedShip();
  Node* layer = truckLayer();
  if (!ship || !ship->isVisible() || !layer) return false;
  // The trucks' bounding boxes are in the layer's space, so the touch has to be converted or it
  // would miss once the harbour is moved or zoomed.
  const Vec2 local = layer->convertToNodeSpace(at);
  for (const auto& truck : layer->getChildren()) {
    if (truck->getTag() <= 0 || !truck->getBoundingBox().containsPoint(local)) continue;
    if (truck->getTag() == 2) {
      AddCristal(M_Rand(1, 2), "Port car");
    } else {
      int gold = M_Rand(10, 29);
      clEmployeeManager* s = staff();
      const float luck = s ? s->getSkillCategoryTotalArg(1, "행운") : 0;
      // Luck is a percentage added to the find and rounded down: 21 gold with 25 luck is 26.25, so
      // 26.
      if (luck != 0) gold = int(float(gold) * (1.0f + luck / 100.0f));
      AddGold(gold, "Port car");
    }
    M_PlayEffect("sound/effect/buy");
    // The truck drives on after paying, so the tag is changed to keep a second touch from paying
    // again.
    truck->setTag(-1);
    if (Node* gold = truck->getChildByTag(1)) gold->setVisible(false);
    fillResourceBar(getChildByTag(1));
    return true;
  }
  return false;
}

// ---- touches ----

void GamePortScene::onTouchesBegan(const std::vector<engine::Touch*>& touches,
                                   engine::Event* event) {
  // While a leaving sequence plays, all touch handlers stop here, so nothing new is collected or
  // opened on the way out.
  if (isState("next") || isState("close")) return;
  GameScene::onTouchesBegan(touches, event);
  if (!touches.empty()) touchCar(touches[0]->getLocation());
}

void GamePortScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                   engine::Event* event) {
  if (isState("next") || isState("close")) return;
  GameScene::onTouchesMoved(touches, event);
  if (!harbour_ || touches.empty() || isResultShown()) return;
  if (touches.size() >= 2) {
    const Vec2 p1 = touches[0]->getLocation(), p2 = touches[1]->getLocation();
    const Vec2 q1 = touches[0]->getPreviousLocation(), q2 = touches[1]->getPreviousLocation();
    const float was = q1.distance(q2);
    const Vec2 mid = (p1 + p2) * 0.5f, prevMid = (q1 + q2) * 0.5f;
    // Fingers that lay on one point a moment ago would mean a division by zero, so the zoom is
    // skipped and only the move below applies. Otherwise the scale follows the distance: from 100
    // to 150 apart turns 0.7 into 1.05, before the limits.
    if (was > 0) {
      const float old = harbour_->getScale();
      const float scale = std::clamp(old * p1.distance(p2) / was, kPortPinchMin, kPortPinchMax);
      if (std::isfinite(scale) && scale != old) {
        const Vec2 parentMid = harbour_->getParent()->convertToNodeSpace(prevMid);
        // The point of the picture under the fingers, at scale 1, so that it can stay put. With
        // the fingers at 300, the picture at 100 and scale 0.5 it is 400; at scale 1 the picture
        // must then stand at 300 - 400 = -100.
        const Vec2 inPicture = (parentMid - harbour_->getPosition()) / old;
        harbour_->setScale(scale);
        harbour_->setPosition(parentMid - inPicture * scale);
      }
    }
    // The fingers' midpoint may move as well as spread, so its movement is added after the zoom.
    harbour_->setPosition(harbour_->getPosition() + (mid - prevMid));
  } else {
    harbour_->setPosition(harbour_->getPosition() + touches[0]->getDelta());
  }
  clampHarbour();
}

void GamePortScene::onMouseScroll(engine::EventMouse* event) {
  if (!event || !harbour_ || isState("next") || isState("close") || isResultShown()) return;
  const float old = harbour_->getScale();
  const float scale = std::clamp(old + 0.05f * event->getScrollY(), kPortPinchMin, kPortPinchMax);
  if (scale == old) return;
  // The wheel zooms about the screen centre, using the same fixed-point sum as the pinch. At a
  // zoom limit the scale does not change and the return above ends it.
  const Vec2 centre = harbour_->getParent()->convertToNodeSpace(Vec2(scrCx, scrCy));
  const Vec2 inPicture = (centre - harbour_->getPosition()) / old;
  harbour_->setScale(scale);
  harbour_->setPosition(centre - inPicture * scale);
  clampHarbour();
}

void GamePortScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                   engine::Event* event) {
  if (isState("next") || isState("close")) return;
  GameScene::onTouchesEnded(touches, event);
  // Read after the base class has handled the touch, since its touch state supplies both the
  // position and the gesture. The tests then run in order of priority: a humor first, then the
  // port's flag, then the docked ship; anything but a tap stops before the flag.
  const Vec2 at = touchState().touchPos;
  if (TouchHumor(at.x, at.y)) return;
  if (touchState().gesture != GESTURE_TAP || isResultShown()) return;
  // The flag beside the port's name tells about the port, as its info button does.
  if (Node* flag = engine::findLayoutNode(this, "10/30"); flag && flag->isVisible() && flag->getParent() &&
      flag->getBoundingBox().containsPoint(flag->getParent()->convertToNodeSpace(at))) {
    // press_PortText does not test whether touches are enabled, so it is done here.
    if (isTouchEnabled()) press_PortText(this, 0);
    return;
  }
  Node* ship = dockedShip();
  Node* area = ship && ship->isVisible() ? ship->getChildByTag(20) : nullptr;
  if (!area || !shipUid_) return;
  if (area->getBoundingBox().containsPoint(ship->convertToNodeSpace(at)))
    openScreen("GameShipInfoScene", shipUid_, true);
}

// ---- the arrival result ----

void GamePortScene::setResult() {
  _SHIPDATA* ship = GetCurrentMyShip();
  // Both the frame update and onEnter can call this, so it does nothing without a fresh arrival or
  // while a panel is up.
  if (!ship || ship->arrivalPortId != portId_ || isResultShown()) return;
  // The marker goes first so the result shows once.
  ship->arrivalPortId = 0;
  // The ship is remembered by uid, because updateResult looks it up again later, when the current
  // ship may be another.
  resultShipUid_ = ship->uid;
  resultMultiplier_ = 1.0f;
  shared_ = false;
  resultGold_ = int(std::trunc(double(ship->voyageGold) * resultMultiplier_));
  resultStar_ = ship->voyageStar;

  // The port's own income is reported on arrival, before the panel is answered and without
  // doubling. The player's gold is not touched until press_ResultOK.
  if (ship->voyageGold != 0) {
    online_play::PostPortIncome(portId_, ship->voyageGold);
    AddMyPortProfitScore(portId_, ship->voyageGold);
  }

  RefPtr<Node> panel = M_MakeCCBI("scenes/LayerResult.ccbi", "UIListNode", UIListNodeLoader::loader());
  if (!panel) {
    // Without the panel the player still gets the voyage's income.
    press_ResultOK(nullptr, 0);
    return;
  }
  addChild(panel, 50, kPortResultTag);
  holdPopupsForResult(true);
  Node* body = engine::findLayoutNode(panel.get(), "0/0");
  auto set = [body](const char* path, const std::string& text) { setLabel(body, path, text); };
  set("10", M_ItoCost(resultGold_));
  set("20", M_ItoCost(ship->voyageStar));
  set("11", M_ItoCost(ship->collectedGold));
  set("21", M_ItoCost(ship->collectedStar));
  set("12", M_ItoCost(ship->voyageMiles));
  setResultTotals(body);
  // The rewarded video doubles the gold (none offline).
  const bool video = community::IsVideoReady();
  showPath(body, "100/0", video);
  showPath(body, "100/10", false);
  showPath(body, "100/11", !video);
  showPath(body, "80", false);
  clEmployeeManager* s = staff();
  const _EMPLOYEE* face = s ? s->getByWork(2, ship->uid) : nullptr;
  // The ship's captain presents the result; without one the employee found at work 1, place 1
  // stands in. If neither has a picture file the portrait is hidden.
  if (!face && s) face = s->getByWork(1, 1);
  if (auto* picture = engine::findLayoutNode<engine::Sprite>(body, "1000")) {
    char file[96];
    std::snprintf(file, sizeof file, "textures/secrytary/style_%d.png", face ? face->modelType : -1);
    if (face && face->modelType >= 0 && engine::FileUtils::instance().isFileExist(file))
      picture->setTexture(file);
    else
      picture->setVisible(false);
  }
  M_PlayEffect("sound/effect/knockknock");
  if (auto* picture = engine::findLayoutNode<engine::Sprite>(body, "2000")) {
    const std::string file = std::string("textures/ships/") + ship->image;
    if (engine::FileUtils::instance().isFileExist(file)) picture->setTexture(file);
    else picture->setVisible(false);
  }
  translateLabelAll(panel.get());
  // Two sequences with the same name: this one plays in the panel, and runState below puts the
  // port scene itself into its "result" state.
  M_RunAnimationCCBI(panel.get(), "result");
  runState("result");
}

// The totals count this result as well: its finance record is added when it is collected, and
// a panel that left it out read 0 on the first arrival.
void GamePortScene::setResultTotals(Node* body) {
  setLabel(body, "13", M_ItoCost(long(GetDataRecord_TotalIncomeCoin() + resultGold_)));
  setLabel(body, "23", M_ItoCost(long(GetDataRecord_TotalIncomeStar() + resultStar_)));
}

void GamePortScene::updateResult() {
  // The video of press_ResultAD earned its reward: the doubling below.
  if (videoWatching_ && community::IsRewardSuccess()) {
    // The success flag is used up as soon as it is seen, so one video doubles one result.
    community::SetRewardSuccess(false);
    videoWatching_ = false;
    rewardPending_ = true;
  }
  Node* panel = getChildByTag(kPortResultTag);
  // The reward stays pending until the panel is there to show it, then is spent before anything
  // else happens.
  if (!panel || !rewardPending_) return;
  rewardPending_ = false;
  const _SHIPDATA* ship = GetMyShip(resultShipUid_);
  resultMultiplier_ = 2.0f;
  // Doubles the voyage's own income, so 1250 becomes 2500. If the ship can no longer be found, the
  // amount on the panel is doubled instead; that is still the single amount, as press_ResultAD
  // starts a video only while the multiplier is 1.
  resultGold_ = int(std::trunc(double(ship ? ship->voyageGold : resultGold_) * resultMultiplier_));
  Node* body = engine::findLayoutNode(panel, "0/0");
  setLabel(body, "10", M_ItoCost(resultGold_));
  setResultTotals(body);
  showPath(body, "80", true);
  showPath(body, "90", resultGold_ > 0);
  showPath(body, "91", resultGold_ < 1);
  showPath(body, "100/0", false);
  showPath(body, "100/10", true);
  M_PlayEffect("sound/effect/buy_coins");
}

void GamePortScene::press_ResultOK(Node*, int) {
  M_PlayEffect("sound/effect/button");
  M_PlayEffect("sound/effect/buy_coins");
  char reason[48];
  std::snprintf(reason, sizeof reason, "Arrive Port (%d)", portId_);
  // The income is paid here, and any amount but zero goes through, so a voyage that ended in a
  // loss is charged too. Stars are added only when positive.
  if (resultGold_ != 0) AddGold(resultGold_, reason);
  if (resultStar_ > 0) AddCristal(resultStar_, reason);
  AddDataRecord(resultGold_, resultStar_, 0);
  // The arrival reported the all-time income before this result; the board takes it in now.
  if (resultGold_ != 0) online_play::PostWorldScore(GetDataRecord_TotalIncomeCoin(), rm.level);
  // Cleared after the payment and the record, so another call adds no more gold or stars. The save
  // comes after this and so holds the finished state.
  resultGold_ = 0;
  resultStar_ = 0;
  holdPopupsForResult(false);
  CallSave(true);
  fillResourceBar(getChildByTag(1));
  refreshGiftUI();
  runState("default");
}

void GamePortScene::press_ResultShare(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (shared_) return;
  if (!online::FbIsLogin()) {
    online::FbLogin();
    if (!online::FbIsLogin()) OpenToast("준비 중입니다.");
  }
}

void GamePortScene::press_ResultAD(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // One doubling per result, only for a positive income, and no second video while one is running.
  if (resultMultiplier_ != 1.0f || resultGold_ < 1 || videoWatching_) return;
  if (!community::IsVideoReady()) {
    OpenToast("준비 중입니다.");
    return;
  }
  M_PlayEffect("sound/effect/buy_coins");
  // Clears a success left from an earlier video, which updateResult would otherwise take as this
  // one's reward. It has to come before the video starts.
  community::SetRewardSuccess(false);
  videoWatching_ = true;
  community::ShowVideo(-1);
}

// ---- buttons ----

bool GamePortScene::buttonPressed() {
  // The click sounds even when the press is then refused. A handler that goes on only when this is
  // true does nothing while the screen is leaving or the result is up.
  M_PlayEffect("sound/effect/button");
  return isTouchEnabled() && !isState("close") && !isState("next") && !isResultShown();
}

void GamePortScene::openScreen(const char* className, int arg, bool push) {
  // Pushing keeps this scene underneath to return to; replacing ends it. Either way a screen that
  // cannot be opened gives a toast and the port stays.
  const bool opened = push ? PushScreen(className, arg) : ReplaceWithScreen(className, arg);
  if (!opened) OpenToast("준비 중입니다.");
}

void GamePortScene::leave(const char* state) {
  runState(state);
  // A layout without the sequence still leaves.
  auto* manager = engine::LayoutAnimationManager::of(this);
  // When the sequence did start, its completion is what makes the scene change. When it did not,
  // the completion is called directly, or the screen would stay in a leaving state with its
  // buttons dead.
  if (!manager || manager->runningSequenceName() != state) completedAnimationSequenceNamed(state);
}

void GamePortScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name == "close") {
    engine::Director::instance().replaceScene(MakeWorldScene(rm.portRank));
  } else if (name == "next") {
    // stepShip has already put the chosen ship and its port in rm. A port id above 0 opens that
    // port; 0 means the ship is under way, so its sailing screen opens, or the world map if that
    // fails.
    if (rm.portRank > 0) {
      engine::Director::instance().replaceScene(MakePortScene(rm.portRank));
    } else if (!ReplaceWithScreen("GameShipSailScene", rm.myShipID)) {
      engine::Director::instance().replaceScene(MakeWorldScene(0));
    }
  }
}

void GamePortScene::press_Back(Node*, int) {
  if (buttonPressed()) leave("close");
}
void GamePortScene::press_WorldMap(Node*, int) {
  if (buttonPressed()) leave("close");
}
void GamePortScene::press_Load(Node*, int) {
  if (buttonPressed()) openScreen("GameCargoScene", portId_, false);
}
void GamePortScene::press_PortInfo(Node*, int) {
  if (buttonPressed()) openScreen("GamePortInfoScene", portId_, false);
}
void GamePortScene::press_PortFace(Node*, int) {
  if (!buttonPressed()) return;
  clEmployeeManager* s = staff();
  const _EMPLOYEE* manager = s ? s->getByWork(5, portId_) : nullptr;
  if (manager) openScreen("GameEmployeeInfoScene", manager->uniqID, true);
  else openScreen("GameEmployeeChooseScene", 5 * 1000000 + portId_, true);
}
void GamePortScene::press_Employee(Node*, int) {
  if (buttonPressed()) openScreen("GameEmployeeScene", 0, true);
}
void GamePortScene::press_Ship(Node*, int) {
  if (!buttonPressed()) return;
  if (shipUid_) openScreen("GameShipInfoScene", shipUid_, true);
  else OpenPopup("", "항구에 정박된 배가 없습니다.", nullptr, 0, 0);
}
void GamePortScene::press_ShipList(Node*, int) {
  if (buttonPressed()) openScreen("GameShipListScene", 0, true);
}
void GamePortScene::press_ShipShop(Node*, int) {
  if (buttonPressed()) openScreen("GameShipShopScene", 0, true);
}
void GamePortScene::press_Shop(Node*, int) {
  if (buttonPressed()) openScreen("GameCommunityScene", 0, true);
}
void GamePortScene::press_Finance(Node*, int) {
  if (buttonPressed()) openScreen("GameFinanceScene", 0, true);
}
void GamePortScene::press_PortRank(Node*, int) {
  if (buttonPressed()) openScreen("GameRankScene", portId_, true);
}
void GamePortScene::press_Talk(Node*, int) {
  if (!buttonPressed()) return;
  // Laid over the running screen, which stays drawn beside it.
  if (!OpenOverScreen("GameTalkListScene", this, 0, kOverScreenTag)) OpenToast("준비 중입니다.");
}
void GamePortScene::press_News(Node*, int) {
  if (!buttonPressed()) return;
  OpenPortNews(this, portId_);
}
void GamePortScene::press_UI(Node*, int) {
  // Does not go through buttonPressed, so the interface can be shown or hidden even when the other
  // buttons are refused.
  M_PlayEffect("sound/effect/button");
  uiVisible_ = !uiVisible_;
  updateMenuUI();
}

void GamePortScene::stepShip(int direction) {
  if (!buttonPressed()) return;
  // The sorted list is refreshed under the current order before a neighbour is asked for, so the
  // step follows the fleet as it is now.
  SetSortShipList(GetSortShipType(), true);
  const _SHIPDATA* ship = direction < 0 ? GetSortShipListPrev() : GetSortShipListNext();
  if (!ship) return;
  // Both values must be set before leaving, because the completion of "next" reads them to pick
  // the scene. The save in between keeps the chosen ship as the current one.
  rm.myShipID = ship->uid;
  rm.portRank = ship->portId;
  CallSave(true);
  leave("next");
}
void GamePortScene::press_Prev(Node*, int) { stepShip(-1); }
void GamePortScene::press_Next(Node*, int) { stepShip(1); }

void GamePortScene::press_PortText(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (const _PORTDB* db = GetPortData(portId_)) OpenPopup(db->name, db->desc, nullptr, 0, 0);
}

void GamePortScene::press_OpenGiftBox(Node*, int) {
  if (!buttonPressed()) return;
  _MYPORT* my = GetMyPort(portId_);
  if (!my) return;
  // With no gift waiting, the button explains itself and shows the progress, such as 30/120.
  if (my->giftCount <= 0) {
    std::string line = GetLocalString("거래량");
    line += " ";
    line += M_ItoCost(my->tradeNow);
    line += "/";
    line += M_ItoCost(my->tradeNext);
    OpenPopupSubtitle("항구 선물",
                      "항구 거래량이 일정 수준이 넘으면 항구에서 감사의 선물을 드립니다.",
                      line.c_str());
    return;
  }
  OpenMyPortGift(this, my);
  // Opening the gift can change the count, so the box, the ring and their numbers are read again.
  refreshGiftUI();
}
