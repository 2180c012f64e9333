#pragma once
// The catalogue models of one ship category at a time, with size class, capacity, price, the
// number owned, the level lock and the first-purchase offer. A row opens the model in the ship
// info screen's shop mode, where it is bought.
#include <string>
#include <vector>

#include "screens/common/game_scene.h"

namespace engine {
class ScrollView;
}

// The category the last scene() call asked for; negative opens tab 0.
extern int __selectedShipShopCategorIndex;

class GameShipShopScene : public GameScene {
 public:
  static constexpr int kTabs = 5;  // People, Container, Grain, Oil, LNG

  static engine::RefPtr<GameShipShopScene> create();
  static engine::RefPtr<engine::Scene> scene(int category);
  static GameShipShopScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void press_Back(engine::Node* sender, int event) override;

  void press_Shop(engine::Node* sender, int event);
  void press_Tab(engine::Node* sender, int event);
  // A row's button: the model of the row (its tag) in the ship info screen's shop mode.
  void press_SelectModel(engine::Node* sender, int event);
  void openModel(int modelId);

  void loadList();
  void selectTab(int tab);
  int tab() const { return tab_; }
  int modelCount() const { return modelCount_; }
  const std::vector<engine::Node*>& rows() const { return rows_; }
  // Builds every row still missing at once (tests; the screen builds one a frame).
  void buildAllRows();

 protected:
  GameShipShopScene() = default;
  ~GameShipShopScene() override;

 private:
  void update(float dt);
  void timerSec(float dt);
  void setList();
  void refreshRowPrice(engine::Node* row);
  engine::ScrollView* list();

  int tab_ = 0;
  int modelCount_ = 0;
  int rowsBuilt_ = 0;
  float viewHeight_ = 0;
  float contentHeight_ = 0;
  bool entered_ = false;
  std::vector<engine::Node*> rows_;
};
