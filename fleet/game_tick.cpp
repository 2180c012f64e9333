/*
 * Advances the running game by one second and connects the fleet to the economy and world model,
 * which reach it through hook tables instead of calling it directly. The hooks must be bound
 * before those models use them; the tick itself calls the fleet, news and staff directly.
 */
#include "fleet/game_tick.h"

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "fleet/away_ledger.h"
#include "fleet/cargo.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "staff/staff_bind.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/world_hooks.h"

void UpdatePlayDataSec() {
  // Stamped before the check below, so the play record's time moves on even while the simulation
  // stands still.
  rm.curTimeSec = M_GetCurrentTimeSec();
  if (!sys.simulationRunning) return;
  UpdateSailingShipDatasSec();
  UpdateMyNewsSec();
  clEmployeeManager::share()->updateSec();
  rm.worldItemSec = AddClamped(rm.worldItemSec, -1);
  UpateVIPGoodsSec();
  AwayLedgerTickDone();
}

void BindFleetHooks() {
  ModelHooks& model = GetModelHooks();
  model.initMyShip = InitMyShip;
  model.initSailingShipData = InitSailingShipData;
  model.initGoodsOrderList = InitGoodsOrderList;
  model.initMyGoodsLoad = InitMyGoodsList;
  model.initVipGoods = InitVIPGoods;
  model.addMyShip = [](int shipId, int port) { AddMyShip(shipId, port); };
  model.getMyShipCount = [] { return GetMyShipCount(); };

  WorldHooks& world = GetWorldHooks();
  world.addMyPortGoodsOrderAll = AddMyPortGoodsOrderAll;
  world.addMyPortGoodsOrderRand = AddMyPortGoodsOrderRand;
  world.removeGoodsOrder = RemoveGoodsOrder;
  world.portOrderCount = [](int port) { return GetGoodsOrderCount(port); };
  // Returns false and leaves out untouched when the port has no order at that index.
  world.portOrderAt = [](int port, int i, PortOrderRef* out) {
    const _GOODSORDER* o = GetGoodsOrderByIndex(port, i);
    if (!o || !out) return false;
    out->orderId = o->uniqId;
    out->free = o->shipUid == 0;
    return true;
  };
  world.removePortOrders = [](int port) {
    // Orders waiting at the port and orders bound for it both go, since either kind would refer to
    // a port that is gone.
    RemoveGoodsOrderInPort(port);
    RemoveGoodsOrderInFinishPort(port);
    // The port's manager has no port left to manage.
    clEmployeeManager::share()->releaseWork(kWorkPort, port);
  };
  world.nextShipPort = [] {
    const _SHIPDATA* ship = GetMyShipNext();
    if (!ship) return 0;
    // A port id of 0 means the ship is not in port, so its destination is given instead.
    return ship->portId != 0 ? ship->portId : ship->finishPortId;
  };
  world.shipTypeRangeMile = [](int shipType) {
    const _SHIPDATA* model = GetShipData(shipType);
    return model ? static_cast<float>(model->range) : 0.0f;
  };

  BindStaffHooks();
}
