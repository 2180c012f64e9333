/*
 * Holds the one shared set of hooks, built on first use.
 */
#include "world/world_hooks.h"

WorldHooks& GetWorldHooks() {
  static WorldHooks hooks;
  return hooks;
}

void ResetWorldHooks() { GetWorldHooks() = WorldHooks{}; }
