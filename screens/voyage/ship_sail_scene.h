#pragma once
// The sailing screen: the current ship at sea with its remaining time and progress, the
// voyage's expected gold and stars, floating objects to tap for extra gold or stars, and the
// time shop where pass tokens shorten the voyage. When the voyage ends while the screen is
// open it plays its arrival and opens the port screen of the arrival port.
#include <string>
#include <vector>

#include "screens/common/game_scene.h"

class clSailingShipData;
struct _SHIPDATA;

constexpr int kSecondsPerToken = 60;
constexpr int kSailObjectLooks = 6;
constexpr int kSailObjectNoGoldLook = 4;    // the old boot carries nothing
constexpr int kSailObjectDoubleLook = 3;    // the treasure chest pays double and drifts fast
constexpr int kSailGoldObjectsBeforeStar = 240;

// A thing afloat that the player can tap: kind 1 a star, 2 gold.
struct SailObject {
  int kind = 2;
  int look = 0;
  int value = 0;
  float travel = 0;  // seconds to cross the screen
  bool taken = false;
  engine::RefPtr<engine::Node> holder;
};

// What the pass-token badge shows for the tokens the player holds.
std::string PassTokenBadgeText(int tokens);

class GameShipSailScene : public GameScene {
 public:
  static engine::RefPtr<GameShipSailScene> create();
  static engine::RefPtr<engine::Scene> scene();
  static GameShipSailScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;
  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  void press_Finish(engine::Node* sender, int event);
  void press_Play(engine::Node* sender, int event);
  void press_FinishOK(engine::Node* sender, int event);
  void press_Prev(engine::Node* sender, int event);
  void press_Next(engine::Node* sender, int event);
  void press_FreeTime(engine::Node* sender, int event);

  // Token selector steps by button tag (1 +1, 2 +10, 3 auto, 11 -1, 12 -10, 13 none).
  void playTokens(int tag);
  void closeTimeShop();
  // Refreshes the time panels; runs the arrival when the voyage has ended.
  void refreshTime();
  // Adds a floating object of the kind and look with the value (tests and the spawner).
  SailObject* spawnObject(int kind, int look, int value);
  // Takes the objects under a point of the screen; the gold and stars they paid.
  void takeObjectsAt(engine::Vec2 screenPoint, int* gold, int* stars);

  int screenShip() const { return screenShip_; }
  int selectedTokens() const { return selected_; }
  int shownTokens() const { return shown_; }
  bool isAutoMode() const { return auto_; }
  bool isFreeVideoAvailable() const { return freeVideo_; }
  int remainingSeconds() const { return remaining_; }
  const std::vector<SailObject>& objects() const { return objects_; }

 protected:
  GameShipSailScene() = default;
  ~GameShipSailScene() override;

 private:
  void showPassTokens();
  void update(float dt);
  void timerSec(float dt);
  void waveTimer(float dt);
  void spawnTimed();
  void updateTimeShop();
  void switchShip(_SHIPDATA* ship);
  void checkVideoReward();
  clSailingShipData* voyage() const;

  int screenShip_ = 0;
  int startPort_ = 0;
  int finishPort_ = 0;
  int selected_ = 0;
  int shown_ = 0;
  bool auto_ = false;
  int preview_ = 0;
  int remaining_ = 0;
  int tapCount_ = 0;
  int spawnCountdown_ = 3;
  int effectCounter_ = 0;
  bool arrived_ = false;
  bool freeVideo_ = false;
  bool videoPending_ = false;
  std::vector<SailObject> objects_;
};
