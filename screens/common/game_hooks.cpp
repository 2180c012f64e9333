#include "screens/common/game_hooks.h"

namespace {
GameHooks g_hooks;
}  // namespace

GameHooks& GetGameHooks() { return g_hooks; }

void ResetGameHooks() { g_hooks = GameHooks(); }
