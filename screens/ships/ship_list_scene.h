#pragma once
// The player's fleet as a scrolling list in the order of the sorted view, then the ship slots
// still empty and a row that sells the next slot. Tabs filter by category; the title tabs sort.
#include <string>
#include <vector>

#include "screens/common/game_scene.h"

namespace engine {
class ScrollView;
}

class GameShipListScene : public GameScene {
 public:
  static constexpr int kAddSlotTag = 999999;
  static constexpr int kEmptySlotTag = 900000;

  static engine::RefPtr<GameShipListScene> create();
  static engine::RefPtr<engine::Scene> scene();
  // Pushes a new ship list over the running screen.
  static void open();
  static GameShipListScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void press_Back(engine::Node* sender, int event) override;
  void doPopupOK(int type) override;
  void completedAnimationSequenceNamed(const std::string& name) override;

  void resetList();
  void press_Add_ShipSlot(engine::Node* sender, int event);
  void press_TitleTab(engine::Node* sender, int event);
  void press_Tab(engine::Node* sender, int event);
  void press_ShipShop(engine::Node* sender, int event);
  void press_Shop(engine::Node* sender, int event);
  void press_SelectShip(engine::Node* sender, int event);
  // A tap on a row (the row's own button): shop, slot offer, or that ship.
  void press_SelectRow(engine::Node* sender, int event);
  void selectRow(engine::Node* row, bool onInfoButton);

  int sortType() const { return sortType_; }
  int categoryTab() const { return categoryTab_; }
  // Sort code the title tab t gives from the current one (the rule of the sort tabs).
  static int SortForTitleTab(int tag, int current);
  // Rows in creation order (tests and scripted play read them).
  const std::vector<engine::Node*>& rows() const { return rows_; }
  void updateList();

 protected:
  GameShipListScene() = default;
  ~GameShipListScene() override;

 private:
  void update(float dt);
  void timerSec(float dt);
  void fillShipRow(engine::Node* row, int index);
  void updateMarkers();
  engine::ScrollView* list();

  int sortType_ = 1;
  int categoryTab_ = -1;
  int shipCount_ = 0;
  int slotCount_ = 0;
  int categoryCounts_[5] = {};
  int rowsBuilt_ = 0;
  bool rebuild_ = true;
  int slotPrice_ = 0;
  float viewHeight_ = 0;
  engine::Vec2 savedOffset_;
  bool entered_ = false;
  int placedRows_ = 0;
  std::vector<engine::Node*> rows_;  // children of the list's container
  std::vector<int> rowStates_;       // the row state each shown ship row last ran
};
