/*
 * Holds the one shared set of hooks; the tutorial queries test a hook before calling it, since an
 * empty std::function throws when called.
 */
#include "screens/common/game_hooks.h"

namespace {
GameHooks g_hooks;
}  // namespace

GameHooks& GetGameHooks() { return g_hooks; }

void ResetGameHooks() { g_hooks = GameHooks(); }

bool RunTutorialStep(engine::Node* screen, int step) {
  return g_hooks.runTutorial && g_hooks.runTutorial(screen, step);
}

bool IsTutorialStepDone(int step) {
  return !g_hooks.isTutorialDone || g_hooks.isTutorialDone(step);
}

bool IsTutorialStepRunning() { return g_hooks.isTutorialRunning && g_hooks.isTutorialRunning(); }
