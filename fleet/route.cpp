#include "fleet/route.h"

#include <algorithm>

#include "economy/currency.h"
#include "fleet/cargo.h"
#include "fleet/fleet_math.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "staff/employee.h"
#include "world/port_db.h"

namespace {

constexpr float kFullLoadBonus = 25.0f;

}  // namespace

RoutePrice PriceMyShipRoute(int shipUid, int startPort, const std::vector<int32_t>& route) {
  RoutePrice price;
  const float bonus = IsMyShipFullyLoaded(shipUid) ? kFullLoadBonus : 0.0f;
  int64_t gold = 0;
  int64_t stars = 0;
  int previous = startPort;
  for (int32_t port : route) {
    // A running total, so each port is priced by the distance from the start: legs of 100 and 50
    // miles price the second port at 150.
    price.miles += GetPortDistMile(previous, port);
    gold += GetMyGoodsProfit(shipUid, port, price.miles, bonus);
    stars += GetMyGoodsProfitStar(shipUid, port);
    // Overwritten for each port, so the last port's cost remains.
    price.lastDistanceCost = GetMyGoodsDistanceCost();
    previous = port;
  }
  const int base = ClampI64(gold);
  clEmployeeManager* staff = clEmployeeManager::share();
  int64_t extra = 0;
  const float secretaries = staff->getSkillCategoryTotalArg(kWorkSecretary, "수익률");
  // Secretary and crew bonuses are each taken from base and do not compound: 1000 gold with 10%
  // and 5% gives 1150.
  if (secretaries > 0.0f) extra = std::max(0, TruncD(base * static_cast<double>(secretaries) / 100.0));
  if (const _SHIPDATA* ship = GetMyShip(shipUid)) {
    for (int w = kWorkCaptain; w <= kWorkEngineer; ++w) {
      const float v = GetMyShipCrewSkill(ship, w, "가격");
      // Written this way to skip NaN as well.
      if (!(v > 0.0f)) continue;
      const int add = TruncD(base * static_cast<double>(v) / 100.0);
      if (add > 0) extra += add;
    }
  }
  price.gold = ClampI64(gold + extra);
  price.star = ClampI64(stars);
  return price;
}

bool SailMyShipRoute(int shipUid, int startPort, const std::vector<int32_t>& route, RoutePrice* out) {
  if (route.empty() || !GetMyShip(shipUid)) return false;
  const RoutePrice price = PriceMyShipRoute(shipUid, startPort, route);
  if (out) *out = price;
  // The distance cost of an empty last port is paid at the start, so the voyage's own result
  // leaves it out: collecting the voyage must not charge it a second time. It is charged only
  // once the voyage exists: a refused route costs nothing.
  const int charged = std::min(0, price.lastDistanceCost);
  if (!DepartMyShip(shipUid, startPort, route, ClampI64(int64_t(price.gold) - charged), price.star,
                    price.miles))
    return false;
  if (charged < 0) AddGold(charged, "Sail Distance Cost");
  return true;
}
