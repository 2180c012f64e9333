#pragma once
// The world map: two copies of the world side by side so that it wraps, every port that has
// sail paths, the ships at sea, news and order badges and the gold pick-up. The player pans,
// pinches, wheels or uses the zoom buttons, taps a port to enter it (or to buy it), taps a
// ship to follow it, and opens the general screens from the menus.
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "screens/common/game_scene.h"
#include "screens/map/map_view.h"
#include "world/port_db.h"

// What outlives one visit of the map.
extern int __selectedWorldMapPort;
extern engine::Vec2 __worldMapPoint;
extern float __worldMapZoom;
extern bool __isWorldMapPortOpen[kPortSlots];
extern int __worldItemNode;

constexpr float kWorldMapInitialZoom = 0.34f;
constexpr float kWorldMapPinchMin = 0.35f;
constexpr float kWorldMapPinchMax = 2.5f;
constexpr float kWorldMapButtonStep = 0.34f;
constexpr float kWorldMapButtonMax = 4.0f;
constexpr float kWorldMapUnitsWide = 3796;
constexpr float kWorldMapUnitsHigh = 2500;

// Resets the values above (tests, a new game).
void InitWorldMapState();

class WorldShipMarker;

class GameWorldScene : public GameScene {
 public:
  static engine::RefPtr<GameWorldScene> create();
  // A new map centred on port (0: the current port).
  static engine::RefPtr<engine::Scene> scene(int port);
  static GameWorldScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onMouseScroll(engine::EventMouse* event) override;
  // The right (or middle) button drags the map like a finger, without tapping anything.
  void onMouseDown(engine::EventMouse* event) override;
  void onMouseMove(engine::EventMouse* event) override;
  void onMouseUp(engine::EventMouse* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  // Ship markers. kind 0: the player's ship (id = uid), 1: a rival (id = catalogue id).
  void setShip(int kind, int id, int fromPort, const std::vector<int>& route);
  void setShipAll();
  void refreshShipAll();
  // Adds the markers of voyages that started and drops those of voyages that ended.
  void syncShips();

  void setMap();
  void refreshMap();
  void updateMap();
  // Places the port names at the current zoom so that none covers another or another pin.
  void spaceNames();
  // The port's name shows at the current zoom.
  bool nameShown(int port) const { return port > 0 && port < kPortSlots && nameFits_[port]; }
  // The boxes on the screen the buttons, the resource bar and the title take: no port is drawn
  // under them.
  std::vector<engine::Rect> interfaceBoxes();
  void updateShip();
  void updateMapSec();
  // The ports of the player picked on the rank screen carry that player's picture.
  void showVisitedPlayer();

  // Scale changes keep a point of the screen fixed; every one is clamped and stored.
  void setZoomAt(float scale, engine::Vec2 screenPoint);
  void zoomMap();
  void clampMap();
  void setMapCenter(engine::Vec2 mapPoint);

  void buyPort(int port);
  void checkOpenPort();

  // For tests and tools.
  engine::Node* mapNode() const;
  float zoom() const;
  // Where a point of the first copy's map lies on the screen.
  engine::Vec2 screenPointOfMapPoint(engine::Vec2 mapPoint) const;
  engine::Node* portNode(int copy, int port) const;
  std::vector<WorldShipMarker*> shipMarkers() const;
  int pickupCount() const { return static_cast<int>(pickups_.size()); }
  std::vector<engine::Node*> pickups() const;

  void press_ShipList(engine::Node* sender, int event);
  void press_Shop(engine::Node* sender, int event);
  void press_Top(engine::Node* sender, int event);
  void press_Rank(engine::Node* sender, int event);
  void press_Finance(engine::Node* sender, int event);
  void press_Employee(engine::Node* sender, int event);
  void press_Secretary(engine::Node* sender, int event);
  void press_Talk(engine::Node* sender, int event);
  void press_Gift(engine::Node* sender, int event);
  void press_PortCountInfo(engine::Node* sender, int event);
  void press_Zoom_In(engine::Node* sender, int event);
  void press_Zoom_Out(engine::Node* sender, int event);
  void press_Edit(engine::Node* sender, int event);
  void press_UI(engine::Node* sender, int event);
  void press_UI2(engine::Node* sender, int event);

 protected:
  GameWorldScene() = default;
  ~GameWorldScene() override;

 private:
  void update(float dt) override;
  void timerSec(float dt);
  // A button press: the sound, and whether the screen takes it now.
  bool buttonPressed();
  // Opens a screen by name, or says it is not there yet.
  void openScreen(const char* className, int arg, bool push);
  void leaveToPort();
  void refreshBadges();
  std::string visitedShown_;
  bool touchShip(engine::Vec2 at);
  bool touchPickup(engine::Vec2 at);
  bool touchTitle(engine::Vec2 at);
  bool touchPort(engine::Vec2 at);
  void showLockedPortPopup();

  bool firstEntry_ = true;
  bool checkOpenPort_ = false;
  bool uiVisible_ = true;
  int diagnosticStep_ = -1;
  WheelRepeatRule wheelRule_;
  float namesZoom_ = -1;  // the zoom the names were last placed for
  bool nameFits_[kPortSlots] = {};
  bool mouseDragging_ = false;
  engine::Vec2 mouseDragAt_;
  std::vector<engine::RefPtr<engine::Node>> pickups_;
};
