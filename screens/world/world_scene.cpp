/*
 * Runs the world map screen: it fills two side-by-side copies of the map with port pins and ship
 * markers, lets the player pan and zoom, and turns taps into actions. Zoom and position live in
 * globals, so they outlast a scene object, while ownership is cached per port for drawing. setMap
 * builds the pins once, update redraws by frame, and timerSec advances the economy each second and
 * then brings the markers in line with the voyages. Leaving for a port goes through rm.portRank,
 * which must be set before the "close" sequence ends.
 */
#include "screens/world/world_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_anim.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "fleet/cargo.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/bind_callbacks.h"
#include "screens/common/online_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/popup.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/common/staff_badge.h"
#include "screens/community/community_scene.h"
#include "screens/community/rank_scene.h"
#include "screens/common/toast.h"
#include "screens/map/map_names.h"
#include "screens/map/map_view.h"
#include "screens/online/online_play.h"
#include "screens/world/world_port_node.h"
#include "screens/world/world_ship_marker.h"
#include "staff/employee.h"
#include "world/humor.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/sail_path.h"
#include "world/world_port.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

// The port the map opens on: setMap centres on its pin, and checkOpenPort offers to buy it if the
// company does not own it. init replaces zero or less with rm.portRank.
int __selectedWorldMapPort = 0;
// Position and scale of the map node as last saved by clampMap and zoomMap. onEnter puts them back
// when a new screen object is first shown.
Vec2 __worldMapPoint;
float __worldMapZoom = kWorldMapInitialZoom;
// Ownership by port id, written by refreshMap and read by updateMap and spaceNames. It is a cache:
// after a port changes hands, the pins keep the old visibility rule until refreshMap runs again.
bool __isWorldMapPortOpen[kPortSlots] = {};
// One-based number of the pick-up spot in use; 0 means none is chosen. Being a global, it keeps an
// uncollected pick-up at the same spot when the screen is built anew.
int __worldItemNode = 0;

// These globals outlive the scene objects, so without this reset a game begun in the same run
// would inherit the zoom, position and selected port of the one before.
void InitWorldMapState() {
  __selectedWorldMapPort = 0;
  __worldMapPoint = Vec2();
  __worldMapZoom = kWorldMapInitialZoom;
  std::fill(std::begin(__isWorldMapPortOpen), std::end(__isWorldMapPortOpen), false);
  __worldItemNode = 0;
}

namespace {

// The talk panel laid over this screen, tagged as when pushed.
constexpr int kOverScreenTag = 10000;

// The screen now entered, or null. onEnter sets it and onExit clears it, so it is null while a
// pushed screen covers the map.
GameWorldScene* g_shared = nullptr;

// Paths are child tags joined by slashes. Under the map node "0/0" the second copy of a layer has
// the tag of the first plus one: ports 0 and 1, ships 10 and 11, pick-up spots 100 and 101, tiles
// 1000 and 1001. The loops over copies in this file depend on that pairing.
const engine::LayoutContractRegistration kWorldContract({
    .file = "scenes/GameWorldScene.ccbi",
    .owner = "GameWorldScene",
    .rootClass = "GameWorldScene",
    .nodes = {{"0/0", "node"},
              {"0/0/0", "node"},
              {"0/0/1", "node"},
              {"0/0/10", "node"},
              {"0/0/11", "node"},
              {"0/0/100/0", "node"},
              {"0/0/101/0", "node"},
              {"0/0/1000/0", "node"},
              {"0/0/1001/0", "node"},
              {"1/0/0/100", "label"},
              {"1/0/1/101", "label"},
              {"1/0/2/102", "label"},
              {"2", "label"},
              {"10/0", "button"},
              {"10/0/10/0", "label"},
              {"10/1/1", "any"},
              {"10/3/1", "any"},
              {"10/4/1", "any"},
              {"10/5/0", "label"},
              {"10/5/1", "any"},
              {"11/10", "any"},
              {"11/11", "any"},
              {"11/99", "any"},
              {"13/40/10", "sprite"},
              {"13/11", "any"},
              {"90", "any"},
              {"900", "label"},
              {"901", "any"},
              {"902", "any"}},
    .callbacks = {"press_Back", "press_ShipList", "press_Shop", "press_Top", "press_Rank",
                  "press_Finance", "press_Employee", "press_Secretary", "press_Talk",
                  "press_Gift", "press_PortCountInfo", "press_Zoom_In", "press_Zoom_Out",
                  "press_UI"},
    .sequences = {"default", "close"},
});

// How the code uses the tags of a pin: 1 is the name, 2 the icon, 10 shows news, 11 VIP goods, 12
// and 13 a ranking event, and 20 a visited player's port, with the face placed in 20/10. Tag 0 is
// kept hidden.
const engine::LayoutContractRegistration kWorldPortContract({
    .file = "scenes/UIWorldPort2.ccbi",
    .owner = "GameWorldScene",
    .rootClass = "UIWorldPort",
    .nodes = {{"0", "any"},
              {"1", "label"},
              {"2", "sprite"},
              {"10", "any"},
              {"11", "any"},
              {"12", "any"},
              {"13", "any"},
              {"20", "any"},
              {"20/10", "node"}},
    .sequences = {"default", "start", "lock", "lock hard"},
});

// The three tap radii are distances on the screen, not on the map, so a target is equally easy to
// hit at each zoom.
constexpr float kTapShipRadius = 24;
constexpr float kTapPortRadius = 24;
constexpr float kTapPickupRadius = 48;
// Upper limit on the gold of one pick-up, applied both before and after the luck bonus.
constexpr int kPickupMaxGold = 50;
constexpr float kShipMarkerScreenScale = 2.0f;

// onEnter picks an entry with M_Rand(0, 2), so a change in the number of tracks needs a change
// there too.
const char* const kWorldMusic[] = {"sound/music/Atlantis", "sound/music/jazz_01_ost",
                                   "sound/music/jazz_02_ost"};

// A null node or one without a parent gives (0, 0), which is a real point on the screen, so
// callers should pass nodes that are attached.
Vec2 screenPosition(const Node* n) {
  if (!n || !n->getParent()) return Vec2();
  return n->getParent()->convertToWorldSpace(n->getPosition());
}

bool hasShipInPort(int port) { return GetMyShipInPort(port) != nullptr; }

// The staff badge: something a manager of staff would want to act on.
void setLabel(Node* root, const char* path, const std::string& text) {
  // A path that is absent or does not lead to a label is passed over silently, so a mistyped path
  // shows up only as a text that does not change.
  if (auto* l = engine::findLayoutNode<engine::Label>(root, path)) l->setString(text);
}

void showPath(Node* root, const char* path, bool visible) {
  if (Node* n = engine::findLayoutNode(root, path)) n->setVisible(visible);
}

}  // namespace

namespace {

// The bar shows the real values even where no view is bound to ease them.
void FillWorldResourceBar(Node* bar) {
  if (!bar) return;
  setLabel(bar, "0/0/100", M_ItoCost(GetGold()));
  setLabel(bar, "0/1/101", M_ItoCost(GetCristal()));
  setLabel(bar, "0/2/102", std::to_string(rm.level));
  // A bound view writes last, so its easing shows.
  UpdateResourceUI(bar, false);
}

// The shop button's badge: news, mail or a free video wait in the community panel.
constexpr int kCommunityBadgeTag = 12;

// Makes the badge on first use and finds it again by its tag afterwards, so the calls from
// refreshBadges and timerSec do not pile up sprites. If the frame is not loaded, the next call
// tries again.
void ShowCommunityBadge(Node* screen) {
  Node* panel = screen ? screen->getChildByTag(11) : nullptr;
  if (!panel) return;
  Node* badge = panel->getChildByTag(kCommunityBadgeTag);
  if (!badge) {
    RefPtr<engine::Sprite> mark = engine::Sprite::createWithSpriteFrameName("ui_badge_excl.png");
    if (!mark) return;
    mark->setPosition(Vec2(234, 86));
    panel->addChild(mark, 5, kCommunityBadgeTag);
    badge = mark.get();
  }
  badge->setVisible(GameCommunityScene::isNotice());
}

}  // namespace

RefPtr<GameWorldScene> GameWorldScene::create() {
  RefPtr<GameWorldScene> s(new GameWorldScene());
  return s->init() ? s : nullptr;
}

// The comparison matters when one map screen replaces another: if the newer one has already
// entered, the older one must not wipe its pointer.
GameWorldScene::~GameWorldScene() {
  if (g_shared == this) g_shared = nullptr;
}

GameWorldScene* GameWorldScene::sharedScene() { return g_shared; }

// The port has to be stored before the layout is loaded, because init reads it while the root is
// being created. If the layout cannot be loaded, the result is an empty scene rather than null.
RefPtr<engine::Scene> GameWorldScene::scene(int port) {
  __selectedWorldMapPort = port;
  engine::LayoutReader reader;
  reader.addLoader("GameWorldScene", engine::LayoutLoaderFor<GameWorldScene>::loader());
  RefPtr<Node> root = reader.load("scenes/GameWorldScene.ccbi");
  RefPtr<engine::Scene> scene = engine::Scene::create();
  if (root) scene->addChild(root);
  return scene;
}

bool GameWorldScene::init() {
  if (!GameScene::init()) return false;
  using S = GameWorldScene;
  BindLayoutCallbacks(this, {{"press_ShipList", &S::press_ShipList},
                             {"press_Shop", &S::press_Shop},
                             {"press_Top", &S::press_Top},
                             {"press_Rank", &S::press_Rank},
                             {"press_Finance", &S::press_Finance},
                             {"press_Employee", &S::press_Employee},
                             {"press_Secretary", &S::press_Secretary},
                             {"press_Talk", &S::press_Talk},
                             {"press_Gift", &S::press_Gift},
                             {"press_PortCountInfo", &S::press_PortCountInfo},
                             {"press_Zoom_In", &S::press_Zoom_In},
                             {"press_Zoom_Out", &S::press_Zoom_Out},
                             {"press_Edit", &S::press_Edit},
                             {"press_UI", &S::press_UI},
                             {"press_UI2", &S::press_UI2}});
  // An interval of 0 runs update on each frame; timerSec gets the slower work that need not follow
  // the frame rate.
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");

  // Without a current port, one of the company's own is drawn at random so that the map has a
  // place to open on. With no own port, rm.portRank is left as it is.
  if (rm.portRank <= 0 && GetMyPortCount() > 0) {
    const _MYPORT* p = GetMyPortByIndex(M_Rand(0, GetMyPortCount() - 1));
    if (p) rm.portRank = p->id;
  }
  if (__selectedWorldMapPort <= 0) __selectedWorldMapPort = rm.portRank;
  return true;
}

// The first entry builds the whole map. A later entry, after a pushed screen has closed, keeps the
// pins, zoom and position and refreshes only the texts, ships and port states, which may have
// changed meanwhile.
void GameWorldScene::onEnter() {
  sys.simulationRunning = true;
  GameScene::onEnter();
  g_shared = this;
  M_AddSpriteFramesWithFile("textures/ships_top.plist");
  M_AddSpriteFramesWithFile("textures/seaobject.plist");
  M_AddSpriteFramesWithFile("textures/secretaryFace.plist");
  M_AddSpriteFramesWithFile("textures/worldmapUI.plist");
  FillWorldResourceBar(getChildByTag(1));
  // The world editor is a designer's tool: registered only when the game runs with --editor.
  showPath(this, "12/14", IsScreenRegistered("GameWorldEditScene"));
  online::HideBanner();
  M_PlayBGM(kWorldMusic[M_Rand(0, 2)], true);
  online_play::WorldMapOpened();
  refreshBadges();

  if (firstEntry_) {
    firstEntry_ = false;
    if (Node* map = mapNode()) {
      // Pinching and the wheel have limits of their own, so the saved zoom can lie outside the
      // range of the buttons; it is brought into that range here.
      map->setScale(std::clamp(__worldMapZoom, kWorldMapButtonStep, kWorldMapButtonMax));
      map->setPosition(__worldMapPoint);
    }
    // Must follow the restored scale and position: setMap centres on the selected port using the
    // current scale. The restored position therefore lasts only if that port has no pin.
    setMap();
    for (const char* path : {"10/0", "90", "11/99", "11/10", "900", "901", "902"})
      showPath(this, path, false);
    showPath(this, "11/11", IsShipSaleAll());
    // Only asks for the check; checkOpenPort does it from update, once the screen is running.
    checkOpenPort_ = true;
    StopLoopEffectAll();
    M_PlayEffect("sound/effect/Port05", true);
    setShipAll();
    updateShip();
  } else {
    translateLabelAll(this);
    refreshShipAll();
    refreshMap();
  }
}

void GameWorldScene::onExit() {
  if (g_shared == this) g_shared = nullptr;
  online::ShowBanner();
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

Node* GameWorldScene::mapNode() const {
  return engine::findLayoutNode(const_cast<GameWorldScene*>(this), "0/0");
}

// Gives 0 when the layout has no map node, so a caller that divides by the zoom must guard against
// it, as updateShip does.
float GameWorldScene::zoom() const {
  Node* map = mapNode();
  return map ? map->getScale() : 0;
}

Vec2 GameWorldScene::screenPointOfMapPoint(Vec2 mapPoint) const {
  Node* map = mapNode();
  return map ? map->convertToWorldSpace(mapPoint) : Vec2();
}

Node* GameWorldScene::portNode(int copy, int port) const {
  Node* map = mapNode();
  Node* layer = map ? map->getChildByTag(copy == 0 ? 0 : 1) : nullptr;
  return layer ? layer->getChildByTag(port) : nullptr;
}

std::vector<WorldShipMarker*> GameWorldScene::shipMarkers() const {
  std::vector<WorldShipMarker*> out;
  Node* map = mapNode();
  if (!map) return out;
  for (int tag : {10, 11})
    if (Node* layer = map->getChildByTag(tag))
      for (const auto& c : layer->getChildren())
        if (auto* m = dynamic_cast<WorldShipMarker*>(c.get())) out.push_back(m);
  return out;
}

std::vector<Node*> GameWorldScene::pickups() const {
  std::vector<Node*> out;
  for (const auto& p : pickups_) out.push_back(p.get());
  return out;
}

// ---- building the map ----

void GameWorldScene::setMap() {
  // Builds the pins of both copies from the port table, centres on the selected port and then
  // refreshes states and visibility. The pins are removed first, so a repeated call does not
  // double them.
  Node* map = mapNode();
  if (!map) return;
  // The map tiles have no transparency: drawn without blending, and kept scaled while the map
  // stands still, a frame copies their pixels instead of resampling them.
  for (int tag : {1000, 1001}) {
    Node* tiles = engine::findLayoutNode(map, std::to_string(tag) + "/0");
    if (!tiles) continue;
    for (const auto& t : tiles->getChildren()) {
      auto* tile = dynamic_cast<engine::Sprite*>(t.get());
      if (!tile) continue;
      tile->setBlendMode(engine::BlendMode::Opaque);
      if (engine::Texture2D* tex = tile->getTexture()) tex->setKeepScaledCopies(true);
    }
  }
  std::fill(std::begin(__isWorldMapPortOpen), std::end(__isWorldMapPortOpen), false);
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    layer->removeAllChildren();
    const float w = layer->getContentSize().width, h = layer->getContentSize().height;
    for (int i = 0; i < GetPortDataCount(); ++i) {
      const _PORTDB* db = GetPortDataByIndex(i);
      // A port without a sail path gets no pin at all, so portNode returns null for it.
      if (!db || GetSailPathCount(db->id) <= 0) continue;
      RefPtr<Node> node = M_MakeCCBI("scenes/UIWorldPort2.ccbi", "UIWorldPort",
                                     engine::LayoutLoaderFor<UIWorldPort>::loader());
      if (!node) return;
      // The table position is an angle spread over the layer, with latitude counted down from the
      // top edge. On a layer 3600 by 1800, longitude 90 and latitude 45 give x = 3600 * 90 / 360 =
      // 900 and y = 1800 - 1800 * 45 / 180 = 1350.
      Vec2 at(w * float(db->longitude) / 360.0f, h - h * float(db->latitude) / 180.0f);
      const MPoint pos = GetWorldPortPos(db->id);
      // A position from GetWorldPortPos replaces the computed one; exactly (0, 0) counts as having
      // none.
      if (pos.x != 0 || pos.y != 0) at = Vec2(pos.x, pos.y);
      node->setPosition(at);
      // Ports further south are drawn over those behind them.
      layer->addChild(node, int(h - at.y), db->id);
      if (auto* icon = dynamic_cast<engine::Sprite*>(node->getChildByTag(2)))
        icon->setSpriteFrame(GetPortIconName(db, false));
      showPath(node.get(), "0", false);
      if (auto* name = engine::findLayoutNode<engine::Label>(node.get(), "1")) {
        name->setString(GetLocalString(db->name));
        StyleOutlinedText(name);
      }
      // The first copy alone decides the centre. Without this test the second copy would move the
      // map again to the same port in its own layer.
      if (copy == 0 && db->id == __selectedWorldMapPort) setMapCenter(at);
      for (const char* path : {"20", "12", "13"}) showPath(node.get(), path, false);
      // A ranking event runs on this port's board.
      const bool event = online_play::PortHasRankEvent(db->id);
      for (const char* path : {"12", "13"}) showPath(node.get(), path, event);
    }
  }
  // refreshMap has to come before updateMap: the ownership flags were cleared above, and updateMap
  // would otherwise hide the company's own ports at a low zoom.
  refreshMap();
  zoomMap();
  updateMap();
}

// Brings the pins, the port counter and the secretary's face up to the current game state. It does
// not decide which pins are drawn; that is left to updateMap.
void GameWorldScene::refreshMap() {
  setLabel(this, "2", GetLocalString("월드"));
  Node* map = mapNode();
  if (map) {
    for (int copy = 0; copy < 2; ++copy) {
      Node* layer = map->getChildByTag(copy);
      if (!layer) continue;
      for (const auto& child : layer->getChildren()) {
        auto* port = dynamic_cast<UIWorldPort*>(child.get());
        const int id = child->getTag();
        if (!port || id < 0 || id >= kPortSlots) continue;
        const bool owned = IsMyPort(id);
        __isWorldMapPortOpen[id] = owned;
        // An own port runs "start" when a ship lies in it and "default" when none does. A foreign
        // port runs "lock" if an opened sail path reaches it, so it can be bought, and "lock hard"
        // if not. touchPort tells the same cases apart.
        if (owned) port->runAnimation(hasShipInPort(id) ? "start" : "default");
        else port->runAnimation(GetOpendSailPathCount(id) > 0 ? "lock" : "lock hard");
        showPath(port, "0", false);
        showPath(port, "10", GetMyNewsInPort(id, 0) != nullptr);
        showPath(port, "11", IsVIPGoodsInPort(id));
      }
    }
  }
  setLabel(this, "10/5/0",
           std::to_string(GetMyPortCount()) + " / " + std::to_string(GetMyPortMaxCount()));
  // The mark stays until press_PortCountInfo sets the flag back to 0.
  showPath(this, "10/5/1", rm.portListFlag1 != 0);

  clEmployeeManager* staff = clEmployeeManager::share();
  const _EMPLOYEE* first = staff ? staff->getByWork(1, 1) : nullptr;
  if (auto* face = engine::findLayoutNode<engine::Sprite>(this, "13/40/10")) {
    char frame[64];
    std::snprintf(frame, sizeof frame, "face_style_%d.png", first ? first->modelType : 0);
    auto& frames = engine::SpriteFrameCache::instance();
    // If the secretary's own frame is not loaded, the face is left as it was; the empty slot
    // picture is used only when there is no secretary.
    if (first && frames.hasSpriteFrame(frame)) face->setSpriteFrame(frame);
    else if (!first) face->setSpriteFrame("face_slot2.png");
  }
  // Shown while fewer secretaries are employed than there are slots.
  showPath(this, "13/11", staff && staff->getCount(1) < staff->getSecretarySlot());
}

void GameWorldScene::refreshBadges() {
  showPath(this, "10/1/1", StaffNeedsAttention());
  ShowCommunityBadge(this);
  // The ranking client's world-rank flag; offline there is none.
  const bool rankBadge = online_play::WorldRankBadge();
  showPath(this, "10/3/1", rankBadge);
  showPath(this, "10/4/1", rankBadge);
}

// Changes nothing on the screen: it saves the present scale for the next screen object. Each
// change of scale has to be followed by it.
void GameWorldScene::zoomMap() {
  __worldMapZoom = zoom();
}

// Decides by frame what is drawn, in an order that matters: pins by zoom and ownership, then the
// placing of names, then names and pins against the interface. The first pass shows again what the
// last one hid a frame earlier, so a pin returns once it is panned out from under a button.
void GameWorldScene::updateMap() {
  Node* map = mapNode();
  if (!map) return;
  const float z = map->getScale();
  const engine::Rect screen(0, 0, scrWidth, scrHeight);
  for (int tag : {1000, 1001}) {
    Node* tiles = engine::findLayoutNode(map, std::to_string(tag) + "/0");
    if (!tiles) continue;
    for (const auto& t : tiles->getChildren()) {
      // The corners are taken to the screen and sorted, then tiles wholly outside it are hidden so
      // that they cost no drawing.
      const engine::Rect box = t->getBoundingBox();
      const Vec2 a = tiles->convertToWorldSpace(box.origin);
      const Vec2 b = tiles->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
      const engine::Rect onScreen(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                                  std::fabs(b.y - a.y));
      t->setVisible(onScreen.intersectsRect(screen));
    }
  }
  const float portScale = MapPortScale(z);
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      const int id = child->getTag();
      const bool owned = id > 0 && id < kPortSlots && __isWorldMapPortOpen[id];
      Node* visited = child->getChildByTag(20);
      // Below zoom 0.5 only own ports and those marked for the visited player remain, which keeps
      // a distant view from crowding. Ids outside the table count as not owned.
      child->setVisible(owned || z >= 0.5f || (visited && visited->isVisible()));
      child->setScale(portScale);
    }
  }
  // Placing names is needed only when the scale has changed, since panning moves pins and names
  // together. It belongs between the two loops: spaceNames skips hidden pins, and those hidden
  // merely by the interface must still be counted.
  if (z != namesZoom_) spaceNames();
  // The map stays under the interface: a port whose pin or name would show under a button,
  // the resource bar or the title is not drawn.
  const std::vector<engine::Rect> ui = interfaceBoxes();
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      Node* name = child->getChildByTag(1);
      // Names need more room than pins: at zoom 0.55 the pins of foreign ports show without names,
      // from 0.6 on also those names that found a place. The name is settled before the box below,
      // which includes it only when visible.
      if (name) name->setVisible(z >= 0.6f && nameShown(child->getTag()));
      if (!child->isVisible()) continue;
      engine::Rect box = MarkerChildBox(child.get(), 5);
      if (name && name->isVisible()) box = box.unionWithRect(MarkerChildBox(child.get(), 1));
      const Vec2 a = layer->convertToWorldSpace(box.origin);
      const Vec2 b = layer->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
      const engine::Rect onScreen(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
      if (std::any_of(ui.begin(), ui.end(), [&](const engine::Rect& r) { return r.intersectsRect(onScreen); }))
        child->setVisible(false);
    }
  }
}

namespace {

// Where a name may stand around its pin: below, right, left, above.
const std::vector<MapNameSpot>& WorldNameSpots() {
  // Each entry pairs an offset from the pin with the anchor of the text. Anchor (0, 0.5) makes the
  // name run to the right of its point and (1, 0.5) makes it end there, so long names grow away
  // from the pin.
  const Vec2 centre(0.5f, 0.5f);
  static const std::vector<MapNameSpot> spots = {
      {{Vec2(0, -20)}, {centre}},
      {{Vec2(34, 24)}, {Vec2(0, 0.5f)}},
      {{Vec2(-34, 24)}, {Vec2(1, 0.5f)}},
      {{Vec2(0, 128)}, {centre}},
  };
  return spots;
}

// The box of a node on the screen.
engine::Rect ScreenBox(Node* n) {
  const engine::Size size = n->getContentSize();
  const engine::AffineTransform t = n->getNodeToWorldTransform();
  return t.applyRect(engine::Rect(0, 0, size.width, size.height));
}

// Gathers the screen boxes of visible interface parts. A hidden node ends its branch, and a node
// that gives a box is not searched further. On a screen of 1000 by 600, a node of at least 900 by
// 300 is a container and is opened up, while a bar of 1000 by 80 counts as one box.
void CollectInterfaceBoxes(Node* n, int depth, std::vector<engine::Rect>* out) {
  if (!n || !n->isVisible()) return;
  const engine::Size size = n->getContentSize();
  // A node as large as the screen is a container: its parts count, not it.
  const bool container = size.width >= scrWidth * 0.9f && size.height >= scrHeight * 0.5f;
  if (size.width > 0 && size.height > 0 && !container) {
    out->push_back(ScreenBox(n));
    return;
  }
  // At the depth limit a container or a node without size adds nothing, so parts nested deeper do
  // not hide pins.
  if (depth <= 0) return;
  for (const auto& c : n->getChildren()) CollectInterfaceBoxes(c.get(), depth - 1, out);
}

}  // namespace

// Tag 0 is the map itself and would cover all pins; tags from 90 up, such as a panel laid over the
// screen, are left out too. Since hidden panels give no box, switching the interface off with
// press_UI brings the pins beneath it back.
std::vector<engine::Rect> GameWorldScene::interfaceBoxes() {
  std::vector<engine::Rect> boxes;
  // The resource bar, the title, the button panels and the secretary lie over the map.
  for (const auto& child : getChildren())
    if (child->getTag() != 0 && child->getTag() < 90) CollectInterfaceBoxes(child.get(), 3, &boxes);
  return boxes;
}

// Chooses which port names fit at the present zoom and where each stands. The work is done on the
// first copy, and the second takes over the result so that both look alike across the seam.
void GameWorldScene::spaceNames() {
  std::fill(std::begin(nameFits_), std::end(nameFits_), false);
  Node* map = mapNode();
  Node* layer = map ? map->getChildByTag(0) : nullptr;
  if (!layer) return;
  namesZoom_ = map->getScale();
  std::vector<MapName> names;
  std::vector<std::pair<int, engine::Rect>> pins;
  for (const auto& child : layer->getChildren()) {
    const int id = child->getTag();
    if (id <= 0 || id >= kPortSlots || !child->isVisible()) continue;
    // Each visible pin is listed as an obstacle, even one whose name label is missing.
    pins.push_back({id, MarkerChildBox(child.get(), 5)});
    MapName n;
    n.id = id;
    // The company's ports first, then the ports it can buy, each by harbour size.
    const _PORTDB* db = GetPortData(id);
    // An own port of size 3 gets 103, a reachable one of size 5 gets 55 and a locked one of size 5
    // gets 5. The groups stay apart as long as sizes are below 50.
    n.priority = (__isWorldMapPortOpen[id] ? 100 : GetOpendSailPathCount(id) > 0 ? 50 : 0) + (db ? db->size : 0);
    n.marker = child.get();
    n.labels = {child->getChildByTag(1)};
    if (n.labels[0]) names.push_back(n);
  }
  PlaceMapNames(names, WorldNameSpots(), pins);
  for (const MapName& n : names) {
    nameFits_[n.id] = n.placed;
    // A name that was not placed may have a negative spot; it is raised to 0 so that the index is
    // valid.
    if (Node* twin = portNode(1, n.id))
      PutNameOnSpot({twin->getChildByTag(1)}, WorldNameSpots()[size_t(std::max(0, n.spot))]);
  }
}

// ---- ships ----

void GameWorldScene::setShip(int kind, int id, int fromPort, const std::vector<int>& route) {
  // Puts one marker on each map copy where the start port has a pin; a voyage from a port without
  // one gets no marker. The id becomes the tag, and own ships (kind 0) lie above rivals.
  Node* map = mapNode();
  if (!map) return;
  for (int copy = 0; copy < 2; ++copy) {
    Node* ports = map->getChildByTag(copy);
    Node* ships = map->getChildByTag(10 + copy);
    if (!ports || !ships || !ports->getChildByTag(fromPort)) continue;
    RefPtr<WorldShipMarker> marker = WorldShipMarker::create(kind, id, fromPort, route);
    if (!marker) continue;
    // If no position along the route can be worked out, the ship waits at its start port.
    if (!marker->updatePosition()) marker->setPosition(ports->getChildByTag(fromPort)->getPosition());
    ships->addChild(marker, kind == 0 ? 2 : 1, id);
  }
  zoomMap();
}

// Adds markers without removing existing ones, so the ship layers must be empty; refreshShipAll
// clears them first.
void GameWorldScene::setShipAll() {
  M_AddSpriteFramesWithFile("textures/ships_top.plist");
  const int32_t now = M_GetCurrentTimeSec();
  for (int i = 0; i < GetMyShipCount(); ++i) {
    const _SHIPDATA* ship = GetMyShipByIndex(i);
    // An own ship at sea has port id 0; one lying in a port is shown by that port's "start"
    // sequence instead.
    if (!ship || ship->portId != 0) continue;
    const clSailingShipData* v = GetSailingShipData(kVoyageKindPlayer, ship->uid);
    // A voyage counts as running up to and including its last second: started at 1000 with 600
    // seconds, it is shown at 1600 and dropped at 1601. syncShips uses the same rule, so the two
    // do not disagree about a marker.
    if (!v || now - v->startTime > v->totalSeconds) continue;
    setShip(0, ship->uid, v->startPortId, std::vector<int>(v->ports.begin(), v->ports.end()));
  }
  for (int i = 0; i < GetSailingShipCount(kVoyageKindRival); ++i) {
    const clSailingShipData* v = GetSailingShipDataByIndex(kVoyageKindRival, i);
    if (!v || now - v->startTime > v->totalSeconds) continue;
    setShip(1, v->shipKey, v->startPortId, std::vector<int>(v->ports.begin(), v->ports.end()));
  }
}

// The voyage clock starts rivals and ends voyages while the map is open: markers follow.
void GameWorldScene::syncShips() {
  // Removes markers whose voyage is gone or over, then adds those that are missing. Markers of
  // running voyages are kept rather than rebuilt. The marker's kind is used to look up its voyage,
  // so both must share one numbering.
  const int32_t now = M_GetCurrentTimeSec();
  Node* map = mapNode();
  Node* layer = map ? map->getChildByTag(10) : nullptr;
  if (!layer) return;
  std::vector<WorldShipMarker*> gone;
  for (WorldShipMarker* m : shipMarkers()) {
    const clSailingShipData* v = GetSailingShipData(m->kind(), m->id());
    if (!v || now - v->startTime > v->totalSeconds) gone.push_back(m);
  }
  for (WorldShipMarker* m : gone) m->removeFromParent();
  // Looking in the first copy is enough, because setShip adds to both copies and the removal above
  // covers both.
  auto shown = [layer](int kind, int id) {
    for (const auto& c : layer->getChildren())
      if (auto* m = dynamic_cast<WorldShipMarker*>(c.get()); m && m->kind() == kind && m->id() == id)
        return true;
    return false;
  };
  for (const clSailingShipData* v : __sailingShipList) {
    if (!v || now - v->startTime > v->totalSeconds || shown(v->kind, v->shipKey)) continue;
    setShip(v->kind, v->shipKey, v->startPortId, std::vector<int>(v->ports.begin(), v->ports.end()));
  }
  // New markers still have their creation scale; this sizes them at once instead of leaving it to
  // the next frame.
  updateShip();
}

void GameWorldScene::refreshShipAll() {
  if (Node* map = mapNode())
    for (int tag : {10, 11})
      if (Node* layer = map->getChildByTag(tag)) layer->removeAllChildren();
  setShipAll();
  updateShip();
}

void GameWorldScene::updateShip() {
  // The size rule alone makes a ferry a few pixels long at the usual zoom; the markers keep
  // their size on screen instead, bigger ships still bigger.
  const float z = std::max(zoom(), 0.01f);
  for (WorldShipMarker* m : shipMarkers()) {
    const Vec2 p = screenPosition(m);
    // Judged by the marker's position alone, so a ship vanishes when its centre leaves the screen.
    // touchShip skips hidden markers.
    m->setVisible(p.x >= 0 && p.x <= scrWidth && p.y >= 0 && p.y <= scrHeight);
    // Dividing by the zoom cancels the scale of the map. At size 800 and zoom 0.5 the marker gets
    // 1 * 0.25 * 2 / 0.5 = 1, which the map shrinks to 0.5 on the screen; at zoom 1 it gets 0.5
    // and looks the same.
    m->setScale(float(m->sizeValue()) / 800.0f * 0.25f * kShipMarkerScreenScale / z);
  }
}

// ---- frame and second ----

void GameWorldScene::update(float) {
  // Set on each frame, so press_UI needs only to flip the flag, and another place that shows one
  // of these panels is overruled here.
  for (const char* path : {"10", "11", "13"}) showPath(this, path, uiVisible_);
  if (auto* diag = engine::findLayoutNode<engine::Label>(this, "900")) {
    diag->setVisible(diagnosticStep_ > 0);
    if (diagnosticStep_ > 0) diag->setString(std::to_string(diagnosticStep_));
  }
  online::PostToken();
  online_play::UpdateGiftClaim(this);
  // The steps below can be cut short for diagnosis: 0 stops here, and 1 to 5 stop after one
  // further step each. With -1 or 6 the whole chain runs. press_UI2 moves through these values,
  // and label 900 shows those above zero.
  if (diagnosticStep_ == 0) return;
  FillWorldResourceBar(getChildByTag(1));
  if (diagnosticStep_ == 1) return;
  UpdateLevelUp(this);
  if (diagnosticStep_ == 2) return;
  updateMap();
  if (diagnosticStep_ == 3) return;
  updateShip();
  if (diagnosticStep_ == 4) return;
  OpenGradeUp(this);
  if (diagnosticStep_ == 5) return;
  checkOpenPort();
}

// The tick ignores the real time passed and counts one second of play. syncShips comes last so
// that the markers are compared with the voyages as UpdateMyShipAll left them.
void GameWorldScene::timerSec(float) {
  ShowCommunityBadge(this);
  AddPlaySeconds(1.0);
  PlayBGM();
  UpdateMyPortAll(this);
  UpdatePortSizeLevelUp(this);
  updateMapSec();
  UpdateHumorSec(this);
  UpdateMyShipAll(this);
  syncShips();
}

// Refreshes what may change while the map stands open: gifts, badges, news and goods marks, the
// visited player's ports and, at the end, the gold pick-up.
void GameWorldScene::updateMapSec() {
  const int gifts = online_play::ServerGiftCount();
  showPath(this, "10/0", gifts > 0);
  if (gifts > 0) setLabel(this, "10/0/10/0", std::to_string(gifts));
  refreshBadges();
  online_play::AskPublicNameOnce();
  Node* map = mapNode();
  if (!map) return;
  showVisitedPlayer();
  for (int copy = 0; copy < 2; ++copy) {
    if (Node* layer = map->getChildByTag(copy))
      for (const auto& child : layer->getChildren()) {
        const int id = child->getTag();
        if (id <= 0 || id >= kPortSlots) continue;
        showPath(child.get(), "10", GetMyNewsInPort(id, 0) != nullptr);
        showPath(child.get(), "11", IsVIPGoodsInPort(id));
      }
  }

  // Nothing new is laid out while the waiting time set by touchPickup is still running or a
  // pick-up is on the map, so at most one spot is in use.
  if (rm.worldItemSec > 0 || !pickups_.empty()) return;
  Node* spots = engine::findLayoutNode(map, "100/0");
  if (!spots || spots->getChildrenCount() == 0) return;
  // A number still in range is kept. Otherwise, with 5 spots, M_Rand(0, 4) + 1 gives 1 to 5, and 0
  // stays free to mean none.
  if (__worldItemNode <= 0 || __worldItemNode > int(spots->getChildrenCount()))
    __worldItemNode = M_Rand(0, int(spots->getChildrenCount()) - 1) + 1;
  const _LEVELRECORD* level = GetLevelManager(rm.level);
  const int value = level ? level->worldItemAmount : 0;
  // The same spot number is used in both copies, so their spots must come in the same order for
  // the pick-up to look like one across the seam.
  for (const char* path : {"100/0", "101/0"}) {
    Node* container = engine::findLayoutNode(map, path);
    if (!container || __worldItemNode > int(container->getChildrenCount())) continue;
    Node* spot = container->getChildren()[size_t(__worldItemNode - 1)].get();
    RefPtr<engine::Sprite> item = engine::Sprite::createWithSpriteFrameName("seaobj_gold.png");
    if (!item) item = engine::Sprite::createWithSpriteFrameName("map_gold_spot.png");
    if (!item) continue;
    item->setScale(0.5f);
    item->setPosition(spot->getPosition());
    // The tag carries the gold value of the level, which touchPickup reads back; it does not
    // identify the node.
    item->setTag(value);
    item->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.6f, 0.58f), engine::ScaleTo::create(0.6f, 0.5f)})));
    container->addChild(item, 10);
    pickups_.push_back(item);
  }
}

// Marks the ports of the player being visited with that player's face. It runs each second, so a
// port recognised only later still gets its picture, while one that has it is skipped.
void GameWorldScene::showVisitedPlayer() {
  Node* map = mapNode();
  if (!map) return;
  const std::string visited = online_play::VisitedPlayer();
  const bool changed = visited != visitedShown_;
  visitedShown_ = visited;
  constexpr int kPictureTag = 1;
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      Node* marker = child->getChildByTag(20);
      Node* holder = marker ? marker->getChildByTag(10) : nullptr;
      if (!marker) continue;
      // For another player, or none, the old faces and marks go first; otherwise the ports of two
      // players would be mixed.
      if (changed) {
        if (holder) holder->removeChildByTag(kPictureTag);
        marker->setVisible(false);
      }
      if (visited.empty() || (holder && holder->getChildByTag(kPictureTag))) continue;
      if (!online_play::VisitedPlayerOwnsPort(child->getTag())) continue;
      marker->setVisible(true);
      if (!holder) continue;
      char frame[64];
      std::snprintf(frame, sizeof frame, "face_style_%d.png", std::max(online_play::VisitedPlayerModel(), 0));
      RefPtr<engine::Sprite> face = engine::Sprite::createWithSpriteFrameName(frame);
      if (!face) face = engine::Sprite::createWithSpriteFrameName("face_slot2.png");
      if (!face) continue;
      face->setScale(0.45f);
      face->setPosition(Vec2(60, 60));
      holder->addChild(face, 0, kPictureTag);
    }
  }
  // The marks also decide which pins show below zoom 0.5, so visibility is worked out again at
  // once.
  if (changed) updateMap();
}

// ---- navigation ----

void GameWorldScene::clampMap() {
  // Applies the pan limits and saves the result. It must follow each move or change of scale,
  // since the size of the map used here already includes the scale.
  Node* map = mapNode();
  if (!map) return;
  const Vec2 p = ClampMapPosition(map->getPosition(), map->getBoundingBox().size,
                                  engine::Size(scrWidth, scrHeight));
  map->setPosition(p);
  __worldMapPoint = p;
}

void GameWorldScene::setMapCenter(Vec2 mapPoint) {
  Node* map = mapNode();
  if (!map) return;
  CentreMapOn(map, mapPoint, Vec2(scrCx, scrCy));
  clampMap();
}

// Scales the map while keeping the given screen point in place as far as the limits allow. It
// rejects a scale that is zero, negative or not finite but sets no range; callers clamp to their
// own.
void GameWorldScene::setZoomAt(float scale, Vec2 screenPoint) {
  Node* map = mapNode();
  if (!map || !std::isfinite(scale) || scale <= 0) return;
  ZoomMapAbout(map, scale, screenPoint);
  zoomMap();
  clampMap();
}

void GameWorldScene::onTouchesBegan(const std::vector<engine::Touch*>& touches,
                                    engine::Event* event) {
  if (isState("next") || isState("close")) return;
  GameScene::onTouchesBegan(touches, event);
}

void GameWorldScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                    engine::Event* event) {
  if (isState("next") || isState("close")) return;
  GameScene::onTouchesMoved(touches, event);
  Node* map = mapNode();
  if (!map || touches.empty()) return;
  if (touches.size() >= 2) {
    const MapPinch pinch = ReadMapPinch(touches);
    const float old = map->getScale();
    const float scale = PinchedMapScale(old, pinch, kWorldMapPinchMin, kWorldMapPinchMax);
    // First scaled about the old midpoint, then moved by the midpoint's own shift. If the fingers'
    // midpoint goes from (100, 100) to (110, 100), the place that lay under the first point ends
    // under the second, unless the map reaches its limits.
    if (std::isfinite(scale) && scale != old) setZoomAt(scale, pinch.previousMid);
    map->setPosition(map->getPosition() + (pinch.mid - pinch.previousMid));
  } else {
    map->setPosition(map->getPosition() + touches[0]->getDelta());
  }
  clampMap();
}

void GameWorldScene::onMouseScroll(engine::EventMouse* event) {
  if (!event || isState("next") || isState("close")) return;
  const float amount = event->getScrollY();
  if (!wheelRule_.accept(amount)) return;
  // One unit of the wheel is 0.05 of scale: from zoom 0.6 an amount of 2 leads to 0.7. The change
  // is additive, so it feels stronger when zoomed out.
  const float scale = std::clamp(zoom() + 0.05f * amount, kWorldMapPinchMin, kWorldMapPinchMax);
  // About the pointer: the place under it stays under it.
  setZoomAt(scale, event->getLocation());
  clampMap();
}

// Starts a drag with the right or middle button; any other button is ignored here.
void GameWorldScene::onMouseDown(engine::EventMouse* event) {
  if (!event || isState("next") || isState("close")) return;
  const engine::MouseButton b = event->getMouseButton();
  if (b != engine::MouseButton::Right && b != engine::MouseButton::Middle) return;
  mouseDragging_ = true;
  mouseDragAt_ = event->getLocation();
}

void GameWorldScene::onMouseMove(engine::EventMouse* event) {
  if (!mouseDragging_ || !event) return;
  if (event->getMouseButton() == engine::MouseButton::None) {
    mouseDragging_ = false;  // released outside the window
    return;
  }
  Node* map = mapNode();
  if (!map || isState("next") || isState("close")) return;
  const Vec2 at = event->getLocation();
  // The move is measured from the last pointer position, not from the start of the drag, so what
  // clampMap held back at an edge is not made up later.
  map->setPosition(map->getPosition() + (at - mouseDragAt_));
  mouseDragAt_ = at;
  clampMap();
}

void GameWorldScene::onMouseUp(engine::EventMouse* event) {
  if (event && (event->getMouseButton() == engine::MouseButton::Right ||
                event->getMouseButton() == engine::MouseButton::Middle))
    mouseDragging_ = false;
}

// Handlers are tried from the topmost down, and the first to accept the tap ends the search, so a
// ship over a port wins. Humor is asked before the gesture test and so also sees drags; the rest
// need a single-finger tap.
void GameWorldScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                    engine::Event* event) {
  if (isState("next") || isState("close")) return;
  GameScene::onTouchesEnded(touches, event);
  const Vec2 at = touchState().touchPos;
  if (TouchHumor(at.x, at.y)) return;
  if (touchState().gesture != GESTURE_TAP || touches.size() != 1) return;
  if (touchTitle(at)) return;
  if (touchShip(at)) return;
  if (touchPickup(at)) return;
  touchPort(at);
}

bool GameWorldScene::touchTitle(Vec2 at) {
  // The title plate names where the map is: a tap brings the current port back to the middle.
  Node* title = engine::findLayoutNode(this, "2");
  if (!title || !title->isVisible() || !title->getParent()) return false;
  engine::Rect box = title->getBoundingBox();
  // The plate is easier to hit than it looks: 24 units are added left and right and 12 above and
  // below. A box of 100 by 30 at (200, 600) becomes 148 by 54 at (176, 588).
  box.origin = box.origin - Vec2(24, 12);
  box.size = engine::Size(box.size.width + 48, box.size.height + 24);
  if (!box.containsPoint(title->getParent()->convertToNodeSpace(at))) return false;
  // Returns true although nothing is done: the tap hit the title, so it must not fall through to a
  // ship or port behind it.
  if (!buttonPressed()) return true;
  if (Node* port = portNode(0, rm.portRank)) setMapCenter(port->getPosition());
  updateMap();
  return true;
}

// Takes the visible own ship nearest to the tap within the radius. It leads to the ship's port if
// it lies in one, or else to the sailing screen.
bool GameWorldScene::touchShip(Vec2 at) {
  WorldShipMarker* best = nullptr;
  float bestDistance = kTapShipRadius;
  for (WorldShipMarker* m : shipMarkers()) {
    if (m->kind() != 0 || !m->isVisible()) continue;
    const float d = screenPosition(m).distance(at);
    if (d <= bestDistance) {
      bestDistance = d;
      best = m;
    }
  }
  if (!best) return false;
  const _SHIPDATA* ship = GetMyShip(best->id());
  if (!ship) return false;
  M_PlayEffect("sound/effect/button");
  rm.myShipID = ship->uid;
  // For a ship at sea this stores 0, as no port is current then.
  rm.portRank = ship->portId;
  // The state "next" blocks further taps while the scene changes. It is set back below if no
  // screen could be opened, or the map would stay deaf to input.
  runState("next");
  if (ship->portId > 0) {
    engine::Director::instance().replaceScene(MakePortScene(ship->portId));
  } else if (!ReplaceWithScreen("GameShipSailScene", ship->uid)) {
    runState("default");
    OpenToast("준비 중입니다.");
  }
  return true;
}

bool GameWorldScene::touchPickup(Vec2 at) {
  for (size_t i = 0; i < pickups_.size(); ++i) {
    Node* item = pickups_[i].get();
    const Vec2 p = screenPosition(item);
    const engine::Rect box = item->getBoundingBox();
    const Vec2 local = item->getParent() ? item->getParent()->convertToNodeSpace(at) : at;
    // Either test is enough: inside the picture or near its centre, so the small sprite can be hit
    // at a low zoom.
    if (!box.containsPoint(local) && p.distance(at) > kTapPickupRadius) continue;
    int amount = std::min(item->getTag(), kPickupMaxGold);
    clEmployeeManager* staff = clEmployeeManager::share();
    const int luck = staff ? int(staff->getSkillCategoryTotalArg(1, "행운")) : 0;
    if (luck > 0) {
      const int r = M_Rand(0, luck - 1);
      // Luck adds up to luck - 1 percent in whole gold. With 30 gold and luck 20, a draw of 19
      // adds 30 * 19 / 100 = 5 and gives 35; the cap then holds it at 50 or below. The test for
      // luck above 0 keeps the range of the draw valid.
      amount = std::min(amount + amount * r / 100, kPickupMaxGold);
    }
    AddGold(amount, "World map gold");
    M_PlayEffect("sound/effect/buy");
    // Both copies show the same pick-up; both go.
    for (auto& p2 : pickups_) {
      // The endless pulse must stop first, as it would fight the closing animation over the scale.
      p2->stopAllActions();
      p2->runAction(engine::Sequence::create(
          {engine::ScaleTo::create(0.25f, 0.9f), engine::FadeOut::create(0.2f),
           engine::CallFuncN::create([](Node* n) { n->removeFromParent(); })}));
    }
    // The list is emptied at once while the sprites fade for another 0.45 seconds as children of
    // the map. A second tap during that time therefore collects nothing.
    pickups_.clear();
    rm.worldItemSec = M_Rand(10, 19);
    // Makes updateMapSec draw a new spot once the waiting time is over.
    __worldItemNode = 0;
    CallSave(true);
    FillWorldResourceBar(getChildByTag(1));
    return true;
  }
  return false;
}

// Looks through both copies for the nearest visible pin. Pins hidden by zoom or by the interface
// cannot be hit. What follows depends on the port: enter it, offer to buy it, or explain why it is
// locked.
bool GameWorldScene::touchPort(Vec2 at) {
  Node* map = mapNode();
  if (!map) return false;
  Node* best = nullptr;
  float bestDistance = kTapPortRadius;
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      if (child->getTag() < 1 || !child->isVisible()) continue;
      const float d = screenPosition(child.get()).distance(at);
      if (d <= bestDistance) {
        bestDistance = d;
        best = child.get();
      }
    }
  }
  if (!best) return false;
  const int port = best->getTag();
  M_PlayEffect("sound/effect/button");
  if (IsMyPort(port)) {
    // Must be set before leaving, because the scene change at the end of "close" takes its target
    // from here.
    rm.portRank = port;
    leaveToPort();
  } else if (GetOpendSailPathCount(port) > 0) {
    buyPort(port);
  } else {
    showLockedPortPopup();
  }
  return true;
}

void GameWorldScene::showLockedPortPopup() {
  OpenPopup("잠긴 항구",
            "이 항구로 갈 수 있는 항해로가 없습니다. 열려있는 항구에서 갈 수 있는 곳의 항구만 "
            "오픈 할 수 있습니다.",
            nullptr, 0, 0);
}

// Checks the port again, as press_Back calls it without a test of its own; a port that cannot be
// reached is then ignored.
void GameWorldScene::buyPort(int port) {
  if (!GetPortData(port) || GetOpendSailPathCount(port) <= 0) return;
  openScreen("GameOpenPortInfoScene", port, true);
}

void GameWorldScene::checkOpenPort() {
  if (!checkOpenPort_) return;
  // Cleared before the checks, or the popup or purchase screen would open anew on each frame.
  checkOpenPort_ = false;
  const int port = __selectedWorldMapPort;
  if (port <= 0 || IsMyPort(port) || !GetPortData(port)) return;
  if (GetOpendSailPathCount(port) > 0) buyPort(port);
  else showLockedPortPopup();
}

// ---- leaving ----

void GameWorldScene::leaveToPort() {
  // A second call during the closing sequence does nothing. The scene is replaced only when the
  // sequence ends, in completedAnimationSequenceNamed.
  if (isState("close")) return;
  RemoveHumor();
  runState("close");
  // A layout without the sequence still leaves.
  auto* manager = engine::LayoutAnimationManager::of(this);
  if (!manager || manager->runningSequenceName() != "close") completedAnimationSequenceNamed("close");
}

void GameWorldScene::completedAnimationSequenceNamed(const std::string& name) {
  // Other sequences of the layout end here too and must not leave the map.
  if (name != "close") return;
  const int port = rm.portRank;
  engine::Director::instance().replaceScene(MakePortScene(port));
}

void GameWorldScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  if (key != engine::KeyCode::Back) {
    GameScene::onKeyReleased(key, event);
    return;
  }
  // While a popup is open, the Back key does not open the exit screen over it.
  if (IsPopup()) return;
  openScreen("GameExitAdScene", 0, true);
}

// The common gate of the buttons. It plays the click even when it refuses, and it refuses once the
// screen is on its way out, so two quick presses cannot open two screens.
bool GameWorldScene::buttonPressed() {
  M_PlayEffect("sound/effect/button");
  return isTouchEnabled() && !isState("close") && !isState("next");
}

// A pushed screen returns to this one, which then takes the later-entry branch of onEnter; a
// replacing one discards it.
void GameWorldScene::openScreen(const char* className, int arg, bool push) {
  const bool opened = push ? PushScreen(className, arg) : ReplaceWithScreen(className, arg);
  if (!opened) OpenToast("준비 중입니다.");
}

void GameWorldScene::press_Back(Node*, int) {
  if (!buttonPressed()) return;
  const _SHIPDATA* docked = GetMyShipInPort(rm.portRank);
  // The current ship becomes the one docked in the target port, or 0 if there is none, so that no
  // ship from elsewhere stays selected.
  rm.myShipID = docked ? docked->uid : 0;
  if (!IsMyPort(rm.portRank)) {
    buyPort(rm.portRank);
    return;
  }
  leaveToPort();
}

void GameWorldScene::press_ShipList(Node*, int) {
  if (buttonPressed()) openScreen("GameShipListScene", 0, true);
}
void GameWorldScene::press_Shop(Node*, int) {
  if (buttonPressed()) openScreen("GameCommunityScene", 0, true);
}
void GameWorldScene::press_Top(Node*, int) {
  if (buttonPressed()) openScreen("GameRankScene", 0, true);
}
void GameWorldScene::press_Rank(Node*, int) {
  if (buttonPressed()) openScreen("GameRankScene", kRankArgTop, true);
}
void GameWorldScene::press_Finance(Node*, int) {
  if (buttonPressed()) openScreen("GameFinanceScene", 0, true);
}
void GameWorldScene::press_Employee(Node*, int) {
  if (buttonPressed()) openScreen("GameEmployeeScene", 0, true);
}
void GameWorldScene::press_Secretary(Node*, int) {
  if (buttonPressed()) openScreen("GameEmployeeScene", 1, true);
}
void GameWorldScene::press_Talk(Node*, int) {
  if (!buttonPressed()) return;
  // Laid over the running screen, which stays drawn beside it.
  if (!OpenOverScreen("GameTalkListScene", this, 0, kOverScreenTag)) OpenToast("준비 중입니다.");
}
void GameWorldScene::press_Gift(Node*, int) {
  if (!buttonPressed()) return;
  online_play::TakeServerGift();
  // Updates the badge immediately instead of waiting for the next updateMapSec.
  showPath(this, "10/0", online_play::ServerGiftCount() > 0);
}
void GameWorldScene::press_PortCountInfo(Node*, int) {
  if (!buttonPressed()) return;
  // Cleared before the list opens, since refreshMap reads it on return and would show the mark
  // again.
  rm.portListFlag1 = 0;
  showPath(this, "10/5/1", false);
  openScreen("GameMyPortListScene", 0, true);
}
void GameWorldScene::press_Zoom_In(Node*, int) {
  if (!buttonPressed()) return;
  const float next = zoom() + kWorldMapButtonStep;
  // A step that would pass the limit is dropped, not shortened, so the zoom may stop a little
  // below the maximum. After a wider pinch this button does nothing.
  if (next > kWorldMapButtonMax) return;
  setZoomAt(next, Vec2(scrCx, scrCy));
  refreshMap();
  updateMap();
}
void GameWorldScene::press_Zoom_Out(Node*, int) {
  if (!buttonPressed()) return;
  // The step also serves as the lower limit, so zooming out cannot reach zero.
  setZoomAt(std::max(kWorldMapButtonStep, zoom() - kWorldMapButtonStep), Vec2(scrCx, scrCy));
  refreshMap();
  updateMap();
}
void GameWorldScene::press_Edit(Node*, int) {
  if (buttonPressed()) openScreen("GameWorldEditScene", 0, false);
}
void GameWorldScene::press_UI(Node*, int) {
  // Does not ask buttonPressed, so the interface can be switched back on even when that gate
  // refuses. The panels follow on the next frame.
  M_PlayEffect("sound/effect/button");
  uiVisible_ = !uiVisible_;
}
void GameWorldScene::press_UI2(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // Runs through -1, 0, 1 and so on up to 6, then back to -1; update describes what each value
  // lets through.
  diagnosticStep_ = diagnosticStep_ >= 6 ? -1 : diagnosticStep_ + 1;
}
