#pragma once
// One ship in detail. Own mode: one of the player's ships with its figures, five upgrades, crew
// and (in port) repair and sale, and its name to edit. Shop mode: a catalogue model on a copy
// of its record, with its price, its first-purchase offer or its level lock, to buy.
#include <string>

#include "engine/edit_box.h"
#include "fleet/ship.h"
#include "screens/common/game_scene.h"

class GameShipInfoScene : public GameScene, public engine::EditBoxDelegate {
 public:
  static engine::RefPtr<GameShipInfoScene> create();
  // Own mode on the player's ship (changed in place).
  static engine::RefPtr<engine::Scene> scene(_SHIPDATA* ship, bool inPort);
  // Shop mode on a copy of the model.
  static engine::RefPtr<engine::Scene> sceneShop(const _SHIPDATA* model);
  // The screen constructed last; null once it is gone.
  static GameShipInfoScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void press_Back(engine::Node* sender, int event) override;
  void doPopupOK(int type) override;
  void doPopupNO(int type) override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  // Callbacks (the upgrade cards reach these through UIListNode).
  void press_Shop(engine::Node* sender, int event);
  void press_Page(const std::string& page);
  void press_CaptainInfo(engine::Node* sender, int event);
  void press_SecetaryFace(engine::Node* sender, int event);
  void press_Sell_OK(engine::Node* sender, int event);
  void press_Buy_OK(engine::Node* sender, int event);
  void press_Repair_OK(engine::Node* sender, int event);
  void press_StartUpgradeShip(engine::Node* sender, int event);
  void press_StartUpgradeShipOK(engine::Node* sender, int event);
  void press_FinishUpgradeShip(engine::Node* sender, int event);
  void press_FinishUpgradeShipOK(engine::Node* sender, int event);
  void press_Ship_Equip_Add(engine::Node* sender, int event);
  void press_UpgradeCard(engine::Node* sender, int event);
  void press_CrewCard(engine::Node* sender, int event);

  void refresh();
  // The screen's actions with the slot or value a button would give them.
  void startUpgrade(int slot);
  void finishUpgradeNow(int slot);
  void buy();
  void repair();
  void askSell();

  // Name editing.
  void editBoxEditingDidBegin(engine::EditBox* box) override;
  void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
  void editBoxEditingDidEnd(engine::EditBox* box) override;

  // Own mode: the player's ship (looked up by uid each time); shop mode: the copy.
  _SHIPDATA* ship();
  bool isShopMode() const { return shopMode_; }
  bool isInPort() const { return inPort_; }
  int price() const { return price_; }
  bool priceInStars() const { return priceInStars_; }
  float discount() const { return discount_; }
  int repairCost() const { return repairCost_; }
  int startSlot() const { return startSlot_; }
  int finishSlot() const { return finishSlot_; }
  engine::EditBox* nameBox() const { return nameBox_; }

 protected:
  GameShipInfoScene() = default;
  ~GameShipInfoScene() override;

 private:
  void showBuyReason();
  void setup(_SHIPDATA* ship, bool inPort, bool shop);
  void enterShop();
  void enterOwn();
  void setShipInfo(engine::Node* panel);
  void setUpgrade();
  void setCrewList();
  void updateUpgrade();
  void update(float dt);
  void timerSec(float dt);
  void buySlotAndRetry();
  void sell();
  void announcePurchase(const _SHIPDATA& model);
  void afterFleetChange();

  int shipUid_ = 0;
  _SHIPDATA shopCopy_{};
  bool inPort_ = false;
  bool shopMode_ = false;
  int price_ = 0;
  bool priceInStars_ = false;
  float discount_ = 0;
  int repairCost_ = 0;
  int categoryId_ = 0;
  int startSlot_ = -1;
  int finishSlot_ = -1;
  int captainUid_ = 0;
  int captainModel_ = 0;
  std::string nameBeforeEdit_;
  engine::EditBox* nameBox_ = nullptr;
  bool entered_ = false;
  bool refreshPending_ = false;
};
