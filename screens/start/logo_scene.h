#pragma once
// The logo screen: the maker's logo while the first part of the start-up runs one step per
// frame (sounds, sail paths, the server address, the player identities), then the title.
#include "screens/common/game_scene.h"

// Steps of the logo screen.
enum LogoStep {
  LOGO_SOUNDS = 0,
  LOGO_PATHS_1 = 1,
  LOGO_PATHS_2 = 2,
  LOGO_SERVER = 3,
  LOGO_GAME_CENTER = 4,
  LOGO_PLAY_GAMES = 5,
  LOGO_SOCIAL = 6,
  LOGO_TITLE = 7,
};

// Frames each wait of the logo screen may last.
constexpr int kLogoServerWaitFrames = 900;
constexpr int kLogoIdentityWaitFrames = 600;

class GameLogoScene : public GameScene {
 public:
  static engine::RefPtr<GameLogoScene> create();
  static engine::RefPtr<engine::Scene> scene();

  // A language chosen on the command line wins over the stored one (-1: none).
  static void setLanguageOverride(int language);

  bool init() override;
  void onEnter() override;
  void completedAnimationSequenceNamed(const std::string& name) override;

  int step() const { return step_; }
  int subStep() const { return subStep_; }
  bool isLogoFinished() const { return logoFinished_; }

  // The 29 effects preloaded in the first step.
  static const char* const kPreloadEffects[29];

 protected:
  GameLogoScene() = default;

 private:
  void stepFrame(float dt);
  // Runs the current step; true when it advanced (the next one then runs in the same frame).
  bool runStep();
  void advance();

  int step_ = 0;
  int subStep_ = 0;
  int wait_ = 0;
  bool logoFinished_ = false;
  bool leaving_ = false;
  engine::Size barFull_;
};
