#pragma once
// Call points from the economy and world model into the units built above it: the save
// document, the fleet, voyages, goods orders, cargo and the server and ranking clients.
// Those units bind their functions here when the game starts; an unbound hook does nothing
// and answers 0, which is how this layer's own tests run.
#include <functional>

struct ModelHooks {
  // Save document.
  std::function<void(bool upload)> save;         // Save(upload)
  std::function<void(bool force)> saveUserData;  // SaveUserData(force)

  // New-game resets of the entity lists (InitPlayData).
  std::function<void()> initMyShip;           // fleet
  std::function<void()> initSailingShipData;  // voyages
  std::function<void()> initGoodsOrderList;   // goods orders
  std::function<void()> initMyGoodsLoad;      // loaded cargo
  std::function<void()> initVipGoods;         // VIP goods

  // Fleet.
  std::function<void(int shipId, int port)> addMyShip;  // AddMyShip
  std::function<int()> getMyShipCount;                  // GetMyShipCount

  // Server client: QuorNetwork::postCurrencyLog.
  std::function<void(const char* currency, const char* reason, int amount, int total, int level)>
      postCurrencyLog;
  // Ranking client: the player's ranking record changed after a grade-up; store it.
  std::function<void()> gradeCelebrated;
  // Ranking client: the world rank was announced (last announced := rank, flag set, saved).
  std::function<void(int rank)> worldRankAnnounced;
};

ModelHooks& GetModelHooks();
// Drops every binding (tests).
void ResetModelHooks();

// The call points themselves; each does nothing while its hook is unbound.
void CallSave(bool upload);
void CallSaveUserData(bool force);
void CallAddMyShip(int shipId, int port);
int CallGetMyShipCount();
