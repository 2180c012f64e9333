/*
 * Keeps one process-wide table of callbacks and forwards calls through it, testing each callback
 * first because calling an empty std::function throws.
 */
#include "economy/model_hooks.h"

ModelHooks& GetModelHooks() {
  static ModelHooks hooks;
  return hooks;
}

// Assigns into the existing table, so references from GetModelHooks stay valid.
void ResetModelHooks() { GetModelHooks() = ModelHooks{}; }

void CallSave(bool upload) {
  if (auto& f = GetModelHooks().save) f(upload);
}

void CallSaveUserData(bool force) {
  if (auto& f = GetModelHooks().saveUserData) f(force);
}

void CallAddMyShip(int shipId, int port) {
  if (auto& f = GetModelHooks().addMyShip) f(shipId, port);
}

int CallGetMyShipCount() {
  auto& f = GetModelHooks().getMyShipCount;
  return f ? f() : 0;
}
