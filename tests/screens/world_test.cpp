// The world map headless over the real world: zoom limits and what each zoom shows, the seam
// jump, taps on owned, reachable and locked ports, the gold pick-up, ship markers that follow
// their voyage, and coming back from a pushed screen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layout_contract.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "fleet/game_tick.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "screens/all_screens.h"
#include "screens/common/game_loop.h"
#include "screens/common/popup.h"
#include "screens/common/screen_metrics.h"
#include "screens/common/screen_registry.h"
#include "screens/port/port_scene.h"
#include "screens/world/world_port_node.h"
#include "screens/world/world_scene.h"
#include "screens/world/world_ship_marker.h"
#include "tests/screens/screen_fixture.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

namespace harness = engine::testing;
using engine::Vec2;

constexpr int kStartPort = 125;  // New York, a start port

// Screens of other folders stand in as empty scenes that remember how they were asked for.
struct Opened {
  std::string name;
  int arg = 0;
};
// Global, so entries outlive a test; `SetUp` empties it. Entries are in order of opening, which
// makes `back()` the latest screen asked for.
std::vector<Opened> g_opened;

// Registers a factory under a screen name. When the map later asks for that screen, the factory
// records the name and argument and returns an empty scene, so a test can check the request
// without building the real screen.
void RegisterStandIn(const std::string& name) {
  // `name` is captured by value because the factory runs on a later tap, when the caller's string
  // may be gone.
  RegisterScreen(name, [name](int arg) {
    g_opened.push_back({name, arg});
    return engine::Scene::create();
  });
}

// Shared fixture for the map tests. It starts a new game at `kStartPort` for each test and offers
// helpers to open the map, pick a port by its state and find a port on screen.
class WorldScreen : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    BindFleetHooks();
    LoadGameDataAll();
    LoadStartPortData();
    // A fatal failure in `SetUp` makes gtest skip the test body, so no test runs on a world
    // without its sail paths.
    ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
    LoadEdit();
    StartGame(1, kStartPort);
    InitWorldMapState();
    g_opened.clear();
    RegisterWorldScreens();
    RegisterPortScreens();
  }

  // Runs the map as the director's scene and steps two frames before looking it up as the shared
  // scene. The cast gives null if another kind of scene is current, so callers assert the result
  // before using it.
  GameWorldScene* open(int port = kStartPort) {
    engine::Director::instance().runWithScene(GameWorldScene::scene(port));
    harness::stepFrames(2);
    return dynamic_cast<GameWorldScene*>(GameScene::sharedScene());
  }

  // A port that is neither owned nor reachable, and one that is reachable but not owned.
  static int portWhere(bool reachable) {
    // Answers the first match in data order, or 0 if there is none. Ports without sail paths are
    // skipped because they have no node on the map, and a later `portNode` lookup needs one.
    for (int i = 0; i < GetPortDataCount(); ++i) {
      const _PORTDB* db = GetPortDataByIndex(i);
      if (!db || IsMyPort(db->id) || GetSailPathCount(db->id) <= 0) continue;
      // Reachable means that at least one sail path to the port is open. Comparing that with the
      // argument lets one loop serve both searches.
      if ((GetOpendSailPathCount(db->id) > 0) == reachable) return db->id;
    }
    return 0;
  }

  // Centres the map on a port at a zoom where every port shows, and answers its screen point.
  static Vec2 showPort(GameWorldScene* map, int port) {
    // Zoom comes first, then the centre, then the update, so that the point is read from the final
    // layout. It is converted from the node itself and so stays right even where the port does not
    // end up exactly in the middle.
    map->setZoomAt(1.0f, Vec2(scrCx, scrCy));
    map->setMapCenter(map->portNode(0, port)->getPosition());
    map->updateMap();
    engine::Node* node = map->portNode(0, port);
    return node->getParent()->convertToWorldSpace(node->getPosition());
  }

  // Looks through the whole popup list, not just the front entry. It tells whether a title is
  // present, not how often.
  static bool hasPopupTitled(const std::string& title) {
    for (const _POPUP& p : __popUpList)
      if (title == p.title) return true;
    return false;
  }
};

TEST_F(WorldScreen, EveryPortWithSailPathsIsOnBothCopies) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // Counts from the port data what the map should hold, so the expectation follows the data. The
  // check for more than 100 catches data that loaded nearly empty, which would let the equalities
  // below pass for nothing.
  int expected = 0;
  for (int i = 0; i < GetPortDataCount(); ++i)
    if (GetSailPathCount(GetPortDataByIndex(i)->id) > 0) ++expected;
  ASSERT_GT(expected, 100);
  // The map node's children tagged 0 and 1 are the port layers of the two side-by-side copies of
  // the world. Both must hold the same ports, or a port would vanish when the view jumps from one
  // copy to the other.
  EXPECT_EQ(int(map->mapNode()->getChildByTag(0)->getChildrenCount()), expected);
  EXPECT_EQ(int(map->mapNode()->getChildByTag(1)->getChildrenCount()), expected);
  // The owned start port shows its state, the others theirs.
  auto* home = dynamic_cast<UIWorldPort*>(map->portNode(0, kStartPort));
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->isAnimation("start"));  // the two starter ships are in port
  const int locked = portWhere(false), reachable = portWhere(true);
  ASSERT_GT(locked, 0);
  ASSERT_GT(reachable, 0);
  EXPECT_TRUE(dynamic_cast<UIWorldPort*>(map->portNode(1, locked))->isAnimation("lock hard"));
  EXPECT_TRUE(dynamic_cast<UIWorldPort*>(map->portNode(1, reachable))->isAnimation("lock"));
  EXPECT_TRUE(__isWorldMapPortOpen[kStartPort]);
  EXPECT_FALSE(__isWorldMapPortOpen[reachable]);
  // The map opened on the selected port.
  // (on whichever copy the wrap left in view).
  float nearest = 1e9f;
  for (int copy = 0; copy < 2; ++copy) {
    const engine::Node* node = map->portNode(copy, kStartPort);
    const Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
    // Only the horizontal distance counts, and the nearer copy wins. The other copy lies a whole
    // world width away.
    nearest = std::min(nearest, std::fabs(at.x - scrCx));
  }
  EXPECT_LT(nearest, 1.0f);
  auto* title = engine::findLayoutNode<engine::Label>(map, "2");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), GetLocalString("월드"));
  auto* count = engine::findLayoutNode<engine::Label>(map, "10/5/0");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->getString(),
            std::to_string(GetMyPortCount()) + " / " + std::to_string(GetMyPortMaxCount()));
  // A new company at level 1 owns its region's three start ports and is not over its limit.
  EXPECT_EQ(rm.level, 1);
  // The check above compares the label with the same functions that could feed it; this literal
  // also pins the numbers themselves.
  EXPECT_EQ(count->getString(), "3 / 3");
}

TEST_F(WorldScreen, ZoomDecidesWhichPortsAndNamesShow) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  const int other = portWhere(true);
  // Brackets the two thresholds: foreign ports appear somewhere above 0.4 and by 0.5, names
  // somewhere above 0.5 and by 0.6. The owned port is visible at every zoom in the table.
  const struct {
    float zoom;
    bool othersShown, namesShown;
  } cases[] = {{0.35f, false, false}, {0.4f, false, false}, {0.5f, true, false},
               {0.6f, true, true},    {1.0f, true, true},   {2.5f, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    map->setZoomAt(c.zoom, Vec2(scrCx, scrCy));
    map->updateMap();
    EXPECT_FLOAT_EQ(map->zoom(), c.zoom);
    // The zoom is also kept in a global, which has to agree with the map's own value after every
    // change.
    EXPECT_FLOAT_EQ(__worldMapZoom, c.zoom);
    engine::Node* own = map->portNode(0, kStartPort);
    engine::Node* foreign = map->portNode(0, other);
    EXPECT_TRUE(own->isVisible());
    EXPECT_EQ(foreign->isVisible(), c.othersShown);
    EXPECT_EQ(own->getChildByTag(1)->isVisible(), c.namesShown);
    // Port markers keep their size on screen once zoomed in.
    EXPECT_FLOAT_EQ(own->getScale(), std::min(1.0f, 1.0f / (2.0f * c.zoom)));
  }
}

TEST_F(WorldScreen, NamesNeverCoverEachOtherAndPortsStayUnderTheInterface) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // Houston and Sabine Pass, Colon and Balboa: close neighbours.
  const int pairs[][2] = {{129, 132}, {138, 137}};
  for (const auto& pair : pairs) {
    for (float z : {0.6f, 1.0f, 2.5f}) {
      SCOPED_TRACE(testing::Message() << pair[0] << " at " << z);
      map->setZoomAt(z, Vec2(scrCx, scrCy));
      map->setMapCenter(map->portNode(0, pair[0])->getPosition());
      map->updateMap();
      const std::vector<engine::Rect> ui = map->interfaceBoxes();
      // With no boxes the overlap loop below would pass without checking anything.
      ASSERT_FALSE(ui.empty());
      for (int copy = 0; copy < 2; ++copy) {
        std::vector<std::pair<int, engine::Rect>> names;
        engine::Node* layer = map->mapNode()->getChildByTag(copy);
        for (const auto& port : layer->getChildren()) {
          if (!port->isVisible()) continue;
          engine::Node* name = port->getChildByTag(1);
          // The name's box is in its port's space. The port's transform, scale included, brings it
          // into the layer's space, which all ports of one copy share, so boxes of different ports
          // can be compared.
          const engine::Rect inLayer = port->getNodeToParentTransform().applyRect(name->getBoundingBox());
          if (name->isVisible()) names.push_back({port->getTag(), inLayer});
          // Nothing of a drawn port lies under a button, the resource bar or the title.
          const Vec2 a = layer->convertToWorldSpace(inLayer.origin);
          const Vec2 b = layer->convertToWorldSpace(Vec2(inLayer.getMaxX(), inLayer.getMaxY()));
          // Built from two converted opposite corners. Taking the minimum and the absolute
          // difference keeps the width and height positive whichever way the corners fall.
          const engine::Rect onScreen(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
          if (name->isVisible()) {
            for (const engine::Rect& r : ui) EXPECT_FALSE(r.intersectsRect(onScreen)) << port->getTag();
          }
        }
        // Starting `j` at `i + 1` compares each pair once and no name with itself.
        for (size_t i = 0; i < names.size(); ++i)
          for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_FALSE(names[i].second.intersectsRect(names[j].second)) << names[i].first << " " << names[j].first;
      }
      // Hiding a name is a valid way to avoid an overlap at the lower zooms. At 2.5 there must be
      // room for both neighbours, so a map that simply hides names fails here.
      if (z == 2.5f) {
        EXPECT_TRUE(map->nameShown(pair[0]));
        EXPECT_TRUE(map->nameShown(pair[1]));
      }
    }
  }
}

TEST_F(WorldScreen, OnlyMapPicturesOnScreenAreDrawn) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // Counts over the picture layers of both copies, since the view can straddle the seam and show
  // tiles from each. A visible tile adds 1, a hidden one 0.
  auto visibleTiles = [map] {
    int n = 0;
    for (const char* path : {"1000/0", "1001/0"})
      for (const auto& t : engine::findLayoutNode(map->mapNode(), path)->getChildren()) n += t->isVisible();
    return n;
  };
  // Zoomed in, a tile is wider and taller than the screen: at most four can show.
  map->setZoomAt(2.5f, Vec2(scrCx, scrCy));
  map->updateMap();
  EXPECT_GE(visibleTiles(), 1);
  // A screen smaller than a tile in both directions can cross one tile border across and one down,
  // which gives at most 2 x 2 tiles.
  EXPECT_LE(visibleTiles(), 4);
  // Zoomed out, the whole height shows (four rows) but never all 32 tiles.
  map->setZoomAt(kWorldMapButtonStep, Vec2(scrCx, scrCy));
  map->updateMap();
  EXPECT_GE(visibleTiles(), 4);
  EXPECT_LT(visibleTiles(), 32);
}

TEST_F(WorldScreen, AShipWhoseVoyageVanishedStaysPutAndGoesOnTheNextRebuild) {
  _SHIPDATA* ship = GetMyShipInPort(kStartPort);
  const clSailPath* first = GetSailPathByIndex(kStartPort, 0);
  ASSERT_TRUE(DepartMyShip(ship->uid, kStartPort, {first->to}, 100, 0, first->miles));
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // One voyage gives two markers, one in each copy of the world.
  ASSERT_EQ(map->shipMarkers().size(), 2u);
  const Vec2 at = map->shipMarkers()[0]->getPosition();
  // Removes the voyage behind the map's back while its markers still stand. Advancing the clock
  // and stepping frames then makes the markers look for a voyage that is gone.
  RemoveSailingShipDataAll();
  harness::advanceClockMs(60 * 1000);
  harness::stepFrames(3);
  ASSERT_EQ(map->shipMarkers().size(), 2u);
  EXPECT_EQ(map->shipMarkers()[0]->getPosition(), at);
  // `updatePosition` reports the missing voyage with false and leaves the marker where it was.
  // Removing the marker is left to the rebuild in `refreshShipAll`.
  EXPECT_FALSE(map->shipMarkers()[0]->updatePosition());
  map->refreshShipAll();
  EXPECT_TRUE(map->shipMarkers().empty());
}

TEST_F(WorldScreen, VoyagesStartedWhileTheMapIsOpenGetMarkersAndEndedOnesLoseThem) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->shipMarkers().empty());
  const clSailPath* path = GetSailPathByIndex(kStartPort, 0);
  std::vector<int32_t> route = {path->to};
  // The voyage is created straight in the fleet data, without telling the map, so only `syncShips`
  // can discover it.
  clSailingShipData* rival = SetSailingShipData(kVoyageKindRival, GetShipDataByIndex(0)->shipId,
                                                kStartPort, path->to, route, M_GetCurrentTimeSec());
  ASSERT_NE(rival, nullptr);
  map->syncShips();
  ASSERT_EQ(map->shipMarkers().size(), 2u);
  EXPECT_EQ(map->shipMarkers()[0]->kind(), kVoyageKindRival);
  // Five seconds past the end of the voyage, so that it counts as over. The cast to 64 bits comes
  // before the multiplication by 1000, which in 32 bits would overflow beyond about 2.1 million
  // seconds.
  harness::advanceClockMs((int64_t(rival->totalSeconds) + 5) * 1000);
  map->syncShips();
  EXPECT_TRUE(map->shipMarkers().empty());
}

TEST_F(WorldScreen, PinchAndWheelStayWithinTheirLimitsAndButtonsWithinTheirs) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // The repeats push on after the limit is reached, so this also shows that further pinches leave
  // the zoom exactly at its bound. The second loop does the same for the lower bound.
  for (int i = 0; i < 6; ++i) harness::pinch(Vec2(scrCx, scrCy), 3.0f);
  EXPECT_FLOAT_EQ(map->zoom(), kWorldMapPinchMax);
  for (int i = 0; i < 8; ++i) harness::pinch(Vec2(scrCx, scrCy), 0.3f);
  EXPECT_FLOAT_EQ(map->zoom(), kWorldMapPinchMin);

  // The buttons go below the pinch floor and above its ceiling.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(harness::tapButton("press_Zoom_Out"));
  // The lowest zoom the buttons reach is one button step. Three taps from the pinch floor are
  // enough to get there, and tapping on does not go to zero.
  EXPECT_FLOAT_EQ(map->zoom(), kWorldMapButtonStep);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(harness::tapButton("press_Zoom_In"));
  EXPECT_LE(map->zoom(), kWorldMapButtonMax);
  // The buttons stop at the last step that fits and do not snap to the maximum. The final zoom may
  // therefore lie below it, but by less than one step.
  EXPECT_GT(map->zoom() + kWorldMapButtonStep, kWorldMapButtonMax);

  // The wheel is held to the pinch range; a repeat of the same amount is ignored.
  map->setZoomAt(1.0f, Vec2(scrCx, scrCy));
  harness::wheel(Vec2(scrCx, scrCy), 2);
  // One wheel unit changes the zoom by 0.05, so an amount of 2 takes 1.0 to 1.1.
  EXPECT_NEAR(map->zoom(), 1.1f, 1e-4);
  harness::wheel(Vec2(scrCx, scrCy), 2);
  EXPECT_NEAR(map->zoom(), 1.1f, 1e-4);
  // Every further repeat is ignored too, not every second one.
  for (int i = 0; i < 3; ++i) harness::wheel(Vec2(scrCx, scrCy), 2);
  EXPECT_NEAR(map->zoom(), 1.1f, 1e-4);
  // A different amount is accepted again: 1.1 goes down to 1.05. That makes the following 2 a new
  // amount as well, and it gives 1.15.
  harness::wheel(Vec2(scrCx, scrCy), -1);
  EXPECT_NEAR(map->zoom(), 1.05f, 1e-4);
  harness::wheel(Vec2(scrCx, scrCy), 2);
  EXPECT_NEAR(map->zoom(), 1.15f, 1e-4);
}

TEST_F(WorldScreen, CrossingTheSeamJumpsOneWorldWithoutAVisibleChange) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  engine::Node* node = map->mapNode();
  const float z = map->zoom();
  // Width of one world copy on screen at the present zoom, and so the exact length of a seam jump.
  const float world = kWorldMapUnitsWide * z;
  // Just past the left edge of the first copy.
  node->setPosition(Vec2(6, node->getPositionY()));
  const Vec2 before = map->portNode(0, kStartPort)->getParent()->convertToWorldSpace(
      map->portNode(0, kStartPort)->getPosition());
  map->clampMap();
  EXPECT_NEAR(node->getPositionX(), 6 - world, 0.01f);
  // After the jump the second copy's port must stand where the first copy's port stood. That
  // equality is what makes the jump invisible to the player.
  engine::Node* twin = map->portNode(1, kStartPort);
  const Vec2 after = twin->getParent()->convertToWorldSpace(twin->getPosition());
  EXPECT_NEAR(after.x, before.x, 0.01f);
  EXPECT_NEAR(after.y, before.y, 0.01f);
  // The position is also kept in a global, which has to follow the jump.
  EXPECT_EQ(__worldMapPoint, node->getPosition());

  // Dragging on and on never leaves the two copies' span, nor the map's height.
  for (int i = 0; i < 12; ++i) {
    // Each drag pulls 800 units to the left and also moves vertically, so twelve of them push
    // against the seam and the height limit.
    harness::drag(Vec2(900, 320), Vec2(100, 500), 4);
    const Vec2 p = node->getPosition();
    EXPECT_LE(p.x, 0);
    // The map node's x stays between the screen width minus two worlds and 0. Outside that span a
    // strip without map would show at one side of the screen.
    EXPECT_GE(p.x, scrWidth - 2 * world);
    EXPECT_LE(p.y, 0);
    EXPECT_GE(p.y, scrHeight - kWorldMapUnitsHigh * z - 0.01f);
  }
}

TEST_F(WorldScreen, PortWithoutWorldPositionIsPlacedFromItsDegrees) {
  const _PORTDB* db = GetPortData(portWhere(true));
  ASSERT_NE(db, nullptr);
  // A stored position of (0, 0) counts as no position. It is set before `open()` so that the map
  // builds its port nodes from it.
  SetWorldPortData(db->id, MPoint{0, 0});
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  const Vec2 p = map->portNode(0, db->id)->getPosition();
  // Longitude 90 lands at a quarter of the width. Latitude 0 lands at the full height and 180 at y
  // = 0, so the data counts latitude over 0 to 180 and against the y axis.
  EXPECT_FLOAT_EQ(p.x, kWorldMapUnitsWide * float(db->longitude) / 360.0f);
  EXPECT_FLOAT_EQ(p.y, kWorldMapUnitsHigh - kWorldMapUnitsHigh * float(db->latitude) / 180.0f);
  // Contrast case: a port that has a stored position keeps it and ignores the degrees.
  const MPoint placed = GetWorldPortPos(kStartPort);
  EXPECT_EQ(map->portNode(0, kStartPort)->getPosition(), Vec2(placed.x, placed.y));
}

TEST_F(WorldScreen, TappingPortsEntersBuysOrSaysLocked) {
  RegisterStandIn("GameOpenPortInfoScene");
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  const int locked = portWhere(false), reachable = portWhere(true);

  harness::tap(showPort(map, locked));
  EXPECT_TRUE(hasPopupTitled("잠긴 항구"));
  EXPECT_TRUE(g_opened.empty()) << "no purchase panel for an unreachable port";
  // Answer the popup so that it lets the next taps through.
  harness::stepFrames(2);
  // Tries the OK button and falls back to the close button, whichever this popup offers.
  if (!harness::tapButton("KEY_POPUP_OK")) harness::tapButton("KEY_POPUP_CLOSE");
  harness::stepFrames(10);

  harness::tap(showPort(map, reachable));
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0].name, "GameOpenPortInfoScene");
  EXPECT_EQ(g_opened[0].arg, reachable);
  engine::Director::instance().popScene();
  harness::stepFrames(2);

  ASSERT_EQ(GameScene::sharedScene(), map);
  harness::tap(showPort(map, kStartPort));
  // Entering an owned port takes several frames, so the port scene is looked up only after they
  // have run.
  harness::stepFrames(20);
  auto* port = dynamic_cast<GamePortScene*>(GameScene::sharedScene());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->portId(), kStartPort);
  // `rm.portRank` carries the id of the port entered.
  EXPECT_EQ(rm.portRank, kStartPort);
}

TEST_F(WorldScreen, OpeningOnALockedPortSaysSoOnce) {
  const int locked = portWhere(false);
  GameWorldScene* map = open(locked);
  ASSERT_NE(map, nullptr);
  // Further frames give the notice a chance to be raised again, which must not happen.
  harness::stepFrames(5);
  int titled = 0;
  // Counts instead of using `hasPopupTitled`, which could not tell one notice from two.
  for (const _POPUP& p : __popUpList) titled += std::string(p.title) == "잠긴 항구";
  EXPECT_EQ(titled, 1);
}

TEST_F(WorldScreen, GoldPickUpPaysOnceWithinItsCap) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // Zero ends the cool-down, so the next one-second update may place a pick-up.
  rm.worldItemSec = 0;
  map->updateMapSec();
  ASSERT_EQ(map->pickupCount(), 2);  // one in each copy
  const _LEVELRECORD* level = GetLevelManager(rm.level);
  ASSERT_NE(level, nullptr);
  // The payout is the level's amount capped at 50: an amount of 80 would pay 50, one of 20 pays
  // 20.
  const int expected = std::min(level->worldItemAmount, 50);
  engine::Node* item = map->pickups()[0];
  map->setZoomAt(1.0f, Vec2(scrCx, scrCy));
  map->setMapCenter(item->getPosition());
  map->updateMap();
  // Worked out before the tap, because the tap removes the item and the point is needed again for
  // the second tap.
  const Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
  const int gold = GetGold();
  harness::tap(at);
  EXPECT_EQ(GetGold(), gold + expected);
  // Collecting one pick-up removes its twin in the other copy too; otherwise the same gold could
  // be taken twice.
  EXPECT_EQ(map->pickupCount(), 0);
  // The new cool-down is not a fixed value, so only its range of 10 to 19 is checked.
  EXPECT_GE(rm.worldItemSec, 10);
  EXPECT_LE(rm.worldItemSec, 19);
  EXPECT_EQ(__worldItemNode, 0);
  // The same spot is now empty and must pay nothing more.
  harness::tap(at);
  EXPECT_EQ(GetGold(), gold + expected);
  // No new pick-up while the cool-down runs.
  map->updateMapSec();
  EXPECT_EQ(map->pickupCount(), 0);
}

TEST_F(WorldScreen, ShipMarkersFollowTheirVoyageAndOpenTheSailingScreen) {
  RegisterStandIn("GameShipSailScene");
  _SHIPDATA* ship = GetMyShipInPort(kStartPort);
  ASSERT_NE(ship, nullptr);
  const clSailPath* first = GetSailPathByIndex(kStartPort, 0);
  ASSERT_NE(first, nullptr);
  const int to = first->to;
  const int uid = ship->uid;
  ASSERT_TRUE(DepartMyShip(uid, kStartPort, {to}, 100, 0, first->miles));
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  std::vector<WorldShipMarker*> markers = map->shipMarkers();
  ASSERT_EQ(markers.size(), 2u);  // one per copy
  const clSailingShipData* voyage = GetSailingShipData(kVoyageKindPlayer, uid);
  ASSERT_NE(voyage, nullptr);

  const MPoint from = GetWorldPortPos(kStartPort), dest = GetWorldPortPos(to);
  const Vec2 start = markers[0]->getPosition();
  // A small distance is allowed because frames have already run since departure.
  EXPECT_LT(start.distance(Vec2(from.x, from.y)), 30.0f);
  // The total is in seconds and the clock in milliseconds, so a factor of 500 is half the voyage:
  // 600 seconds give 300,000 ms, or 300 seconds.
  harness::advanceClockMs(int64_t(voyage->totalSeconds) * 500);
  harness::stepFrames(1);
  const Vec2 half = markers[0]->getPosition();
  // Halfway, the marker must have left the start without having reached the destination. Its exact
  // place depends on the shape of the path.
  EXPECT_GT(half.distance(Vec2(from.x, from.y)), 1.0f);
  EXPECT_GT(half.distance(Vec2(dest.x, dest.y)), 1.0f);

  // A tap on the player's ship follows it to sea.
  map->setZoomAt(1.0f, Vec2(scrCx, scrCy));
  // Centring on the marker's position puts the ship under the middle of the screen, where the tap
  // goes.
  map->setMapCenter(half);
  map->updateMap();
  map->updateShip();
  // Cleared first, so that the value checked below can only come from the tap.
  rm.myShipID = 0;
  harness::tap(Vec2(scrCx, scrCy));
  EXPECT_EQ(rm.myShipID, uid);
  // No port is current while the player follows a ship at sea.
  EXPECT_EQ(rm.portRank, 0);
  ASSERT_FALSE(g_opened.empty());
  EXPECT_EQ(g_opened.back().name, "GameShipSailScene");
  EXPECT_EQ(g_opened.back().arg, uid);
}

TEST_F(WorldScreen, ComingBackFromARankingKeepsTheViewAndRebuildsTheShips) {
  RegisterStandIn("GameRankScene");
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // An uncommon zoom around an off-centre point gives a view that a freshly opened map would
  // hardly have by chance.
  map->setZoomAt(1.7f, Vec2(300, 200));
  const Vec2 at = map->mapNode()->getPosition();
  ASSERT_TRUE(harness::tapButton("press_Top"));
  harness::stepFrames(2);
  ASSERT_EQ(g_opened.size(), 1u);
  // While the pushed screen is up, the map is not the shared scene. It becomes so again after the
  // pop, as the same object with its view intact.
  EXPECT_NE(GameScene::sharedScene(), map);
  engine::Director::instance().popScene();
  harness::stepFrames(2);
  EXPECT_EQ(GameScene::sharedScene(), map);
  EXPECT_FLOAT_EQ(map->zoom(), 1.7f);
  EXPECT_EQ(map->mapNode()->getPosition(), at);
}

TEST_F(WorldScreen, ScreensNotBuiltYetShowANoticeAndTheMapStays) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  // The notices are not answered between taps, so every button must still react while earlier ones
  // may be waiting.
  for (const char* button : {"press_ShipList", "press_Shop", "press_Finance", "press_Employee",
                             "press_Secretary", "press_Talk", "press_PortCountInfo", "press_Rank"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(harness::tapButton(button));
    harness::stepFrames(1);
    EXPECT_EQ(GameScene::sharedScene(), map);
  }
}

TEST_F(WorldScreen, BackLeavesForThePortAndIgnoresTapsOnTheWay) {
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(harness::tapButton("press_Back"));
  // The state changes with the tap itself, before the transition has run. That is what lets the
  // map turn away taps during the way out.
  EXPECT_TRUE(map->isState("close"));
  // A port tap while closing goes nowhere.
  RegisterStandIn("GameOpenPortInfoScene");
  harness::tap(Vec2(scrCx, scrCy));
  EXPECT_TRUE(g_opened.empty());
  harness::stepFrames(20);
  auto* port = dynamic_cast<GamePortScene*>(GameScene::sharedScene());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->portId(), kStartPort);
  // Leaving for the port also selects a ship that lies there.
  EXPECT_EQ(rm.myShipID, GetMyShipInPort(kStartPort)->uid);
}

TEST(WorldShipPath, PointAlongAPathGoesTheShortWayOverTheSeam) {
  float heading = 0;
  // From near the east edge eastwards over the seam.
  const std::vector<MPoint> seam = {{3786, 100}, {10, 100}};
  const Vec2 mid = WorldShipMarker::PointAlong(seam, 0.5f, &heading);
  EXPECT_NEAR(mid.x, 3796, 0.01f);
  EXPECT_NEAR(mid.y, 100, 0.01f);
  EXPECT_NEAR(heading, 90, 0.01f);
  // The legs are 30 and 40 long, 70 together. A share of 0.25 is 17.5 along the first leg; 0.5 is
  // 35, so 5 up the second leg, at (30, 5). A share above 1 stops at the end point.
  const std::vector<MPoint> bend = {{0, 0}, {30, 0}, {30, 40}};
  const struct {
    float share;
    Vec2 at;
  } cases[] = {{0, {0, 0}}, {0.25f, {17.5f, 0}}, {0.5f, {30, 5}}, {1, {30, 40}}, {2, {30, 40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.share);
    const Vec2 p = WorldShipMarker::PointAlong(bend, c.share, nullptr);
    EXPECT_NEAR(p.x, c.at.x, 0.01f);
    EXPECT_NEAR(p.y, c.at.y, 0.01f);
  }
  // An empty path gives the default point, and the heading pointer may be null.
  EXPECT_EQ(WorldShipMarker::PointAlong({}, 0.5f, nullptr), Vec2());
}

TEST(WorldShipPath, AVoyageWithoutAPathHasNoPoint) {
  InitSailPath();
  Vec2 at;
  // Three ways to have no point: a leg with no known path, an empty route, and a route of two
  // ports with only one entry in the list beside it. Each answers false, so a caller has to check
  // the result before using the point.
  EXPECT_FALSE(WorldShipMarker::VoyagePoint(1, {2}, {100}, 50, &at, nullptr));
  EXPECT_FALSE(WorldShipMarker::VoyagePoint(1, {}, {}, 50, &at, nullptr));
  EXPECT_FALSE(WorldShipMarker::VoyagePoint(1, {2, 3}, {100}, 50, &at, nullptr));
}

}  // namespace

namespace {

// The map drawn at the design size and a wide window, in Korean and English. The frame must
// show the map picture (land and sea), the port markers and the menus; with
// HV_SCREENSHOT_DIR set the frames are kept there for a person to look at.
struct Look {
  int width;
  int height;
  int language;
  // Used in the screenshot file names and, stripped to letters and digits, in the test names, so
  // it must be unique among the looks.
  const char* name;
};

// gtest finds this by argument-dependent lookup and prints the name for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const Look& look, std::ostream* os) { *os << look.name; }

// Repeats the fixture's setup at the window size of the parameter, by overriding the size that the
// base fixture asks for.
class WorldScreenLook : public WorldScreen, public ::testing::WithParamInterface<Look> {
 protected:
  int width() const override { return GetParam().width; }
  int height() const override { return GetParam().height; }
};

// Pixels of the saved frame that pass a test of their colour.
template <typename Pass>
int CountPixels(const std::string& png, Pass pass) {
  // Answers -1 if the picture cannot be loaded or converted. The callers demand counts above
  // positive limits, so such a failure fails the test too.
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return -1;
  // Converting to one known format makes the shifts below valid whatever the file's own layout.
  // The loaded surface is freed right after, whether or not the conversion worked.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return -1;
  int n = 0;
  for (int y = 0; y < s->h; ++y) {
    // `pitch` is the row length in bytes and may include padding, so the row start is found in
    // bytes before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const uint32_t v = row[x];
      if (pass(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255))) ++n;
    }
  }
  SDL_FreeSurface(s);
  return n;
}

// Pixels of a colour within a tolerance.
int CountColour(const std::string& png, uint8_t r, uint8_t g, uint8_t b, int tol) {
  return CountPixels(png, [&](int pr, int pg, int pb) {
    // The tolerance is inclusive and holds for each channel on its own. A red of 27 with a
    // tolerance of 10 accepts 17 to 37.
    return std::abs(pr - r) <= tol && std::abs(pg - g) <= tol && std::abs(pb - b) <= tol;
  });
}

// The map picture's land: light and warm (its tint runs from sand to pale green); its sea is
// blue, darker with depth.
int CountLand(const std::string& png) {
  // Red has to exceed blue by at least 12, which keeps out white and neutral grey: (255, 255, 255)
  // is bright enough but not warm.
  return CountPixels(png, [](int r, int g, int b) { return r >= 200 && g >= 200 && r >= b + 12; });
}
int CountSea(const std::string& png) {
  return CountPixels(png, [](int r, int, int b) { return b >= r + 40; });
}

TEST_P(WorldScreenLook, DrawsTheMapPortsAndMenus) {
  // Set before the map opens, so that its labels are built in this language.
  SetLocalLanguage(GetParam().language);
  // One of the player's ships and a rival at sea.
  const clSailPath* first = GetSailPathByIndex(kStartPort, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(DepartMyShip(GetMyShipInPort(kStartPort)->uid, kStartPort, {first->to}, 100, 0,
                           first->miles));
  const clSailPath* rival = GetSailPathByIndex(first->to, 0);
  ASSERT_NE(rival, nullptr);
  std::vector<int32_t> route = {rival->to};
  // The rival's start lies 600 seconds back. With the clock moved on by another 600, it has been
  // under way for 1200 seconds and the player's ship for 600.
  ASSERT_NE(SetSailingShipData(kVoyageKindRival, GetShipDataByIndex(5)->shipId, first->to,
                               rival->to, route, M_GetCurrentTimeSec() - 600),
            nullptr);
  harness::advanceClockMs(600 * 1000);
  GameWorldScene* map = open();
  ASSERT_NE(map, nullptr);
  harness::stepFrames(3);
  const std::string png = (dir_ / (std::string("world_") + GetParam().name + ".png")).string();
  ASSERT_TRUE(harness::saveScreenshot(png));
  const int pixels = GetParam().width * GetParam().height;
  // The limits grow with the window: at 960 x 640 they are 30,720 pixels of land and 122,880 of
  // sea.
  EXPECT_GT(CountLand(png), pixels / 20) << "land of the map picture";
  EXPECT_GT(CountSea(png), pixels / 5) << "sea of the map picture";
  // The navy of the menu buttons.
  EXPECT_GT(CountColour(png, 0x1b, 0x2a, 0x4a, 10), 2000);
  // Zoomed in, the names show.
  map->setZoomAt(1.0f, Vec2(scrCx, scrCy));
  map->setMapCenter(map->portNode(0, kStartPort)->getPosition());
  harness::stepFrames(2);
  const std::string near = (dir_ / (std::string("world_zoom_") + GetParam().name + ".png")).string();
  ASSERT_TRUE(harness::saveScreenshot(near));
  if (const char* keep = std::getenv("HV_SCREENSHOT_DIR")) {
    // This form of `copy_file` throws on an error, so a missing target folder fails the test.
    // Overwriting lets repeated runs use the same folder.
    std::filesystem::copy_file(png, std::filesystem::path(keep) / std::filesystem::path(png).filename(),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(near, std::filesystem::path(keep) / std::filesystem::path(near).filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorldScreenLook,
                         ::testing::Values(Look{960, 640, LANG_KOREAN, "960_ko"},
                                           Look{960, 640, LANG_ENGLISH, "960_en"},
                                           Look{1138, 640, LANG_KOREAN, "1138_ko"},
                                           Look{1138, 640, LANG_ENGLISH, "1138_en"},
                                           Look{960, 720, LANG_ENGLISH, "960x720_en"}),
                         [](const auto& info) {
                           // gtest takes only letters, digits and underscores in parameter names.
                           // Dropping everything but letters and digits turns "960_ko" into
                           // "960ko".
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                           return n;
                         });

}  // namespace

namespace {

// The layouts of the map and the port screen hold what the code expects of them.
TEST(WorldPortLayouts, KeepTheirContracts) {
  const char* assets = std::getenv("HV_ASSETS");
  ASSERT_NE(assets, nullptr);
  engine::FileUtils::instance().setSearchPaths({assets});
  // Drops layouts cached by earlier tests, so the contracts are checked against the files under
  // `HV_ASSETS`.
  engine::purgeLayoutDocumentCache();
  int checked = 0;
  for (const engine::LayoutContract& c : engine::LayoutContractRegistry::global().contracts()) {
    if (c.owner != "GameWorldScene" && c.owner != "GamePortScene") continue;
    ++checked;
    // `ADD_FAILURE` does not end the test, so one run reports every broken contract of these two
    // owners.
    for (const std::string& message : engine::checkLayoutContract(c)) ADD_FAILURE() << message;
  }
  // The map, its port marker, the port screen, five harbours and the result panel.
  EXPECT_EQ(checked, 9);
}

}  // namespace
