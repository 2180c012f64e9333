/*
 * Lets the player build a sea route on a world map drawn twice side by side, then sends the
 * current ship along it. On entry the screen reads the start port, builds tiles and markers, and
 * from then on each accepted tap changes route_ and calls refreshMap, which recolours markers,
 * redraws paths, reprices the route and spaces the names. The per-frame update turns those results
 * into visibility. Start only launches the "close" sequence; when it ends, depart hands the route
 * over, saves and opens the sailing screen. While "close" runs, the input handlers ignore the
 * player, so the route stays as it was confirmed.
 */
#include "screens/voyage/select_sail_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "fleet/cargo.h"
#include "fleet/route.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/layout_helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/popup.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/map/map_names.h"
#include "screens/map/map_view.h"
#include "screens/voyage/voyage_common.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr const char* kLayout = "scenes/GameShipSelectSailScene.ccbi";
constexpr const char* kMarkerLayout = "scenes/UIRoutePort.ccbi";
constexpr const char* kDotLayout = "scenes/UIRoutePath.ccbi";
constexpr float kStartScale = 0.8f;
// From this map scale up, all port names compete for room; below it only those of priority 50 and
// more do. The screen opens at 0.8, so it starts with all of them.
constexpr float kNameScale = 0.7f;
constexpr float kWheelStep = 0.05f;
constexpr float kWrapJump = 3000;  // a segment longer than this crosses the map's edge
constexpr int kTileRows = 4;
constexpr int kTileCols = 4;
// Four columns of 949 make the map width 3796 and four rows of 625 make its height 2500; a change
// to one side needs a change to the other.
constexpr float kTileWidth = 949;
constexpr float kTileHeight = 625;

// The numbers are child tags that the code below counts on: map copy c keeps its markers under c,
// its paths under 10 + c and its tiles under 1000 + c.
const engine::LayoutContractRegistration kSelectSailContract({
    .file = kLayout,
    .owner = "GameShipSelectSailScene",
    .rootClass = "GameShipSelectSailScene",
    .nodes = {{"0/0", "node"},
              {"0/0/0", "node"},
              {"0/0/1", "node"},
              {"0/0/10", "node"},
              {"0/0/11", "node"},
              {"0/0/1000/0", "node"},
              {"0/0/1001/0", "node"},
              {"1/0", "text"},
              {"1/1", "text"},
              {"1/2", "text"},
              {"1/3", "text"},
              {"1/6", "text"},
              {"2/3", "sprite"},
              {"2/4", "text"},
              {"2/5", "text"},
              {"2/10", "any"},
              {"5/0", "text"},
              {"5/1", "text"}},
    .callbacks = {"press_Back", "press_Start", "press_Cancel"},
    .sequences = {"world", "popup", "close"},
});

// Marker children as used here: 0 shows goods bound for the port, 1 is the name, 2 the port icon,
// 3 the pin that taps and name spacing measure, 4 the distance, 10 news and 11 VIP goods.
const engine::LayoutContractRegistration kMarkerContract({
    .file = kMarkerLayout,
    .owner = "GameShipSelectSailScene",
    .nodes = {{"0", "sprite"}, {"1", "text"}, {"2", "sprite"}, {"3", "sprite"}, {"4", "text"},
              {"10", "sprite"}, {"11", "sprite"}},
    .sequences = {"start", "default", "lock", "away", "finish", "none"},
});

const engine::LayoutContractRegistration kDotContract({
    .file = kDotLayout,
    .owner = "GameShipSelectSailScene",
    .nodes = {{"0", "sprite"}, {"1", "sprite"}},
});

// The screen now on display, or null; set in onEnter and not owned.
GameShipSelectSailScene* g_shared = nullptr;

// A port's place in map units, with y growing upwards. A stored position of exactly (0, 0) counts
// as not set, and the place is then worked out from the coordinates: longitude 180 gives x 1898,
// latitude 90 gives y 1250. An unknown port gives the origin.
Vec2 PortMapPoint(int id) {
  const _PORTDB* db = GetPortData(id);
  if (!db) return Vec2();
  const MPoint pos = GetWorldPortPos(id);
  if (pos.x != 0 || pos.y != 0) return Vec2(pos.x, pos.y);
  return Vec2(kRouteMapWidth * float(db->longitude) / 360.0f,
              kRouteMapHeight - kRouteMapHeight * float(db->latitude) / 180.0f);
}

// The voyage time of a route as the departure will work it out.
int RouteSeconds(const _SHIPDATA* ship, int start, const std::vector<int32_t>& route) {
  // Zero stands for no voyage: no ship, no port of call or, further down, no usable speed.
  if (!ship || route.empty()) return 0;
  float crew[3];
  for (int w = 0; w < 3; ++w) crew[w] = GetMyShipCrewSkill(ship, kWorkCaptain + w, "항해 속도");
  const float speed = VoyageSpeedFor(ship->speed, crew, ship->damage, ship->durability);
  // Written as a negation so that a NaN speed is turned away as well as zero and negative ones.
  if (!(speed > 0)) return 0;
  int32_t total = 0;
  int previous = start;
  for (size_t i = 0; i < route.size(); ++i) {
    float miles = GetPortDistMile(previous, route[i]);
    // The first leg takes the length of its drawn sail path when there is one; later legs use the
    // plain port distance.
    if (i == 0)
      if (const clSailPath* path = GetSailPath(start, route[0])) miles = path->miles;
    // The running total goes in and the new total comes out, so the result replaces total and must
    // not be added to it.
    total = VoyageLegSecondsFor(total, miles, speed);
    previous = route[i];
  }
  return total;
}

// A distance in the player's language; the localized text is data, so it never reaches printf.
std::string MileText(float miles) {
  char number[32];
  std::snprintf(number, sizeof number, "%d", WholeMiles(miles));
  std::string text = GetLocalString("%.0f mile");
  // The four characters of "%.0f" are swapped for the number, so 120 gives "120 mile" in the
  // untranslated text. A translation without the mark gets the number in front.
  const size_t at = text.find("%.0f");
  if (at == std::string::npos) return std::string(number) + " " + text;
  return text.replace(at, 4, number);
}

// Which port's name wins a crowded spot: the start port, the route, the destinations of the
// goods on board, the company's ports the ship can sail to next, its other ports, the ports a
// path leads to next; among equals the larger harbours. These are named at every zoom.
constexpr int kRouteNamePriority = 50;  // and above: named at every zoom

// The steps between the bonuses are at least 50, so the port size only decides among equals as
// long as it stays below 50. With size 3 the start port scores 403, an own port that is next 153,
// another own port 103, a foreign next port 53 and any remaining port 3, which falls below
// kRouteNamePriority.
int NamePriority(int portId, int startPort, bool onRoute, bool cargo, bool open, bool next) {
  const _PORTDB* db = GetPortData(portId);
  int p = db ? db->size : 0;
  if (portId == startPort) p += 400;
  else if (onRoute) p += 300;
  else if (cargo) p += 200;
  else if (open && next) p += 150;
  else if (open) p += 100;
  else if (next) p += kRouteNamePriority;
  return p;
}

// The spots a name (with its distance under it) may take around its pin: right, left, below,
// lower right, lower left, above.
const std::vector<MapNameSpot>& RouteNameSpots() {
  // The names tell where the text lies: an anchor at x 1 pins the text's right edge, so it
  // stretches to the left of the pin. In each spot the first point and anchor are for the name,
  // the second for the distance.
  const Vec2 left(1, 0.5f), right(0, 0.5f), centre(0.5f, 0.5f);
  static const std::vector<MapNameSpot> spots = {
      {{Vec2(30, 46), Vec2(30, 8)}, {right, right}},
      {{Vec2(-30, 46), Vec2(-30, 8)}, {left, left}},
      {{Vec2(0, -12), Vec2(0, -50)}, {centre, centre}},
      {{Vec2(30, 4), Vec2(30, -34)}, {right, right}},
      {{Vec2(-30, 4), Vec2(-30, -34)}, {left, left}},
      {{Vec2(0, 144), Vec2(0, 106)}, {centre, centre}},
  };
  return spots;
}

// Name colours: the goods' destinations stand out, the company's ports are white, others dim.
const engine::Color3B kCargoNameColour(255, 214, 90);
const engine::Color3B kOwnNameColour(255, 255, 255);
const engine::Color3B kOtherNameColour(196, 206, 222);

}  // namespace

RefPtr<GameShipSelectSailScene> GameShipSelectSailScene::create() {
  RefPtr<GameShipSelectSailScene> s(new GameShipSelectSailScene());
  return s->init() ? s : nullptr;
}

// The sheets are added before the layout is built, so they are there for the layout and for the
// port icons setMap picks.
RefPtr<engine::Scene> GameShipSelectSailScene::scene() {
  AddVoyageSheets();
  return GameScene::makeScene<GameShipSelectSailScene>(kLayout, "GameShipSelectSailScene");
}

GameShipSelectSailScene* GameShipSelectSailScene::sharedScene() { return g_shared; }

GameShipSelectSailScene::~GameShipSelectSailScene() {
  // The check keeps a screen that is destroyed late from clearing the pointer of a newer one.
  if (g_shared == this) g_shared = nullptr;
}

bool GameShipSelectSailScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Start", [this](Node* s, int e) { press_Start(s, e); });
  bindLayoutCallback("press_Cancel", [this](Node* s, int e) { press_Cancel(s, e); });
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  return true;
}

// The order matters: startPort_ is needed by setMap to centre the map and by refreshMap to mark
// the start, and refreshMap works on the markers setMap creates. zoomMap comes last to size the
// markers for the opening scale and space the names again at that size. A route from an earlier
// visit is dropped.
void GameShipSelectSailScene::onEnter() {
  GameScene::onEnter();
  g_shared = this;
  M_Analytics_screen("Select sail path");
  runState("world");
  startPort_ = rm.portRank;
  route_.clear();
  setMap();
  refreshMap();
  zoomMap();
  if (const _SHIPDATA* ship = GetCurrentMyShip()) {
    const std::string image = std::string("textures/ships/") + ship->image;
    if (auto* picture = engine::findLayoutNode<engine::Sprite>(this, "2/3")) {
      if (M_IsResData(image.c_str())) {
        picture->setTexture(image);
        // Ship pictures of any size are brought to a width of 120: one 240 wide is scaled by 0.5.
        // A width of zero leaves the scale alone.
        const float w = picture->getContentSize().width;
        if (w > 0) picture->setScale(120.0f / w);
      } else {
        picture->setVisible(false);
      }
    }
    SetVoyageLabel(this, "2/4", GetLocalString(ship->name));
    if (auto* level = engine::findLayoutNode<engine::Label>(this, "2/5")) {
      level->setString(GetSizeLevelName(ship->sizeLevel));
      const MColor3B c = SizeLevelTextColor(ship->sizeLevel);
      level->setColor(engine::Color3B(c.r, c.g, c.b));
    }
  }
}

void GameShipSelectSailScene::onExit() {
  if (g_shared == this) g_shared = nullptr;
  // Only markers and paths are removed. The tiles stay, and setMap skips a tile group that already
  // has children, so entering again does not double them.
  for (const char* path : {"0/0/0", "0/0/1", "0/0/10", "0/0/11"})
    if (Node* layer = engine::findLayoutNode(this, path)) layer->removeAllChildren();
  GameScene::onExit();
}

Node* GameShipSelectSailScene::mapNode() const {
  return engine::findLayoutNode(const_cast<GameShipSelectSailScene*>(this), "0/0");
}

// Works because setMap tags each marker with its port id. Null when the map, the layer or the
// marker does not exist, as for a port without sail paths.
Node* GameShipSelectSailScene::marker(int layer, int portId) const {
  Node* map = mapNode();
  Node* l = map ? map->getChildByTag(layer) : nullptr;
  return l ? l->getChildByTag(portId) : nullptr;
}

// The range is tested before the array is read; ids of 512 and above count as closed.
bool GameShipSelectSailScene::isOpenPort(int portId) const {
  return portId > 0 && portId < kRouteOpenSlots && open_[portId];
}

// The node name doubles as the state: runMarker writes the sequence there, and refreshMap may
// replace it with "hidden". Empty when there is no marker.
std::string GameShipSelectSailScene::markerState(int layer, int portId) const {
  Node* m = marker(layer, portId);
  return m ? m->getName() : std::string();
}

void GameShipSelectSailScene::setMap() {
  Node* map = mapNode();
  if (!map) return;
  std::fill(std::begin(open_), std::end(open_), false);
  // The map picture: the same sixteen tiles in both copies.
  for (int c = 0; c < 2; ++c) {
    Node* tiles = engine::findLayoutNode(map, c == 0 ? "1000/0" : "1001/0");
    if (!tiles || tiles->getChildrenCount() > 0) continue;
    for (int r = 0; r < kTileRows; ++r)
      for (int col = 0; col < kTileCols; ++col) {
        char file[64];
        std::snprintf(file, sizeof file, "textures/worldmap/worldmap_r%d_c%d.png", r, col);
        RefPtr<engine::Sprite> tile = engine::Sprite::create(file);
        if (!tile) continue;
        tile->setAnchorPoint(Vec2(0, 0));
        // Row 0 is the top of the picture while y grows upwards: row 0 sits at y 1875 and row 3 at
        // y 0.
        tile->setPosition(Vec2(kTileWidth * float(col), kRouteMapHeight - kTileHeight * float(r + 1)));
        tiles->addChild(tile);
      }
  }
  for (int c = 0; c < 2; ++c) {
    Node* layer = map->getChildByTag(c);
    if (!layer) continue;
    layer->removeAllChildren();
    for (int i = 0; i < GetPortDataCount(); ++i) {
      const _PORTDB* db = GetPortDataByIndex(i);
      // Ports that no sail path starts from get no marker, so they can be neither tapped nor
      // named.
      if (!db || !IsPortIdInRange(db->id) || GetSailPathCount(db->id) <= 0) continue;
      RefPtr<Node> m = M_MakeCCBI(kMarkerLayout);
      if (!m) return;
      const Vec2 p = PortMapPoint(db->id);
      m->setPosition(p);
      m->setTag(db->id);
      // Markers lower on the map are drawn over those behind them: y 500 gives order 2000, y 1000
      // gives 1500.
      layer->addChild(m, int(kRouteMapHeight - p.y));
      if (db->id < kRouteOpenSlots) open_[db->id] = IsMyPort(db->id);
      SetVoyageLabel(m.get(), "1", GetLocalString(db->name));
      if (auto* icon = engine::findLayoutNode<engine::Sprite>(m.get(), "2"))
        icon->setSpriteFrame(GetPortIconName(db, false));
    }
  }
  // The scale is set before centring, because the map position that puts a port in the middle
  // depends on it.
  map->setScale(kStartScale);
  centreOn(startPort_);
}

void GameShipSelectSailScene::centreOn(int portId) {
  Node* map = mapNode();
  if (!map) return;
  // The map's position is counted in its parent's space, so the middle of the screen is converted
  // to that space first.
  const Vec2 centre = map->getParent() ? map->getParent()->convertToNodeSpace(Vec2(scrCx, scrCy)) : Vec2(scrCx, scrCy);
  CentreMapOn(map, PortMapPoint(portId), centre);
  clampMap();
}

// The state is kept in the node name for markerState to read, since update and spaceNames also
// look there for "hidden".
void GameShipSelectSailScene::runMarker(Node* m, const char* state) {
  if (!m) return;
  m->setName(state);
  M_RunAnimationCCBI(m, state);
}

// Marks the end port as "finish" and lays one dot node per path point, each with a line back to
// the point before. It must run after refreshMap has reset the markers and emptied the path layer,
// or the reset would undo the mark.
void GameShipSelectSailScene::drawPath(int layer, int from, int to) {
  Node* map = mapNode();
  Node* paths = map ? map->getChildByTag(10 + layer) : nullptr;
  const clSailPath* path = GetSailPath(from, to);
  if (!paths || !path) return;
  if (Node* end = marker(layer, to)) {
    runMarker(end, "finish");
    end->setLocalZOrder(int(kRouteMapHeight - end->getPositionY()) + 1);
  }
  for (int i = 0; i < path->pointCount(); ++i) {
    const MPoint pt = path->getPoint(i);
    RefPtr<Node> dot = M_MakeCCBI(kDotLayout);
    if (!dot) return;
    dot->setPosition(Vec2(pt.x, pt.y));
    paths->addChild(dot);
    Node* segment = dot->getChildByTag(0);
    if (!segment) continue;
    // The first point has nothing behind it, so its line is hidden.
    if (i == 0) {
      segment->setVisible(false);
      continue;
    }
    MPoint prev = path->getPoint(i - 1);
    // The previous point is moved by one map width to the near side of this one. From x 3790 to x
    // 10 the gap is 3780, so 3790 becomes -6 and the line is 16 long instead of crossing the whole
    // map.
    if (std::fabs(prev.x - pt.x) > kWrapJump) prev.x += prev.x < pt.x ? kRouteMapWidth : -kRouteMapWidth;
    const float dx = prev.x - pt.x, dy = prev.y - pt.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The segment reaches back to the previous point; rotation is clockwise in the engine.
    segment->setRotation(-std::atan2(dy, dx) * 180.0f / 3.14159265f);
    const float w = segment->getContentSize().width;
    // The line picture is stretched to the gap: a length of 30 over a picture 10 wide gives a
    // scale of 3.
    if (w > 0) segment->setScaleX(length / w);
  }
}

// Brings the map and the price labels in line with route_, and has to be called after each change
// to it. Each pass may override the one before: first all markers get their base state, then the
// ports next in reach, then the legs of the route.
void GameShipSelectSailScene::refreshMap() {
  const _SHIPDATA* ship = GetCurrentMyShip();
  const int uid = ship ? ship->uid : 0;
  const float range = ship ? GetMyShipDistanceMile(ship) : 0;
  const int last = lastPort();
  Node* map = mapNode();
  if (!map) return;
  std::fill(std::begin(next_), std::end(next_), false);
  for (int c = 0; c < 2; ++c) {
    Node* layer = map->getChildByTag(c);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      Node* m = child.get();
      const int id = m->getTag();
      m->setVisible(true);
      runMarker(m, id == startPort_ ? "start" : isOpenPort(id) ? "default" : "lock");
      m->setLocalZOrder(int(kRouteMapHeight - m->getPositionY()));
      SetVoyageVisible(m, "4", false);
      const bool cargo = uid != 0 && IsMyGoodsFinishPort(uid, id);
      SetVoyageVisible(m, "0", cargo);
      if (Node* name = m->getChildByTag(1))
        name->setColor(cargo ? kCargoNameColour : isOpenPort(id) ? kOwnNameColour : kOtherNameColour);
      SetVoyageVisible(m, "10", GetMyNewsInPortCount(id) > 0);
      SetVoyageVisible(m, "11", IsVIPGoodsInPort(id));
    }
    if (Node* paths = map->getChildByTag(10 + c)) paths->removeAllChildren();
    // Every port a path leads to next shows its distance; the others show none.
    for (int i = 0; i < GetSailPathCount(last); ++i) {
      const clSailPath* path = GetSailPathByIndex(last, i);
      // The way back to the start port is not offered, and the start keeps its own look; tapPort
      // refuses it too.
      if (!path || path->to == startPort_) continue;
      Node* m = marker(c, path->to);
      if (!m) continue;
      runMarker(m, !isOpenPort(path->to) ? "lock" : range > path->miles ? "default" : "away");
      // A path without length hides its marker: update reads this name to keep it off the screen
      // and spaceNames leaves it out. The name is set after runMarker, which would otherwise
      // overwrite it.
      if (path->miles <= 0) {
        m->setName("hidden");
        continue;
      }
      // next_ serves both map copies, so filling it during the first pass is enough.
      if (c == 0 && path->to < kRouteOpenSlots) next_[path->to] = true;
      SetVoyageLabel(m, "4", MileText(path->miles));
    }
    int previous = startPort_;
    for (int32_t port : route_) {
      drawPath(c, previous, port);
      previous = port;
    }
  }
  // This price is for display; nothing is charged until depart.
  const RoutePrice price = PriceMyShipRoute(uid, startPort_, route_);
  goldTotal_ = price.gold;
  starTotal_ = price.star;
  milesTotal_ = price.miles;
  SetVoyageLabel(this, "1/0", M_ItoCost(goldTotal_));
  SetVoyageLabel(this, "1/1", M_ItoCost(starTotal_));
  SetVoyageLabel(this, "1/2", MileText(milesTotal_));
  SetVoyageLabel(this, "1/3", M_GetTimeString(RouteSeconds(ship, startPort_, route_)));
  std::string names = VoyagePortName(startPort_);
  for (int32_t port : route_) names += " > " + VoyagePortName(port);
  SetVoyageLabel(this, "1/6", names);
  if (auto* gold = engine::findLayoutNode<engine::Label>(this, "1/0"))
    gold->setColor(goldTotal_ < 0 ? engine::Color3B(255, 110, 90) : engine::Color3B(255, 255, 255));
  SetVoyageVisible(this, "2/10", route_.empty());
  frameCounter_ = 0;
  // Last, because the name priorities depend on route_ and next_, and the hidden markers must
  // already carry their name.
  spaceNames();
}

// The markers are children of the map and would grow with it, so they get a scale of their own
// worked out from the map's. Their new size changes what the names overlap, hence the new spacing.
void GameShipSelectSailScene::zoomMap() {
  Node* map = mapNode();
  if (!map) return;
  const float s = MapPortScale(map->getScale());
  for (int c = 0; c < 2; ++c)
    if (Node* layer = map->getChildByTag(c))
      for (const auto& child : layer->getChildren()) child->setScale(s);
  spaceNames();
}

// Lays out the names on the first map copy and repeats the result on the second. It changes spots,
// drawing order and nameFits_; update does the showing and hiding.
void GameShipSelectSailScene::spaceNames() {
  // Cleared first, so a port that is not a candidate this time loses its name.
  std::fill(std::begin(nameFits_), std::end(nameFits_), false);
  Node* map = mapNode();
  Node* layer = map ? map->getChildByTag(0) : nullptr;
  if (!layer) return;
  const _SHIPDATA* ship = GetCurrentMyShip();
  const bool everyName = map->getScale() >= kNameScale;
  std::vector<MapName> names;
  std::vector<std::pair<int, engine::Rect>> pins;
  for (const auto& child : layer->getChildren()) {
    const int id = child->getTag();
    if (id <= 0 || id >= kRouteOpenSlots || child->getName() == "hidden") continue;
    // The pin is recorded before the checks below, so ports whose own name is left out still count
    // as obstacles for other names.
    pins.push_back({id, MarkerChildBox(child.get(), 3)});
    Node* label = child->getChildByTag(1);
    if (!label) continue;
    const bool onRoute = std::find(route_.begin(), route_.end(), id) != route_.end();
    const bool cargo = ship && IsMyGoodsFinishPort(ship->uid, id);
    MapName n;
    n.id = id;
    n.priority = NamePriority(id, startPort_, onRoute, cargo, isOpenPort(id), isNextPort(id));
    if (!everyName && n.priority < kRouteNamePriority) continue;
    n.mayCoverPins = n.priority >= kRouteNamePriority;
    n.marker = child.get();
    n.labels = {label};
    if (isNextPort(id)) n.labels.push_back(child->getChildByTag(4));
    names.push_back(n);
  }
  PlaceMapNames(names, RouteNameSpots(), pins);
  for (const MapName& n : names) {
    nameFits_[n.id] = n.placed;
    // The second copy of the map shows the same; a name that matters is drawn over the pins
    // of the ports around it.
    for (int c = 0; c < 2; ++c) {
      Node* m = marker(c, n.id);
      if (!m) continue;
      // The spot is an index into the same list that was given to PlaceMapNames. A negative one,
      // for a name without a place, is raised to 0 to stay within the list; nameFits_ keeps such a
      // name hidden.
      if (c == 1) PutNameOnSpot({m->getChildByTag(1), m->getChildByTag(4)}, RouteNameSpots()[size_t(std::max(0, n.spot))]);
      const bool onRoute = std::find(route_.begin(), route_.end(), n.id) != route_.end();
      const bool raised = n.placed && n.priority >= kRouteNamePriority;
      // Other markers reach at most 2500 + 1, and a raised one starts at 2502, so raised markers
      // lie above all the rest and keep their own order by height. At y 1000 the order is 1500, on
      // the route 1501, raised 4002.
      m->setLocalZOrder(int(kRouteMapHeight - m->getPositionY()) + (onRoute ? 1 : 0) +
                        (raised ? int(kRouteMapHeight) + 2 : 0));
    }
  }
}

void GameShipSelectSailScene::clampMap() {
  Node* map = mapNode();
  if (!map) return;
  // The width covers both map copies, the height just one: at scale 0.8 that is 6073.6 by 2000.
  const float w = 2 * kRouteMapWidth * map->getScale(), h = kRouteMapHeight * map->getScale();
  Vec2 p = map->getPosition();
  p.x = WrapMapX(p.x, w, scrWidth);
  // A map shorter than the screen sits at its bottom.
  p.y = std::clamp(p.y, std::min(0.0f, scrHeight - h), 0.0f);
  map->setPosition(p);
}

void GameShipSelectSailScene::zoomAt(Vec2 screenPoint, float factor, float minScale) {
  Node* map = mapNode();
  // A zero, negative, NaN or infinite factor would spoil the map's scale, so it is dropped.
  if (!map || !(factor > 0) || !std::isfinite(factor)) return;
  // The lower limit comes from the caller: a pinch may go down to 0.3, the wheel to 0.34.
  const float scale = std::clamp(map->getScale() * factor, minScale, kRouteMaxScale);
  if (!ZoomMapAbout(map, scale, screenPoint)) return;
  zoomMap();
  clampMap();
}

Vec2 GameShipSelectSailScene::screenPointOfPort(int portId) const {
  Node* m = marker(0, portId);
  if (!m || !m->getParent()) return Vec2();
  return m->getParent()->convertToWorldSpace(m->getPosition());
}

// Looks through both map copies, as either may be under the finger, and returns 0 when no open,
// visible port is near enough. Visibility is what update last set, so markers off the screen are
// passed over.
int GameShipSelectSailScene::portAt(Vec2 at) const {
  Node* map = mapNode();
  if (!map) return 0;
  int best = 0;
  // Starting at the tap radius makes it the cut-off. Distances are measured on the screen, so the
  // radius stays 32 at any zoom.
  float bestDistance = kRouteTapRadius;
  // Distances count from the middle of each pin as it is drawn, so of two pins that overlap
  // the one under the finger wins.
  for (int c = 0; c < 2; ++c) {
    Node* layer = map->getChildByTag(c);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      if (!isOpenPort(child->getTag()) || !child->isVisible()) continue;
      const engine::Rect pin = MarkerChildBox(child.get(), 3);
      // A marker whose pin has no measurable box is judged by its own position.
      const Vec2 centre = pin.size.width > 0 ? Vec2(pin.getMidX(), pin.getMidY()) : child->getPosition();
      const float d = layer->convertToWorldSpace(centre).distance(at);
      if (d <= bestDistance) {
        bestDistance = d;
        best = child->getTag();
      }
    }
  }
  return best;
}

void GameShipSelectSailScene::playEffect(const std::string& name) {
  lastEffect_ = name;
  M_PlayEffect(name.c_str());
}

// A port already on the route is a request to remove it; any other must be linked to the last
// port, large enough for the ship and within its range. The start port and ports already on the
// route are never added, so route_ holds no duplicates.
bool GameShipSelectSailScene::tapPort(int portId) {
  if (portId < 1 || !isOpenPort(portId) || portId == startPort_) return false;
  const _SHIPDATA* ship = GetCurrentMyShip();
  auto inRoute = std::find(route_.begin(), route_.end(), portId);
  if (inRoute != route_.end()) {
    // Only the last port of call can be taken back.
    if (portId != route_.back()) return false;
    route_.pop_back();
  } else {
    const clSailPath* path = GetSailPath(lastPort(), portId);
    const _PORTDB* db = GetPortData(portId);
    if (!path) {
      VoyageToast("갈 수 없는 항구 입니다.");
      playEffect("sound/effect/knockknock");
      return false;
    }
    // The port's size must be at least the ship's size level: a ship of level 3 cannot enter a
    // port of size 2.
    if (ship && db && db->size < ship->sizeLevel) {
      VoyageToast("항구가 작아 배가 들어갈 수 없습니다.");
      return false;
    }
    // The range applies to this one leg, not to the whole route. Without a ship the tap ends here
    // too.
    if (!ship || path->miles > GetMyShipDistanceMile(ship)) {
      VoyageToast("배가 가기에는 너무 멀어요.");
      playEffect("sound/effect/knockknock");
      return false;
    }
    route_.push_back(portId);
    if (ship && IsMyGoodsFinishPort(ship->uid, portId)) RunTutorialStep(this, 4);
  }
  char effect[40];
  // The sound number follows the length of the route, held between 1 and 8: removing the only port
  // leaves length 0 and plays 1, a tenth port plays 8.
  std::snprintf(effect, sizeof effect, "sound/effect/Collect%d", std::clamp(int(route_.size()), 1, 8));
  playEffect(effect);
  refreshMap();
  return true;
}

void GameShipSelectSailScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isState("close")) return;
  GameScene::onTouchesMoved(touches, event);
  Node* map = mapNode();
  if (!map || touches.empty()) return;
  if (touches.size() >= 2) {
    const MapPinch pinch = ReadMapPinch(touches);
    // Fingers that were on the same point give no ratio, so the zoom is skipped. Going from 100 to
    // 150 apart zooms by 1.5.
    if (pinch.previousDistance > 0)
      zoomAt(pinch.mid, pinch.distance / pinch.previousDistance, kRoutePinchMinScale);
    // The zoom holds the point between the fingers still, so the movement of that point is added
    // to let two fingers drag the map as well.
    map->setPosition(map->getPosition() + (pinch.mid - pinch.previousMid));
  } else {
    map->setPosition(map->getPosition() + touches[0]->getDelta());
  }
  clampMap();
}

void GameShipSelectSailScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
  if (isState("close")) return;
  GameScene::onTouchesEnded(touches, event);
  // Ending a drag or a pinch must not add a port. A tap on open sea gives port 0, which tapPort
  // turns down.
  if (touchState().gesture != GESTURE_TAP) return;
  tapPort(portAt(touchState().touchPos));
}

void GameShipSelectSailScene::onMouseScroll(engine::EventMouse* event) {
  if (!event || isState("close")) return;
  Node* map = mapNode();
  if (!map) return;
  const float old = map->getScale();
  const float scale = std::clamp(old + kWheelStep * event->getScrollY(), kRouteMinScale, kRouteMaxScale);
  // The new scale is turned into a factor because zoomAt multiplies: two steps up from 0.8 aim at
  // 0.9, a factor of 1.125. The wheel therefore adds a fixed step and zooms about the middle of
  // the screen.
  zoomAt(Vec2(scrCx, scrCy), scale / old, kRouteMinScale);
}

void GameShipSelectSailScene::update(float) {
  SetVoyageLabel(this, "5/0", M_ItoCost(GetGold()));
  SetVoyageLabel(this, "5/1", M_ItoCost(GetCristal()));
  Node* map = mapNode();
  if (!map) return;
  // Markers just outside the edge stay visible, since their pin or name can still reach into the
  // screen.
  const float margin = 80;
  const engine::Rect screen(-margin, -margin, scrWidth + 2 * margin, scrHeight + 2 * margin);
  // Only what lies on the screen is drawn.
  for (const char* path : {"1000/0", "1001/0"}) {
    Node* tiles = engine::findLayoutNode(map, path);
    if (!tiles) continue;
    for (const auto& tile : tiles->getChildren()) {
      const Vec2 a = tiles->convertToWorldSpace(tile->getPosition());
      const Vec2 b = tiles->convertToWorldSpace(tile->getPosition() + Vec2(kTileWidth, kTileHeight));
      // A tile is shown when its box overlaps the screen, judged by its lower left and upper right
      // corners.
      tile->setVisible(b.x >= 0 && a.x <= scrWidth && b.y >= 0 && a.y <= scrHeight);
    }
  }
  for (int c = 0; c < 2; ++c) {
    Node* layer = map->getChildByTag(c);
    if (!layer) continue;
    for (const auto& child : layer->getChildren()) {
      const Vec2 p = layer->convertToWorldSpace(child->getPosition());
      const bool hiddenPath = child->getName() == "hidden";
      child->setVisible(!hiddenPath && screen.containsPoint(p));
      const int id = child->getTag();
      // The labels follow nameFits_ and next_ here in each frame, so setting their visibility
      // elsewhere does not last. A distance shows only together with its name.
      SetVoyageVisible(child.get(), "1", nameFits(id));
      SetVoyageVisible(child.get(), "4", isNextPort(id) && nameFits(id));
    }
  }
  ++frameCounter_;
}

void GameShipSelectSailScene::timerSec(float) {
  // One second per call matches the interval given to schedule in init; the two must change
  // together.
  AddPlaySeconds(1.0);
  PlayBGM();
}

void GameShipSelectSailScene::press_Start(Node*, int) {
  if (isState("close")) return;
  M_PlayEffect("sound/effect/button");
  if (route_.empty()) {
    OpenPopup("", "항로를 설정하세요", nullptr, 0, -1);
    return;
  }
  doStart();
}

void GameShipSelectSailScene::doPopupOK(int type) {
  // The route is checked again because doStart itself does not look at it.
  if (type == 1 && !route_.empty()) doStart();
}

// Only begins the departure. Touches are switched off and the state becomes "close"; the ship
// sails when that sequence ends and completedAnimationSequenceNamed calls depart.
void GameShipSelectSailScene::doStart() {
  setTouchEnabledAll(false);
  M_PlayEffect("sound/effect/ShipBell");
  runState("close");
}

void GameShipSelectSailScene::depart() {
  _SHIPDATA* ship = GetCurrentMyShip();
  RoutePrice price;
  // The distance cost is charged by the departure itself, and only when the voyage exists.
  if (!ship || !SailMyShipRoute(ship->uid, startPort_, route_, &price)) {
    // When the route is refused, the screen has to be made usable again: touches come back and
    // "world" replaces "close", without which the handlers would go on ignoring input. The route
    // is kept for the player to change.
    VoyageToast("이 항로로는 출항할 수 없습니다.");
    setTouchEnabledAll(true);
    runState("world");
    refreshMap();
    return;
  }
  // The notice of arrival is timed by the voyage's total seconds and names its start and finish.
  // Without a voyage record it is left out and the departure goes on.
  if (const clSailingShipData* voyage = GetSailingShipData(kVoyageKindPlayer, ship->uid)) {
    const std::string text = FormatText(GetLocalString("%s-%s 운송 완료되었습니다."),
                                        {VoyagePortName(startPort_), VoyagePortName(voyage->finishPortId)});
    M_LocalNoticification(GetLocalString("배가 도착하였습니다."), text.c_str(), GetLocalString("즉시 확인"),
                          GetLocalString("나중에"), voyage->totalSeconds, 0, 0, ship->uid);
  }
  // Saved before the screen changes, so the voyage and its cost are already recorded when the
  // sailing screen opens.
  CallSave(true);
  // The uid makes this ship the current one for the sailing screen. If that screen cannot be
  // opened, the port screen takes its place, so the player does not stay on a finished route.
  if (!ReplaceWithScreen("GameShipSailScene", ship->uid)) {
    VoyageToast("준비 중인 화면입니다.");
    engine::Director::instance().replaceScene(MakeScreen("GamePortLoadScene"));
  }
}

void GameShipSelectSailScene::press_Cancel(Node*, int) {
  if (isState("close")) return;
  M_PlayEffect("sound/effect/button");
  // With no port of call left there is nothing to undo; the start port is not part of route_.
  if (route_.empty()) return;
  route_.pop_back();
  refreshMap();
}

void GameShipSelectSailScene::press_Back(Node*, int) {
  if (isState("close")) return;
  M_PlayEffect("sound/effect/button");
  // With a popup open, the first press closes it and the screen stays. Leaving otherwise drops the
  // route at no cost, as nothing has been charged yet.
  if (isState("popup")) {
    runState("world");
    return;
  }
  if (!ReplaceWithScreen("GamePortLoadScene", startPort_)) VoyageToast("준비 중인 화면입니다.");
}

void GameShipSelectSailScene::completedAnimationSequenceNamed(const std::string& name) {
  // The ends of the other sequences need no action; the end of "close" is the one point from which
  // the ship departs.
  if (name == "close") depart();
}
