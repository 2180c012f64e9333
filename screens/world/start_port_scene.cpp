/*
 * Lets a new player choose the port to start from on a map that can be dragged and zoomed. A tap
 * is turned into a region index, the region's first start port goes into rm.portRank and a popup
 * asks for confirmation. Confirming pushes the secretary choice over this scene, and when the
 * "close" sequence ends the game starts with the stored secretary and port. Each change of the
 * view ends in clampMap, which corrects the map's position.
 */
#include "screens/online/account_options.h"
#include "screens/world/start_port_scene.h"

#include <algorithm>
#include <cmath>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/online_hooks.h"
#include "screens/common/placeholder_scene.h"
#include "screens/common/screen_metrics.h"
#include "screens/map/map_view.h"
#include "screens/staff/select_secretary_scene.h"
#include "screens/start/title_scene.h"
#include "world/port_db.h"
#include "world/world_port.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

// Keys for GetStartPortByIndex, so spelling and the no-break space in the fifth one must match the
// start-port data. The order matters as well: a map node's tag is the index here, so tag 2 means
// "eu".
const char* const contury[9] = {"n america", "s america", "eu",     "m asia",   "w\u00a0africa",
                                "e aisa",    "asia",      "s asia", "Australia"};

namespace {

// Does not own the scene. It is cleared just by the scene it points to, so a newer one stays
// registered.
GameStartPortScene* g_shared = nullptr;

const engine::LayoutContractRegistration kStartPortContract({
    .file = "scenes/GameStartPortScene.ccbi",
    .owner = "GameStartPortScene",
    .rootClass = "GameStartPortScene",
    .nodes = {{"0/0", "node"},
              {"0/0/0", "any"},
              {"0/0/1", "any"},
              {"0/0/10", "any"},
              {"0/0/11", "any"},
              {"0/0/0/0", "node"},
              {"0/0/0/8", "node"},
              {"0/0/1/0", "node"},
              {"0/0/1/8", "node"},
              {"0/101/0", "label"}},
    .callbacks = {"press_Back", "press_OK"},
    .sequences = {"popup", "world", "wait", "close"},
});

// Initial view: the whole band of start regions at the smallest scale, Europe and Africa in
// the middle.
constexpr float kStartCentreX = 2109;  // 20 degrees east
constexpr float kStartCentreY = 1458;  // 15 degrees north

// Port pictures are sprites, while the region areas in the same layers can be plain nodes. This
// test keeps the port handling away from those.
bool isPicture(Node* n) { return dynamic_cast<engine::Sprite*>(n) != nullptr; }

bool isStartPort(int id) {
  for (int i = 0; i < GetStartPortCount(); ++i)
    if (GetStartPortByIndex(i)->portId == id) return true;
  return false;
}

}  // namespace

RefPtr<GameStartPortScene> GameStartPortScene::create() {
  RefPtr<GameStartPortScene> s(new GameStartPortScene());
  return s->init() ? s : nullptr;
}

GameStartPortScene::~GameStartPortScene() {
  if (g_shared == this) g_shared = nullptr;
}

RefPtr<engine::Scene> GameStartPortScene::scene() {
  engine::LayoutReader reader;
  // The loaders have to be registered before the load, so that the reader can create these classes
  // where the layout names them.
  reader.addLoader("GameStartPortScene", engine::LayoutLoaderFor<GameStartPortScene>::loader());
  reader.addLoader("GameSelectSecretaryScene",
                   engine::LayoutLoaderFor<GameSelectSecretaryScene>::loader());
  RefPtr<Node> root = reader.load("scenes/GameStartPortScene.ccbi");
  RefPtr<engine::Scene> scene = engine::Scene::create();
  // If the layout cannot be loaded the caller still gets a scene, but an empty one.
  if (root) scene->addChild(root);
  return scene;
}

GameStartPortScene* GameStartPortScene::sharedScene() { return g_shared; }

bool GameStartPortScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_OK", [this](Node* s, int e) { press_OK(s, e); });
  bindLayoutCallback("press_lang_OK", [this](Node* s, int e) { press_OK(s, e); });
  bindLayoutCallback("press_lang", [](Node*, int) { M_PlayEffect("sound/effect/button"); });
  bindLayoutCallback("press_Edit", [](Node*, int) {});
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  // A new player may be bringing a company from another computer.
  AddTitleTransferButton(this);
  schedule([this](float) { UpdateTitleTransferButton(this, true); }, 0.0f, "transferButton");
  // Must be done before onEnter, because refreshMap asks isStartPort which pictures to show.
  LoadStartPortData();
  return true;
}

void GameStartPortScene::onEnter() {
  GameScene::onEnter();
  g_shared = this;
  online::HideBanner();
  // Also runs on return from the secretary choice, so setMap has to cope with a map that is
  // already placed.
  setMap();
}

void GameStartPortScene::onExit() {
  if (g_shared == this) g_shared = nullptr;
  GameScene::onExit();
}

void GameStartPortScene::timerSec(float) {
  AddPlaySeconds(1.0);
  PlayBGM();
}

// The cast is there because the lookup wants a non-const root. The result can be null, and callers
// test for it.
Node* GameStartPortScene::mapNode() const { return engine::findLayoutNode(const_cast<GameStartPortScene*>(this), "0/0"); }

void GameStartPortScene::setMap() {
  Node* map = mapNode();
  if (!map) return;
  placePorts();
  // The first entry shows the whole band; a return from the secretary choice keeps the view.
  if (map->getScale() < kStartMapMinScale || map->getScale() > kStartMapMaxScale ||
      map->getPosition().isZero()) {
    map->setScale(kStartMapMinScale);
    // Puts the chosen map point in the middle of the screen. At a scale of 0.5, for example, the
    // point lies 1054.5 to the right of the map's origin, so the origin goes to scrCx - 1054.5.
    map->setPosition(Vec2(scrCx - kStartCentreX * kStartMapMinScale,
                          scrCy - kStartCentreY * kStartMapMinScale));
  }
  clampMap();
  refreshMap();
}

void GameStartPortScene::placePorts() {
  // Port pictures and their labels follow the world-port file, which the editor may change.
  for (int c = 0; c < 2; ++c) {
    Node* layer = engine::findLayoutNode(this, c == 0 ? "0/0/0" : "0/0/1");
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      if (!isPicture(child.get())) continue;
      const _PORTPOS* pos = GetWorldPortData(child->getTag());
      // A position of 0, 0 counts as not set, and the picture then keeps its place from the
      // layout. The picture's tag is the port id.
      if (pos && (pos->x != 0 || pos->y != 0)) child->setPosition(Vec2(pos->x, pos->y));
    }
  }
}

void GameStartPortScene::refreshMap() {
  for (const char* path : {"0/0/0", "0/0/1"}) {
    Node* layer = engine::findLayoutNode(this, path);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      Node* n = child.get();
      if (!isPicture(n)) continue;
      // Hidden first and shown again just for start ports. Region nodes are skipped above, so they
      // keep their visibility.
      n->setVisible(false);
      if (isStartPort(n->getTag())) {
        n->setVisible(true);
        // Start ports appear as the bare picture, without these child parts or the mark with tag
        // 10.
        for (int tag : {0, 2, 3, 4})
          if (Node* part = n->getChildByTag(tag)) part->setVisible(false);
      }
      if (Node* mark = n->getChildByTag(10)) mark->setVisible(false);
    }
  }
}

void GameStartPortScene::zoomMap() {
  Node* map = mapNode();
  if (!map) return;
  // Pictures and labels get a scale of their own, derived from the map's scale, so this has to run
  // after each zoom. Labels sit in the map's children 10 and 11, matching picture layers 0 and 1.
  const float s = MapPortScale(map->getScale());
  for (int c = 0; c < 2; ++c) {
    if (Node* layer = map->getChildByTag(c)) {
      for (const auto& child : layer->getChildren())
        if (isPicture(child.get())) child->setScale(s);
    }
    if (Node* labels = map->getChildByTag(10 + c)) {
      for (const auto& child : labels->getChildren()) child->setScale(s);
    }
  }
}

void GameStartPortScene::clampMap() {
  Node* map = mapNode();
  if (!map) return;
  // The bounding box grows with the map's scale, so clamping has to come after scaling.
  map->setPosition(ClampMapPosition(map->getPosition(), map->getBoundingBox().size,
                                    engine::Size(scrWidth, scrHeight)));
}

void GameStartPortScene::zoomAt(Vec2 screenPoint, float factor) {
  Node* map = mapNode();
  // Written as !(factor > 0) so that a NaN is refused too; the last test refuses infinity.
  if (!map || !(factor > 0) || !std::isfinite(factor)) return;
  const float old = map->getScale();
  const float scale = std::clamp(old * factor, kStartMapMinScale, kStartMapMaxScale);
  if (scale == old) return;
  map->setScale(scale);
  const Vec2 a = map->getParent() ? map->getParent()->convertToNodeSpace(screenPoint) : screenPoint;
  // The point under the fingers stays where it is.
  const Vec2 inMap = (a - map->getPosition()) / old;
  // Example on one axis: map at 100, scale 1 to 1.5, pointer at 300. The point is 200 into the
  // map, so the map moves to 100 - 200 * 0.5 = 0, and 0 + 200 * 1.5 is 300 again.
  map->setPosition(map->getPosition() - inMap * (scale - old));
  zoomMap();
  clampMap();
}

Vec2 GameStartPortScene::screenPointOfMapPoint(Vec2 mapPoint) const {
  Node* map = mapNode();
  if (!map) return Vec2();
  return map->convertToWorldSpace(mapPoint);
}

void GameStartPortScene::onTouchesBegan(const std::vector<engine::Touch*>& touches,
                                        engine::Event* event) {
  if (isState("popup")) return;
  GameScene::onTouchesBegan(touches, event);
}

void GameStartPortScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                        engine::Event* event) {
  if (isState("popup")) return;
  GameScene::onTouchesMoved(touches, event);
  Node* map = mapNode();
  if (!map || touches.empty()) return;
  if (touches.size() >= 2) {
    const Vec2 p1 = touches[0]->getLocation(), p2 = touches[1]->getLocation();
    const Vec2 q1 = touches[0]->getPreviousLocation(), q2 = touches[1]->getPreviousLocation();
    const Vec2 mid = (p1 + p2) * 0.5f, prevMid = (q1 + q2) * 0.5f;
    const float was = q1.distance(q2);
    // Two fingers on the same spot have distance 0 and would divide by zero. Otherwise the scale
    // follows the ratio of distances: fingers going from 100 to 150 apart zoom by 1.5, within the
    // limits.
    if (was > 0) {
      const float old = map->getScale();
      const float scale = std::clamp(old * p1.distance(p2) / was, kStartMapMinScale, kStartMapMaxScale);
      if (std::isfinite(scale) && scale != old) {
        map->setScale(scale);
        const Vec2 parentMid = map->getParent()->convertToNodeSpace(mid);
        const Vec2 a = (parentMid - map->getPosition()) / old;
        map->setPosition(map->getPosition() - a * (scale - old));
        zoomMap();
      }
    }
    // Added to the zoom, so two fingers can also drag the map while their distance stays the same.
    if (mid != prevMid) map->setPosition(map->getPosition() + (mid - prevMid));
  } else {
    map->setPosition(map->getPosition() + touches[0]->getDelta());
  }
  clampMap();
}

void GameStartPortScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                        engine::Event* event) {
  if (isState("popup")) return;
  GameScene::onTouchesEnded(touches, event);
  // Drags and pinches end here too, but just a tap chooses a region.
  if (touchState().gesture != GESTURE_TAP) return;
  const int index = touchPort();
  // touchPort gives -1 for a miss and can give tags beyond the regions, so the index is checked
  // before contury is read.
  if (index < 0 || index >= kStartRegionCount) return;
  const __STARTPORT* row = GetStartPortByIndex(contury[index], 0);
  if (!row) return;
  M_PlayEffect("sound/effect/Collect1");
  // Holds the choice while the popup and the secretary scene are open. Another tap after the popup
  // is closed overwrites it.
  rm.portRank = row->portId;
  runState("popup");
  if (auto* label = engine::findLayoutNode<engine::Label>(this, "0/101/0")) {
    const _PORTDB* db = GetPortData(row->portId);
    const std::string name = db ? GetLocalString(db->name) : std::string();
    label->setString(FormatText(GetLocalString("시작 항구 선택"), {name}));
  }
}

void GameStartPortScene::onMouseScroll(engine::EventMouse* event) {
  if (!event || isState("popup")) return;
  // One wheel step zooms by a tenth, about the pointer.
  zoomAt(event->getLocation(), std::pow(1.1f, event->getScrollY()));
}

int GameStartPortScene::touchPort() const {
  const Vec2 at = touchState().touchPos;
  for (const char* path : {"0/0/0", "0/0/1"}) {
    Node* layer = engine::findLayoutNode(const_cast<GameStartPortScene*>(this), path);
    if (!layer) continue;
    const Vec2 p = layer->convertToNodeSpace(at);
    for (const auto& child : layer->getChildren())
      if (child->getBoundingBox().containsPoint(p)) return child->getTag();
  }
  return -1;
}

void GameStartPortScene::press_OK(Node*, int) {
  M_PlayEffect("sound/effect/button");
  // This scene stays on the stack below the secretary choice, and "wait" replaces the popup state
  // meanwhile.
  runState("wait");
  engine::Director::instance().pushScene(GameSelectSecretaryScene::scene());
}

void GameStartPortScene::press_Back(Node*, int) {
  M_PlayEffect("sound/effect/button");
  if (isState("popup")) {
    // The first press closes the popup; a press without a popup leaves for the title.
    runState("world");
    return;
  }
  engine::Director::instance().replaceScene(GameTitleScene::scene(false));
}

void GameStartPortScene::completedAnimationSequenceNamed(const std::string& name) {
  if (name != "close") return;
  // Copied before StartGame, so the port screen opens for the chosen port even if starting a game
  // changes rm.
  const int port = rm.portRank;
  StartGame(int(rm.mySecret), port);
  engine::Director::instance().replaceScene(MakePortScene(port));
}
