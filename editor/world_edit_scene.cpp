/*
 * An interactive map editor that changes port positions and sail paths of the live world in memory
 * and writes them out through SaveEdit when Back is pressed. The current layout state decides what
 * a touch means: onTouchesBegan picks the target, onTouchesMoved drags or draws, onTouchesEnded
 * completes the edit, and refreshMap then rebuilds the picture from the world data. The map holds
 * the world twice, side by side, so markers and path points exist in two copies that have to stay
 * alike. The selected port, the chosen path's index and the points drawn so far carry the work
 * from one touch to the next.
 */
#include "editor/world_edit_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "editor/editor.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/layout_reader.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "foundation/helpers.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/popup.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/common/toast.h"
#include "screens/map/map_view.h"
#include "screens/world/world_port_node.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// Node paths are chains of child tags. 0/0 is the map that gets moved and scaled, 0/0/0 and 0/0/1
// are the port layers of its two copies, 0/0/10 and 0/0/11 the drawing layers for paths.
const engine::LayoutContractRegistration kEditContract({
    .file = "scenes/GameWorldEditScene.ccbi",
    .owner = "GameWorldEditScene",
    .rootClass = "GameWorldEditScene",
    .nodes = {{"0/0", "node"},
              {"0/0/0", "node"},
              {"0/0/1", "node"},
              {"0/0/10", "node"},
              {"0/0/11", "node"},
              {"0/1/10", "label"},
              {"0/1/11", "label"},
              {"0/12/0", "any"},
              {"0/12/1", "any"},
              {"0/20/1", "button"},
              {"0/20/2", "button"},
              {"0/20/3", "button"},
              {"0/20/4", "button"},
              {"0/20/11", "any"},
              {"0/20/12", "any"},
              {"0/20/13", "any"},
              {"0/20/14", "any"},
              {"0/20/20", "label"}},
    .callbacks = {"press_Back", "press_Move", "press_Path", "press_Path_Del", "press_Path_Draw",
                  "press_Path_Line", "press_EditPath", "press_MovePath", "press_DelPath",
                  "press_CopySailPath", "press_CopyPath", "press_PortFilter", "press_Zoom_In",
                  "press_Zoom_Out"},
    .sequences = {"default", "edit", "move port", "sail path", "sail path del", "select path",
                  "edit path", "copy path", "copy path all"},
});

// Marker tags as used below: 0 highlight, 1 name, 2 icon, 4 miles from the selected port, 5 point
// count, 6 shown together with the count, 12 shown while the port has no sail path.
const engine::LayoutContractRegistration kEditPortContract({
    .file = "scenes/UIWorldPort4.ccbi",
    .owner = "GameWorldEditScene",
    .rootClass = "UIWorldPort",
    .nodes = {{"0", "any"},
              {"1", "label"},
              {"2", "sprite"},
              {"4", "label"},
              {"5", "label"},
              {"6", "any"},
              {"12", "any"}},
    .sequences = {"default", "start", "lock", "finish", "no path"},
});

// One point of the path being drawn; child 0 is the connector back to the previous point.
const engine::LayoutContractRegistration kPathNodeContract({
    .file = "scenes/UIPathNode.ccbi",
    .owner = "GameWorldEditScene",
    .nodes = {{"0", "any"}},
});

// One point of a stored path; child 0 is the segment back to the previous point, child 2 is shown
// in the "edit path" state.
const engine::LayoutContractRegistration kPathNode2Contract({
    .file = "scenes/UIPathNode2.ccbi",
    .owner = "GameWorldEditScene",
    .nodes = {{"0", "any"}, {"2", "any"}},
    .sequences = {"no path"},
});

// Pinch and buttons share the range 0.3 to 4, but the wheel is held to 0.34 to 3. Scrolling
// inwards at zoom 4 therefore brings the map back to 3.
constexpr float kPinchMin = 0.3f;
constexpr float kPinchMax = 4.0f;
constexpr float kButtonStep = 0.3f;
constexpr float kButtonMax = 4.0f;
constexpr float kButtonMin = 0.3f;
constexpr float kWheelMin = 0.34f;
constexpr float kWheelMax = 3.0f;
// Hit ranges are measured in the coordinates of the map layers, so on the screen they grow and
// shrink with the zoom.
constexpr float kPortHitRange = 99;
constexpr float kLineContinueRange = 24;
constexpr float kPathHitRange = 12;
constexpr float kPointHitRange = 8;
constexpr int kPopupDeleteAll = 97;
// Wide enough to see at the usual zoom; the length is what matters.
constexpr float kConnectorWidth = 6;
// Point nodes of existing paths share the drawing layers with the nodes being drawn, which
// are tagged 1, 2, ...
constexpr int kPathPointTag = 0;

// Compares the id in the record too, so a record answered for some other id does not count as this
// port.
bool PortExists(int id) {
  const _PORTDB* db = GetPortData(id);
  return db && id > 0 && db->id == id;
}

Vec2 ToVec(MPoint p) { return Vec2(p.x, p.y); }
MPoint ToMPoint(Vec2 v) { return MPoint{v.x, v.y}; }

// The previous point as seen from p: one world over when the segment crosses the map's edge.
Vec2 SeamShifted(Vec2 p, Vec2 previous) {
  // With the previous point at x 100 and p near the right edge, the previous point moves to 100 +
  // kMapWidth. The segment then runs a short way over the edge instead of back across the whole
  // map.
  if (p.distance(previous) > kMapWrapDistance)
    previous.x += previous.x <= 1500 ? kMapWidth : -kMapWidth;
  return previous;
}

// Red marks paths of up to 2 points, which have nothing between their two ports; 3 to 19 is white,
// 20 to 29 yellow, 30 and more orange.
engine::Color4B CountColor(int count) {
  if (count <= 2) return engine::Color4B(255, 70, 70, 255);
  if (count < 20) return engine::Color4B(255, 255, 255, 255);
  if (count < 30) return engine::Color4B(255, 230, 60, 255);
  return engine::Color4B(255, 150, 30, 255);
}

// updateMap calls this every frame for the markers in view, so a text that has not changed is not
// set again.
void SetLabel(Node* root, const char* path, const std::string& text) {
  auto* l = engine::findLayoutNode<engine::Label>(root, path);
  if (l && l->getString() != text) l->setString(text);
}

// The path here is a chain of layout tags such as "0/12/0", not a sail path. A missing node is
// skipped.
void ShowPath(Node* root, const char* path, bool visible) {
  if (Node* n = engine::findLayoutNode(root, path)) n->setVisible(visible);
}

// The answer is a text key that enterState passes to GetLocalString; a state missing from the
// table gives an empty key.
const char* StateTextKey(const std::string& state) {
  static const struct {
    const char* state;
    const char* key;
  } kKeys[] = {{"default", "항구를 선택하세요"}, {"edit", "항구 편집"},
               {"move port", "항구 이동"},       {"sail path", "항로 그리기"},
               {"sail path del", "항로 삭제"},   {"select path", "항로 선택"},
               {"edit path", "점 편집"},         {"copy path", "항로 복사"},
               {"copy path all", "모두 복사"}};
  for (const auto& k : kKeys)
    if (state == k.state) return k.key;
  return "";
}

}  // namespace

// ---- making ----

RefPtr<GameWorldEditScene> GameWorldEditScene::create() {
  RefPtr<GameWorldEditScene> s(new GameWorldEditScene());
  return s->init() ? s : nullptr;
}

// Both loaders must be registered before the load, because the layout names these classes for its
// nodes. Null when the layout cannot be loaded.
RefPtr<engine::Scene> GameWorldEditScene::scene() {
  engine::LayoutReader reader;
  reader.addLoader("GameWorldEditScene", engine::LayoutLoaderFor<GameWorldEditScene>::loader());
  reader.addLoader("UIWorldPort", engine::LayoutLoaderFor<UIWorldPort>::loader());
  RefPtr<Node> root = reader.load("scenes/GameWorldEditScene.ccbi");
  if (!root) return nullptr;
  RefPtr<engine::Scene> scene = engine::Scene::create();
  scene->addChild(root);
  return scene;
}

bool GameWorldEditScene::init() {
  if (!GameScene::init()) return false;
  auto bind = [this](const char* name, void (GameWorldEditScene::*fn)(Node*, int)) {
    bindLayoutCallback(name, [this, fn](Node* s, int e) { (this->*fn)(s, e); });
  };
  bind("press_Move", &GameWorldEditScene::press_Move);
  bind("press_Path", &GameWorldEditScene::press_Path);
  bind("press_Path_Del", &GameWorldEditScene::press_Path_Del);
  bind("press_Path_Draw", &GameWorldEditScene::press_Path_Draw);
  bind("press_Path_Line", &GameWorldEditScene::press_Path_Line);
  bind("press_EditPath", &GameWorldEditScene::press_EditPath);
  bind("press_MovePath", &GameWorldEditScene::press_MovePath);
  bind("press_DelPath", &GameWorldEditScene::press_DelPath);
  bind("press_CopySailPath", &GameWorldEditScene::press_CopySailPath);
  bind("press_CopyPath", &GameWorldEditScene::press_CopyPath);
  bind("press_PortFilter", &GameWorldEditScene::press_PortFilter);
  bind("press_Zoom_In", &GameWorldEditScene::press_Zoom_In);
  bind("press_Zoom_Out", &GameWorldEditScene::press_Zoom_Out);
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  return true;
}

void GameWorldEditScene::onEnter() {
  GameScene::onEnter();
  // The sprite frames come first because setMap sets the port icons by frame name, and the markers
  // must be placed before the view can be centred on one of them.
  M_AddSpriteFramesWithFile("textures/ui.plist");
  M_AddSpriteFramesWithFile("textures/worldmapUI.plist");
  setMap();
  enterState("default");
  if (const _PORTDB* here = GetPortData(rm.portRank); here && here->id > 0)
    if (Node* n = portNode(0, here->id)) setMapCenter(n->getPosition());
  // The editor works on the live world; popups would only get in the way.
  PausePopup();
}

void GameWorldEditScene::onExit() {
  GameScene::onExit();
  ResumePopup();
}

// ---- nodes ----

Node* GameWorldEditScene::mapNode() const {
  // findLayoutNode takes a non-const node; the cast lets the const lookups below share this
  // helper, which changes nothing itself.
  return engine::findLayoutNode(const_cast<GameWorldEditScene*>(this), "0/0");
}

// Port markers carry the port id as their tag, so the same id finds the matching marker in either
// copy.
Node* GameWorldEditScene::portNode(int copy, int port) const {
  Node* map = mapNode();
  Node* layer = map ? map->getChildByTag(copy == 0 ? 0 : 1) : nullptr;
  return layer ? layer->getChildByTag(port) : nullptr;
}

Node* GameWorldEditScene::drawingLayer(int copy) const {
  Node* map = mapNode();
  return map ? map->getChildByTag(copy == 0 ? 10 : 11) : nullptr;
}

float GameWorldEditScene::zoom() const {
  Node* map = mapNode();
  return map ? map->getScale() : 0;
}

Vec2 GameWorldEditScene::screenPointOf(Vec2 mapPoint) const {
  Node* layer = mapNode() ? mapNode()->getChildByTag(0) : nullptr;
  return layer ? layer->convertToWorldSpace(mapPoint) : Vec2();
}

// 0 means that no port is selected; ids of real ports start at 1.
int GameWorldEditScene::selectedPort() const { return selected_ ? selected_->getTag() : 0; }

Vec2 GameWorldEditScene::drawnPoint(int i) const {
  return i >= 0 && i < drawnCount() ? drawn_[size_t(i)]->getPosition() : Vec2();
}

// A size outside the filter's range counts as shown, so a port with an unexpected size does not
// vanish from the map.
bool GameWorldEditScene::sizeFilter(int size) const {
  return size < 0 || size >= int(sizeFilter_.size()) || sizeFilter_[size_t(size)];
}

// ---- the map ----

void GameWorldEditScene::setMap() {
  // Markers are made here without a position; the closing refreshMap call places them and sets
  // their look.
  Node* map = mapNode();
  if (!map) return;
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    layer->removeAllChildren();
    for (int i = 0; i < GetPortDataCount(); ++i) {
      const _PORTDB* db = GetPortDataByIndex(i);
      // A repeated catalogue line lists its port twice; one marker is enough.
      if (!db || db->id <= 0 || layer->getChildByTag(db->id)) continue;
      RefPtr<Node> node = M_MakeCCBI("scenes/UIWorldPort4.ccbi", "UIWorldPort",
                                     engine::LayoutLoaderFor<UIWorldPort>::loader());
      if (!node) return;
      layer->addChild(node, 0, db->id);
      if (auto* icon = dynamic_cast<engine::Sprite*>(node->getChildByTag(2)))
        icon->setSpriteFrame(GetPortIconName(db, false));
      if (auto* name = engine::findLayoutNode<engine::Label>(node.get(), "1"))
        name->setString(GetLocalString(db->name));
    }
  }
  refreshMap();
}

// Every edit ends with a call to this method. The order matters: dead paths go first, so that the
// markers and lines are built from the cleaned list, and the points being drawn come last, because
// clearing the drawing layers takes their nodes away too.
void GameWorldEditScene::refreshMap() {
  Node* map = mapNode();
  if (!map) return;
  const int sel = selectedPort();

  // Paths to ports the catalogue no longer knows are dropped; the chosen one is found again.
  if (sel > 0) {
    // The choice is remembered by address while paths are removed, since a removal shifts the
    // indexes behind it.
    clSailPath* chosen = chosenSailPath();
    for (int i = GetSailPathCount(sel) - 1; i >= 0; --i) {
      // The count is read again in case a removal took more than one entry and left i past the
      // end.
      if (i >= GetSailPathCount(sel)) continue;
      const clSailPath* p = GetSailPathByIndex(sel, i);
      if (p && !PortExists(p->to)) RemoveSailPath(sel, p->to);
    }
    // The old address is only compared, not followed. If the chosen path itself was removed,
    // nothing matches and the choice stays at -1.
    chosenPath_ = -1;
    for (int i = 0; chosen && i < GetSailPathCount(sel); ++i)
      if (GetSailPathByIndex(sel, i) == chosen) chosenPath_ = i;
  }

  visiblePorts_ = 0;
  drawnPaths_ = 0;
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    const float w = layer->getContentSize().width, h = layer->getContentSize().height;
    for (const auto& child : layer->getChildren()) {
      auto* port = dynamic_cast<UIWorldPort*>(child.get());
      const int id = child->getTag();
      const _PORTDB* db = GetPortData(id);
      if (!port || !db) continue;
      // Fallback place for a port without a world position: longitude 0..360 spans the width and
      // latitude 0..180 runs down from the top. Longitude 90 and latitude 45 give a quarter of the
      // width and three quarters of the height.
      Vec2 at(w * float(db->longitude) / 360.0f, h - h * float(db->latitude) / 180.0f);
      const MPoint pos = GetWorldPortPos(id);
      if (!IsNoMPoint(pos)) at = ToVec(pos);
      port->setPosition(at);
      // A marker lower on the map gets a higher order and so overlaps the ones above it.
      port->setLocalZOrder(int(h - at.y));
      SetLabel(port, "1", GetLocalString(db->name));
      port->runAnimation(id < 1 ? "lock" : "default");
      ShowPath(port, "0", false);
      bool shown = sizeFilter(db->size);
      if (sel > 0 && id != sel) {
        const bool hasPath = GetSailPath(sel, id) != nullptr;
        // "edit path" leaves just the ports joined to the selected one. "select path" highlights
        // the ports without a path, where a tap creates one; "copy path" highlights those with a
        // path, since only they can serve as a source.
        if (isState("edit path") && !hasPath) shown = false;
        if (isState("select path") && !hasPath) ShowPath(port, "0", true);
        if (isState("copy path") && hasPath) ShowPath(port, "0", true);
      }
      // Set again here because the loop has just put the marker back to its default look.
      if (id == sel) port->runAnimation("start");
      ShowPath(port, "12", GetSailPathCount(id) == 0);
      for (const char* path : {"4", "5", "6"}) ShowPath(port, path, false);
      // The text matters even while hidden: updateMap reads the point count back from this label,
      // and "0" keeps it hidden until drawSailPath writes a real count.
      SetLabel(port, "5", "0");
      port->setVisible(shown);
      // Counted in the first copy only, otherwise each port would count twice in the status line.
      if (copy == 0 && shown) ++visiblePorts_;
    }

    Node* drawing = drawingLayer(copy);
    if (!drawing) continue;
    drawing->removeAllChildren();
    if (sel <= 0) continue;
    for (int i = 0; i < GetSailPathCount(sel); ++i) {
      clSailPath* path = GetSailPathByIndex(sel, i);
      if (!path) continue;
      // Once a path is chosen the others are left out, except in "copy path", where they are the
      // sources to pick from. In "edit path" their destination markers are hidden as well.
      if (chosenPath_ >= 0 && i != chosenPath_ && !isState("copy path")) {
        if (isState("edit path"))
          if (Node* dest = portNode(copy, path->to)) dest->setVisible(false);
        continue;
      }
      drawSailPath(copy, path);
      if (copy == 0) ++drawnPaths_;
    }
  }
  AddPathNodeAll();

  const bool drawingMode = isState("sail path");
  // Draw mode 0 draws a line while the finger moves, mode 1 adds one point per tap; the matching
  // mark is lit while drawing.
  ShowPath(this, "0/12/0", drawingMode && drawMode_ == 0);
  ShowPath(this, "0/12/1", drawingMode && drawMode_ == 1);
  showStatus();
}

void GameWorldEditScene::drawSailPath(int copy, clSailPath* path) {
  Node* drawing = drawingLayer(copy);
  if (!drawing || !path) return;
  if (auto* dest = dynamic_cast<UIWorldPort*>(portNode(copy, path->to))) {
    // The destination shows "finish" when the distance between the two ports is above 0, otherwise
    // "no path".
    dest->runAnimation(GetPortDistMile(path->from, path->to) > 0 ? "finish" : "no path");
    const int count = path->pointCount();
    SetLabel(dest, "5", std::to_string(count));
    if (auto* l = engine::findLayoutNode<engine::Label>(dest, "5")) l->setTextColor(CountColor(count));
    ShowPath(dest, "5", true);
    ShowPath(dest, "6", true);
  }
  const bool editing = isState("edit path");
  for (int i = 0; i < path->pointCount(); ++i) {
    RefPtr<Node> node = M_MakeCCBI("scenes/UIPathNode2.ccbi");
    if (!node) return;
    const Vec2 p = ToVec(path->getPoint(i));
    node->setPosition(p);
    drawing->addChild(node, 5, kPathPointTag);
    if (Node* segment = node->getChildByTag(0)) {
      // Each node draws the segment back to the point before it, so the first point has none to
      // show.
      if (i == 0) {
        segment->setVisible(false);
      } else {
        const Vec2 previous = SeamShifted(p, ToVec(path->getPoint(i - 1)));
        segment->setRotation(float(M_GetAngle(p, previous)));
        // The segment is 100 units long at scale 1: a gap of 250 gives 2.5.
        segment->setScaleY(p.distance(previous) / 100.0f);
        segment->setOpacity(128);
      }
    }
    if (path->miles == 0) M_RunAnimationCCBI(node.get(), "no path");
    ShowPath(node.get(), "2", editing);
  }
}

void GameWorldEditScene::showStatus() {
  char text[128];
  if (drawnPaths_ > 0)
    std::snprintf(text, sizeof text, GetLocalString("항로 개수 = %d"), drawnPaths_);
  else
    std::snprintf(text, sizeof text, GetLocalString("항구 개수 = %d"), visiblePorts_);
  SetLabel(this, "0/20/20", text);
}

void GameWorldEditScene::updateMap() {
  Node* map = mapNode();
  if (!map) return;
  // The lower limit keeps MapPortScale from being given a zoom of 0.
  const float z = std::max(map->getScale(), 0.01f);
  const float portScale = MapPortScale(z);
  const int sel = selectedPort();
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      Node* port = child.get();
      port->setScale(portScale);
      // Miles and counts are relative to the selected port; without one, just the marker size
      // follows the zoom.
      if (sel <= 0) continue;
      const Vec2 s = layer->convertToWorldSpace(port->getPosition());
      // Markers off the screen are skipped, which spares the distance and label work for them in
      // every frame.
      if (s.x < 0 || s.x > scrWidth || s.y < 0 || s.y > scrHeight) continue;
      char miles[64];
      std::snprintf(miles, sizeof miles, GetLocalString("%.0f mile"),
                    double(GetPortDistMile(sel, port->getTag())));
      SetLabel(port, "4", miles);
      ShowPath(port, "4", true);
      auto* count = engine::findLayoutNode<engine::Label>(port, "5");
      // The count comes back from the label that refreshMap and drawSailPath filled, so it can be
      // shown without searching the path list again.
      const int n = count ? std::atoi(count->getString().c_str()) : 0;
      ShowPath(port, "5", n >= 1);
      ShowPath(port, "6", n >= 1);
      if (count && n >= 1) count->setTextColor(CountColor(n));
    }
  }
}

// ---- frame and second ----

void GameWorldEditScene::update(float) {
  updateMap();
  // Nodes 11 to 14 mark sizes 1 to 4 as filtered out. Size 0 has no mark, and the filter needs at
  // least 5 entries for this loop.
  for (int i = 1; i <= 4; ++i) {
    const std::string path = "0/20/" + std::to_string(10 + i);
    ShowPath(this, path.c_str(), !sizeFilter_[size_t(i)]);
  }
}

void GameWorldEditScene::timerSec(float) { AddPlaySeconds(1.0); }

// refreshMap reads the state, so callers switch the state first and refresh afterwards.
void GameWorldEditScene::enterState(const std::string& name) {
  runState(name);
  SetLabel(this, "0/1/11", GetLocalString(StateTextKey(name)));
}

// ---- drawing a new path ----

void GameWorldEditScene::AddPathNode(Vec2 p) {
  // The previous point and the tag are worked out before the loop because copy 0 appends to
  // drawn_. Read inside it, copy 1 would get the next tag and a connector of length 0.
  const bool first = drawn_.empty();
  const Vec2 previous = first ? Vec2() : SeamShifted(p, drawn_.back()->getPosition());
  const int tag = drawnCount() + 1;
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = drawingLayer(copy);
    if (!layer) continue;
    RefPtr<Node> node = M_MakeCCBI("scenes/UIPathNode.ccbi");
    if (!node) return;
    node->setPosition(p);
    layer->addChild(node, 10, tag);
    if (Node* connector = node->getChildByTag(0)) {
      if (first) {
        connector->setVisible(false);
      } else {
        connector->setRotation(float(M_GetAngle(p, previous)));
        connector->setContentSize(engine::Size(kConnectorWidth, p.distance(previous)));
      }
    }
    // Only the first copy's node is remembered; its twin is found through the tag, which is the
    // point's place in the drawing counted from 1.
    if (copy == 0) drawn_.push_back(node);
  }
}

void GameWorldEditScene::AddPath(Vec2 p) {
  // A position still within the last point's box adds nothing, which keeps a slow drag from piling
  // up points on one spot.
  if (!drawn_.empty() && drawn_.back()->getBoundingBox().containsPoint(p)) {
    // Touching the last point again takes it back, in tap mode only.
    if (isState("sail path") && drawMode_ == 1) {
      // The tag has to be read before pop_back; afterwards the count would name the point before
      // it.
      const int tag = drawnCount();
      drawn_.pop_back();
      for (int copy = 0; copy < 2; ++copy)
        if (Node* layer = drawingLayer(copy)) layer->removeChildByTag(tag);
    }
    return;
  }
  AddPathNode(p);
}

// Makes the nodes of the current drawing anew. The positions are copied out before the list is
// cleared, and going through AddPathNode gives the same tags and connectors as before.
void GameWorldEditScene::AddPathNodeAll() {
  std::vector<Vec2> points;
  for (const auto& n : drawn_) points.push_back(n->getPosition());
  drawn_.clear();
  for (int copy = 0; copy < 2; ++copy)
    if (Node* layer = drawingLayer(copy))
      for (int tag = 1; tag <= int(points.size()); ++tag) layer->removeChildByTag(tag);
  for (const Vec2& p : points) AddPathNode(p);
}

void GameWorldEditScene::removePath() {
  // Only the drawing goes; the paths shown beside it stay until the next refresh.
  for (int copy = 0; copy < 2; ++copy)
    if (Node* layer = drawingLayer(copy))
      for (int tag = 1; tag <= drawnCount(); ++tag) layer->removeChildByTag(tag);
  // Cleared after the loops, which need the count to know the tags. startPort_ is not touched;
  // callers that end the drawing reset it themselves.
  drawn_.clear();
  lineDrawing_ = false;
}

// Stores the drawing as a sail path, with the target's position added as its last point. Points A,
// B, C become A, B, C for the way out and C, B, A for the way back. Without a start, with start
// and target the same, or with a port the catalogue lacks, it returns early and keeps the drawing.
void GameWorldEditScene::finishPath(Node* target) {
  if (!target || !startPort_) return;
  const int from = startPort_->getTag(), to = target->getTag();
  if (from == to || !PortExists(from) || !PortExists(to)) return;
  AddPathNode(target->getPosition());
  std::vector<MPoint> points;
  for (const auto& n : drawn_) points.push_back(ToMPoint(n->getPosition()));
  // A new drawing between two ports replaces whatever joined them, in both directions.
  RemoveSailPath(from, to);
  for (const MPoint& q : points) SetSailPath(from, to, q);
  RemoveSailPath(to, from);
  for (auto it = points.rbegin(); it != points.rend(); ++it) SetSailPath(to, from, *it);
  removePath();
  // Without a start port the next touch begins a new drawing instead of extending this one.
  startPort_ = nullptr;
  refreshMap();
}

// ---- reverse paths ----

void GameWorldEditScene::updateReverseSailPath(clSailPath* path) {
  // Replaces the opposite path with this one reversed, so an edit in one direction shows up in the
  // other.
  if (!path || path->from == path->to) return;
  const int from = path->from, to = path->to;
  // Copied, with the ids above, because the calls below change the path lists that path belongs
  // to.
  const std::vector<MPoint> points = path->points;
  RemoveSailPath(to, from);
  for (auto it = points.rbegin(); it != points.rend(); ++it)
    if (!IsNoMPoint(*it)) SetSailPath(to, from, *it);
  UpdateSailPathAll();
}

void GameWorldEditScene::updateReverseSailPathAll(int port) {
  // Only fills gaps: an opposite path that exists is kept as it is, while updateReverseSailPath
  // overwrites it.
  if (port <= 0) return;
  for (int i = 0; i < GetSailPathCount(port); ++i) {
    const clSailPath* p = GetSailPathByIndex(port, i);
    if (!p || p->from == p->to || GetSailPath(p->to, p->from)) continue;
    // p is not used after the first SetSailPath, which may change the storage behind it.
    const std::vector<MPoint> points = p->points;
    const int from = p->from, to = p->to;
    for (auto it = points.rbegin(); it != points.rend(); ++it)
      if (!IsNoMPoint(*it)) SetSailPath(to, from, *it);
  }
  UpdateSailPathAll();
}

// ---- hit tests ----

GameWorldEditScene::LayerTouch GameWorldEditScene::layerTouch(Vec2 screen) const {
  LayerTouch t;
  Node* map = mapNode();
  if (!map) return t;
  const Vec2 inMap = map->convertToNodeSpace(screen);
  // The content size is unscaled, like the touch once converted into map space, so the split holds
  // at every zoom. On a map 6000 wide, x 3500 lies in copy 1.
  t.copy = inMap.x >= map->getContentSize().width / 2 ? 1 : 0;
  if (Node* layer = map->getChildByTag(t.copy)) t.at = layer->convertToNodeSpace(screen);
  return t;
}

// Finds the nearest visible marker whose box holds the touch. Ports hidden by the size filter or
// by the state cannot be hit. The result may come from either copy, so callers compare tags rather
// than node addresses.
Node* GameWorldEditScene::touchPortNode(Vec2 screen) const {
  Node* map = mapNode();
  if (!map) return nullptr;
  Node* best = nullptr;
  float bestDistance = kPortHitRange;
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = map->getChildByTag(copy);
    if (!layer) continue;
    const Vec2 p = layer->convertToNodeSpace(screen);
    for (const auto& child : layer->getChildren()) {
      if (!child->isVisible() || !child->getBoundingBox().containsPoint(p)) continue;
      const float d = child->getPosition().distance(p);
      if (d <= bestDistance) {
        bestDistance = d;
        best = child.get();
      }
    }
  }
  return best;
}

Node* GameWorldEditScene::touchPathNode(Vec2 screen) const {
  Node* best = nullptr;
  float bestDistance = kPortHitRange;
  for (int copy = 0; copy < 2; ++copy) {
    Node* layer = drawingLayer(copy);
    if (!layer) continue;
    const Vec2 p = layer->convertToNodeSpace(screen);
    for (const auto& child : layer->getChildren()) {
      // Points of stored paths carry tag 0 and are passed over, leaving the points of the current
      // drawing.
      if (child->getTag() < 1 || !child->getBoundingBox().containsPoint(p)) continue;
      const float d = child->getPosition().distance(p);
      if (d <= bestDistance) {
        bestDistance = d;
        best = child.get();
      }
    }
  }
  return best;
}

// The index refers to the selected port's path list and holds only until that list changes; -1
// when no path leads to the port.
int GameWorldEditScene::touchSailPathInPort(int id) const {
  const int sel = selectedPort();
  for (int i = 0; sel > 0 && i < GetSailPathCount(sel); ++i)
    if (GetSailPathByIndex(sel, i)->to == id) return i;
  return -1;
}

int GameWorldEditScene::touchSailPath(Vec2 at) const {
  const int sel = selectedPort();
  for (int i = 0; sel > 0 && i < GetSailPathCount(sel); ++i) {
    const clSailPath* path = GetSailPathByIndex(sel, i);
    // Point 0 is left out because the listed paths share it at the selected port; a touch there
    // would pick the first path in the list. The test is against points, not the lines between
    // them, and the first path within range wins.
    for (int k = 1; k < path->pointCount(); ++k)
      if (ToVec(path->getPoint(k)).distance(at) <= kPathHitRange) return i;
  }
  return -1;
}

// Answers the point's index and leaves its path in pointPath_, so the two belong together. On a
// miss they are -1 and null. With a path chosen, the others are not searched.
int GameWorldEditScene::touchSailPathPoint(Vec2 at) {
  pointPath_ = nullptr;
  const int sel = selectedPort();
  if (sel <= 0) return -1;
  for (int i = 0; i < GetSailPathCount(sel); ++i) {
    if (chosenPath_ >= 0 && i != chosenPath_) continue;
    clSailPath* path = GetSailPathByIndex(sel, i);
    // The two end points sit on their ports and follow them; only the points between move.
    for (int k = 1; k + 1 < path->pointCount(); ++k) {
      if (ToVec(path->getPoint(k)).distance(at) <= kPointHitRange) {
        pointPath_ = path;
        return k;
      }
    }
  }
  return -1;
}

// The index is checked against the current list, which may have become shorter since the choice
// was made.
clSailPath* GameWorldEditScene::chosenSailPath() const {
  const int sel = selectedPort();
  if (sel <= 0 || chosenPath_ < 0 || chosenPath_ >= GetSailPathCount(sel)) return nullptr;
  return GetSailPathByIndex(sel, chosenPath_);
}

// pointPath_ is followed only after its address has been found in the selected port's list;
// otherwise the chosen path is used.
clSailPath* GameWorldEditScene::editedSailPath() const {
  const int sel = selectedPort();
  for (int i = 0; pointPath_ && sel > 0 && i < GetSailPathCount(sel); ++i)
    if (GetSailPathByIndex(sel, i) == pointPath_) return pointPath_;
  return chosenSailPath();
}

// ---- touches ----

void GameWorldEditScene::selectPort(Node* port) {
  if (!port || port->getTag() <= 0) return;
  selected_ = port;
  if (auto* p = dynamic_cast<UIWorldPort*>(port)) p->runAnimation("start");
  if (const _PORTDB* db = GetPortData(port->getTag())) SetLabel(this, "0/1/10", GetLocalString(db->name));
  refreshMap();
}

void GameWorldEditScene::dragPortTo(Vec2 screen) {
  Node* map = mapNode();
  Node* layer = map ? map->getChildByTag(0) : nullptr;
  if (!dragged_ || !layer) return;
  Vec2 p = map->convertToNodeSpace(screen);
  const float width = layer->getContentSize().width;
  // A touch on the second copy is folded back into the first: at layer width + 200 it becomes 200.
  // Both markers then get the same place.
  if (p.x > width) p.x -= width;
  const int id = dragged_->getTag();
  for (int copy = 0; copy < 2; ++copy)
    if (Node* n = portNode(copy, id)) n->setPosition(p);
  // The world data changes with every move of the finger; the sail paths are brought up to date
  // once, when the touch ends.
  SetWorldPortData(id, ToMPoint(p));
  portDragged_ = true;
}

void GameWorldEditScene::onTouchesBegan(const std::vector<engine::Touch*>& touches,
                                        engine::Event* event) {
  GameScene::onTouchesBegan(touches, event);
  portDragged_ = false;
  pointDragged_ = false;
  dragged_ = nullptr;
  // With several fingers nothing is picked up, so the start of a pinch cannot grab a port or a
  // path point.
  if (touches.size() != 1) return;
  const Vec2 s = touches[0]->getLocation();
  Node* port = touchPortNode(s);
  const bool onSelected = port && selected_ && port->getTag() == selected_->getTag();

  if (isState("default")) {
    if (port && port->getTag() > 0) {
      selectPort(port);
      enterState("edit");
      // selectPort has refreshed while the state was still "default", so the map is drawn again
      // for "edit".
      refreshMap();
    }
  } else if (isState("edit") || isState("move port")) {
    // Only the selected port can be dragged; a drag that begins elsewhere pans the map.
    if (onSelected) dragged_ = selected_;
  } else if (isState("sail path")) {
    // Tap mode does its work when the touch ends, in endedSailPath.
    if (drawMode_ != 0) return;
    // In line mode a touch on the selected port starts over, while one within 24 units of the last
    // drawn point carries the line on, so a long path can be drawn in several strokes.
    if (onSelected) {
      removePath();
      startPort_ = selected_;
      AddPath(selected_->getPosition());
      lineDrawing_ = true;
    } else if (!port && startPort_ && !drawn_.empty() && touchPathNode(s)) {
      for (int copy = 0; copy < 2; ++copy) {
        Node* layer = drawingLayer(copy);
        if (layer && layer->convertToNodeSpace(s).distance(drawn_.back()->getPosition()) <=
                         kLineContinueRange)
          lineDrawing_ = true;
      }
    }
  } else if (isState("sail path del")) {
    // Only noted here; the path is removed on release, and only if the touch was a tap.
    deleteTarget_ = selected_ ? port : nullptr;
  } else if (isState("edit path")) {
    chosenPoint_ = touchSailPathPoint(layerTouch(s).at);
  }
}

// The first match takes the move: pinch, port drag, line drawing, point drag. What none of them
// claims pans the map.
void GameWorldEditScene::onTouchesMoved(const std::vector<engine::Touch*>& touches,
                                        engine::Event* event) {
  GameScene::onTouchesMoved(touches, event);
  if (touches.empty()) return;
  if (touches.size() >= 2) {
    pinch(touches);
    return;
  }
  const Vec2 s = touches[0]->getLocation();
  if (dragged_ && (isState("edit") || isState("move port"))) {
    dragPortTo(s);
    return;
  }
  if (isState("sail path") && drawMode_ == 0 && lineDrawing_) {
    AddPath(layerTouch(s).at);
    Node* port = touchPortNode(s);
    if (port && startPort_ && port->getTag() > 0 && port->getTag() != startPort_->getTag()) {
      // Reaching another port completes the path at once, without waiting for the finger to lift.
      finishPath(port);
      lineDrawing_ = false;
    }
    return;
  }
  // The end points are never picked, so a grabbed point has index 1 or higher. The opposite path
  // is rebuilt when the touch ends.
  if (isState("edit path") && chosenPoint_ >= 1) {
    if (clSailPath* path = editedSailPath()) {
      MoveSailPathPoint(path, chosenPoint_, ToMPoint(layerTouch(s).at));
      pointDragged_ = true;
      refreshMap();
      return;
    }
  }
  pan(touches[0]->getDelta());
}

void GameWorldEditScene::onTouchesEnded(const std::vector<engine::Touch*>& touches,
                                        engine::Event* event) {
  GameScene::onTouchesEnded(touches, event);
  const bool tap = touchState().gesture == GESTURE_TAP && touches.size() == 1;
  const Vec2 s = touches.empty() ? touchState().touchPos : touches[0]->getLocation();
  Node* port = touchPortNode(s);
  const LayerTouch t = layerTouch(s);
  // True skips the closing UpdateSailPathAll call; the helpers below answer it for the touches
  // they have completed.
  bool handled = false;

  if (isState("edit")) {
    if (portDragged_) {
      UpdateSailPathAll();
      refreshMap();
    } else if (tap && port && port->getTag() > 0 && port->getTag() != selectedPort()) {
      // A tap on another port moves the selection there and stays in "edit".
      selectPort(port);
    }
  } else if (isState("move port")) {
    if (portDragged_) {
      UpdateSailPathAll();
      refreshMap();
    }
  } else if (isState("sail path")) {
    handled = endedSailPath(port, t, tap);
  } else if (isState("sail path del")) {
    if (tap && deleteTarget_ && selected_) {
      RemoveSailPath(selectedPort(), deleteTarget_->getTag());
      RemoveSailPath(deleteTarget_->getTag(), selectedPort());
      deleteTarget_ = nullptr;
      enterState("edit");
      refreshMap();
      handled = true;
    }
  } else if (isState("select path")) {
    handled = endedSelectPath(port, t, tap);
  } else if (isState("edit path")) {
    endedEditPath(t, tap);
    handled = true;
  } else if (isState("copy path")) {
    endedCopyPath(port, tap);
  } else if (isState("copy path all")) {
    handled = endedCopyPathAll(port, tap);
  }

  if (!handled) UpdateSailPathAll();
  dragged_ = nullptr;
  portDragged_ = false;
  pointDragged_ = false;
  lineDrawing_ = false;
}

bool GameWorldEditScene::endedSailPath(Node* port, const LayerTouch& t, bool tap) {
  if (!tap || !selected_) return false;
  const int sel = selectedPort();
  const int id = port ? port->getTag() : 0;
  const bool drawing = startPort_ && !drawn_.empty();
  // With no drawing under way, a tap on a port already joined to the selected one removes the path
  // in both directions, in either draw mode.
  if (id > 0 && id != sel && !drawing && GetSailPath(sel, id)) {
    RemoveSailPath(sel, id);
    RemoveSailPath(id, sel);
    refreshMap();
    return true;
  }
  if (drawMode_ != 1) return false;
  bool started = false;
  // The first tap opens the drawing at the selected port, and the same tap then also adds its own
  // point or, on another port, finishes the path.
  if (!drawing) {
    removePath();
    startPort_ = selected_;
    AddPath(selected_->getPosition());
    started = true;
  }
  if (!port) {
    AddPath(t.at);
    return false;
  }
  if (id == sel) {
    // The tap that started the drawing does not also cancel it.
    if (!started) {
      removePath();
      startPort_ = nullptr;
      refreshMap();
    }
    return false;
  }
  if (id <= 0) return false;
  finishPath(port);
  // Looked up after finishPath, which removes and recreates the path, so an index taken earlier
  // might be wrong.
  chosenPath_ = touchSailPathInPort(id);
  chosenPoint_ = -1;
  enterState("edit path");
  refreshMap();
  return true;
}

bool GameWorldEditScene::endedSelectPath(Node* port, const LayerTouch& t, bool tap) {
  if (!tap || !selected_) return false;
  const int sel = selectedPort();
  int chosen = -1;
  if (port && port->getTag() > 0 && port->getTag() != sel) {
    const int id = port->getTag();
    chosen = touchSailPathInPort(id);
    // A port without a path gets a straight one of two points, its own position and the selected
    // port's, ready to be shaped in "edit path".
    if (chosen < 0) {
      removePath();
      startPort_ = selected_;
      AddPath(selected_->getPosition());
      finishPath(port);
      chosen = touchSailPathInPort(id);
    }
  } else {
    chosen = touchSailPath(t.at);
  }
  if (chosen < 0) return false;
  chosenPath_ = chosen;
  chosenPoint_ = -1;
  enterState("edit path");
  refreshMap();
  return true;
}

// A tap on a point removes it, a tap elsewhere puts a new point into the chosen path, and the end
// of a drag sets the point's final place. After each of these the opposite path is rebuilt from
// the result.
void GameWorldEditScene::endedEditPath(const LayerTouch& t, bool tap) {
  clSailPath* path = nullptr;
  if (tap) {
    const int point = touchSailPathPoint(t.at);
    path = editedSailPath();
    if (point >= 1 && path) {
      RemoveSailPathPoint(path, path->getPoint(point));
    } else if ((path = chosenSailPath())) {
      path->insertPoint(ToMPoint(t.at));
    }
    chosenPoint_ = -1;
  } else if (pointDragged_ && chosenPoint_ >= 1) {
    path = editedSailPath();
    if (path) MoveSailPathPoint(path, chosenPoint_, ToMPoint(t.at));
    chosenPoint_ = -1;
  }
  if (path) updateReverseSailPath(path);
  pointPath_ = nullptr;
  refreshMap();
}

// Gives the chosen path the course of another path from the same port. With port 5 selected, path
// 5 to 9 chosen and port 7 tapped, the course of 5 to 7 is copied to 5 to 9.
bool GameWorldEditScene::endedCopyPath(Node* port, bool tap) {
  clSailPath* chosen = chosenSailPath();
  if (!tap || !chosen || !port) return false;
  const int sel = selectedPort(), id = port->getTag(), dest = chosen->to;
  if (id <= 0 || id == sel || id == dest || !GetSailPath(sel, id)) return false;
  const int index = CopySailPath(sel, id, sel, dest);
  if (index < 0) return false;
  // The copy can land at another index, so the choice follows the answer of CopySailPath before
  // the opposite path is built from it.
  chosenPath_ = index;
  UpdateSailPathAll();
  updateReverseSailPath(chosenSailPath());
  removePath();
  UpdateSailPathAll();
  chosenPoint_ = -1;
  enterState("edit path");
  refreshMap();
  return true;
}

// A tap on another port takes over that port's paths; a tap on the selected port asks whether to
// delete its own.
bool GameWorldEditScene::endedCopyPathAll(Node* port, bool tap) {
  if (!tap || !selected_ || !port || port->getTag() <= 0) return false;
  const int sel = selectedPort(), id = port->getTag();
  if (id == sel) {
    if (startPort_ && !drawn_.empty()) return false;
    // onEnter paused the popups, so they must run again for this question; both answers pause them
    // afterwards.
    ResumePopup();
    OpenPopup("항로 모두 지우기", "항로를 모두 지울까요?", this, kPopupDeleteAll, 0);
    return true;
  }
  CopySailPathAll(id, sel);
  // The source's own path back to this port would become a path to itself.
  RemoveSailPath(sel, sel);
  removePath();
  UpdateSailPathAll();
  // The old index no longer fits the new path list.
  chosenPath_ = -1;
  enterState("edit");
  refreshMap();
  return true;
}

void GameWorldEditScene::doPopupOK(int type) {
  if (type != kPopupDeleteAll) return;
  if (selectedPort() > 0) RemoveSailPathAll(selectedPort());
  chosenPath_ = -1;
  PausePopup();
  refreshMap();
}

void GameWorldEditScene::doPopupNO(int type) {
  if (type == kPopupDeleteAll) PausePopup();
}

// ---- navigation ----

void GameWorldEditScene::clampMap() {
  Node* map = mapNode();
  if (!map) return;
  // The bounding box includes the zoom, which the content size does not, so the limits fit the map
  // as it appears.
  map->setPosition(ClampMapPosition(map->getPosition(), map->getBoundingBox().size,
                                    engine::Size(scrWidth, scrHeight)));
}

void GameWorldEditScene::pan(Vec2 delta) {
  if (Node* map = mapNode()) {
    map->setPosition(map->getPosition() + delta);
    clampMap();
  }
}

void GameWorldEditScene::setMapCenter(Vec2 mapPoint) {
  Node* map = mapNode();
  if (!map) return;
  CentreMapOn(map, mapPoint, Vec2(scrCx, scrCy));
  clampMap();
}

// A scale that is zero, negative or not a number is ignored, as it would leave the map without a
// usable transform.
void GameWorldEditScene::setZoomAt(float scale, Vec2 screenPoint) {
  Node* map = mapNode();
  if (!map || !std::isfinite(scale) || scale <= 0) return;
  ZoomMapAbout(map, scale, screenPoint);
  clampMap();
}

void GameWorldEditScene::pinch(const std::vector<engine::Touch*>& touches) {
  Node* map = mapNode();
  if (!map || touches.size() < 2) return;
  const MapPinch fingers = ReadMapPinch(touches);
  const float old = map->getScale();
  const float scale = PinchedMapScale(old, fingers, kPinchMin, kPinchMax);
  // Zooming about the earlier midpoint and then panning by its movement keeps the same map spot
  // between the fingers. At a zoom limit the scale stays and just the pan is left.
  if (std::isfinite(scale) && scale != old) setZoomAt(scale, fingers.previousMid);
  pan(fingers.mid - fingers.previousMid);
}

void GameWorldEditScene::onMouseScroll(engine::EventMouse* event) {
  if (!event) return;
  const float amount = event->getScrollY();
  if (!wheelRule_.accept(amount)) return;
  // One unit of scroll changes the zoom by 0.05: an amount of 2 at zoom 1 gives 1.1.
  setZoomAt(std::clamp(zoom() + 0.05f * amount, kWheelMin, kWheelMax), Vec2(scrCx, scrCy));
}

void GameWorldEditScene::onKeyReleased(engine::KeyCode key, engine::Event* event) {
  // Keyboard way into "copy path", open only from "edit path", where a path is being worked on.
  if (key == engine::KeyCode::C && isState("edit path")) {
    M_PlayEffect("sound/effect/button");
    enterState("copy path");
    refreshMap();
    return;
  }
  GameScene::onKeyReleased(key, event);
}

// ---- buttons ----

bool GameWorldEditScene::buttonPressed() {
  // Each button handler asks this first. The click sounds even while touches are disabled, but the
  // handler then does nothing.
  M_PlayEffect("sound/effect/button");
  return isTouchEnabled();
}

void GameWorldEditScene::press_Move(Node*, int) {
  if (!buttonPressed()) return;
  enterState("move port");
  refreshMap();
}

void GameWorldEditScene::press_Path(Node*, int) {
  if (!buttonPressed()) return;
  // Drops an unfinished drawing and its start, so that the new one begins from the selected port.
  removePath();
  startPort_ = nullptr;
  enterState("sail path");
  refreshMap();
}

void GameWorldEditScene::press_Path_Del(Node*, int) {
  if (!buttonPressed()) return;
  deleteTarget_ = nullptr;
  enterState("sail path del");
  refreshMap();
}

void GameWorldEditScene::press_Path_Draw(Node*, int) {
  if (!buttonPressed()) return;
  // The points drawn so far survive the change of mode, since refreshMap puts them back.
  drawMode_ = 1;
  refreshMap();
}

void GameWorldEditScene::press_Path_Line(Node*, int) {
  if (!buttonPressed()) return;
  drawMode_ = 0;
  refreshMap();
}

void GameWorldEditScene::press_EditPath(Node*, int) {
  if (!buttonPressed()) return;
  removePath();
  startPort_ = nullptr;
  // With no path chosen, refreshMap shows all of the selected port's paths to pick from.
  chosenPath_ = -1;
  enterState("select path");
  refreshMap();
}

void GameWorldEditScene::press_MovePath(Node*, int) {
  if (!buttonPressed()) return;
  chosenPoint_ = -1;
  enterState("edit path");
  refreshMap();
}

// Leads to the same state as press_MovePath, where the touch itself decides: a tap on a point
// removes it and a drag moves it.
void GameWorldEditScene::press_DelPath(Node*, int) {
  if (!buttonPressed()) return;
  enterState("edit path");
  refreshMap();
}

void GameWorldEditScene::press_CopySailPath(Node*, int) {
  if (!buttonPressed()) return;
  enterState("copy path");
  refreshMap();
}

void GameWorldEditScene::press_CopyPath(Node*, int) {
  if (!buttonPressed()) return;
  removePath();
  startPort_ = nullptr;
  enterState("copy path all");
  refreshMap();
}

void GameWorldEditScene::press_PortFilter(Node* sender, int) {
  if (!buttonPressed() || !sender) return;
  // The button's tag is the port size it switches. The filter hides markers only; drawn paths stay
  // visible.
  const int i = sender->getTag();
  if (i < 0 || i >= int(sizeFilter_.size())) return;
  sizeFilter_[size_t(i)] = !sizeFilter_[size_t(i)];
  refreshMap();
}

void GameWorldEditScene::press_Zoom_In(Node*, int) {
  if (!buttonPressed()) return;
  const float next = zoom() + kButtonStep;
  // A step past the limit is refused, so at 3.8 the button does nothing. Zooming out is clamped
  // instead: 0.5 goes to 0.3.
  if (next > kButtonMax) return;
  setZoomAt(next, Vec2(scrCx, scrCy));
  refreshMap();
}

void GameWorldEditScene::press_Zoom_Out(Node*, int) {
  if (!buttonPressed()) return;
  setZoomAt(std::max(kButtonMin, zoom() - kButtonStep), Vec2(scrCx, scrCy));
  refreshMap();
}

// Goes up one step per press, from "edit path" to "select path" to "edit" to "default", and leaves
// the editor from there. Apart from the step out of "copy path", each press also writes the world
// files.
void GameWorldEditScene::press_Back(Node*, int) {
  if (!buttonPressed()) return;
  if (isState("copy path")) {
    enterState("edit path");
    refreshMap();
    return;
  }
  // Read before the branches below, one of which clears the selection.
  const int sel = selectedPort();
  if (isState("default")) UpdateReverseSailPathAll();
  if (!SaveEdit()) {
    // Nothing is lost: the edits stay in memory and the next back tries again.
    OpenToast(GetLocalString("월드 파일을 저장하지 못했습니다."));
    // Only leaving the editor is held back by a failed write; the other states still go up one
    // step.
    if (isState("default")) return;
  }
  if (isState("move port")) {
    enterState("edit");
  } else if (isState("sail path")) {
    chosenPath_ = -1;
    removePath();
    startPort_ = nullptr;
    enterState("edit");
  } else if (isState("copy path all")) {
    updateReverseSailPathAll(sel);
    chosenPath_ = -1;
    enterState("edit");
    removePath();
  } else if (isState("select path")) {
    enterState("edit");
  } else if (isState("edit path")) {
    // SaveEdit has already run for this press, so the opposite paths added here reach the files
    // with the next one.
    updateReverseSailPathAll(sel);
    chosenPath_ = -1;
    chosenPoint_ = -1;
    enterState("select path");
  } else if (isState("sail path del")) {
    enterState("edit");
    removePath();
  } else if (isState("edit")) {
    selected_ = nullptr;
    SetLabel(this, "0/1/10", "");
    enterState("default");
  } else {
    // The editor is replaced by the world screen, so there is no map left to refresh. If that
    // screen cannot be opened, a toast says so and the editor stays.
    if (!ReplaceWithScreen("GameWorldScene", rm.portRank)) OpenToast(GetLocalString("준비 중입니다."));
    return;
  }
  refreshMap();
}
