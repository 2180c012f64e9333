// The first voyage of a new company: its home port always offers an order that the starter
// ship can load and sail to in one leg, so the first instruction of the guidance can be done.
#include "fleet/cargo.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"

bool CanShipSailDirect(const _SHIPDATA* ship, int from, int to) {
  if (!ship || from == to || !IsMyPort(to)) return false;
  const clSailPath* path = GetSailPath(from, to);
  const _PORTDB* db = GetPortData(to);
  if (!path || !(path->miles > 0.0f) || !db) return false;
  return db->size >= ship->sizeLevel && path->miles <= GetMyShipDistanceMile(ship);
}

int EnsureFirstVoyageOrder(int port, int type) {
  const _SHIPDATA* ship = GetCurrentMyShip();
  if (!ship || type < 0 || type >= kGoodsTypeCount || ship->capacity[type] <= 0) return 0;
  for (const _GOODSORDER& o : __goodsOrderList) {
    if (o.portId != port || o.shipUid != 0 || o.goodsType != type) continue;
    if (o.star <= 0 && CanShipSailDirect(ship, port, o.finishPortId)) return o.uniqId;
  }
  // None: one to the nearest port the ship reaches in one leg.
  int best = 0;
  float bestMiles = 0;
  for (int i = 0; i < GetMyPortCount(); ++i) {
    const _MYPORT* p = GetMyPortByIndex(i);
    if (!p || !CanShipSailDirect(ship, port, p->id)) continue;
    const float miles = GetSailPath(port, p->id)->miles;
    if (best == 0 || miles < bestMiles) {
      best = p->id;
      bestMiles = miles;
    }
  }
  if (best == 0) return 0;
  for (const _GOODSDATA& g : __goodsDB) {
    if (g.type != type || g.star > 0) continue;
    if (AddGoodsOrderList(g.id, port, best, 0, 1) == 0) return 0;
    return __goodsOrderList.back().uniqId;
  }
  return 0;
}
