#pragma once
// Port purchase: the panel the world map lays over itself when the player touches a port that
// is not owned yet. It shows the port's figures and price, asks through a cost popup, plays
// the opening, then pays, opens the port, celebrates and moves to the new port's screen.
#include <cstdint>
#include <string>

#include "screens/common/game_scene.h"

// The port handed from createNode to init.
extern int32_t __selectPortRank;

class GameOpenPortInfoScene : public GameScene {
 public:
  static engine::RefPtr<GameOpenPortInfoScene> create();
  // The question of the cost popup.
  static constexpr int kPopupBuy = 1;

  // The panel of a port; null when the port has no catalogue record. The caller adds it.
  static engine::RefPtr<GameOpenPortInfoScene> createNode(int port);
  static GameOpenPortInfoScene* sharedScene();
  // The panel alone in a scene of its own, for callers that push screens; closing it pops.
  static engine::RefPtr<engine::Scene> scene(int port);

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void doPopupOK(int type) override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void press_Back(engine::Node* sender, int event) override;

  void refresh();
  void buyPort();
  void openPort();
  void press_Buy();
  void press_News();

  int portId() const { return port_; }
  int price() const { return price_; }

 protected:
  GameOpenPortInfoScene();

 private:
  void update(float dt);
  void timerSec(float dt);
  void close();
  void showBuyReason();

  int port_ = 0;
  int price_ = 0;
  bool enteredOnce_ = false;
  bool opened_ = false;
  bool standalone_ = false;
};
