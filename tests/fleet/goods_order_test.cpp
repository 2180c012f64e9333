#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <rapidjson/document.h>

#include "economy/play_record.h"
#include "fleet/cargo.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"
#include "world/port_db.h"

namespace {

class GoodsOrderTest : public FleetTest {
 protected:
  void SetUp() override {
    FleetTest::SetUp();
    LoadFixtureWorld();
  }
  void Own(std::initializer_list<int> ports) {
    for (int p : ports) AddMyPort(p);
  }
};

std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

TEST_F(GoodsOrderTest, GoodsTypeKeywords) {
  EXPECT_EQ(GetGoodsType("OIL"), 3);
  EXPECT_EQ(GetGoodsType("METAL"), 5);
  EXPECT_EQ(GetGoodsType("oil"), 0);  // exact match only
  EXPECT_EQ(GetGoodsType("GOLD"), 0);
  EXPECT_STREQ(GetGoodsType(4), "LNG");
  ASSERT_NE(GetGoodsData(107), nullptr);
  EXPECT_EQ(GetGoodsData(107)->star, 3);
  EXPECT_EQ(GetGoodsData(500)->type, 3);
  EXPECT_EQ(GetGoodsData(99), nullptr);
}

TEST_F(GoodsOrderTest, TransportFeeRule) {
  struct Case {
    int base;
    float miles;
    bool catalogued;
    int originSize, destSize;
    float skill;
    int fee;
  } cases[] = {
      {100, 400, true, 1, 2, 0, 231},   // 200, then 210, then 231
      {100, 401, true, 1, 2, 0, 231},   // the miles are truncated at a quarter
      {100, 400, false, 1, 2, 0, 200},  // a port outside the catalogue: no size steps
      {100, 0, true, 1, 2, 0, 115},     // 105, then 115.5 truncated
      {100, 400, true, 1, 2, 10, 254},  // the manager's "주문 단가" on top
      {100, 400, true, 1, 2, -5, 231},  // a negative total is ignored
      {0, 400, true, 4, 4, 0, 144},     // 100 from the miles, then 120, then 144
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GoodsOrderTransCostFor(c.base, c.miles, c.catalogued, c.originSize, c.destSize, c.skill), c.fee)
        << c.base << " " << c.miles << " " << c.skill;
  }
}

TEST_F(GoodsOrderTest, TransportFeeOfAnOrderUsesPortsAndManager) {
  // Port 3 (size 1) to port 2 (size 2), 600 miles: 100 + 150 = 250, 262, 288.
  const int id = AddOrder(100, 3, 2);
  EXPECT_EQ(GetGoodsOrder(id)->transCost, 288);
  // A given fee is kept as it is.
  EXPECT_EQ(GetGoodsOrder(AddOrder(100, 3, 2, 77))->transCost, 77);
  // The manager of the origin port raises it by its "주문 단가" (10 %); one elsewhere does not.
  AddStaff(kWorkPort, 2, {12});
  EXPECT_EQ(GetGoodsOrderTransCost(GetGoodsOrder(id)), 288);
  AddStaff(kWorkPort, 3, {12});
  EXPECT_EQ(GetGoodsOrderTransCost(GetGoodsOrder(id)), 316);
  EXPECT_EQ(GetGoodsOrder(id)->transCost, 316);
}

TEST_F(GoodsOrderTest, NewOrdersRefuseUnknownGoodsAndKeepIdsUnique) {
  EXPECT_EQ(AddGoodsOrderList(99, 1, 2, 0, 1), 0);
  EXPECT_EQ(GetGoodsOrderCount(), 0);
  EXPECT_EQ(AddGoodsOrderList(200, 1, 2, 0, -4), 1);
  const _GOODSORDER& o = __goodsOrderList.back();
  EXPECT_EQ(o.quantity, 1);
  EXPECT_EQ(o.goodsType, 1);
  EXPECT_EQ(o.basePrice, 200);
  EXPECT_EQ(o.shipUid, 0);
  for (int i = 0; i < 300; ++i) AddOrder(100, 1, 2);
  std::vector<int> ids;
  for (const auto& x : __goodsOrderList) {
    EXPECT_GE(x.uniqId, 0);
    EXPECT_LT(x.uniqId, kGoodsOrderIdEnd);
    ids.push_back(x.uniqId);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(GoodsOrderTest, TypeLimitsFromCapacityAndShares) {
  const int32_t share[6] = {30, 30, 20, 10, 10, 0};
  int limit[6];
  GoodsTypeLimitsFor(10, share, limit);
  EXPECT_EQ(std::vector<int>(limit, limit + 6), (std::vector<int>{3, 3, 2, 1, 1, 0}));
  GoodsTypeLimitsFor(3, share, limit);  // 0.9, 0.9, 0.6, 0.3 ... all truncate to 0
  EXPECT_EQ(std::vector<int>(limit, limit + 6), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  const int32_t negative[6] = {-10, 50, 0, 0, 0, 0};
  GoodsTypeLimitsFor(10, negative, limit);
  EXPECT_EQ(limit[0], 0);
  EXPECT_EQ(limit[1], 5);
}

TEST_F(GoodsOrderTest, NextTypeAvoidsFullTypesUntilAllAreFull) {
  Own({1, 2});
  InitGoodsOrderList();  // owning ports filled them; start from nothing
  _MYPORT* port = GetMyPort(1);
  ASSERT_NE(port, nullptr);
  ASSERT_EQ(GetPortOrderMaxCount(port), 10);
  for (int i = 0; i < 3; ++i) AddOrder(100, 1, 2);  // passengers at their limit of 3
  for (int i = 0; i < 200; ++i) EXPECT_NE(GetMyPortGoodsOrderRand(port, GetPortData(2)), 0);
  // Every limit full: the draw after the hundred misses is taken anyway.
  for (int i = 0; i < 3; ++i) AddOrder(200, 1, 2);
  for (int i = 0; i < 2; ++i) AddOrder(300, 1, 2);
  AddOrder(500, 1, 2);
  AddOrder(400, 1, 2);
  std::vector<int> seen(6, 0);
  for (int i = 0; i < 200; ++i) ++seen[static_cast<size_t>(GetMyPortGoodsOrderRand(port, GetPortData(2)))];
  EXPECT_GT(seen[0], 0);
  EXPECT_EQ(seen[5], 0);  // metal is never drawn
  // Towards a size-1 port oil and LNG turn into passengers and containers.
  for (int i = 0; i < 200; ++i) {
    const int t = GetMyPortGoodsOrderRand(port, GetPortData(3));
    EXPECT_TRUE(t == 0 || t == 1 || t == 2) << t;
  }
}

TEST_F(GoodsOrderTest, GenerationNeedsAnotherOwnedPort) {
  Own({1});
  InitGoodsOrderList();
  EXPECT_EQ(AddMyPortGoodsOrderRand(GetMyPort(1), 0), 0);
  AddMyPortGoodsOrderAll(GetMyPort(1));
  EXPECT_EQ(GetGoodsOrderCount(), 0);
  // A port without its catalogue entry gets nothing.
  _MYPORT bare{};
  bare.id = 1;
  EXPECT_EQ(AddMyPortGoodsOrderRand(&bare, 0), -1);
  EXPECT_EQ(AddMyPortGoodsOrder(&bare, 0, 2), -1);
}

TEST_F(GoodsOrderTest, GeneratedOrdersKeepTheRules) {
  Own({1, 2, 3});  // port 3 is size 1
  bool oilSeen = false;
  for (int round = 0; round < 40; ++round) {
    ResetMyPortGoodsOrderAll();
    for (int p = 1; p <= 3; ++p) EXPECT_LE(GetGoodsOrderCount(p), GetPortOrderMaxCount(GetMyPort(p)));
    for (const auto& o : __goodsOrderList) {
      ASSERT_NE(GetGoodsData(o.goodsId), nullptr);
      EXPECT_NE(o.goodsType, 5);
      EXPECT_NE(o.finishPortId, o.portId);
      EXPECT_TRUE(IsMyPort(o.finishPortId));
      const int s = GetPortData(o.portId)->size;
      EXPECT_GE(o.quantity, 1);
      EXPECT_LE(o.quantity, s + 2);
      if (o.goodsType == 3 || o.goodsType == 4) {
        oilSeen = true;
        EXPECT_GE(GetPortData(o.portId)->size, 2);
        EXPECT_GE(GetPortData(o.finishPortId)->size, 2);
      }
    }
  }
  EXPECT_TRUE(oilSeen);
  EXPECT_EQ(GetGoodsOrderCount(1), GetPortOrderMaxCount(GetMyPort(1)));
  // A full port answers 1 and stays full.
  EXPECT_EQ(AddMyPortGoodsOrderRand(GetMyPort(1), 0), 1);
}

TEST_F(GoodsOrderTest, OrderOfAGivenTypeSkipsTheCapacity) {
  Own({1, 2});
  for (int i = 0; i < 30; ++i) EXPECT_EQ(AddMyPortGoodsOrder(GetMyPort(1), 2, 2), 0);
  int grain = 0;
  for (const auto& o : __goodsOrderList) {
    if (o.portId != 1 || o.goodsType != 2) continue;
    ++grain;
    EXPECT_EQ(o.finishPortId, 2);
    EXPECT_GE(o.quantity, 1);
    EXPECT_LE(o.quantity, 3);  // size 2: 1..S+1
  }
  EXPECT_EQ(grain, 30);
  EXPECT_GT(GetGoodsOrderCount(1), GetPortOrderMaxCount(GetMyPort(1)));
}

TEST_F(GoodsOrderTest, GenerationGivesUpOnACatalogueWithHoles) {
  Own({1, 2});
  InitGoodsOrderList();
  std::erase_if(__goodsDB, [](const _GOODSDATA& g) { return g.type == 0; });  // no passengers at all
  EXPECT_EQ(AddMyPortGoodsOrder(GetMyPort(1), 0, 2), 0);
  EXPECT_EQ(GetGoodsOrderCount(), 0);
  // Metal shares the passenger ids, so it finds nothing either.
  EXPECT_EQ(AddMyPortGoodsOrder(GetMyPort(1), 5, 2), 0);
  EXPECT_EQ(GetGoodsOrderCount(), 0);
}

TEST_F(GoodsOrderTest, CountsAndIndexesFollowTheCurrentView) {
  Own({1, 2, 3});
  InitGoodsOrderList();
  rm.myShipID = 7;
  const int free = AddOrder(100, 1, 2);
  const int mine = AddOrder(200, 1, 3);
  const int other = AddOrder(300, 1, 2);
  const int home = AddOrder(100, 1, 1);  // bound for its own port
  GetGoodsOrder(mine)->shipUid = 7;
  GetGoodsOrder(other)->shipUid = 8;
  EXPECT_EQ(GetGoodsOrderCount(), 4);
  EXPECT_EQ(GetGoodsOrderCount(1), 2);  // free and mine
  EXPECT_EQ(GetGoodsOrderCount(1, 1), 1);
  EXPECT_EQ(GetGoodsOrderCount(1, 2), 0);
  // The index walk does not skip the order bound for its own port.
  EXPECT_EQ(GetGoodsOrderByIndex(1, 0)->uniqId, free);
  EXPECT_EQ(GetGoodsOrderByIndex(1, 1)->uniqId, mine);
  EXPECT_EQ(GetGoodsOrderByIndex(1, 2)->uniqId, home);
  EXPECT_EQ(GetGoodsOrderByIndex(1, 3), nullptr);
  EXPECT_EQ(GetGoodsOrderByIndex(1, -1), nullptr);
}

TEST_F(GoodsOrderTest, Removals) {
  Own({1, 2, 3});
  InitGoodsOrderList();
  const int a = AddOrder(100, 1, 2);
  const int b = AddOrder(100, 1, 3);
  const int c = AddOrder(100, 2, 1);
  const int d = AddOrder(100, 3, 2);
  // b is loaded: it must survive the port's refresh.
  __myGoodsList.push_back(*GetGoodsOrder(b));
  RemoveGoodsOrderInPort(1);
  EXPECT_EQ(GetGoodsOrder(a), nullptr);
  EXPECT_NE(GetGoodsOrder(b), nullptr);
  RemoveGoodsOrderInFinishPort(2);
  EXPECT_EQ(GetGoodsOrder(d), nullptr);
  EXPECT_NE(GetGoodsOrder(c), nullptr);
  RemoveGoodsOrder(1, c);  // wrong port: nothing
  EXPECT_NE(GetGoodsOrder(c), nullptr);
  RemoveGoodsOrder(2, c);
  EXPECT_EQ(GetGoodsOrder(c), nullptr);

  InitGoodsOrderList();
  const int e = AddOrder(100, 1, 1);
  const int f = AddOrder(100, 1, 2);
  RemoveGoodsOrderByIndex(1, 1);  // counts every order of the port
  EXPECT_NE(GetGoodsOrder(e), nullptr);
  EXPECT_EQ(GetGoodsOrder(f), nullptr);

  const int g = AddOrder(100, 1, 2);
  const int h = AddOrder(100, 1, 3);
  GetGoodsOrder(g)->shipUid = 5;
  RemoveGoodsOrderListInShip(0);  // 0 is no ship
  EXPECT_NE(GetGoodsOrder(h), nullptr);
  RemoveGoodsOrderListInShip(5);
  EXPECT_EQ(GetGoodsOrder(g), nullptr);
  GetGoodsOrder(h)->shipUid = 9;
  ResetGoodsOrderList();
  EXPECT_EQ(GetGoodsOrder(h)->shipUid, 0);
}

TEST_F(GoodsOrderTest, SortedViewOrders) {
  Own({1, 2, 3, 4, 5});
  InitGoodsOrderList();
  AddMyShip(100, 1);  // people, capacity 3; the current ship
  const int ship = rm.myShipID;
  // Goods, destination: miles 600 x steps; fees grow with base and miles.
  const int o1 = AddOrder(200, 1, 3);  // 1200 mi
  const int o2 = AddOrder(100, 1, 5);  // 2400 mi
  const int o3 = AddOrder(500, 1, 2);  // 600 mi
  const int o4 = AddOrder(100, 1, 3);  // 1200 mi, ties with o1 on miles
  const int away = AddOrder(100, 2, 3);
  const int home = AddOrder(100, 1, 1);
  __myGoodsList.push_back(*GetGoodsOrder(home));
  ASSERT_EQ(AddMyGoodsToShip(o4), 1);
  (void)away;

  auto ids = [] {
    std::vector<int> v;
    for (const auto& o : __goodsOrderSortList) v.push_back(o.uniqId);
    return v;
  };
  SetGoodsOrderSortList(0, 1, true);
  EXPECT_EQ(ids(), (std::vector<int>{o1, o2, o3, o4}));  // list order, without the home-bound one
  EXPECT_EQ(IsMyGoods(home), 0);  // its loaded record is dropped
  EXPECT_EQ(rm.portLoadSortType, 0);

  struct Case {
    int sortType;
    std::vector<int> order;
  } cases[] = {
      {1, {o3, o1, o4, o2}},  // miles ascending, o1 before o4 (stable)
      {8, {o2, o1, o4, o3}},
      {2, {o3, o1, o2, o4}},  // goods id descending
      {6, {o2, o4, o1, o3}},
      {4, {o4, o1, o2, o3}},  // loaded on the current ship first
      {9, {o1, o2, o3, o4}},
      {5, {o1, o2, o3, o4}},
  };
  for (const auto& c : cases) {
    SetGoodsOrderSortList(c.sortType, 1, true);
    EXPECT_EQ(ids(), c.order) << c.sortType;
    EXPECT_EQ(rm.portLoadSortType, c.sortType);
  }
  // Fees: descending and ascending by the recomputed fee.
  SetGoodsOrderSortList(3, 1, true);
  for (size_t i = 1; i < __goodsOrderSortList.size(); ++i) {
    EXPECT_GE(__goodsOrderSortList[i - 1].transCost, __goodsOrderSortList[i].transCost);
  }
  SetGoodsOrderSortList(7, 1, true);
  for (size_t i = 1; i < __goodsOrderSortList.size(); ++i) {
    EXPECT_LE(__goodsOrderSortList[i - 1].transCost, __goodsOrderSortList[i].transCost);
  }
  // canLoad: the people ship carries passengers, never containers or oil.
  EXPECT_EQ(GetGoodsOrder(o2)->canLoad, 1);
  EXPECT_EQ(GetGoodsOrder(o1)->canLoad, 0);
  EXPECT_EQ(GetGoodsOrder(o3)->canLoad, 0);
  // The view's filters.
  EXPECT_EQ(GetGoodsOrderSortCount(0), 2);
  EXPECT_EQ(GetGoodsOrderSortCount(-1), 0);  // no wildcard in the count
  EXPECT_EQ(GetGoodsOrderSortByIndex(0, 3)->uniqId, o3);
  EXPECT_NE(GetGoodsOrderSortByIndex(3, -1), nullptr);
  EXPECT_EQ(GetGoodsOrderSortByIndex(4, -1), nullptr);
  // Another ship's cargo is outside the view.
  rm.myShipID = ship + 1;
  EXPECT_EQ(GetGoodsOrderSortCount(0), 1);
}

TEST_F(GoodsOrderTest, JsonSectionRoundTrip) {
  Own({1, 2});
  InitGoodsOrderList();
  const int a = AddOrder(100, 1, 2, 0, 3);
  const int b = AddOrder(500, 2, 1);
  GetGoodsOrder(b)->shipUid = 44;
  rapidjson::Document doc;
  doc.SetObject();
  SaveGoodsOrderListJson(doc);
  ASSERT_TRUE(doc["GOrder"].IsArray());
  ASSERT_EQ(doc["GOrder"].Size(), 2u);
  EXPECT_EQ(doc["GOrder"][0]["5"].GetInt(), 3);
  EXPECT_EQ(doc["GOrder"][1]["2"].GetInt(), 44);

  InitGoodsOrderList();
  AddOrder(300, 1, 2);
  LoadGoodsOrderListJson(doc);
  ASSERT_EQ(GetGoodsOrderCount(), 2);
  const _GOODSORDER* la = GetGoodsOrder(a);
  ASSERT_NE(la, nullptr);
  EXPECT_EQ(la->quantity, 3);
  EXPECT_EQ(la->basePrice, 100);  // from the catalogue
  // Worked out at once: a VIP offer made before the cargo screen opens pays its extra.
  EXPECT_GT(la->transCost, 0);
  EXPECT_EQ(GetGoodsOrder(b)->goodsType, 3);
  EXPECT_EQ(GetGoodsOrder(b)->shipUid, 44);

  // No "GOrder": the list stays as the file left it.
  rapidjson::Document empty;
  empty.SetObject();
  LoadGoodsOrderListJson(empty);
  EXPECT_EQ(GetGoodsOrderCount(), 2);

  // Unknown goods are skipped, missing keys read 0, a repeated id is kept once.
  rapidjson::Document damaged;
  damaged.Parse(R"({"GOrder":[{"0":100,"1":5,"3":1,"4":2},{"0":999,"1":6},{"0":200,"1":5},"x",{"0":"100","1":7}]})");
  ASSERT_FALSE(damaged.HasParseError());
  LoadGoodsOrderListJson(damaged);
  ASSERT_EQ(GetGoodsOrderCount(), 1);
  EXPECT_EQ(__goodsOrderList[0].uniqId, 5);
  EXPECT_EQ(__goodsOrderList[0].quantity, 1);
  EXPECT_EQ(__goodsOrderList[0].shipUid, 0);
}

TEST_F(GoodsOrderTest, OrderFileRoundTripAndDamage) {
  Own({1, 2});
  InitGoodsOrderList();
  for (int i = 0; i < 5; ++i) AddOrder(100 + i, 1, 2, 0, i + 1);
  const std::vector<_GOODSORDER> saved = __goodsOrderList;
  ASSERT_TRUE(SaveGoodsOrderList());
  InitGoodsOrderList();
  ASSERT_TRUE(LoadGoodsOrderList());
  ASSERT_EQ(__goodsOrderList.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(std::memcmp(&saved[i], &__goodsOrderList[i], 52), 0) << i;

  const std::vector<uint8_t> body = WriteGoodsOrderBytes(saved);
  ASSERT_EQ(body.size(), 4u + 5u * 56u);
  std::vector<_GOODSORDER> out;
  // A record of another length is stepped over; the rest are read.
  std::vector<uint8_t> odd = Ints({3});
  Append(odd, std::vector<uint8_t>(body.begin() + 4, body.begin() + 60));
  Append(odd, Ints({8, 1, 2}));
  Append(odd, std::vector<uint8_t>(body.begin() + 60, body.begin() + 116));
  EXPECT_TRUE(ReadGoodsOrderBytes(odd.data(), odd.size(), &out));
  EXPECT_EQ(out.size(), 2u);
  // A count beyond the data: what was read stays, the answer says damaged.
  out.clear();
  std::vector<uint8_t> longCount = body;
  longCount[0] = 9;
  EXPECT_FALSE(ReadGoodsOrderBytes(longCount.data(), longCount.size(), &out));
  EXPECT_EQ(out.size(), 5u);
  // Truncated in the middle of a record, a negative count, a huge length, nothing at all.
  const std::vector<std::vector<uint8_t>> broken = {
      std::vector<uint8_t>(body.begin(), body.begin() + 100), Ints({-1}), Ints({1, 0x7fffffff}), {}};
  for (const auto& b : broken) {
    out.clear();
    EXPECT_FALSE(ReadGoodsOrderBytes(b.data(), b.size(), &out));
    EXPECT_LE(out.size(), 1u);
  }
  // The file itself: damaged, the loader says so and keeps the intact records.
  WriteWritable(kGoodsOrderFile, longCount, true);
  EXPECT_FALSE(LoadGoodsOrderList());
  EXPECT_EQ(GetGoodsOrderCount(), 5);
}

TEST_F(GoodsOrderTest, OlderOrderFileIsReadWhenTheNewOneIsMissing) {
  std::vector<uint8_t> record(820, 0);
  auto put = [&](size_t at, int32_t v) {
    const auto b = Ints({v});
    std::copy(b.begin(), b.end(), record.begin() + static_cast<long>(at));
  };
  put(0, 300);
  put(792, 4242);
  put(796, 0);
  put(800, 1);
  put(804, 2);
  put(808, 999);
  put(812, 55);
  put(816, 2);
  std::vector<uint8_t> body = Ints({2, 820});
  Append(body, record);
  put(0, 12345);  // goods no longer in the catalogue: skipped
  Append(body, Ints({820}));
  Append(body, record);
  WriteWritable(kOldGoodsOrderFile, body, true);
  ASSERT_TRUE(LoadGoodsOrderList());
  ASSERT_EQ(GetGoodsOrderCount(), 1);
  const _GOODSORDER& o = __goodsOrderList[0];
  EXPECT_EQ(o.uniqId, 4242);
  EXPECT_EQ(o.goodsType, 2);
  EXPECT_EQ(o.basePrice, 300);
  EXPECT_EQ(o.transCost, 999);
  EXPECT_EQ(o.profit, 55);
  EXPECT_EQ(o.quantity, 2);
  // The newer file wins once it exists; deleting the save removes both.
  InitGoodsOrderList();
  ASSERT_TRUE(SaveGoodsOrderList());
  ASSERT_TRUE(LoadGoodsOrderList());
  EXPECT_EQ(GetGoodsOrderCount(), 0);
  RemoveGoodsOrderList();
  EXPECT_FALSE(std::filesystem::exists(dir() + "/save/" + kGoodsOrderFile));
  EXPECT_FALSE(std::filesystem::exists(dir() + "/save/" + kOldGoodsOrderFile));
}

}  // namespace
