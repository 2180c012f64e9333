/*
 * Checks the player's fleet against a fixture catalogue: loading models, prices, upgrades, repair,
 * sale, sorted views, JSON and binary saves, and the notices shown for a level. Tests start from a
 * new game holding ships 601 and 100, edit shared globals such as _myShipList and rm directly, and
 * read the outcome back through the fleet functions. Formulas such as ShipUpgradeCostFor are tried
 * with plain numbers first and then through a real ship. Order matters inside a test, because
 * later expectations build on the gold, current ship and list that earlier steps left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "fleet/cargo.h"
#include "fleet/fleet_view.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"

namespace {

class ShipTest : public FleetTest {
 protected:
  void SetUp() override {
    FleetTest::SetUp();
    NewGame();
  }
  // Returns a pointer into _myShipList itself, so tests can edit the live record. It finds the
  // first ship of that model and goes stale once the list grows or shrinks, which is why the tests
  // look a ship up again after AddMyShip.
  _SHIPDATA* Ship(int shipId) {
    for (auto& s : _myShipList) {
      if (s.shipId == shipId) return &s;
    }
    return nullptr;
  }
};

// Builds file bytes by hand, four per value with the low byte first: 3479 (0x0D97) becomes 97 0D
// 00 00. The cast to unsigned keeps the shift well defined for negative values.
std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

TEST_F(ShipTest, CatalogueRowsAndSkippedRows) {
  const _SHIPDATA* s = GetShipData(100);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->speed, 20.0f * 0.7f);
  EXPECT_EQ(s->range, 2000);
  EXPECT_EQ(s->distance, 2000);
  EXPECT_FLOAT_EQ(s->durability, 50.0f);
  EXPECT_EQ(s->totalCapacity, 3);
  EXPECT_EQ(s->catalogue11[0], 1);  // raised to at least 1
  EXPECT_EQ(s->uid, 0);
  EXPECT_EQ(GetShipDataCount(), 5);
  EXPECT_EQ(GetShipDataCountInCategory("Container"), 2);
  EXPECT_EQ(GetShipDataInCategoryByIndex("Container", 1)->shipId, 200);
  // Indexes run from 0 to count - 1; with two Container models, index 2 is the first one past the
  // end and gives null.
  EXPECT_EQ(GetShipDataInCategoryByIndex("Container", 2), nullptr);
  // Level offers leave metal ships out.
  EXPECT_EQ(GetShipDataByLevel(2, 0)->shipId, 200);
  EXPECT_EQ(GetShipDataByLevel(2, 1)->shipId, 300);
  EXPECT_EQ(GetShipDataByLevel(2, 2), nullptr);
  EXPECT_EQ(GetShipCategoryID(GetShipData(300)), 2);
  EXPECT_EQ(GetShipCategoryID("Metal"), 5);
  // An unknown category name maps to 0, so 0 cannot be taken for a real category.
  EXPECT_EQ(GetShipCategoryID("Tanker"), 0);

  ShipRow good;
  good.id = 7;
  ShipRow zero;
  zero.id = 0;
  ShipRow noCategory;
  noCategory.id = 8;
  noCategory.category = "";
  // Four rows go in and only id 7 comes out: id 0, an empty category and the hand-written last row
  // are dropped. The count of 1 also shows that a load replaces the five earlier models and does
  // not add to them.
  std::string table = ShipTable({good, zero, noCategory});
  table += "9\t1\t blank name\tx.png\tPeople\n";
  WriteAsset("data/db_ship.tsv", table);
  ASSERT_EQ(LoadShipData(), 1);
  ASSERT_EQ(GetShipDataCount(), 1);
  EXPECT_EQ(GetShipDataByIndex(0)->shipId, 7);
}

TEST_F(ShipTest, NewGameGivesTheStarterFleet) {
  ASSERT_EQ(GetMyShipCount(), 2);
  EXPECT_EQ(_myShipList[0].shipId, 601);
  EXPECT_EQ(_myShipList[1].shipId, 100);
  // The starter added last, model 100, is the current ship.
  EXPECT_EQ(rm.myShipID, _myShipList[1].uid);
  for (const auto& s : _myShipList) {
    EXPECT_EQ(s.portId, 1);
    EXPECT_GE(s.uid, 1);
    EXPECT_LT(s.uid, kShipUidEnd);
  }
  // A model id missing from the catalogue adds nothing and returns null.
  EXPECT_EQ(AddMyShip(4242, 1), nullptr);
  // A port the player does not own gives the first owned port.
  _SHIPDATA* s = AddMyShip(200, 6);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->portId, GetMyPortFirst());
  // A new ship becomes the current one even when its port had to be replaced.
  EXPECT_EQ(rm.myShipID, s->uid);
  EXPECT_EQ(GetMyShipCount(200), 1);
  EXPECT_EQ(GetMyShipCountByCategory(1), 2);
  EXPECT_EQ(GetMyShipUniqCountByCategory("Container"), 2);
  EXPECT_EQ(GetMyShipCountInPort(1), 3);
}

TEST_F(ShipTest, UpgradeRules) {
  // The star factor is costStar / 25 but never below 1: 30 gives 1.2, 50 gives 2, 100 gives 4,
  // while 6 and 0 stay at 1. Slot 0 then multiplies by 1.2 and slot 4 by 10; slots 1 and 3 add no
  // factor here.
  struct Cost {
    int levelCost, slot, costStar, cost;
  } costs[] = {
      {150, 0, 6, 180},     // speed x 1.2, stars below 25 count as 1
      {155, 0, 30, 223},    // 186 x 1.2 = 223.2
      {150, 1, 100, 600},   // x 4
      {150, 4, 50, 3000},   // capacity x 10, then x 2
      {150, 3, 0, 150},
  };
  for (const auto& c : costs) EXPECT_EQ(ShipUpgradeCostFor(c.levelCost, c.slot, c.costStar), c.cost) << c.slot;
  // The first argument is in minutes: 10 x 60 = 600. Slot 4 takes a further hour, 600 + 3600 =
  // 4200.
  EXPECT_EQ(ShipUpgradeSecFor(10, 0), 600);
  EXPECT_EQ(ShipUpgradeSecFor(10, 4), 4200);
  // Finishing early costs one star per whole hour left, with a minimum of 1: 150 minutes is 2.5
  // hours and gives 2, and zero or negative time still gives 1.
  struct Finish {
    int64_t left;
    int stars;
  } finishes[] = {{59 * 60, 1}, {150 * 60, 2}, {0, 1}, {-500, 1}, {3600 * 5, 5}};
  for (const auto& f : finishes) EXPECT_EQ(ShipUpgradeFinishStarFor(f.left), f.stars) << f.left;
  // Range compounds by 5 % per level and loses its fraction: level 2 is 1102.5, kept as 1102, and
  // level 3 is 1157, not 1158.
  EXPECT_EQ(ShipRangeFor(1000, 1), 1050);
  EXPECT_EQ(ShipRangeFor(1000, 2), 1102);
  EXPECT_EQ(ShipRangeFor(1000, 3), 1157);

  // Through the level table: row L + 1 (cost 100 x level, 10 minutes x level).
  _SHIPDATA* ship = Ship(100);
  EXPECT_EQ(GetShipUpgradeCost(ship, 0), 120);
  EXPECT_EQ(GetShipUpgradeSec(ship, 0), 600);
  // Level 2 reads row 3: cost 300 x 10 for the capacity slot, and 30 minutes (1800 s) plus the
  // extra hour.
  ship->upgradeLevel[4] = 2;
  EXPECT_EQ(GetShipUpgradeCost(ship, 4), 3000);
  EXPECT_EQ(GetShipUpgradeSec(ship, 4), 1800 + 3600);
  EXPECT_EQ(GetShipUpgradeCost(ship, 5), -1);  // slots past the five are not upgrades

  // Limits: 20 at most, slots 1..4 never above slot 0, and no row no upgrade.
  ship->upgradeLevel[0] = 3;
  ship->upgradeLevel[1] = 2;
  EXPECT_TRUE(CanUpgradeShipSlot(ship, 1));
  ship->upgradeLevel[1] = 3;
  EXPECT_FALSE(CanUpgradeShipSlot(ship, 1));
  // Slot 0 is not held back by the others; it is the one that sets their ceiling, so it must be
  // raised before slot 1 can go on.
  EXPECT_TRUE(CanUpgradeShipSlot(ship, 0));
  ship->upgradeLevel[0] = 20;
  EXPECT_FALSE(CanUpgradeShipSlot(ship, 0));
  ship->upgradeLevel[0] = 19;
  EXPECT_TRUE(CanUpgradeShipSlot(ship, 0));
  // Emptying the level table isolates the missing-row rule: level 19 was accepted just above, and
  // the same ship is now refused, with a duration of -1.
  InitLevelData();
  EXPECT_FALSE(CanUpgradeShipSlot(ship, 0));
  EXPECT_EQ(GetShipUpgradeSec(ship, 0), -1);
}

TEST_F(ShipTest, UpgradeEffectsComeFromTheCatalogue) {
  _SHIPDATA* ship = Ship(601);
  const _SHIPDATA* model = GetShipData(601);
  ship->upgradeLevel[0] = 2;
  ship->upgradeLevel[1] = 3;
  ship->upgradeLevel[2] = 4;
  ship->upgradeLevel[3] = 5;
  ship->upgradeLevel[4] = 1;
  // A wrong value on purpose. UpdateShipData must overwrite it from the catalogue model rather
  // than scale what the ship holds, or repeated updates would pile up the bonuses.
  ship->speed = 99;
  UpdateShipData(ship);
  // Speed gains a flat 5 % of the model's value per level, so level 2 is x 1.10 and not the
  // compounded 1.1025 that range would get.
  EXPECT_FLOAT_EQ(ship->speed, model->speed * 1.10f);
  EXPECT_EQ(ship->range, ShipRangeFor(model->range, 3));
  // Luck rises by 5 per level (level 4: +20) and durability by 10 per level (level 5: +50).
  EXPECT_EQ(ship->luck, model->luck + 20);
  EXPECT_FLOAT_EQ(ship->durability, model->durability + 50);
  EXPECT_EQ(ship->capacity[1], 2);  // level 1 adds nothing
  // Capacity gains level - 1 in the types the ship can carry. At level 3 that is +2, so type 1
  // goes from 2 to 4, type 2 reaches 3, and the total is 4 + 3 = 7.
  ship->upgradeLevel[4] = 3;
  UpdateShipData(ship);
  EXPECT_EQ(ship->capacity[1], 4);
  EXPECT_EQ(ship->capacity[2], 3);
  EXPECT_EQ(ship->capacity[0], 0);  // a type it cannot carry stays closed
  EXPECT_EQ(ship->totalCapacity, 7);
  // The preview copy changes, the ship does not.
  const _SHIPDATA* preview = GetUpgradeShip(ship, 4);
  EXPECT_EQ(preview->capacity[1], 5);
  EXPECT_EQ(ship->capacity[1], 4);
  // Slot -1 raises nothing, so the preview shows the ship as it stands.
  EXPECT_EQ(GetUpgradeShip(ship, -1)->capacity[1], 4);
}

TEST_F(ShipTest, UpgradeTimersFinishOnTheClock) {
  std::vector<std::string> texts;
  FleetView view;
  view.popup = [&](const std::string& title, const std::string& text, int) { texts.push_back(title + "|" + text); };
  SetFleetView(view);
  // The clock is set by hand, so the finish time can be checked to the second: 1'000'000 + 600.
  SetNow(1'000'000);
  _SHIPDATA* ship = Ship(100);
  // Taken before the upgrade, because both the new speed and the popup text are compared with it.
  const float before = ship->speed;
  StartToUpgradeShip(nullptr, ship, 0);
  EXPECT_EQ(ship->upgradeFinishTime[0], 1'000'600);
  EXPECT_TRUE(IsUpgradeShip(ship));
  EXPECT_EQ(GetMyShipState(ship), kShipUpgrading);
  EXPECT_EQ(GetShipUpgradeMaxSec(ship), 600);
  EXPECT_EQ(GetShipUpgradeFinishStar(ship, 0), 1);
  // One second short of the finish time the tick must change nothing; at exactly 1'000'600 it
  // completes the upgrade. A finish time of 0 means that no upgrade is running in the slot.
  SetNow(1'000'599);
  UpdateMyShipAll(nullptr);
  EXPECT_EQ(ship->upgradeLevel[0], 0);
  SetNow(1'000'600);
  UpdateMyShipAll(nullptr);
  EXPECT_EQ(ship->upgradeLevel[0], 1);
  EXPECT_EQ(ship->upgradeFinishTime[0], 0);
  EXPECT_FALSE(IsUpgradeShip(ship));
  EXPECT_FLOAT_EQ(ship->speed, before * 1.05f);
  ASSERT_EQ(texts.size(), 1u);
  // The message shows the old and new speed with two decimals, so the expected text is formatted
  // from the same floats instead of being typed in.
  char expected[256];
  std::snprintf(expected, sizeof expected, "업그레이드|업그레이드가 성공하였습니다. 축하드립니다.\n\n속도\n%.2f > %.2f",
                before, before * 1.05f);
  EXPECT_EQ(texts[0], expected);
}

TEST_F(ShipTest, ShipStates) {
  _SHIPDATA* ship = Ship(100);
  EXPECT_EQ(GetMyShipState(ship), kShipInPort);
  // A ship counts as arrived while it is in port with arrivalPortId and finishPortId still set;
  // portId 0 with a destination means sailing.
  ship->arrivalPortId = 1;
  ship->finishPortId = 1;
  EXPECT_EQ(GetMyShipState(ship), kShipArrived);
  ship->portId = 0;
  EXPECT_EQ(GetMyShipState(ship), kShipSailing);
  // Neither in port nor sailing: placed in the first owned port.
  ship->startPortId = ship->finishPortId = 0;
  // The state query also repairs the record: it writes portId when the ship is nowhere, so calling
  // it can change the ship.
  EXPECT_EQ(GetMyShipState(ship), kShipInPort);
  EXPECT_EQ(ship->portId, GetMyPortFirst());
}

TEST_F(ShipTest, PurchasePrices) {
  // The skill percentage comes off first, then the discount: 12000 to 10800 to 5400. Fractions are
  // dropped, 7500.75 giving 7500. A coin price of 0 or less switches to stars, where the skill has
  // no effect: 41 x 0.75 = 30.75 gives 30, while a further 10 % would have given 27.
  struct Case {
    int coin, star;
    float skill, discount;
    int price;
    bool stars;
  } cases[] = {
      {10001, 100, 0, 25, 7500, false},
      {12000, 6, 10, 0, 10800, false},  // "배 가격" 10 %
      {12000, 6, 10, 50, 5400, false},
      {12000, 6, -10, 0, 12000, false},  // a negative total is ignored
      {0, 40, 0, 50, 20, true},          // sold for stars
      {-5, 41, 10, 25, 30, true},
  };
  for (const auto& c : cases) {
    bool stars = false;
    EXPECT_EQ(ShipBuyPriceFor(c.coin, c.star, c.skill, c.discount, &stars), c.price) << c.coin;
    EXPECT_EQ(stars, c.stars) << c.coin;
  }
  // The first model of the player's level that the player does not own is offered at 25 %.
  rm.level = 2;
  EXPECT_FLOAT_EQ(GetShipSale(GetShipData(200)), 25.0f);
  EXPECT_FLOAT_EQ(GetShipSale(GetShipData(100)), 0.0f);
  EXPECT_TRUE(IsShipSaleAll());
  EXPECT_TRUE(IsShipSaleCategory("Grain"));
  EXPECT_FALSE(IsShipSaleCategory("People"));
  // The offer depends on what the fleet holds, so owning model 200 ends it.
  AddMyShip(200, 1);
  EXPECT_FLOAT_EQ(GetShipSale(GetShipData(200)), 0.0f);
  // A secretary's "배 가격" lowers the gold price the screens show.
  AddStaff(kWorkSecretary, 1, {4}, 5);  // 10 %
  EXPECT_EQ(GetShipDataCostCoin(100), 10800);
  EXPECT_EQ(GetShipDataCostCoin(300), 0);
  EXPECT_EQ(GetShipDataCostStar(300), 40);
}

TEST_F(ShipTest, BuyingChecksSlotsAndMoney) {
  SetShipSlotCount(3);
  SetGold(5000);
  // Refusal codes: -1 no free slot, -2 unknown model, -3 too little gold, -4 too few stars. A
  // refused purchase leaves both fleet and gold unchanged.
  EXPECT_EQ(CanBuyShip(200, 0), -3);
  EXPECT_EQ(BuyMyShip(200, 0), -3);
  EXPECT_EQ(GetMyShipCount(), 2);
  EXPECT_EQ(GetGold(), 5000);
  SetCristal(10);
  EXPECT_EQ(BuyMyShip(300, 0), -4);
  EXPECT_EQ(CanBuyShip(4242, 0), -2);
  SetGold(20000);
  // The second argument is the discount in percent, here 10000 down to 7500.
  EXPECT_EQ(BuyMyShip(200, 25), 0);
  EXPECT_EQ(GetGold(), 20000 - 7500);
  EXPECT_EQ(GetMyShip(rm.myShipID)->shipId, 200);
  // The 12500 gold left would cover this model's 12000, so only the full slots can cause the
  // refusal.
  EXPECT_EQ(BuyMyShip(100, 0), -1);  // three ships in three slots
  SetShipSlotCount(4);
  // Exactly the price is enough: 40 stars buy the ship and leave 0.
  SetCristal(40);
  EXPECT_EQ(BuyMyShip(300, 0), 0);
  EXPECT_EQ(GetCristal(), 0);
}

TEST_F(ShipTest, RepairAndSale) {
  const float none[3] = {0, 0, 0};
  // Crew percentages apply one after another, not as a sum: 300 x 0.9 x 0.9 = 243, where a single
  // 20 % cut would give 240.
  const float crew[3] = {-10, 0, -10};
  EXPECT_EQ(ShipRepairCostFor(6, 10, 50, none), 300);
  EXPECT_EQ(ShipRepairCostFor(6, 10, 50, crew), 243);  // 270, then 243
  EXPECT_EQ(ShipRepairCostFor(6, 0, 50, none), 0);
  EXPECT_EQ(ShipRepairCostFor(6, 10, 0, none), 0);
  // The price falls with damage / durability: 25 of 50 halves 6000. A durability of 0 gives the
  // full price instead of a division by zero, and 75 is raised to the floor of 100.
  EXPECT_EQ(ShipSalePriceFor(6000, 25, 50), 3000);
  EXPECT_EQ(ShipSalePriceFor(6000, 50, 50), 100);  // at least 100
  EXPECT_EQ(ShipSalePriceFor(6000, 0, 0), 6000);
  EXPECT_EQ(ShipSalePriceFor(150, 1, 2), 100);

  _SHIPDATA* ship = Ship(100);
  // Repair returns 0 on success, -1 away from port, -2 with no damage and -3 without enough gold.
  // Only success takes the money: 1000 - 270 = 730.
  EXPECT_EQ(RepairMyShip(ship), -2);  // nothing to repair
  ship->damage = 10;
  AddStaff(kWorkCaptain, ship->uid, {8});  // "수리비" -10 %
  EXPECT_EQ(GetShipRepairCost(ship), 270);
  ship->portId = 0;
  EXPECT_EQ(RepairMyShip(ship), -1);  // at sea
  ship->portId = 1;
  SetGold(100);
  EXPECT_EQ(RepairMyShip(ship), -3);
  SetGold(1000);
  EXPECT_EQ(RepairMyShip(ship), 0);
  EXPECT_EQ(GetGold(), 730);
  EXPECT_FLOAT_EQ(ship->damage, 0);

  // Selling frees the crew, drops the cargo and the voyage; the last ship stays.
  const int uid = ship->uid;
  ship->damage = 25;
  AddOrder(100, 1, 2);
  // AddMyGoodsToShip takes no ship argument and loads the current ship, so the ship to be sold has
  // to be selected first.
  rm.myShipID = uid;
  ASSERT_EQ(AddMyGoodsToShip(__goodsOrderList.back().uniqId), 1);
  SetGold(0);
  EXPECT_EQ(SellMyShip(uid), 3000);
  EXPECT_EQ(GetGold(), 3000);
  EXPECT_EQ(GetMyShip(uid), nullptr);
  EXPECT_EQ(GetMyGoodsLoadCount(uid), 0);
  // The order survives the sale; only its link to the ship is cleared, so it can be loaded again.
  EXPECT_EQ(__goodsOrderList.back().shipUid, 0);
  EXPECT_EQ(clEmployeeManager::share()->getByWork(kWorkCaptain, uid), nullptr);
  // The sold ship was the current one, so the selection must have moved to a ship that still
  // exists.
  EXPECT_NE(GetMyShip(rm.myShipID), nullptr);
  EXPECT_EQ(SellMyShip(rm.myShipID), -1);
  EXPECT_EQ(GetMyShipCount(), 1);
  EXPECT_EQ(SellMyShip(4242), -1);
}

TEST_F(ShipTest, SortedViewAndItsSteps) {
  AddMyShip(300, 2);
  AddMyShip(200, 3);
  std::snprintf(Ship(601)->name, 256, "%s", "b");
  std::snprintf(Ship(100)->name, 256, "%s", "d");
  std::snprintf(Ship(300)->name, 256, "%s", "a");
  std::snprintf(Ship(200)->name, 256, "%s", "c");
  Ship(300)->portId = 0;  // sailing to port 3
  Ship(300)->startPortId = 2;
  Ship(300)->finishPortId = 3;
  Ship(300)->voyageGold = 500;
  Ship(200)->voyageGold = 900;  // in port, nothing to collect: counts as 0
  Ship(601)->voyageGold = 100;
  Ship(601)->arrivalPortId = 1;
  Ship(601)->finishPortId = 1;

  auto ids = [] {
    std::vector<int> v;
    for (const auto& s : _mySortShipList) v.push_back(s.shipId);
    return v;
  };
  // The fleet order is 601, 100, 300, 200. Types pair up as opposite directions: 2 and 6, 5 and
  // 10, 3 and 7, 4 and 9, 1 and 8. Ties keep fleet order both ways, so type 8 is not simply type 1
  // reversed: port3 still lists 300 before 200.
  struct Case {
    int sortType;
    std::vector<int> order;
  } cases[] = {
      {2, {100, 200, 300, 601}},
      {6, {601, 300, 200, 100}},
      {5, {300, 601, 200, 100}},
      {10, {100, 200, 601, 300}},
      {3, {300, 601, 100, 200}},  // 500, 100, then the two zeros in fleet order
      {7, {100, 200, 601, 300}},
      {4, {300, 601, 100, 200}},  // sailing 3, arrived 2, in port 1
      {9, {100, 200, 601, 300}},
      {1, {601, 100, 300, 200}},  // port names port1, port1, port3 (bound for), port3
      {8, {300, 200, 601, 100}},
  };
  for (const auto& c : cases) {
    SetSortShipList(c.sortType, true);
    EXPECT_EQ(ids(), c.order) << c.sortType;
  }
  // Type 0 is not a sort order and falls back to 1, in both the stored type and the getter.
  SetSortShipList(0, true);
  EXPECT_EQ(__sortShipType, 1);
  EXPECT_EQ(GetSortShipType(), 1);
  EXPECT_EQ(GetSortShipListByIndex(0, 1)->shipId, 601);
  EXPECT_EQ(GetSortShipListByIndex(1, 1)->shipId, 200);
  EXPECT_EQ(GetSortShipListByIndex(2, 1), nullptr);

  // Steps through the view, wrapping both ways.
  SetSortShipList(2, true);
  rm.myShipID = Ship(100)->uid;
  // A step also selects the ship it returns, so each call starts from the result of the one
  // before. In the order 100, 200, 300, 601, going back from 100 wraps to 601.
  EXPECT_EQ(GetSortShipListNext()->shipId, 200);
  EXPECT_EQ(GetMyShip(rm.myShipID)->shipId, 200);
  EXPECT_EQ(GetSortShipListPrev()->shipId, 100);
  EXPECT_EQ(GetSortShipListPrev()->shipId, 601);
  EXPECT_EQ(GetSortShipListNext()->shipId, 100);
  // The fleet's own steps go in purchase order.
  rm.myShipID = Ship(601)->uid;
  EXPECT_EQ(GetMyShipPrev()->shipId, 200);
  EXPECT_EQ(GetMyShipNext()->shipId, 601);
  // With no current ship, a step returns the first of its list and leaves the selection at 0.
  rm.myShipID = 0;
  EXPECT_EQ(GetMyShipNext()->shipId, 601);
  EXPECT_EQ(rm.myShipID, 0);
  EXPECT_EQ(GetSortShipListNext()->shipId, 100);
  EXPECT_EQ(rm.myShipID, 0);
}

TEST_F(ShipTest, JsonSectionLoadsFromTheCatalogue) {
  _SHIPDATA* ship = Ship(100);
  ship->upgradeLevel[0] = 2;
  ship->damage = 3.5f;
  ship->voyageGold = 777;
  ship->upgradeFinishTime[3] = 123456;
  std::snprintf(ship->name, sizeof ship->name, "%s", "Sea Dog");
  const int uid = ship->uid;
  rapidjson::Document doc;
  doc.SetObject();
  SaveMyShipJson(doc);
  ASSERT_EQ(doc["Ships"].Size(), 2u);
  doc["Ships"][1]["msp"].SetDouble(9.9);  // stored values give way to the catalogue's
  doc["Ships"][1]["tcp"].SetInt(999);
  // Empties the fleet, so what is found afterwards can only come from the document.
  InitMyShip();
  LoadMyShipJson(doc);
  ASSERT_EQ(GetMyShipCount(), 2);
  const _SHIPDATA* loaded = GetMyShip(uid);
  ASSERT_NE(loaded, nullptr);
  // Speed and capacity are rebuilt from the model and the upgrade levels, whereas damage, gold,
  // timers and name come from the save.
  EXPECT_FLOAT_EQ(loaded->speed, GetShipData(100)->speed * 1.10f);
  EXPECT_EQ(loaded->totalCapacity, 3);
  EXPECT_FLOAT_EQ(loaded->damage, 3.5f);
  EXPECT_EQ(loaded->voyageGold, 777);
  EXPECT_EQ(loaded->upgradeFinishTime[3], 123456);
  EXPECT_STREQ(loaded->name, "Sea Dog");
  EXPECT_EQ(GetSortShipListCount(), 2);

  // Unknown models, uid 0, a repeated uid and elements without "did" are skipped; a list left
  // empty gives the starter fleet at the current port.
  rm.portRank = 2;
  rapidjson::Document damaged;
  // Of five elements only the first one with uid 7 survives. Its msp of 1e300 would overflow a
  // float but is not used for the speed, and its negative durD is read as 0.
  damaged.Parse(R"({"Ships":[{"did":4242,"uid":5},{"did":100,"uid":0},{"uid":6},{"did":100,"uid":7,"msp":1e300,"durD":-4},{"did":100,"uid":7}]})");
  ASSERT_FALSE(damaged.HasParseError());
  LoadMyShipJson(damaged);
  ASSERT_EQ(GetMyShipCount(), 1);
  EXPECT_EQ(_myShipList[0].uid, 7);
  EXPECT_FLOAT_EQ(_myShipList[0].damage, 0);
  EXPECT_TRUE(std::isfinite(_myShipList[0].speed));
  rapidjson::Document empty;
  // An empty array counts as a fleet with nothing in it and brings the starters, unlike a missing
  // array.
  empty.Parse(R"({"Ships":[]})");
  LoadMyShipJson(empty);
  ASSERT_EQ(GetMyShipCount(), 2);
  EXPECT_EQ(_myShipList[0].portId, 2);
  EXPECT_EQ(GetMyShip(rm.myShipID)->shipId, 100);
  // No "Ships" at all leaves the fleet alone.
  rapidjson::Document none;
  none.SetObject();
  LoadMyShipJson(none);
  EXPECT_EQ(GetMyShipCount(), 2);
}

TEST_F(ShipTest, FleetFileRoundTripAndDamage) {
  Ship(100)->upgradeLevel[0] = 2;
  // Unlike the JSON section, the binary file restores records byte for byte without recalculating
  // speed, so 1234 must come back although it fits neither model nor level.
  Ship(100)->speed = 1234;  // the file keeps what the record holds
  const std::vector<_SHIPDATA> saved = _myShipList;
  ASSERT_TRUE(SaveMyShip());
  InitMyShip();
  ASSERT_TRUE(LoadMyShip());
  ASSERT_EQ(_myShipList.size(), 2u);
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(std::memcmp(&saved[i], &_myShipList[i], kShipRecordSize), 0);

  std::vector<uint8_t> body = WriteMyShipBytes(saved);
  // Layout: a 4-byte count, then for each ship a 4-byte length and a 3480-byte record, 6972 bytes
  // for two.
  ASSERT_EQ(body.size(), 4u + 2u * (4u + 3480u));
  // A stated length of 3479 is stepped over; the second record is still read.
  std::vector<uint8_t> odd = Ints({2, 3479});
  // Bytes 0 to 7 of the body are the count and first length, so the first record starts at 8. The
  // second ship, with its own length, starts at 4 + 3484 = 3488.
  odd.insert(odd.end(), body.begin() + 8, body.begin() + 8 + 3479);
  odd.insert(odd.end(), body.begin() + 4 + 3484, body.end());
  std::vector<_SHIPDATA> out;
  EXPECT_TRUE(ReadMyShipBytes(odd.data(), odd.size(), &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].uid, saved[1].uid);
  // A model gone from the catalogue and a damaged tail: starters replace an empty fleet.
  std::vector<uint8_t> gone = body;
  gone[8] = 0x39;  // shipId 601 -> 569 (0x239)
  gone[9] = 0x02;
  // Cutting 10 bytes leaves the second record short, so neither ship can be loaded.
  gone.resize(gone.size() - 10);
  WriteWritable(kMyShipFile, gone, true);
  EXPECT_FALSE(LoadMyShip());
  ASSERT_EQ(GetMyShipCount(), 2);
  EXPECT_EQ(_myShipList[0].shipId, 601);
  // The model ids match the old fleet, so a new uid is what proves these are fresh starters.
  EXPECT_NE(_myShipList[0].uid, saved[0].uid);
}

TEST_F(ShipTest, NewShipNoticeChain) {
  std::vector<std::string> steps;
  FleetView view;
  // The callbacks only log what would have opened, which turns the chain into a list that can be
  // compared.
  view.openShipShop = [&](const _SHIPDATA& m) { steps.push_back("ship " + std::to_string(m.shipId)); };
  view.openNewCostume = [&](const _COSTUME& c) { steps.push_back("costume " + std::to_string(c.id)); };
  view.openHireOffer = [&] { steps.push_back("hire"); };
  SetFleetView(view);
  clEmployeeManager::share()->maxSlot = 5;
  SetGold(5000);
  rm.level = 2;
  // True starts the chain and false moves to its next step. More calls are made than there are
  // steps, to show that a finished chain stays silent.
  ShowNewShip(true);
  for (int i = 0; i < 5; ++i) ShowNewShip(false);
  EXPECT_EQ(steps, (std::vector<std::string>{"ship 200", "ship 300", "hire"}));
  // Level 5 unlocks costume 3; no ships of that level; too little gold for the offer.
  steps.clear();
  rm.level = 5;
  SetGold(1000);
  ShowNewShip(true);
  for (int i = 0; i < 3; ++i) ShowNewShip(false);
  EXPECT_EQ(steps, (std::vector<std::string>{"costume 3"}));
}

}  // namespace
