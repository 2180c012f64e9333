#pragma once
// The tutorial: numbered steps drawn over the screen they teach, each with the secretary and a
// few numbered sequences. Next moves to the following sequence; where a step asks the player
// to act, OK does it on the screen below (open the cargo loading, set sail, finish the voyage)
// and moves on. A step is shown once per game: its done flag is set, and the game saved, the
// moment it appears. While a step is up, queued popups wait.
#include <string>

#include "engine/layout_anim.h"
#include "engine/layout_reader.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
}

constexpr int kTutorialStepCount = 512;
constexpr int kTutorialZOrder = 999;

class GameTutorialScene : public engine::Layer,
                          public engine::LayoutOwner,
                          public engine::LayoutAnimationListener {
 public:
  static engine::RefPtr<GameTutorialScene> create();
  // The step's layout "tutorial/tutorial_sail_<step>.ccbi"; marks the step done. Null when the
  // step has no layout (its flag then stays as it was).
  static engine::RefPtr<GameTutorialScene> scene(int step);
  // The step on screen, or null.
  static GameTutorialScene* sharedScene();

  bool init() override;
  void onEnter() override;
  void onExit() override;
  void completedAnimationSequenceNamed(const std::string& name) override;

  void press_Next(engine::Node* sender, int event);
  void press_OK(engine::Node* sender, int event);

  int step() const { return step_; }
  int sequence() const { return sequence_; }
  bool isWaitingOK() const { return waitingOK_; }
  // The secretary of slot 1 was put into the picture (and knocked).
  bool showsSecretary() const { return showsSecretary_; }

 protected:
  GameTutorialScene();
  ~GameTutorialScene() override;

 private:
  void runNextSequence();
  void doAction();
  void end();

  int step_ = 0;
  int sequence_ = 0;
  bool waitingOK_ = false;
  bool showsSecretary_ = false;
  bool ended_ = false;
  bool acted_ = false;       // OK did the step's action
  bool leftByBack_ = false;  // Back was pressed while the step was up: its flag is cleared
  engine::RefPtr<engine::EventListenerTouchOneByOne> blocker_;
  engine::RefPtr<engine::EventListenerKeyboard> backKey_;
};

// Adds the step over node unless a step is already up or (without force) the step was shown
// before; true when it was added.
bool RunTutorial(engine::Node* node, int step, bool force);
bool IsDoneTutorial(int step);
bool IsDoingTutorial();
// The layout file of a step.
std::string TutorialLayoutFile(int step);

// Binds the tutorial into the screens (the game hooks); the launch calls it once.
void BindTutorial();
