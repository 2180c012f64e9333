// The whole loop on the model: new game, cargo, departure, the game tick, delivery, arrival
// and the payout the port screen makes; on the fixture world and on the shipped tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/item.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/route.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "staff/skill_db.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

constexpr int32_t kStart = 1'700'000'000;

class ModelLoopTest : public FleetTest {};

// What the port screen does with a waiting arrival result (without a video: multiplier 1).
void Collect(_SHIPDATA* ship, int port) {
  ASSERT_EQ(ship->portId, port);
  ASSERT_EQ(ship->arrivalPortId, port);
  ship->arrivalPortId = 0;
  if (ship->voyageGold != 0) AddGold(ship->voyageGold, "Arrive Port");
  if (ship->voyageStar > 0) AddCristal(ship->voyageStar, "Arrive Port");
  AddDataRecord(ship->voyageGold, ship->voyageStar, ship->voyageMiles);
}

TEST_F(ModelLoopTest, GameTickRunsOnlyWhileTheSimulationRuns) {
  NewGame();
  SetNow(kStart);
  rm.worldItemSec = 5;
  sys.simulationRunning = false;
  UpdatePlayDataSec();
  EXPECT_EQ(rm.curTimeSec, kStart);
  EXPECT_EQ(rm.worldItemSec, 5);
  EXPECT_EQ(clEmployeeManager::share()->nextSalaryTime, 0);
  sys.simulationRunning = true;
  UpdatePlayDataSec();
  EXPECT_EQ(rm.worldItemSec, 4);
  EXPECT_EQ(clEmployeeManager::share()->nextSalaryTime, kStart + 86400);
  EXPECT_GT(rm.vipGoodsSec, kStart);
  EXPECT_GT(__nextEnemySec, kStart);
}

TEST_F(ModelLoopTest, SeededVoyageOnTheFixtureWorld) {
  M_SeedRand(11);
  SetNow(kStart);
  NewGame();
  sys.simulationRunning = true;
  // The new game owns ports 1..3, each filled with orders, and the two starter ships.
  EXPECT_EQ(GetMyPortCount(), 3);
  for (int p = 1; p <= 3; ++p) UpdateMyPortSec(GetMyPort(p));
  ASSERT_GT(GetGoodsOrderCount(1), 0);
  _SHIPDATA* ship = GetCurrentMyShip();
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->shipId, 100);

  // The cargo screen's entry re-homes cargo and sorts by fee; the player takes the best
  // passenger orders, then two more for ports 2 and 3 make the ship full.
  ChangeMyGoodsToPort(ship->uid, 1);
  AddOrder(100, 1, 2, 400);
  AddOrder(101, 1, 3, 400);
  SetGoodsOrderSortList(3, 1, true);
  for (int i = 0; const _GOODSORDER* o = GetGoodsOrderSortByIndex(i, 0); ++i) {
    if (o->star == 0) AddMyGoodsToShip(o->uniqId);
  }
  ASSERT_EQ(GetMyGoodsLoadCount(ship->uid), 3);
  ASSERT_TRUE(IsMyShipFullyLoaded(ship->uid));
  const RoutePrice price = PriceMyShipRoute(ship->uid, 1, {2, 3});
  EXPECT_GT(price.gold, 0);
  const int gold = GetGold();
  ASSERT_TRUE(SailMyShipRoute(ship->uid, 1, {2, 3}));
  EXPECT_EQ(GetMyShipState(ship), kShipSailing);

  const clSailingShipData* v = GetSailingShipData(0, ship->uid);
  ASSERT_NE(v, nullptr);
  const int total = v->totalSeconds;
  for (int32_t s = 1; s <= total; ++s) {
    SetNow(kStart + s);
    UpdatePlayDataSec();
  }
  EXPECT_EQ(GetSailingShipCount(0), 0);
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 0);
  EXPECT_EQ(GetMyShipState(ship), kShipArrived);
  EXPECT_EQ(GetGold(), gold);  // nothing is paid at sea
  Collect(ship, 3);
  EXPECT_EQ(GetGold(), gold + price.gold);
  EXPECT_EQ(GetMyShipState(ship), kShipInPort);
  EXPECT_GT(rm.exp, 0);
  EXPECT_EQ(GetDataRecord_TotalIncomeCoin(), price.gold);
}

TEST_F(ModelLoopTest, SeededVoyageOnTheShippedTables) {
  if (!UseRealAssets("data/db_ship.tsv")) GTEST_SKIP() << "shipped assets not found";
  LoadLevelData();
  LoadPortData();
  LoadStartPortData();
  LoadPortDistData();
  LoadShipData();
  LoadGoodsData();
  LoadNewsData();
  LoadItemData();
  ASSERT_TRUE(LoadSkillDB());
  clEmployeeManager::share()->loadCostumeData();
  ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 10000));
  ASSERT_NE(GetStartPortByIndex(0), nullptr);
  M_SeedRand(2024);
  SetNow(kStart);
  const int start = GetStartPortByIndex(0)->portId;
  StartGame(1, start);
  sys.gameLoaded = true;
  sys.simulationRunning = true;
  ASSERT_GE(GetMyPortCount(), 2);
  ASSERT_EQ(GetMyShipCount(), 2);
  for (int i = 0; i < GetMyPortCount(); ++i) UpdateMyPortSec(GetMyPortByIndex(i));
  _SHIPDATA* ship = GetCurrentMyShip();
  ASSERT_NE(ship, nullptr);

  // Two ports of call the ship can reach directly from the start port.
  std::vector<int32_t> route;
  for (int i = 0; i < GetMyPortCount() && route.size() < 2; ++i) {
    const int p = GetMyPortByIndex(i)->id;
    if (p != start && GetSailPath(start, p)) route.push_back(p);
  }
  ASSERT_EQ(route.size(), 2u);
  // The route's final port must also be reachable directly from the start.
  SetGoodsOrderSortList(3, start, true);
  for (int i = 0; const _GOODSORDER* o = GetGoodsOrderSortByIndex(i, -1); ++i) {
    if (o->star == 0 && (o->finishPortId == route[0] || o->finishPortId == route[1])) AddMyGoodsToShip(o->uniqId);
  }
  if (GetMyGoodsLoadCount(ship->uid) == 0) {
    ASSERT_EQ(AddGoodsOrderList(100, start, route[0], 0, 1), 1);
    ASSERT_EQ(AddMyGoodsToShip(__goodsOrderList.back().uniqId), 1);
  }
  const int cargo = GetMyGoodsLoadCount(ship->uid);
  const RoutePrice price = PriceMyShipRoute(ship->uid, start, route);
  const int gold = GetGold();
  const int level = rm.level;
  ASSERT_TRUE(SailMyShipRoute(ship->uid, start, route));
  const clSailingShipData* v = GetSailingShipData(0, ship->uid);
  ASSERT_NE(v, nullptr);
  EXPECT_LE(v->totalSeconds, kVoyageMaxSeconds);
  const int total = v->totalSeconds;
  const int firstStop = v->arriveSeconds[0];
  SetNow(kStart + firstStop);
  UpdatePlayDataSec();
  EXPECT_EQ(ship->portId, 0);
  EXPECT_LT(GetMyGoodsLoadCount(ship->uid), cargo + 1);
  SetNow(kStart + total + 1);
  UpdatePlayDataSec();
  EXPECT_EQ(GetSailingShipCount(0), 0);
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 0);
  EXPECT_EQ(ship->portId, route[1]);
  // The deliveries' experience may have raised the level, which pays its own gold.
  int levelUps = 0;
  for (int l = level + 1; l <= rm.level; ++l) levelUps += GetLevelManager(l)->levelUpGold;
  const int charged = price.lastDistanceCost < 0 ? price.lastDistanceCost : 0;
  EXPECT_EQ(GetGold(), gold + charged + levelUps);
  Collect(ship, route[1]);
  // The empty last port's distance cost, paid at the start, is not taken again: the voyage
  // nets the route screen's figure.
  EXPECT_EQ(GetGold(), gold + levelUps + price.gold);
  EXPECT_GT(price.gold, 0);
}

}  // namespace
