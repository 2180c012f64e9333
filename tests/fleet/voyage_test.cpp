/*
 * Checks voyages on the fixture world from creation to docking: travel time, refusals, deliveries
 * at ports of call, wear, rival ships, saving and loading. Tests create a voyage directly with
 * SetSailingShipData or through DepartMyShip or SailMyShipRoute, move the clock with SetNow, then
 * call UpdateSailingShipDatasSec to bring the voyages up to that time. The clock does not move by
 * itself, so an arrival shows only after both calls. Voyages, orders, paths and gold are shared
 * global state, which makes the order of steps within a test matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/play_record.h"
#include "fleet/cargo.h"
#include "fleet/fleet_view.h"
#include "fleet/goods.h"
#include "fleet/route.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "staff/employee.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/sail_path.h"

namespace {

// Packs each integer as four little-endian bytes, the layout the voyage files are read in: 258
// becomes 02 01 00 00. The cast to unsigned comes before the shift so that negative values, such
// as the count -1 used below, split into plain bits.
std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

constexpr int32_t kStart = 1'500'000'000;

// Starts from a new game with an empty order list and the ship of model 100 selected. The ship
// pointer refers into _myShipList, so that entry has to stay in place for as long as a test uses
// it.
class VoyageTest : public FleetTest {
 protected:
  void SetUp() override {
    FleetTest::SetUp();
    NewGame();
    InitGoodsOrderList();
    for (auto& s : _myShipList) {
      if (s.shipId == 100) ship = &s;
    }
    rm.myShipID = ship->uid;
    SetNow(kStart);
  }
  // Seconds the fixture ship needs for these cumulative legs.
  int Seconds(const std::vector<float>& legs) const {
    // The running total goes back in with each leg because the cap applies to the whole voyage,
    // not to one leg. The bare ship->speed is used, so the result holds only for a ship without
    // speed skills or damage.
    int total = 0;
    for (float m : legs) total = VoyageLegSecondsFor(total, m, ship->speed);
    return total;
  }
  _SHIPDATA* ship = nullptr;  // passengers 3, wear 500 miles per damage point
};

TEST_F(VoyageTest, TravelTimeRules) {
  // soFar is the time of the legs already counted, and total includes it: 291 + 291 = 582 in the
  // second row. From 43000 another 291 would give 43291, so the result stops at 43200, twelve
  // hours.
  struct Case {
    int32_t soFar;
    float miles, speed;
    int32_t total;
  } cases[] = {
      {0, 1000, 10, 291},
      {291, 1000, 10, 582},
      {43000, 1000, 10, 43200},  // the cap holds for the running total
      {0, 1e7f, 1, 43200},
      {0, 100, 0, 43200},        // no speed at all: the cap, not a division by zero
      {0, 0, 10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VoyageLegSecondsFor(c.soFar, c.miles, c.speed), c.total) << c.miles;
  const float none[3] = {0, 0, 0};
  const float crew[3] = {10, 10, 0};
  // The results fit a linear loss of 75 % at full damage: 25 of 50 gives 1 - 0.75 * 0.5 = 0.625.
  EXPECT_FLOAT_EQ(VoyageSpeedFor(10, none, 25, 50), 6.25f);  // 50 % damage: 62.5 %
  // Skill percentages multiply instead of adding up: 10 * 1.1 * 1.1 = 12.1, where a sum would give
  // 12.
  EXPECT_FLOAT_EQ(VoyageSpeedFor(10, crew, 0, 50), 12.1f);
  EXPECT_FLOAT_EQ(VoyageSpeedFor(10, none, 80, 50), 2.5f);  // worn beyond durability: held at 25 %
}

// A refusal is a null result with nothing added to the list. The only successful creation comes
// near the end, and the count of 1 after it shows that no refused call left an entry.
TEST_F(VoyageTest, CreationRefusals) {
  std::vector<int32_t> route{2};
  // The first argument decides how the second is read: 0 looks for an owned ship by its uid, 1 for
  // a ship model, and 2 is refused as a kind.
  EXPECT_EQ(SetSailingShipData(2, ship->uid, 1, 2, route, kStart), nullptr);
  EXPECT_EQ(SetSailingShipData(0, ship->uid, 0, 2, route, kStart), nullptr);
  EXPECT_EQ(SetSailingShipData(0, 4242, 1, 2, route, kStart), nullptr);  // no such ship
  EXPECT_EQ(SetSailingShipData(1, 4242, 1, 2, route, kStart), nullptr);  // no such model
  std::vector<int32_t> empty;
  EXPECT_EQ(SetSailingShipData(0, ship->uid, 1, 2, empty, kStart), nullptr);
  // Leg by leg: no direct path 1 -> 3 is needed while 1 -> 2 -> 3 has a path for each leg; a
  // chain with a leg that has no path is refused, and so is a first leg without one.
  RemoveSailPath(1, 3);
  std::vector<int32_t> twoLegs{2, 3};
  EXPECT_TRUE(IsSailableVoyageRoute(1, 3, twoLegs));
  RemoveSailPath(2, 3);
  EXPECT_FALSE(IsSailableVoyageRoute(1, 3, twoLegs));
  EXPECT_EQ(SetSailingShipData(0, ship->uid, 1, 3, twoLegs, kStart), nullptr);
  std::vector<int32_t> missingLast{2};
  EXPECT_FALSE(IsSailableVoyageRoute(1, 3, missingLast));  // 2 -> 3, the leg to the final port
  std::vector<int32_t> pathless{3};
  EXPECT_EQ(SetSailingShipData(0, ship->uid, 1, 3, pathless, kStart), nullptr);
  ASSERT_NE(SetSailingShipData(0, ship->uid, 1, 2, route, kStart), nullptr);
  EXPECT_EQ(SetSailingShipData(0, ship->uid, 1, 2, route, kStart), nullptr);  // same identity
  EXPECT_EQ(GetSailingShipCount(0), 1);
  // The lookup is directional: a voyage from 1 to 2 does not count as one from 2 to 1.
  EXPECT_TRUE(IsSailingShipData(1, 2));
  EXPECT_FALSE(IsSailingShipData(2, 1));
}

TEST_F(VoyageTest, ChainWithoutDirectPathSailsLegByLeg) {
  RemoveSailPath(1, 4);
  const int toTwo = AddOrder(100, 1, 2, 1000);
  const int toFour = AddOrder(101, 1, 4, 1000);
  ASSERT_EQ(AddMyGoodsToShip(toTwo), 1);
  ASSERT_EQ(AddMyGoodsToShip(toFour), 1);
  std::vector<int32_t> route{2, 4};
  ASSERT_NE(SetSailingShipData(0, ship->uid, 1, 4, route, kStart), nullptr);
  // Saved and loaded into an empty list, it is the same voyage.
  rapidjson::Document doc;
  doc.SetObject();
  SaveSailingShipDatasJson(doc);
  // Only the voyage list is emptied; the two orders stay with the ship, which is why they can
  // still be delivered after loading.
  InitSailingShipData();
  LoadSailingShipDatasJson(doc);
  clSailingShipData* v = GetSailingShipData(0, ship->uid, 1, 4);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->cumMiles, (std::vector<int32_t>{600, 1800}));
  EXPECT_EQ(v->arriveSeconds, (std::vector<int32_t>{Seconds({600}), Seconds({600, 1200})}));
  // Port 0 means at sea. It is set by hand because the voyage was created directly, not through
  // SailMyShipRoute, which leaves the ship in this state.
  ship->portId = 0;
  SetNow(kStart + v->arriveSeconds[0]);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(v->reached, (std::vector<int32_t>{2}));
  // totalSeconds is read before the tick that removes the voyage; after that tick v must not be
  // used.
  SetNow(kStart + v->totalSeconds);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetSailingShipCount(0), 0);
  EXPECT_EQ(ship->portId, 4);
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 0);  // both orders delivered on the way
}

// The route is passed by reference and changed by the call, so the figures cover three legs
// although the caller named two ports: 600 + 1200 + 600 = 2400 miles.
TEST_F(VoyageTest, RouteFiguresAndTheFinalPort) {
  std::vector<int32_t> route{2, 4};
  clSailingShipData* v = SetSailingShipData(0, ship->uid, 1, 5, route, kStart);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(route, (std::vector<int32_t>{2, 4, 5}));  // the final port is appended
  EXPECT_EQ(v->ports, route);
  EXPECT_EQ(v->cumMiles, (std::vector<int32_t>{600, 1800, 2400}));
  EXPECT_NEAR(v->miles, 2400, 0.1);
  EXPECT_NEAR(v->km, 2400 * 1.609344, 1);
  EXPECT_EQ(v->cumPathLength.back(), 400);
  EXPECT_EQ(v->arriveSeconds, (std::vector<int32_t>{Seconds({600}), Seconds({600, 1200}), Seconds({600, 1200, 600})}));
  EXPECT_EQ(v->totalSeconds, v->arriveSeconds.back());
  EXPECT_EQ(v->currentPortId, 1);
  // Crew skills speed it up; damage slows it down.
  InitSailingShipData();
  AddStaff(kWorkCaptain, ship->uid, {5});  // "항해 속도" 10 %
  ship->damage = 25;                       // half of 50
  std::vector<int32_t> direct{2};
  v = SetSailingShipData(0, ship->uid, 1, 2, direct, kStart);
  EXPECT_EQ(v->totalSeconds, VoyageLegSecondsFor(0, 600, ship->speed * 1.1f * 0.625f));
}

// Follows one voyage through three moments: a second before the first stop, exactly at it, and at
// the end. Cargo is delivered stop by stop, while the popup and the docking wait for the final
// port.
TEST_F(VoyageTest, MultiLegVoyageDeliversAtEachPortOfCall) {
  std::vector<std::string> popups;
  // Starts at -1 so that the 0 expected after docking proves the callback ran.
  int64_t posted = -1;
  FleetView view;
  view.arrivalPopup = [&](int face, const std::string& message, const std::string& image, int uid) {
    popups.push_back(std::to_string(face) + "|" + message + "|" + image + "|" + std::to_string(uid));
  };
  view.postWorldScore = [&](int64_t income, int) { posted = income; };
  SetFleetView(view);
  _EMPLOYEE* captain = AddStaff(kWorkCaptain, ship->uid, {6}, 1, 5);
  // This is the face number expected at the front of the popup text.
  captain->modelType = 3;
  const int captainId = captain->uniqID;
  const int toTwo = AddOrder(100, 1, 2, 1000);
  const int toThree = AddOrder(101, 1, 3, 1000);
  ASSERT_EQ(AddMyGoodsToShip(toTwo), 1);
  ASSERT_EQ(AddMyGoodsToShip(toThree), 1);
  RoutePrice price;
  ASSERT_TRUE(SailMyShipRoute(ship->uid, 1, {2, 3}, &price));
  EXPECT_EQ(ship->portId, 0);
  EXPECT_EQ(ship->finishPortId, 3);
  // arrivalPortId stays set after docking until the pay is collected; that is what makes the state
  // kShipArrived instead of in port.
  EXPECT_EQ(ship->arrivalPortId, 3);
  EXPECT_EQ(ship->voyageGold, price.gold);
  EXPECT_EQ(ship->voyageMiles, 1200);
  EXPECT_EQ(GetGoodsOrderCount(), 0);  // the orders left with the ship
  const int first = Seconds({600});
  const int total = Seconds({600, 600});
  const int exp = rm.exp;

  SetNow(kStart + first - 1);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 2);
  // A stop counts as reached at exactly its arrival second, not one later.
  SetNow(kStart + first);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 1);
  EXPECT_EQ(IsMyGoodsFinishPort(ship->uid, 3), 1);
  EXPECT_EQ(ship->portId, 0);  // still at sea
  EXPECT_EQ(GetSailingShipData(0, ship->uid)->currentPortId, 2);
  EXPECT_GT(rm.exp, exp);
  EXPECT_EQ(GetDataRecordTotalCount(), 1);
  EXPECT_TRUE(popups.empty());

  SetNow(kStart + total);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 0);
  EXPECT_EQ(GetSailingShipCount(0), 0);
  EXPECT_EQ(ship->portId, 3);
  EXPECT_EQ(ship->finishPortId, 3);
  EXPECT_EQ(GetMyShipState(ship), kShipArrived);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "3|[ship100] port1-port3 간 운송이 완료되었습니다.|ship_100.png|" + std::to_string(ship->uid));
  EXPECT_EQ(posted, 0);
  // 600 + 600 miles: one damage point per leg over 500, the rest kept as wear.
  EXPECT_FLOAT_EQ(ship->damage, 2);
  // Wear runs 600 - 500 = 100 at port 2, then 100 + 600 - 500 = 200 at port 3.
  EXPECT_FLOAT_EQ(ship->wear, 200);
  // One point per mile sailed, 600 + 600; the captain is looked up again by id.
  EXPECT_EQ(clEmployeeManager::share()->get(captainId)->exp, 1200);
}

TEST_F(VoyageTest, LongLegWearAndTheTimeCap) {
  Path(1, 6, 200000);  // a second, longer path between the same ports is never the pair's
  ship->wearDistance = 500;
  std::vector<int32_t> route{5};
  RemoveSailPath(1, 5);
  Path(1, 5, 1200);  // more than twice the wear distance
  clSailingShipData* v = SetSailingShipData(0, ship->uid, 1, 5, route, kStart);
  ASSERT_NE(v, nullptr);
  SetNow(kStart + v->totalSeconds);
  UpdateSailingShipDatasSec();
  // A leg of 1200 miles holds two full wear distances of 500, yet one point is taken and 1200 -
  // 500 = 700 stays as wear, above the wear distance.
  EXPECT_FLOAT_EQ(ship->damage, 1);  // at most one point per port of call
  EXPECT_FLOAT_EQ(ship->wear, 700);

  ship->portId = 5;
  RemoveSailPath(5, 6);
  Path(5, 6, 300000);
  std::vector<int32_t> far{6};
  v = SetSailingShipData(0, ship->uid, 5, 6, far, kStart);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->totalSeconds, kVoyageMaxSeconds);
  // The capped voyage is still listed after 43199 seconds and gone at 43200.
  SetNow(kStart + kVoyageMaxSeconds - 1);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetSailingShipCount(0), 1);
  SetNow(kStart + kVoyageMaxSeconds);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetSailingShipCount(0), 0);
}

// With the clock an hour before the start, the elapsed time would be -3600 and the arrival would
// lie an hour further off. The tick ends such a voyage at once, delivering and docking as usual.
TEST_F(VoyageTest, ClockSetBackEndsTheVoyage) {
  const int a = AddOrder(100, 1, 2, 500);
  ASSERT_EQ(AddMyGoodsToShip(a), 1);
  ASSERT_TRUE(DepartMyShip(ship->uid, 1, {2}, 100, 0, 600));
  SetNow(kStart - 3600);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetSailingShipCount(0), 0);
  EXPECT_EQ(ship->portId, 2);
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 0);
}

TEST_F(VoyageTest, ShorteningAndFinishingNow) {
  std::vector<int32_t> route{4};
  clSailingShipData* v = SetSailingShipData(0, ship->uid, 1, 4, route, kStart);
  ASSERT_NE(v, nullptr);
  const int total = v->totalSeconds;
  SetNow(kStart + 10);
  EXPECT_EQ(GetSailingShipRemainSec(v), total - 10);
  // The return value is the time left, not the time taken off: (total - 10) - (total - 20) = 10.
  // An unknown ship also gives 0, so 0 alone does not tell a due voyage from a missing one.
  EXPECT_EQ(ShortenSailingShipData(0, ship->uid, total - 20), 10);
  EXPECT_EQ(ShortenSailingShipData(0, ship->uid, 1'000'000), 0);  // never below 0
  EXPECT_EQ(ShortenSailingShipData(0, 4242, 5), 0);
  SetNow(kStart + 11);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetSailingShipCount(0), 0);

  route = {4};
  // The first voyage docked the ship in port 4, so it goes back to the start port by hand.
  ship->portId = 1;
  v = SetSailingShipData(0, ship->uid, 1, 4, route, kStart);
  FinishSailingShipData(0, ship->uid);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetSailingShipCount(0), 0);
  EXPECT_EQ(ship->portId, 4);
}

// A refusal must come before any change to the game: the ship stays in port, the order stays
// assigned and no gold is spent.
TEST_F(VoyageTest, RefusedRouteKeepsShipAndCargoInPort) {
  const int a = AddOrder(100, 1, 2, 500);
  ASSERT_EQ(AddMyGoodsToShip(a), 1);
  SetGold(1000);
  RemoveSailPath(1, 2);
  EXPECT_FALSE(SailMyShipRoute(ship->uid, 1, {2}));
  EXPECT_EQ(ship->portId, 1);
  EXPECT_EQ(ship->arrivalPortId, 0);
  EXPECT_EQ(GetGoodsOrder(a)->shipUid, ship->uid);
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 1);
  EXPECT_EQ(GetGold(), 1000);
  EXPECT_FALSE(SailMyShipRoute(ship->uid, 1, {}));
  // An empty last leg is charged, once the voyage exists.
  EXPECT_TRUE(SailMyShipRoute(ship->uid, 1, {3, 4}));
  EXPECT_EQ(GetGold(), 1000 - 360);  // 1800 miles out to port 4 with nothing for it: 1800 / 5
}

TEST_F(VoyageTest, RivalShipsStopAtTen) {
  InitSailPath();
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      if (a == b) continue;
      // Each path is a long detour of 2900 + 2300 + 2900 = 8100 units, so that voyages last long
      // enough to overlap; otherwise the limit might not be reached.
      clSailPath* p = PushSailPath(a, b, MPoint{100, 100});
      AddSailPath(p, MPoint{3000, 100});
      AddSailPath(p, MPoint{3000, 2400});
      AddSailPath(p, MPoint{100, 2400});
    }
  }
  // Keeps the highest count seen, because staying under the limit would also hold if no rival ever
  // sailed.
  int most = 0;
  for (int i = 0; i < 200; ++i) {
    SetNow(kStart + 61 * i);
    UpdateSailingShipDatasSec();
    most = std::max(most, GetSailingShipCount(kVoyageKindRival));
    ASSERT_LE(GetSailingShipCount(kVoyageKindRival), kRivalVoyageLimit);
  }
  EXPECT_EQ(most, kRivalVoyageLimit);
  for (int i = 0; i < GetSailingShipCount(1); ++i) {
    const clSailingShipData* v = GetSailingShipDataByIndex(1, i);
    EXPECT_NE(v->catalogueShip, nullptr);
    EXPECT_NE(v->startPortId, v->finishPortId);
  }
  RemoveSailingShipData(kVoyageKindRival);
  EXPECT_EQ(GetSailingShipCount(1), 0);
}

TEST_F(VoyageTest, SavedVoyagesCatchUpAndLoadOnce) {
  const int a = AddOrder(100, 1, 2, 500);
  ASSERT_EQ(AddMyGoodsToShip(a), 1);
  ASSERT_TRUE(DepartMyShip(ship->uid, 1, {2, 3}, 100, 0, 1200));
  std::vector<int32_t> rival{5};
  ASSERT_NE(SetSailingShipData(1, 200, 4, 5, rival, kStart - 10), nullptr);
  rapidjson::Document doc;
  doc.SetObject();
  SaveSailingShipDatasJson(doc);
  ASSERT_EQ(doc["sail"].Size(), 2u);
  EXPECT_EQ(doc["sail"][0]["pts"].Size(), 2u);
  EXPECT_EQ(doc["sail"][1]["sst"].GetInt64(), kStart - 10);
  ASSERT_TRUE(SaveSailingShipDatas());

  // The same save loaded twice: no duplicates.
  InitSailingShipData();
  ASSERT_TRUE(LoadSailingShipDatas());
  LoadSailingShipDatasJson(doc);
  ASSERT_TRUE(LoadSailingShipDatas());
  EXPECT_EQ(GetSailingShipCount(0), 1);
  EXPECT_EQ(GetSailingShipCount(1), 1);
  EXPECT_EQ(GetSailingShipCountToFinishPort(0, 3), 1);
  EXPECT_EQ(GetSailingShipData(1, 200, 4, 5)->startTime, kStart - 10);

  // The game stays closed for a day: the first tick delivers and docks.
  SetNow(kStart + 86400);
  UpdateSailingShipDatasSec();
  EXPECT_EQ(GetSailingShipCount(0), 0);
  EXPECT_EQ(ship->portId, 3);
  EXPECT_EQ(GetMyGoodsLoadCount(ship->uid), 0);

  // Damaged bodies: ports beyond the data, a negative count, a short record.
  InitSailingShipData();
  const std::vector<std::vector<uint8_t>> broken = {
      Ints({1, 0, ship->uid, 1, 2, kStart, 100, 1000, 2}), Ints({-1}), Ints({1, 0, 1})};
  for (const auto& b : broken) EXPECT_FALSE(ReadSailingShipBytes(b.data(), b.size(), false));
  EXPECT_EQ(GetSailingShipCount(0), 0);
  // The older file: the start time sits inside a whole ship record.
  ship->portId = 1;
  // The old layout is voyage count, kind, ship uid, start port, final port, a whole ship record,
  // then the port count and the ports. Only the start time at offset 3400 of the record is filled
  // in.
  std::vector<uint8_t> old = Ints({1, 0, ship->uid, 1, 2});
  std::vector<uint8_t> record(kShipRecordSize, 0);
  const auto start = Ints({kStart + 5});
  std::copy(start.begin(), start.end(), record.begin() + 3400);
  old.insert(old.end(), record.begin(), record.end());
  const auto ports = Ints({1, 2});
  old.insert(old.end(), ports.begin(), ports.end());
  WriteWritable(kOldSailingShipFile, old, true);
  RemoveSailingShipDataAll();  // deletes both files first
  // Written again because the removal took it away along with the newer file, leaving the old one
  // as the only file to load.
  WriteWritable(kOldSailingShipFile, old, true);
  ASSERT_TRUE(LoadSailingShipDatas());
  ASSERT_EQ(GetSailingShipCount(0), 1);
  EXPECT_EQ(GetSailingShipData(0, ship->uid)->startTime, kStart + 5);
}

}  // namespace
