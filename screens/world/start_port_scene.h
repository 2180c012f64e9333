#pragma once
// The first screen of a new game: the world map with its nine start regions and their start
// ports. The player pans and pinches the map, taps a region, confirms, and chooses the first
// secretary; the game then starts in the first start port of the region.
#include <string>

#include "screens/common/game_scene.h"

// The region keys of "db_startPort" in region-index order (the fifth holds a no-break space).
extern const char* const contury[9];
constexpr int kStartRegionCount = 9;

constexpr float kStartMapMinScale = 0.3f;
constexpr float kStartMapMaxScale = 2.0f;
// Map units of one copy of the world map.
constexpr float kWorldMapWidth = 3796;
constexpr float kWorldMapHeight = 2500;

class GameStartPortScene : public GameScene {
 public:
  static engine::RefPtr<GameStartPortScene> create();
  static engine::RefPtr<engine::Scene> scene();
  // The screen while it is shown, or null.
  static GameStartPortScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onMouseScroll(engine::EventMouse* event) override;

  void press_OK(engine::Node* sender, int event);

  // The region under the last touch position (the tag of the first area hit), or -1.
  int touchPort() const;
  void setMap();
  void refreshMap();
  void zoomMap();
  // Scales the map about a point of the screen, within the scale limits.
  void zoomAt(engine::Vec2 screenPoint, float factor);
  // Keeps the map within the screen vertically and wraps it horizontally.
  void clampMap();
  engine::Node* mapNode() const;
  // Where a port of the world lies on the screen (the first copy), for tests and tools.
  engine::Vec2 screenPointOfMapPoint(engine::Vec2 mapPoint) const;

 protected:
  GameStartPortScene() = default;
  ~GameStartPortScene() override;

 private:
  void timerSec(float dt);
  void placePorts();
};
