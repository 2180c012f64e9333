/*
 * Tracks the orders loaded on the player's ships, from loading through pricing to payout. A loaded
 * order exists twice: the entry in the order list keeps the plain fee, and a copy in __myGoodsList
 * carries the fee with VIP or news changes. The two are matched by uniqId, and shipUid ties each
 * to a ship, with 0 meaning none. GetMyGoodsProfit writes the profit into the copies, and
 * FinishMyGoodsLoad pays out that stored value, so the calculation has to run before delivery.
 */
#include "fleet/cargo.h"

#include <algorithm>

#include "economy/play_record.h"
#include "fleet/fleet_math.h"
#include "fleet/ship.h"
#include "staff/employee.h"
#include "world/news.h"

// Adding or removing records can move the others, so pointers into this list do not survive
// either.
std::vector<_GOODSORDER> __myGoodsList;
// Set by each GetMyGoodsProfit call: zero or, when the orders for the port sum to 0, the negative
// cost of the trip.
int32_t __myGoodsDistanceCost = 0;

namespace {

bool OnShip(const _GOODSORDER& g, int shipUid) { return g.shipUid == shipUid; }

// The goods type whose capacity an order takes: the catalogue's, else the order's own.
int CapacityType(const _GOODSORDER& o) {
  if (const _GOODSDATA* g = GetGoodsData(o.goodsId)) return GetGoodsType(g->typeName);
  return o.goodsType;
}

// The news price change for a goods type at a port, in percent (0 without news).
int NewsPriceChange(int port, int type) {
  const _NEWSMANAGER* news = GetMyNewsInPort(port, 0);
  // The type is used as an array index, so values outside the table count as no change.
  if (!news || type < 0 || type >= kGoodsTypeCount) return 0;
  return news->priceBonus[type];
}

// The fee an order pays once loaded: the VIP extra, else the news change of its port.
void ApplyLoadingPrice(_GOODSORDER& record, int port, bool vipAssigns) {
  if (const _VIPGOODSORDER* vip = GetVIPGoods(record.uniqId)) {
    // On loading, the VIP stars are added to those of the order; on a port change they replace the
    // record's value, so repeated moves do not pile them up.
    record.bonusStar = vipAssigns ? vip->star : ClampI64(static_cast<int64_t>(record.bonusStar) + vip->star);
    record.transCost = ClampI64(static_cast<int64_t>(record.transCost) + vip->bonusFee);
    return;
  }
  const int p = NewsPriceChange(port, record.goodsType);
  // Integer arithmetic cuts the change toward zero: a fee of 250 with +15 percent gains 37 and
  // becomes 287. The 64-bit product cannot overflow before it is clamped.
  if (p != 0) record.transCost = ClampI64(record.transCost + static_cast<int64_t>(record.transCost) * p / 100);
}

// An order read from the save document has no fee until something works it out; a loaded
// record must not carry 0 gold for goods that pay gold.
void EnsureFee(_GOODSORDER& o) {
  if (o.transCost == 0 && o.star <= 0) GetGoodsOrderTransCost(&o);
}

}  // namespace

void InitMyGoodsList() {
  __myGoodsList.clear();
  __myGoodsDistanceCost = 0;
}

int IsMyGoods(int uniqId) {
  return std::any_of(__myGoodsList.begin(), __myGoodsList.end(), [&](const auto& g) { return g.uniqId == uniqId; })
             ? 1
             : 0;
}

int IsMyGoodsFinishPort(int shipUid, int port) {
  return std::any_of(__myGoodsList.begin(), __myGoodsList.end(),
                     [&](const auto& g) { return OnShip(g, shipUid) && g.finishPortId == port; })
             ? 1
             : 0;
}

int GetMyGoodsLoadCount(int shipUid) {
  return static_cast<int>(
      std::count_if(__myGoodsList.begin(), __myGoodsList.end(), [&](const auto& g) { return OnShip(g, shipUid); }));
}

_GOODSORDER* GetMyGoodsLoadByIndex(int shipUid, int n) {
  if (n < 0) return nullptr;
  for (auto& g : __myGoodsList) {
    // The counter drops only for records of this ship, so n counts from 0 within the ship in list
    // order.
    if (OnShip(g, shipUid) && n-- == 0) return &g;
  }
  return nullptr;
}

// Each record takes one slot, whatever its quantity.
int GetMyGoodsLoadCapacity(int shipUid, int type) {
  return static_cast<int>(std::count_if(__myGoodsList.begin(), __myGoodsList.end(),
                                        [&](const auto& g) { return OnShip(g, shipUid) && g.goodsType == type; }));
}

int GetMyGoodsLoadCapacity(int shipUid, const char* typeName) {
  return GetMyGoodsLoadCapacity(shipUid, GetGoodsType(typeName));
}

// ---- capacity ----

int CanMyGoodsLoad(const _GOODSORDER* order) {
  // No order, or a type outside the table, means there is no limit to check and the answer is yes;
  // a missing ship means no.
  if (!order) return 1;
  const _SHIPDATA* ship = GetCurrentMyShip();
  if (!ship) return 0;
  const int type = CapacityType(*order);
  if (type < 0 || type >= kGoodsTypeCount) return 1;
  return ship->capacity[type] <= GetMyGoodsLoadCapacity(ship->uid, type) ? 0 : 1;
}

int CanMyGoodsLoad(int uniqId) {
  const _GOODSORDER* o = GetGoodsOrder(uniqId);
  return o ? CanMyGoodsLoad(o) : 1;
}

int CanMyGoodsLoad2(int uniqId) { return CanMyGoodsLoad2(GetGoodsOrder(uniqId)); }

// Asks whether the current ship has slots for this type at all, ignoring what is already loaded. A
// null order gives 0 here, whereas CanMyGoodsLoad gives 1.
int CanMyGoodsLoad2(const _GOODSORDER* o) {
  const _SHIPDATA* ship = GetCurrentMyShip();
  if (!o || !ship) return 0;
  const int type = CapacityType(*o);
  return type >= 0 && type < kGoodsTypeCount && ship->capacity[type] > 0 ? 1 : 0;
}

// ---- loading ----

int AddMyGoodsToShip(int uniqId) {
  _GOODSORDER* o = GetGoodsOrder(uniqId);
  if (!o) return 0;
  const int current = rm.myShipID;
  if (current != 0 && o->shipUid == current) {
    UnloadMyGoodsFromShip(uniqId);
    o->shipUid = 0;
    return 1;
  }
  // Another ship's cargo is not this ship's to take.
  if (o->shipUid != 0) return -1;
  if (!CanMyGoodsLoad(uniqId)) return -1;
  // Done on the order before it is copied, so the order and its record start from the same fee.
  EnsureFee(*o);
  o->shipUid = current;
  _GOODSORDER record = *o;
  record.shipUid = current;
  // GetMyGoodsLoadCapacity compares this field, so it must hold the same type that CanMyGoodsLoad
  // checked.
  record.goodsType = CapacityType(*o);
  // Only the copy is repriced; the order keeps its fee, from which ChangeMyGoodsToPort starts
  // again.
  ApplyLoadingPrice(record, o->portId, false);
  __myGoodsList.push_back(record);
  return 1;
}

void UnloadMyGoodsFromShip(const _GOODSORDER* order) {
  if (order) UnloadMyGoodsFromShip(order->uniqId);
}

void UnloadMyGoodsFromShip(int uniqId) {
  auto it = std::find_if(__myGoodsList.begin(), __myGoodsList.end(), [&](const auto& g) { return g.uniqId == uniqId; });
  if (it != __myGoodsList.end()) __myGoodsList.erase(it);
}

void ChangeMyGoodsToPort(int shipUid, int port) {
  if (shipUid <= 0) return;
  for (auto& record : __myGoodsList) {
    if (!OnShip(record, shipUid)) continue;
    record.portId = port;
    // The old profit belonged to another trip and must not be paid out for the new one.
    record.profit = 0;
    _GOODSORDER* o = GetGoodsOrder(record.uniqId);
    if (o) {
      o->portId = port;
    } else {
      AddGoodsOrderList(&record, port, record.quantity);
      o = GetGoodsOrder(record.uniqId);
    }
    if (!o) continue;
    EnsureFee(*o);
    // Restarting from the order's fee keeps extras from adding up: with an order fee of 1000 and a
    // VIP fee of 200 the record gets 1200, however often the ship moves.
    record.transCost = o->transCost;
    ApplyLoadingPrice(record, port, true);
  }
}

void RemoveMyGoodsOfShip(int shipUid) {
  // 0 marks orders that are on no ship, so it does not name a ship to clear.
  if (shipUid == 0) return;
  std::erase_if(__myGoodsList, [&](const auto& g) { return OnShip(g, shipUid); });
  for (auto& o : __goodsOrderList) {
    // Releasing the order lets it be loaded again, since AddMyGoodsToShip refuses orders tied to
    // another ship.
    if (o.shipUid == shipUid) o.shipUid = 0;
  }
}

// ---- profit ----

double MyGoodsDistanceCostFor(float miles) {
  double k = 5.0;
  // The limits are tested from the top down and are exclusive: 9000 miles cost 9000 / 4.5 = 2000,
  // while exactly 2000 miles still use 5.0 and cost 400.
  if (miles > 8000.0f) k = 4.5;
  else if (miles > 7000.0f) k = 4.6;
  else if (miles > 6000.0f) k = 4.7;
  else if (miles > 4000.0f) k = 4.8;
  else if (miles > 2000.0f) k = 4.9;
  return static_cast<double>(miles) / k;
}

int MyGoodsProfitFor(int transCost, int star, double distanceCost, float bonusPercent) {
  // Orders that pay stars bring no gold, so they count only the distance cost, as a loss.
  const int base = star <= 0 ? transCost : 0;
  const int d = TruncD(base - distanceCost);
  // The bonus raises gains but never touches losses: a fee of 1000 less a cost of 400 leaves 600,
  // and 10 percent makes it 660.
  if (d > 0 && bonusPercent > 0.0f) return TruncD(d + d * static_cast<double>(bonusPercent) / 100.0);
  return d;
}

int GetMyGoodsProfit(int shipUid, int finishPort, float miles, float bonusPercent) {
  __myGoodsDistanceCost = 0;
  const double c = MyGoodsDistanceCostFor(miles);
  int64_t sum = 0;
  for (auto& g : __myGoodsList) {
    if (!OnShip(g, shipUid) || g.finishPortId != finishPort) continue;
    // Each order bears the full distance cost on its own; it is not shared among them.
    g.profit = MyGoodsProfitFor(g.transCost, g.star, c, bonusPercent);
    sum += g.profit;
  }
  // With nothing on board for this port the trip still costs its distance: 2000 miles give -400,
  // which is also kept for GetMyGoodsDistanceCost.
  if (sum == 0) {
    sum = TruncD(0.0 - c);
    __myGoodsDistanceCost = static_cast<int32_t>(sum);
  }
  return ClampI64(sum);
}

int GetMyGoodsProfitStar(int shipUid, int finishPort) {
  int64_t stars = 0;
  for (const auto& g : __myGoodsList) {
    if (!OnShip(g, shipUid) || g.finishPortId != finishPort) continue;
    if (g.star > 0) stars += g.star;
    if (g.bonusStar > 0) stars += g.bonusStar;
  }
  return ClampI64(stars);
}

int GetMyGoodsTotalProfit(int shipUid) {
  int64_t sum = 0;
  for (const auto& g : __myGoodsList) {
    // Adds up the profits stored by GetMyGoodsProfit for every destination, so records not yet
    // calculated contribute whatever they hold, 0 after a port change.
    if (OnShip(g, shipUid) && g.star <= 0) sum += g.profit;
  }
  return ClampI64(sum);
}

int GetMyGoodsTotalProfitStar(int shipUid) {
  int64_t sum = 0;
  for (const auto& g : __myGoodsList) {
    if (OnShip(g, shipUid) && g.star > 0) sum += g.star;
  }
  return ClampI64(sum);
}

int GetMyGoodsDistanceCost() { return __myGoodsDistanceCost; }

bool IsMyShipFullyLoaded(int shipUid) {
  const _SHIPDATA* ship = GetMyShip(shipUid);
  if (!ship) return true;
  int inUse = 0;
  int capacity = 0;
  for (int t = 0; t < 5; ++t) {
    inUse += GetMyGoodsLoadCapacity(shipUid, t);
    capacity += ship->capacity[t];
  }
  // Totals are compared over the types together, so a ship with no capacity and no cargo counts as
  // full, as does an unknown ship.
  return inUse == capacity;
}

// ---- delivery ----

int FinishMyGoodsLoad(_SHIPDATA* ship, int port) {
  if (!ship) return 0;
  clEmployeeManager* staff = clEmployeeManager::share();
  const float secretaries = staff->getSkillCategoryTotalArg(kWorkSecretary, "수익률");
  float crew[3];
  // Reads three consecutive job numbers starting at kWorkCaptain.
  for (int w = 0; w < 3; ++w) crew[w] = GetMyShipCrewSkill(ship, kWorkCaptain + w, "가격");
  int64_t gold = 0;
  int64_t stars = 0;
  for (auto it = __myGoodsList.begin(); it != __myGoodsList.end();) {
    if (!OnShip(*it, ship->uid) || it->finishPortId != port) {
      ++it;
      continue;
    }
    if (it->star > 0) stars += it->star;
    if (it->bonusStar > 0) stars += it->bonusStar;
    int64_t g = it->profit;
    if (g != 0) {
      // Each bonus is taken from the stored profit and cut to whole gold, so they add rather than
      // compound: 600 with 10 percent from secretaries and 5 percent from two crew jobs gives 600
      // + 60 + 30 + 30 = 720. A loss yields negative bonuses, which are skipped.
      const int bonus = TruncD(it->profit * static_cast<double>(secretaries) / 100.0);
      if (bonus > 0) g += bonus;
      for (float v : crew) {
        if (!(v > 0.0f)) continue;
        const int extra = TruncD(it->profit * static_cast<double>(v) / 100.0);
        if (extra > 0) g += extra;
      }
    }
    gold += g;
    it = __myGoodsList.erase(it);
  }
  // Delivered records are gone by now even if they were worth nothing; in that case the last
  // unload figures keep their earlier values.
  if (gold == 0 && stars == 0) return 0;
  sys.lastUnloadA = ClampI64(gold);
  sys.lastUnloadB = ClampI64(stars);
  return 1;
}
