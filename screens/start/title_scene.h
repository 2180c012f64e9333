#pragma once
// The title screen: the second part of the start-up, one step per frame (tables, version
// check, cloud restore, login, the local save, notices, ranking events), then the hand-over
// to the world map (a save in memory) or to the start port selection (a new game).
#include <string>

#include "screens/common/game_scene.h"

extern bool __isFirstStart;

enum TitleStep {
  TITLE_TABLES = 0,
  TITLE_VERSION = 1,
  TITLE_PATHS = 2,
  TITLE_CLOUD = 3,
  TITLE_LOGIN = 4,
  TITLE_LOAD = 5,
  TITLE_FRIENDS = 6,
  TITLE_NOTICES = 7,
  TITLE_EVENTS = 8,
};
constexpr int kTitleStepCount = 8;
constexpr int kTitleVersionWaitFrames = 900;
constexpr int kTitleCloudWaitFrames = 900;
constexpr int kTitleLoginWaitFrames = 1000;
// Popup type of the demanded update, and of the question that ends the game.
constexpr int kPopupUpdate = 10;
constexpr int kPopupQuit = 1;
// The cloud copy replaced the local save (OK keeps it, NO goes back); the save was damaged
// (restore the newest backup or start anew; with no backup, start anew or quit).
constexpr int kPopupCloudTaken = 30;
constexpr int kPopupDamagedRestore = 31;
constexpr int kPopupDamagedNew = 32;
// Tag of the overlay (update or notices) the title waits for.
constexpr int kTitleOverlayTag = 10000;

// Opens an address from the server only when it is a web address.
bool OpenServerURL(const std::string& url);

class GameTitleScene : public GameScene {
 public:
  static engine::RefPtr<GameTitleScene> create();
  // Stores firstStart in __isFirstStart: true runs the loading steps.
  static engine::RefPtr<engine::Scene> scene(bool firstStart = false);

  bool init() override;
  void onEnter() override;
  void completedAnimationSequenceNamed(const std::string& name) override;
  void press_Back(engine::Node* sender, int event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void doPopupOK(int type) override;
  void doPopupNO(int type) override;

  void KEY_NEXT(engine::Node* sender, int event);
  void press_Retry(engine::Node* sender, int event);
  void press_Moregames(engine::Node* sender, int event);

  int step() const { return step_; }
  int subStep() const { return subStep_; }
  bool isLoading() const { return loading_; }
  // The status text as it stands ("Load Game Data...(n/8)").
  std::string statusText() const;

 protected:
  GameTitleScene() = default;

 private:
  void update(float dt) override;
  void runLoadingStep();
  void advance();
  void afterUpdateNotice();  // notices, else start
  void leave();
  // While "close" plays, reads one world map tile a frame, so the map that follows opens
  // without one long frame.
  void preloadMapTile();

  int step_ = 0;
  int subStep_ = 0;
  int wait_ = 0;
  bool loading_ = true;
  bool leaving_ = false;
  int preloadedTiles_ = 0;
  bool uploadAfterLoad_ = false;
  bool damageChoice_ = false;
};
