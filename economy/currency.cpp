/*
 * Keeps the player's counters: gold, stars and express passes in guarded areas of the play record,
 * the others as plain decimal text. An Add reads the counter, saturates the sum and stores it
 * through the setter. Where a change is logged, the total is read back after the store, and gold
 * and stars then tell their watcher.
 */
#include "economy/currency.h"

#include <algorithm>
#include <cstdio>

#include "economy/company_watch.h"
#include "economy/counter_guard.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "foundation/helpers.h"

char _passToken[32];

// The 64-bit parameters let the sum form without overflow before it is clamped: 2147483647 + 1
// stays 2147483647.
int32_t AddClamped(int64_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

namespace {

// A damaged area reads as 0, because GuardLoad clears the value first; only its fault count tells
// this from a real 0.
int ReadArea(const uint8_t* area) {
  int32_t v = 0;
  GuardLoad(area, &v);
  return v;
}

int ReadText(const char* text, int size) {
  // The record's text fields are fixed arrays; never scan past their end.
  char copy[32] = {};
  // The precision stops the read at size bytes even when the field has no terminator.
  std::snprintf(copy, sizeof copy, "%.*s", size, text);
  long v = M_AtoL(copy);
  return static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

void WriteText(char* text, int size, int value) { std::snprintf(text, size, "%d", value); }

void Log(const char* currency, const char* reason, int amount, int total) {
  if (!reason || !*reason) return;
  if (auto& f = GetModelHooks().postCurrencyLog) f(currency, reason, amount, total, rm.level);
}

}  // namespace

int GetGold() { return ReadArea(rm.coinArea); }
void SetGold(int value) { GuardStore(rm.coinArea, value); }
void AddGold(int amount, const char* reason) {
  if (amount == 0) return;
  const int before = GetGold();
  SetGold(AddClamped(before, amount));
  Log("Gold", reason, amount, GetGold());
  if (auto& w = GetCompanyWatch().gold) w(GetGold() - before, reason);
}

int GetCristal() { return ReadArea(rm.cristalArea); }
void SetCristal(int value) { GuardStore(rm.cristalArea, std::max(value, 0)); }
void AddCristal(int amount, const char* reason) {
  if (amount == 0) return;
  const int before = GetCristal();
  SetCristal(AddClamped(before, amount));
  Log("Star", reason, amount, GetCristal());
  // The log gets the requested amount, the watcher the real change: with 30 stars, adding -50 logs
  // -50 but reports -30.
  if (auto& w = GetCompanyWatch().stars) w(GetCristal() - before, reason);
}

int GetPassToken() { return ReadText(_passToken, sizeof _passToken); }
void SetPassToken(int value) { WriteText(_passToken, sizeof _passToken, value); }
void AddPassToken(int amount, const char* reason) {
  if (amount == 0) return;
  SetPassToken(AddClamped(GetPassToken(), amount));
  if (amount > 0) Log("Token", reason, amount, GetPassToken());
}

int GetExpressPass() { return ReadArea(rm.expressArea); }
void SetExpressPass(int value) { GuardStore(rm.expressArea, std::max(value, 0)); }
void AddExpressPass(int amount, const char* reason) {
  if (amount == 0) return;
  SetExpressPass(AddClamped(GetExpressPass(), amount));
  if (amount > 0) Log("Express", reason, amount, GetExpressPass());
}

int GetHeart() { return ReadText(rm.heart, sizeof rm.heart); }
void AddHeart(int amount) {
  WriteText(rm.heart, sizeof rm.heart, std::max(AddClamped(GetHeart(), amount), 0));
}

int GetShipSlotCount() { return ReadText(rm.shSlotC, sizeof rm.shSlotC); }
void SetShipSlotCount(int n) { WriteText(rm.shSlotC, sizeof rm.shSlotC, n); }
void AddShipSlotCount(int n) { SetShipSlotCount(AddClamped(GetShipSlotCount(), n)); }
int GetShipSlotMaxCount() { return 30; }
int GetShipSlotAddCost() {
  const int64_t n = GetShipSlotCount();
  // Each full five slots add 500 to the price: 7 slots give 500 + 10500 - 500 = 10500.
  return AddClamped((n / 5) * 500 + n * 1500, -500);
}

int GetEmployeeMaxCont() { return std::min(rm.level, 100); }
