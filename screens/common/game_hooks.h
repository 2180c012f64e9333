#pragma once
// What the scene framework and the start-up screens ask of units that are built beside or
// above them: the save document, the options file, the employee info screen, the tutorial,
// and the screens that follow the start-up. The launch binds what exists; an unbound hook does
// nothing and answers "none", which is how a build without those units still reaches a new
// game.
#include <functional>

#include "engine/ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine
class GameScene;

struct GameHooks {
  // Save document: Load() reads the local save (it sets sys.gameLoaded, or sys.saveDamaged
  // after deleting a damaged record); IsSaveFile(); GetSaveDataVersion().
  std::function<void()> load;
  std::function<bool()> isSaveFile;
  std::function<int()> getSaveDataVersion;

  // Options file of the community screen (GameCommunityScene::loadOption).
  std::function<void()> loadOption;

  // The employee info screen of type 4 (confirm the first secretary); true when it opened.
  std::function<bool(int uniqID)> openFirstSecretaryInfo;

  // A tutorial step is running (live notices wait for it).
  std::function<bool()> isTutorialRunning;
  // Starts a tutorial step over a screen unless it was shown before; true when it started.
  std::function<bool(engine::Node* screen, int step)> runTutorial;
  // The tutorial step has been shown.
  std::function<bool(int step)> isTutorialDone;
  // Every screen once it has entered; entry counts the entries of that screen object from 1.
  std::function<void(GameScene* screen, int entry)> screenEntered;

  // The screens the start-up hands over to. Unbound, a placeholder scene stands in.
  std::function<engine::RefPtr<engine::Scene>(int portId)> worldScene;  // GameWorldScene::scene
  std::function<engine::RefPtr<engine::Scene>(int portId)> portScene;   // GamePortScene::scene
  // The notice screen the title adds over itself (GameNoticeScene), and how many notices wait.
  std::function<engine::RefPtr<engine::Node>()> noticeOverlay;
  std::function<int()> noticeCount;
};

GameHooks& GetGameHooks();
// Drops every binding (tests).
void ResetGameHooks();

// The tutorial as the screens ask for it. Without a bound tutorial no step ever starts and
// every step counts as done, so the screens behave as for a player who knows the game.
bool RunTutorialStep(engine::Node* screen, int step);
bool IsTutorialStepDone(int step);
bool IsTutorialStepRunning();
