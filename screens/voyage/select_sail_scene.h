#pragma once
// The route selection screen: the world map with the company's ports; starting at the current
// port each tap adds the next port of call along the sail paths, within the ship's range and
// port size; the route is priced as it grows and the ship sets sail on Start.
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "screens/common/game_scene.h"

constexpr float kRouteMapWidth = 3796;
constexpr float kRouteMapHeight = 2500;
constexpr float kRouteMinScale = 0.34f;
constexpr float kRoutePinchMinScale = 0.3f;
constexpr float kRouteMaxScale = 3.0f;
constexpr float kRouteTapRadius = 32;
constexpr int kRouteOpenSlots = 512;

class GameShipSelectSailScene : public GameScene {
 public:
  static engine::RefPtr<GameShipSelectSailScene> create();
  static engine::RefPtr<engine::Scene> scene();
  static GameShipSelectSailScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;
  void doPopupOK(int type) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onMouseScroll(engine::EventMouse* event) override;

  void press_Start(engine::Node* sender, int event);
  void press_Cancel(engine::Node* sender, int event);

  // What a tap on a port does; false when the port was not taken or dropped.
  bool tapPort(int portId);
  // The port whose marker is nearest to a point of the screen, within the tap radius.
  int portAt(engine::Vec2 screenPoint) const;
  void setMap();
  void refreshMap();
  void zoomMap();
  // Works out which port names fit at the current zoom without covering a more important one.
  void spaceNames();
  // The port's name shows at the current zoom: it matters enough (or the map is close enough)
  // and has room.
  bool nameFits(int portId) const { return portId > 0 && portId < kRouteOpenSlots && nameFits_[portId]; }
  // A sail path leads from the last port of the route to this one: its distance shows.
  bool isNextPort(int portId) const { return portId > 0 && portId < kRouteOpenSlots && next_[portId]; }
  void zoomAt(engine::Vec2 screenPoint, float factor, float minScale);
  void clampMap();
  void centreOn(int portId);
  engine::Node* mapNode() const;
  // Where a port's marker in the first map copy lies on the screen.
  engine::Vec2 screenPointOfPort(int portId) const;
  engine::Node* marker(int layer, int portId) const;

  int startPort() const { return startPort_; }
  int lastPort() const { return route_.empty() ? startPort_ : route_.back(); }
  const std::vector<int32_t>& route() const { return route_; }
  int goldTotal() const { return goldTotal_; }
  int starTotal() const { return starTotal_; }
  float milesTotal() const { return milesTotal_; }
  bool isOpenPort(int portId) const;
  // The sequence a marker last ran ("start", "default", "lock", "away", "finish").
  std::string markerState(int layer, int portId) const;
  const std::string& lastEffect() const { return lastEffect_; }

 protected:
  GameShipSelectSailScene() = default;
  ~GameShipSelectSailScene() override;

 private:
  void timerSec(float dt);
  void update(float dt);
  void doStart();
  void depart();
  void runMarker(engine::Node* marker, const char* state);
  void drawPath(int layer, int from, int to);
  void playEffect(const std::string& name);

  int startPort_ = 0;
  std::vector<int32_t> route_;
  int goldTotal_ = 0;
  int starTotal_ = 0;
  float milesTotal_ = 0;
  int frameCounter_ = 0;
  bool open_[kRouteOpenSlots] = {};
  bool nameFits_[kRouteOpenSlots] = {};
  bool next_[kRouteOpenSlots] = {};
  std::string lastEffect_;
};
