#pragma once
// The update notice the title puts over itself when the server knows a newer version: the
// update's text, a button to the update page and, unless the update is required, a close
// control. An overlay: it is not a main screen.
#include <string>

#include "screens/common/game_scene.h"

// Update type that cannot be put off: no close control.
constexpr int kUpdateTypeRequired = 20;

class GameUpdateScene : public GameScene {
 public:
  static engine::RefPtr<GameUpdateScene> create();
  // "scenes/GameUpdateScene.ccbi"; null when the layout does not load.
  static engine::RefPtr<GameUpdateScene> scene();

  bool init() override;
  void onEnter() override;
  void press_Back(engine::Node* sender, int event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void press_OK(engine::Node* sender, int event);

 protected:
  GameUpdateScene();

 private:
  void update(float dt) override;
  void refreshClose();
  std::string url_;
};
