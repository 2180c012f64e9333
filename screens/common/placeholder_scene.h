#pragma once
// Stands in for a main screen that is not part of this build yet (the port screen and the
// world map): it says so in the player's language, names the port and the ports the company
// owns, and runs the game tick like the screen it stands in for.
#include "screens/common/game_scene.h"

class GamePlaceholderScene : public GameScene {
 public:
  enum class Stands { Port, World };

  static engine::RefPtr<GamePlaceholderScene> create();
  static engine::RefPtr<engine::Scene> scene(Stands forScreen, int portId);

  bool init() override;
  void onEnter() override;
  void onExit() override;

  Stands standsFor() const { return stands_; }
  int portId() const { return portId_; }

 protected:
  GamePlaceholderScene() = default;

 private:
  void timerSec(float dt);
  Stands stands_ = Stands::Port;
  int portId_ = 0;
};

// The port screen of a port (the bound one, else the stand-in).
engine::RefPtr<engine::Scene> MakePortScene(int portId);
// The world map centred on a port (the bound one, else the stand-in).
engine::RefPtr<engine::Scene> MakeWorldScene(int portId);
