#pragma once
// The port screen: the harbour of one owned port at its size level, with water, waves and
// trucks, the player's current ship at the quay, the port's name, class, flag and manager,
// the running size upgrade, the gift ring, and the menu to everything done in a port. A ship
// that has just arrived here shows its result, which the player collects (doubled after a
// rewarded video).
#include <string>
#include <vector>

#include "screens/common/game_scene.h"

struct _MYPORT;
struct _PORTDB;

constexpr float kPortPinchMin = 0.6f;
constexpr float kPortPinchMax = 1.5f;
constexpr int kPortResultTag = 1000;
constexpr int kGiftRingPieces = 120;

// How many ring pieces a port's trade progress draws (0 when nothing is needed).
int GiftRingPieceCount(int tradeNow, int tradeNext);

class GamePortScene : public GameScene {
 public:
  static engine::RefPtr<GamePortScene> create();
  // The port screen of port; the current port becomes port.
  static engine::RefPtr<engine::Scene> scene(int port, bool unused = false);
  static GamePortScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onMouseScroll(engine::EventMouse* event) override;

  void setPortUI();
  void updatePortUI();
  void refreshGiftUI();
  void setResult();
  void updateResult();

  // The result panel's buttons (the panel forwards them here).
  void press_ResultOK(engine::Node* sender, int event);
  void press_ResultShare(engine::Node* sender, int event);
  void press_ResultAD(engine::Node* sender, int event);

  // For tests.
  int portId() const { return portId_; }
  engine::Node* harbour() const { return harbour_; }
  engine::Node* dockedShip() const;
  engine::Node* truckLayer() const;
  int resultGold() const { return resultGold_; }
  float resultMultiplier() const { return resultMultiplier_; }
  bool isResultShown() const { return getChildByTag(kPortResultTag) != nullptr; }
  // Starts one truck now (outgoing or incoming), as the once-a-second timer does.
  engine::Node* startTruck(bool outgoing);
  // Offers a touch to the trucks; true when one paid.
  bool touchCar(engine::Vec2 at);
  // The rewarded video has finished (the ad service reports it).
  void rewardVideoFinished() { rewardPending_ = true; }

 protected:
  GamePortScene() = default;
  ~GamePortScene() override;

 private:
  void update(float dt) override;
  void timerSec(float dt);
  bool buttonPressed();
  void openScreen(const char* className, int arg, bool push);
  void leave(const char* state);
  void setHarbour();
  void setWater(engine::Node* layer);
  void updateWater();
  void showShip();
  void updateTrucks();
  void updateMenuUI();
  void refreshBadges();
  void clampHarbour();
  void stepShip(int direction);
  void bindResultHandlers(bool bind);
  void setResultTotals(engine::Node* body);
  // Queued popups wait while the result panel is up, or they would cover it and take its taps.
  void holdPopupsForResult(bool hold);
  // The current ship lies here and its arrival result has not been shown yet.
  bool isResultDue() const;

  // Buttons.
  void press_WorldMap(engine::Node* sender, int event);
  void press_Load(engine::Node* sender, int event);
  void press_PortInfo(engine::Node* sender, int event);
  void press_PortFace(engine::Node* sender, int event);
  void press_Employee(engine::Node* sender, int event);
  void press_Ship(engine::Node* sender, int event);
  void press_ShipList(engine::Node* sender, int event);
  void press_ShipShop(engine::Node* sender, int event);
  void press_Shop(engine::Node* sender, int event);
  void press_Finance(engine::Node* sender, int event);
  void press_PortRank(engine::Node* sender, int event);
  void press_Prev(engine::Node* sender, int event);
  void press_Next(engine::Node* sender, int event);
  void press_PortText(engine::Node* sender, int event);
  void press_News(engine::Node* sender, int event);
  void press_Talk(engine::Node* sender, int event);
  void press_OpenGiftBox(engine::Node* sender, int event);
  void press_UI(engine::Node* sender, int event);

  int portId_ = 0;
  int sizeLevel_ = 1;
  int shipUid_ = 0;
  engine::Node* harbour_ = nullptr;
  bool firstEntry_ = true;
  bool uiVisible_ = true;
  float resultMultiplier_ = 1.0f;
  int resultGold_ = 0;
  int resultStar_ = 0;
  int resultShipUid_ = 0;
  bool shared_ = false;
  bool rewardPending_ = false;
  bool videoWatching_ = false;  // the result's rewarded video is on
  bool holdingPopups_ = false;
  int outCountdown_ = 0, inCountdown_ = 0;
  int outTrucks_ = 0, inTrucks_ = 0;
  int waveFrame_ = 0;
  int levelCheckTicks_ = 0;
  std::vector<engine::RefPtr<engine::Node>> water_;
};
