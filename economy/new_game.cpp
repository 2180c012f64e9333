/*
 * Brings the play state to new-game values, starts a game from them, or adjusts a state that was
 * just loaded. StartGame runs the reset first and saves last, so the saves already hold the ships,
 * the port and the start time.
 */
#include "economy/new_game.h"

#include <algorithm>
#include <cmath>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "foundation/helpers.h"
#include "foundation/sound.h"
#include "world/my_port.h"
#include "world/news.h"

namespace {

void Call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

void InitPlayData() {
  ClearPlayRecord();
  BindPlayRecordHooks();
  rm.isPushOn = 1;
  rm.level = 1;
  rm.musicVolume = 1.0f;

  const ModelHooks& hooks = GetModelHooks();
  Call(hooks.initMyShip);
  Call(hooks.initSailingShipData);
  Call(hooks.initGoodsOrderList);
  Call(hooks.initMyGoodsLoad);
  InitDataRecord();
  InitMyNews();
  Call(hooks.initVipGoods);

  SetGold(6000);
  SetCristal(20);
  AddHeart(20);
  SetPassToken(300);
  SetShipSlotCount(3);
  InitLoopEffect();
}

void StartGame(int secretaryModel, int startPort) {
  InitPlayData();
  rm.mySecret = static_cast<uint32_t>(secretaryModel);
  rm.portRank = startPort;
  SetStartPort(startPort);
  CallAddMyShip(601, startPort);
  CallAddMyShip(100, startPort);
  rm.gameStartSec = M_GetCurrentTimeSec();
  CallSave(false);
  CallSaveUserData(true);
}

void AdjustPlayDataAfterLoad() {
  // A new game has 3 slots, which a load raises to 4; the fleet size can raise it further, so 6
  // ships give 6 slots.
  if (GetShipSlotCount() <= 3) SetShipSlotCount(4);
  const int ships = CallGetMyShipCount();
  if (ships > GetShipSlotCount()) SetShipSlotCount(ships);
  if (rm.gameStartSec == 0) {
    // The play seconds come from the save; keep a damaged value from breaking the cast.
    const double played = std::isfinite(rm.playSec) ? std::clamp(rm.playSec, 0.0, 2147483647.0) : 0.0;
    // Dates the start back by the time played: at clock 1000000 with 3600 seconds played it
    // becomes 996400.
    rm.gameStartSec = AddClamped(M_GetCurrentTimeSec(), -static_cast<int64_t>(played));
  }
  const int express = GetExpressPass();
  if (GetPassToken() <= 0 && express > 0) {
    AddPassToken(AddClamped(express * 10LL, 0), "ExpressPass");
    // Zeroing the passes keeps a later load from converting them again; 7 passes have just become
    // 70 tokens.
    SetExpressPass(0);
  }
}

void AddPlaySeconds(double seconds) { rm.playSec += seconds; }
