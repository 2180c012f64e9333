#pragma once
// A costume the new level unlocked, on its own; the picture can be dragged about. Closing it
// goes on with the level-up notices (the next costume or the hire offer).
#include "screens/common/game_scene.h"

class GameNewCostumeScene : public GameScene {
 public:
  static engine::RefPtr<GameNewCostumeScene> create();
  static engine::RefPtr<engine::Scene> scene(int costumeID);

  bool init() override;
  void onEnter() override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void press_Back(engine::Node* sender, int event) override;

  int costumeID() const { return costumeID_; }

 protected:
  GameNewCostumeScene() = default;

 private:
  int costumeID_ = 0;
  bool closing_ = false;
};
