/*
 * Prices ships for purchase, repair and sale, and carries out the three deals. The functions
 * ending in "For" calculate from plain numbers, and their wrappers supply the catalogue values and
 * crew skills. Each deal finishes its checks before it changes anything, then moves the currency,
 * updates the fleet and asks for a save. Selling has the most to undo, because crew, cargo and
 * voyages refer to a ship by its uid.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "fleet/cargo.h"
#include "fleet/fleet_math.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/sound.h"
#include "staff/employee.h"

namespace {

constexpr float kFirstPurchaseOffer = 25.0f;

// All calls share one buffer, so the text has to be used before the next call overwrites it.
const char* Reason(const char* format, int id) {
  static char text[64];
  std::snprintf(text, sizeof text, format, id);
  return text;
}

int Discounted(int price, float discount) { return TruncD(price * (100.0 - discount) / 100.0); }

}  // namespace

// ---- offers ----

float GetShipSale(const _SHIPDATA* model) {
  if (!model) return 0.0f;
  // The offer holds only while the player is exactly at the model's level and owns none of that
  // model; buying one or levelling up ends it.
  return rm.level == model->level && GetMyShipCount(model->shipId) == 0 ? kFirstPurchaseOffer : 0.0f;
}

bool IsShipSaleAll() {
  return std::any_of(_shipDB.begin(), _shipDB.end(), [](const _SHIPDATA& s) { return GetShipSale(&s) > 0.0f; });
}

bool IsShipSaleCategory(const char* word) {
  if (!word) return false;
  return std::any_of(_shipDB.begin(), _shipDB.end(), [&](const _SHIPDATA& s) {
    return !std::strcmp(s.category, word) && GetShipSale(&s) > 0.0f;
  });
}

// ---- purchase ----

int ShipBuyPriceFor(int costCoin, int costStar, float shipPriceSkill, float discount, bool* inStars) {
  int gold = costCoin;
  // The skill comes off first and the discount is taken from what remains: 1000 coins with skill
  // 10 and discount 25 give 900, then 675.
  if (gold > 0 && shipPriceSkill > 0.0f) gold = TruncD(costCoin - costCoin * static_cast<double>(shipPriceSkill) / 100.0);
  gold = Discounted(gold, discount);
  // Stars take over when no gold price is left. The skill does not touch the star price: 40 stars
  // at discount 25 cost 30.
  const bool stars = gold <= 0;
  if (inStars) *inStars = stars;
  return stars ? Discounted(costStar, discount) : gold;
}

int GetShipBuyPrice(const _SHIPDATA* model, float discount, bool* inStars) {
  if (!model) {
    if (inStars) *inStars = false;
    return 0;
  }
  return ShipBuyPriceFor(model->costCoin, model->costStar, clEmployeeManager::share()->getSkillTotalArg("배 가격"),
                         discount, inStars);
}

int CanBuyShip(int shipId, float discount) {
  // Tested before the catalogue lookup, so a full fleet answers -1 even for an unknown id.
  if (GetMyShipCount() >= GetShipSlotCount()) return -1;
  const _SHIPDATA* model = GetShipData(shipId);
  if (!model) return -2;
  bool stars = false;
  const int price = GetShipBuyPrice(model, discount, &stars);
  if (!stars && GetGold() < price) return -3;
  if (stars && GetCristal() < price) return -4;
  return 0;
}

int BuyMyShip(int shipId, float discount) {
  // A result of 0 also proves that the model exists, and the price is then computed again from the
  // same inputs as in the check.
  const int check = CanBuyShip(shipId, discount);
  if (check != 0) return check;
  bool stars = false;
  const int price = GetShipBuyPrice(GetShipData(shipId), discount, &stars);
  if (stars) AddCristal(-price, Reason("Buy ship (%d)", shipId));
  else AddGold(-price, Reason("Buy ship (%d)", shipId));
  M_PlayEffect("sound/effect/buy");
  AddMyShip(shipId, rm.portRank);
  CallSave(true);
  return 0;
}

// ---- repair ----

int ShipRepairCostFor(int costStar, float damage, float durability, const float repairSkill[3]) {
  // Written as negated comparisons so that NaN is caught along with zero and negative values, and
  // the division below never sees a zero durability.
  if (!(durability > 0.0f) || !(damage > 0.0f)) return 0;
  // Example: 20 stars with damage 30 of durability 100 give 20 * 250 * 30 / 100 = 1500 gold.
  int cost = TruncD(static_cast<double>(costStar) * 250.0 * damage / durability);
  // The skills compound one after another and are added, so a negative total lowers the cost: -10,
  // -10 and 0 turn 1500 into 1350, 1215 and 1215.
  for (int i = 0; i < 3; ++i) cost = TruncD(cost + cost * static_cast<double>(repairSkill[i]) / 100.0);
  return cost;
}

int GetShipRepairCost(const _SHIPDATA* ship) {
  if (!ship) return 0;
  const _SHIPDATA* model = GetShipData(ship->shipId);
  float skills[3];
  // Relies on captain, officer and engineer having consecutive work types.
  for (int w = 0; w < 3; ++w) skills[w] = GetMyShipCrewSkill(ship, kWorkCaptain + w, "수리비");
  return ShipRepairCostFor(model ? model->costStar : ship->costStar, ship->damage, ship->durability, skills);
}

int RepairMyShip(_SHIPDATA* ship) {
  if (!ship) return -2;
  if (ship->portId == 0) return -1;
  const int cost = GetShipRepairCost(ship);
  if (cost <= 0) return -2;
  if (GetGold() < cost) return -3;
  AddGold(-cost, Reason("Repair Ship (%d)", ship->shipId));
  M_PlayEffect("sound/effect/buy");
  M_PlayEffect("sound/effect/upgrade0");
  ship->damage = 0.0f;
  CallSave(true);
  return 0;
}

// ---- sale ----

int ShipSalePriceFor(int salePrice, float damage, float durability) {
  const double ratio = durability > 0.0f ? static_cast<double>(damage) / durability : 0.0;
  // The price falls in proportion to the damage but not below 100 gold: 10000 at damage 25 of 100
  // pays 7500.
  return std::max(100, TruncD(salePrice * (1.0 - ratio)));
}

int GetShipSalePrice(const _SHIPDATA* ship) {
  if (!ship) return 0;
  const _SHIPDATA* model = GetShipData(ship->shipId);
  // The catalogue's base price is preferred because the ship's own salePrice may already hold a
  // reduced one, and the damage would then count twice.
  return ShipSalePriceFor(model ? model->salePrice : ship->salePrice, ship->damage, ship->durability);
}

int SellMyShip(int uid) {
  const _SHIPDATA* ship = GetMyShip(uid);
  if (!ship || GetMyShipCount() <= 1) return -1;
  // Price and id are read now because ship points into the fleet and must not be used after
  // RemoveMyShip.
  const int price = GetShipSalePrice(ship);
  const int shipId = ship->shipId;
  // Nothing of the ship may outlive it: a later ship can draw the same uid and would inherit
  // its crew, its cargo and its voyage.
  clEmployeeManager* staff = clEmployeeManager::share();
  for (int w = kWorkCaptain; w <= kWorkEngineer; ++w) staff->releaseWork(w, uid);
  staff->save();
  RemoveMyGoodsOfShip(uid);
  RemoveSailingShipData(0, uid);
  AddGold(price, Reason("Sell Ship (%d)", shipId));
  // Has to run before the removal: the step rebuilds the view from the fleet and needs the sold
  // ship's place in it to find the neighbour.
  if (rm.myShipID == uid) GetSortShipListNext();
  RemoveMyShip(uid);
  // Fallback for a step that left the id unchanged. The fleet is not empty here, since the last
  // ship cannot be sold.
  if (rm.myShipID == uid) rm.myShipID = _myShipList.front().uid;
  SetSortShipList(__sortShipType, true);
  M_PlayEffect("sound/effect/buy");
  CallSave(true);
  return price;
}
