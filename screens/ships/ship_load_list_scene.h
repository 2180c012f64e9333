#pragma once
// The cargo on board the current ship during a voyage: one row per loaded order with its
// destination, goods and what it pays on delivery. Read-only.
#include <vector>

#include "screens/common/game_scene.h"

namespace engine {
class ScrollView;
}

class GameShipLoadListScene : public GameScene {
 public:
  static engine::RefPtr<GameShipLoadListScene> create();
  static engine::RefPtr<engine::Scene> scene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void press_Back(engine::Node* sender, int event) override;
  void press_Shop(engine::Node* sender, int event);

  void setList();
  const std::vector<engine::Node*>& rows() const { return rows_; }
  float viewHeight() const { return viewHeight_; }

 protected:
  GameShipLoadListScene() = default;

 private:
  void update(float dt);
  void timerSec(float dt);
  void removeRows();
  engine::ScrollView* list();

  int shown_ = 0;
  float viewHeight_ = 0;
  bool entered_ = false;
  std::vector<engine::Node*> rows_;
};
