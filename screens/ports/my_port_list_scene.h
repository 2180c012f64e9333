#pragma once
// The owned-port list the world map lays over itself: one row per owned port, then empty
// places up to what the player's level allows. A tap on a port's row opens that port.
#include <string>

#include "screens/common/game_scene.h"

namespace engine {
class ScrollView;
}

class GameMyPortListScene : public GameScene {
 public:
  static engine::RefPtr<GameMyPortListScene> create();
  static constexpr float kRowHeight = 60;

  // The panel; the caller adds it.
  static engine::RefPtr<GameMyPortListScene> scene();
  // The panel alone in a scene of its own, for callers that push screens; closing it pops.
  static engine::RefPtr<engine::Scene> standaloneScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;

  void setList();
  void refreshListNode(engine::Node* row, int n);
  void removeList();
  // The port id of the row under a point (design space); 0 for none or an empty row.
  int touchList(engine::Vec2 point);

  int ownedCount() const { return owned_; }
  int rowCount() const { return rows_; }
  int rowsBuilt() const { return built_; }
  engine::ScrollView* listView() const;

 protected:
  GameMyPortListScene();

 private:
  void update(float dt);
  void timerSec(float dt);

  int owned_ = 0;
  int rows_ = 0;
  int built_ = 0;
  float listHeight_ = 0;
  bool enteredOnce_ = false;
  bool standalone_ = false;
  engine::RefPtr<engine::Node> parentScreen_;
  engine::RefPtr<engine::EventListenerTouchOneByOne> rowTouches_;
};
