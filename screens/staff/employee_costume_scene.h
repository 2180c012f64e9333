#pragma once
// The costume carousel: every costume in a row, dragged through; the one in the middle shows
// its price and lock, and an employee can be dressed in it for stars.
#include <string>
#include <vector>

#include "screens/common/game_scene.h"

class GameEmployeeCostumeScene : public GameScene {
 public:
  static constexpr float kSpacing = 240;
  static constexpr float kHeight = 230;
  static constexpr int kPopupBuy = 1;

  static engine::RefPtr<GameEmployeeCostumeScene> create();
  // uniqID 0: browse only.
  static engine::RefPtr<engine::Scene> scene(int uniqID);

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void doPopupOK(int type) override;
  void press_Back(engine::Node* sender, int event) override;

  void press_Select();
  void press_Lock();
  // Puts costume index i in the middle.
  void showIndex(int i);

  int current() const { return current_; }
  int picturesBuilt() const { return int(pictures_.size()); }
  int uniqID() const { return uniqID_; }

 protected:
  GameEmployeeCostumeScene() = default;

 private:
  void update(float dt);
  void timerSec(float dt);
  void refreshInfo();
  void place();

  int uniqID_ = 0;
  int current_ = 0;
  float offset_ = 0;  // x of costume 0 from the middle
  bool snapping_ = false;
  bool closing_ = false;
  std::vector<engine::RefPtr<engine::Node>> pictures_;
};
