#include <gtest/gtest.h>

#include "economy/data_record.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "economy/play_record.h"
#include "fleet/cargo.h"
#include "fleet/fleet_view.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"

namespace {

class CargoTest : public FleetTest {
 protected:
  void SetUp() override {
    FleetTest::SetUp();
    NewGame();
    InitGoodsOrderList();  // only the orders each test makes
    for (auto& s : _myShipList) {
      if (s.shipId == 601) container = &s;
      if (s.shipId == 100) people = &s;
    }
  }
  _SHIPDATA* container = nullptr;  // capacity: containers 2, grain 1
  _SHIPDATA* people = nullptr;     // capacity: passengers 3
};

TEST_F(CargoTest, CapacityCountsRecordsNotQuantities) {
  rm.myShipID = container->uid;
  const int a = AddOrder(200, 1, 2, 0, 5);
  const int b = AddOrder(201, 1, 3, 0, 1);
  const int c = AddOrder(202, 1, 2, 0, 1);
  const int grain = AddOrder(300, 1, 2);
  const int person = AddOrder(100, 1, 2);
  EXPECT_EQ(CanMyGoodsLoad2(person), 0);  // this ship has no room for passengers at all
  EXPECT_EQ(CanMyGoodsLoad2(a), 1);
  EXPECT_EQ(AddMyGoodsToShip(a), 1);
  EXPECT_EQ(AddMyGoodsToShip(b), 1);
  EXPECT_EQ(CanMyGoodsLoad(c), 0);
  EXPECT_EQ(CanMyGoodsLoad2(c), 1);  // free room does not matter here
  EXPECT_EQ(AddMyGoodsToShip(c), -1);
  EXPECT_EQ(GetGoodsOrder(c)->shipUid, 0);
  EXPECT_EQ(AddMyGoodsToShip(grain), 1);
  EXPECT_EQ(AddMyGoodsToShip(person), -1);
  EXPECT_EQ(GetMyGoodsLoadCount(container->uid), 3);
  EXPECT_EQ(GetMyGoodsLoadCapacity(container->uid, 1), 2);
  EXPECT_EQ(GetMyGoodsLoadCapacity(container->uid, "GRAIN"), 1);
  EXPECT_EQ(IsMyGoodsFinishPort(container->uid, 3), 1);
  EXPECT_EQ(IsMyGoodsFinishPort(container->uid, 4), 0);
  EXPECT_EQ(GetMyGoodsLoadByIndex(container->uid, 2)->uniqId, grain);
  EXPECT_EQ(GetMyGoodsLoadByIndex(container->uid, 3), nullptr);
  EXPECT_TRUE(IsMyShipFullyLoaded(container->uid));

  // Loading what is already on the ship unloads it; then the third container fits.
  EXPECT_EQ(AddMyGoodsToShip(b), 1);
  EXPECT_EQ(IsMyGoods(b), 0);
  EXPECT_EQ(GetGoodsOrder(b)->shipUid, 0);
  EXPECT_FALSE(IsMyShipFullyLoaded(container->uid));
  EXPECT_EQ(AddMyGoodsToShip(c), 1);
  // Another ship's cargo cannot be taken, and a missing order is 0.
  rm.myShipID = people->uid;
  EXPECT_EQ(AddMyGoodsToShip(c), -1);
  EXPECT_EQ(GetGoodsOrder(c)->shipUid, container->uid);
  EXPECT_EQ(AddMyGoodsToShip(424242), 0);
  // Without a current ship nothing loads; a null order passes the test.
  rm.myShipID = 0;
  EXPECT_EQ(CanMyGoodsLoad(GetGoodsOrder(person)), 0);
  EXPECT_EQ(CanMyGoodsLoad(static_cast<const _GOODSORDER*>(nullptr)), 1);
  EXPECT_EQ(CanMyGoodsLoad(424242), 1);
  EXPECT_EQ(AddMyGoodsToShip(person), -1);
}

TEST_F(CargoTest, DistanceCostAndProfitRules) {
  struct Cost {
    float miles;
    double cost;
  } costs[] = {{1000, 200}, {2000, 400}, {2001, 2001 / 4.9}, {4001, 4001 / 4.8},
               {6001, 6001 / 4.7}, {7001, 7001 / 4.6}, {8001, 8001 / 4.5}, {0, 0}};
  for (const auto& c : costs) EXPECT_NEAR(MyGoodsDistanceCostFor(c.miles), c.cost, 1e-3) << c.miles;
  const double c = MyGoodsDistanceCostFor(2001);
  struct Profit {
    int fee, star;
    float bonus;
    int profit;
  } profits[] = {
      {500, 0, 0, 91},     // 500 - 408.36
      {500, 0, 25, 113},   // the full-load bonus
      {0, 3, 25, -408},    // star goods pay the distance and nothing else; no bonus on a loss
      {400, 0, 25, -8},
  };
  for (const auto& p : profits) EXPECT_EQ(MyGoodsProfitFor(p.fee, p.star, c, p.bonus), p.profit) << p.fee;
}

TEST_F(CargoTest, ProfitOfAPortOfCall) {
  rm.myShipID = people->uid;
  const int a = AddOrder(100, 1, 2, 500);
  const int b = AddOrder(101, 1, 2, 700);
  const int star = AddOrder(107, 1, 3);
  ASSERT_EQ(AddMyGoodsToShip(a), 1);
  ASSERT_EQ(AddMyGoodsToShip(b), 1);
  ASSERT_EQ(AddMyGoodsToShip(star), 1);
  // Each record pays the whole distance cost (1000 miles: 200).
  EXPECT_EQ(GetMyGoodsProfit(people->uid, 2, 1000, 0), 300 + 500);
  EXPECT_EQ(GetMyGoodsDistanceCost(), 0);
  EXPECT_EQ(GetMyGoodsLoadByIndex(people->uid, 0)->profit, 300);
  EXPECT_EQ(GetMyGoodsProfit(people->uid, 2, 1000, 25), 375 + 625);
  EXPECT_EQ(GetMyGoodsTotalProfit(people->uid), 1000);  // star goods left out
  // The star goods' port: -c gold and its stars.
  EXPECT_EQ(GetMyGoodsProfit(people->uid, 3, 1000, 0), -200);
  EXPECT_EQ(GetMyGoodsProfitStar(people->uid, 3), 3);
  EXPECT_EQ(GetMyGoodsTotalProfitStar(people->uid), 3);
  // A port without cargo costs the distance once and says so.
  EXPECT_EQ(GetMyGoodsProfit(people->uid, 4, 2001, 0), -408);
  EXPECT_EQ(GetMyGoodsDistanceCost(), -408);
  EXPECT_EQ(GetMyGoodsProfit(people->uid, 2, 1000, 0), 800);
  EXPECT_EQ(GetMyGoodsDistanceCost(), 0);
}

TEST_F(CargoTest, DeliveryTallyWithSkillBonuses) {
  rm.myShipID = people->uid;
  const int a = AddOrder(100, 1, 2, 1000);
  const int b = AddOrder(101, 1, 3, 1000);
  const int star = AddOrder(107, 1, 2);
  for (int id : {a, b, star}) ASSERT_EQ(AddMyGoodsToShip(id), 1);
  GetMyGoodsProfit(people->uid, 2, 0, 0);  // profits 1000 and 0
  for (auto& g : __myGoodsList) {
    if (g.uniqId == star) g.bonusStar = 2;
  }
  AddStaff(kWorkSecretary, 1, {1}, 5);             // "수익률" 5 %
  AddStaff(kWorkCaptain, people->uid, {6}, 1);     // "가격" 10 %
  AddStaff(kWorkCaptain, container->uid, {6}, 3);  // another ship's captain: nothing here
  AddStaff(kWorkIdle, 0, {1}, 9);                  // idle: nothing
  EXPECT_EQ(FinishMyGoodsLoad(people, 2), 1);
  EXPECT_EQ(sys.lastUnloadA, 1000 + 50 + 100);
  EXPECT_EQ(sys.lastUnloadB, 3 + 2);
  EXPECT_EQ(GetMyGoodsLoadCount(people->uid), 1);  // the cargo for port 3 stays
  EXPECT_EQ(FinishMyGoodsLoad(people, 4), 0);
  // A loss gets no bonus.
  GetMyGoodsProfit(people->uid, 3, 6000, 0);
  EXPECT_EQ(FinishMyGoodsLoad(people, 3), 1);
  EXPECT_EQ(sys.lastUnloadA, 1000 - 1250);  // 6000 miles / 4.8
  EXPECT_EQ(sys.lastUnloadB, 0);
  EXPECT_EQ(FinishMyGoodsLoad(nullptr, 3), 0);
}

TEST_F(CargoTest, VipOrdersAddTheirExtrasWhenLoaded) {
  rm.myShipID = people->uid;
  const int a = AddOrder(100, 1, 2, 400);
  __vipGoodsList.push_back({a, 999999999, 4, 300});
  ASSERT_EQ(AddMyGoodsToShip(a), 1);
  const _GOODSORDER* g = GetMyGoodsLoadByIndex(people->uid, 0);
  EXPECT_EQ(g->transCost, 700);
  EXPECT_EQ(g->bonusStar, 4);
  EXPECT_EQ(GetGoodsOrder(a)->transCost, 400);  // the order itself keeps its fee
  EXPECT_TRUE(IsVIPGoods(a));
  EXPECT_TRUE(IsVIPGoodsInPort(1));
  EXPECT_FALSE(IsVIPGoodsInPort(2));
  EXPECT_EQ(GetVIPGoodsInPort(1, 0)->uniqId, a);
  EXPECT_EQ(GetVIPGoodsInPort(1, 1), nullptr);
  // Re-homing sets the VIP stars again instead of adding them twice.
  ChangeMyGoodsToPort(people->uid, 1);
  EXPECT_EQ(g->bonusStar, 4);
  EXPECT_EQ(g->transCost, 700);
  DelVIPGoods(a);
  EXPECT_FALSE(IsVIPGoods(a));
  // Entries whose order is gone are dropped by the port search.
  __vipGoodsList.push_back({424242, 999999999, 1, 1});
  EXPECT_EQ(GetVIPGoodsInPort(1, 0), nullptr);
  EXPECT_TRUE(__vipGoodsList.empty());
}

TEST_F(CargoTest, RehomingMovesCargoAndRecreatesMissingOrders) {
  rm.myShipID = people->uid;
  const int a = AddOrder(100, 1, 3);
  const int b = AddOrder(101, 1, 3);
  ASSERT_EQ(AddMyGoodsToShip(a), 1);
  ASSERT_EQ(AddMyGoodsToShip(b), 1);
  GetMyGoodsProfit(people->uid, 3, 100, 0);
  RemoveGoodsOrderListInShip(people->uid);  // departed: the orders left the list
  ASSERT_EQ(GetGoodsOrderCount(), 0);
  ChangeMyGoodsToPort(people->uid, 2);
  ASSERT_EQ(GetGoodsOrderCount(), 2);
  for (const auto& o : __goodsOrderList) {
    EXPECT_EQ(o.portId, 2);
    EXPECT_EQ(o.shipUid, people->uid);  // shown as loaded
  }
  EXPECT_EQ(GetGoodsOrder(a)->transCost, GetGoodsOrderTransCost(GetGoodsOrder(a)));
  for (const auto& g : __myGoodsList) {
    EXPECT_EQ(g.portId, 2);
    EXPECT_EQ(g.profit, 0);
    EXPECT_EQ(g.transCost, GetGoodsOrder(g.uniqId)->transCost);
  }
  ChangeMyGoodsToPort(0, 3);  // no ship: nothing
  EXPECT_EQ(__goodsOrderList[0].portId, 2);
}

TEST_F(CargoTest, VipSchedulingAndLimits) {
  std::vector<int32_t> ends;
  FleetView view;
  view.timedPopup = [&](const std::string& title, const std::string& text, int32_t end) {
    EXPECT_EQ(title, "VIP 주문");
    EXPECT_NE(text.find("port"), std::string::npos);
    ends.push_back(end);
  };
  SetFleetView(view);
  const int32_t start = 2'000'000;
  SetNow(start);
  rm.level = 9;
  for (int i = 0; i < 10; ++i) AddOrder(300, 1, 2);  // grain: not for level 9
  // Before the first voyage has reached a port, nothing is offered, even what the level allows.
  InitDataRecord();
  rm.level = 10;
  rm.vipGoodsSec = 0;
  for (int32_t t = start; t < start + 1200; t += 30) {
    SetNow(t);
    UpateVIPGoodsSec();
  }
  EXPECT_TRUE(__vipGoodsList.empty());
  EXPECT_TRUE(ends.empty());
  rm.level = 9;
  SetNow(start);
  AddDataRecord(0, 0, 100);
  rm.vipGoodsSec = 0;
  UpateVIPGoodsSec();
  EXPECT_TRUE(rm.vipGoodsSec == start + 30 || rm.vipGoodsSec == start + 60) << rm.vipGoodsSec - start;
  std::set<int> offered;
  for (int32_t t = start; t < start + 3 * 3600; ++t) {
    SetNow(t);
    const int32_t before = rm.vipGoodsSec;
    UpateVIPGoodsSec();
    if (rm.vipGoodsSec != before) {
      EXPECT_GE(rm.vipGoodsSec - t, 30);
      EXPECT_LE(rm.vipGoodsSec - t, 570);
    }
    EXPECT_LE(__vipGoodsList.size(), 1u);  // 3 owned ports: 3 / 4 = 0, one allowed
    for (const auto& v : __vipGoodsList) offered.insert(v.uniqId);
    if (t == start + 3600) {
      // A level that allows grain; and passengers appear at port 2.
      EXPECT_TRUE(offered.empty());
      rm.level = 10;
      AddOrder(100, 2, 1);
    }
  }
  ASSERT_FALSE(offered.empty());
  ASSERT_FALSE(ends.empty());
  for (int id : offered) ASSERT_NE(GetGoodsOrder(id), nullptr);
  // Expiry: 5..29 minutes after the offer, then the entry is gone.
  SetNow(start + 4 * 3600);
  rm.level = 9;
  UpateVIPGoodsSec();
  EXPECT_TRUE(__vipGoodsList.empty());
  EXPECT_TRUE(IsVIPGoodsTypeAllowed(9, 1));
  EXPECT_FALSE(IsVIPGoodsTypeAllowed(9, 2));
  EXPECT_TRUE(IsVIPGoodsTypeAllowed(10, 2));
  EXPECT_FALSE(IsVIPGoodsTypeAllowed(34, 3));
  EXPECT_TRUE(IsVIPGoodsTypeAllowed(35, 4));
  // A clock set back far behind the schedule is rescheduled from the new now.
  rm.vipGoodsSec = start + 100000;
  SetNow(start);
  UpateVIPGoodsSec();
  EXPECT_LE(rm.vipGoodsSec - start, 570);
}

TEST_F(CargoTest, SavedCargoRoundTrips) {
  rm.myShipID = people->uid;
  const int a = AddOrder(100, 1, 2, 321, 3);
  const int b = AddOrder(101, 1, 3);
  ASSERT_EQ(AddMyGoodsToShip(a), 1);
  ASSERT_EQ(AddMyGoodsToShip(b), 1);
  __myGoodsList[0].bonusStar = 2;
  __myGoodsList[0].profit = -17;
  const std::vector<_GOODSORDER> saved = __myGoodsList;

  rapidjson::Document doc;
  doc.SetObject();
  SaveMyGoodsLoadJson(doc);
  ASSERT_EQ(doc["Goods"].Size(), 2u);
  EXPECT_EQ(doc["Goods"][0]["5"].GetInt(), 321);
  EXPECT_EQ(doc["Goods"][0]["7"].GetInt(), -17);
  InitMyGoodsList();
  LoadMyGoodsLoadJson(doc);
  ASSERT_EQ(__myGoodsList.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const _GOODSORDER& x = saved[i];
    const _GOODSORDER& y = __myGoodsList[i];
    EXPECT_EQ(x.uniqId, y.uniqId);
    EXPECT_EQ(x.shipUid, y.shipUid);
    EXPECT_EQ(x.transCost, y.transCost);
    EXPECT_EQ(x.bonusStar, y.bonusStar);
    EXPECT_EQ(x.profit, y.profit);
    EXPECT_EQ(x.quantity, y.quantity);
    EXPECT_EQ(x.goodsType, y.goodsType);
    EXPECT_EQ(x.basePrice, y.basePrice);
  }
  rapidjson::Document absent;
  absent.SetObject();
  LoadMyGoodsLoadJson(absent);
  EXPECT_EQ(__myGoodsList.size(), 2u);

  ASSERT_TRUE(SaveMyGoodsLoad());
  InitMyGoodsList();
  ASSERT_TRUE(LoadMyGoodsLoad());
  ASSERT_EQ(__myGoodsList.size(), 2u);
  EXPECT_EQ(std::memcmp(&saved[0], &__myGoodsList[0], 52), 0);
  DelMyGoodsLoad();
  EXPECT_TRUE(__myGoodsList.empty());
  ASSERT_TRUE(LoadMyGoodsLoad());  // no file: nothing, and no error
  EXPECT_TRUE(__myGoodsList.empty());
}

}  // namespace
