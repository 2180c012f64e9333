#pragma once
// Port info: the management screen of the current port. Its figures, its manager, and the
// paid actions (size upgrade and finishing it for stars, order upgrade, advertising boost,
// sale), each shown as a preview first and paid only on the confirm button.
#include <string>

#include "screens/common/game_scene.h"

struct _MYPORT;
struct _PORTDB;

class GamePortInfoScene : public GameScene {
 public:
  // Tabs, in the order of the tab buttons.
  enum Tab { kTabManager = 0, kTabSize = 1, kTabOrders = 2, kTabAD = 3, kTabSell = 4 };
  // Confirm modes: which purchase the figures preview.
  enum Confirm { kConfirmNone = -1, kConfirmSize = 1, kConfirmOrders = 2, kConfirmAD = 3 };
  // The popup question of the sale.
  static constexpr int kPopupSell = 3;

  static engine::RefPtr<GamePortInfoScene> create();
  // The screen of an owned port (the current port when port is 0 or not owned); it becomes
  // the current port.
  static engine::RefPtr<engine::Scene> scene(int port = 0);
  static GamePortInfoScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void doPopupOK(int type) override;
  void press_Back(engine::Node* sender, int event) override;

  void refresh();
  void updateList();

  void selectTab(int tab);
  void press_PortManager();
  void press_StartUpgradePortSize();
  void press_StartUpgradePortSizeOK();
  void press_FinishUpgradePortSize();
  void press_FinishUpgradePortSizeOK();
  void press_StartUpgradePort();
  void press_StartUpgradePortOK();
  void press_PortAD();
  void press_PortADOK();
  void press_PortSell();
  void press_Shop();
  void press_ShipList();

  int tab() const { return tab_; }
  int confirmMode() const { return confirm_; }
  int salePrice() const { return salePrice_; }
  int portId() const { return portId_; }

 protected:
  GamePortInfoScene() = default;

 private:
  void update(float dt);
  void timerSec(float dt);
  bool buttonGate();
  void setConfirm(int mode);
  void refreshManager();
  _MYPORT* port() const;

  int portId_ = 0;
  int tab_ = kTabManager;
  int confirm_ = kConfirmNone;
  int salePrice_ = 0;
  int managerID_ = 0;
  // A touch released elsewhere cancels the preview on the next frame, after any button
  // under the same touch has had its say.
  bool cancelPending_ = false;
};
