// The once-a-second game tick with a big company: 30 of the player's voyages, 10 rival
// voyages, 199 owned ports and 1,500 waiting orders (target: under 0.2 ms per tick), and
// building the cargo screen's sorted view for a port with 40 orders.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "engine/clock.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

constexpr int kPorts = 199;
constexpr int kLegMiles = 3000;
constexpr int kStopsPerVoyage = 5;
constexpr int32_t kStart = 1'700'000'000;

int Step(int port, int k) { return (port - 1 + k) % kPorts + 1; }

void SetNow(int64_t sec) {
  const int64_t wall = engine::Clock::nowMs() - engine::Clock::offsetMs();
  engine::Clock::setOffsetMs(sec * 1000 + 100 - wall);
}

void BuildCompany() {
  BindFleetHooks();
  InitPlayData();
  InitPortData();
  InitMyPortList();
  InitSailPath();
  _shipDB.clear();
  __goodsDB.clear();
  clEmployeeManager::share()->removeEmployeeAll();
  M_SeedRand(5);
  SetNow(kStart);
  for (int id = 1; id <= kPorts; ++id) {
    _PORTDB& db = __portDB[id];
    db.id = id;
    db.size = 1 + id % 4;
    db.orderBase = 8;
    __portDBList.push_back(&db);
  }
  // Each port reaches the next five along the ring, and back.
  for (int id = 1; id <= kPorts; ++id) {
    for (int k = 1; k <= kStopsPerVoyage; ++k) {
      for (auto [from, to] : {std::pair{id, Step(id, k)}, std::pair{Step(id, k), id}}) {
        clSailPath* p = PushSailPath(from, to, MPoint{100, 100});
        AddSailPath(p, MPoint{100.0f + static_cast<float>(k * kLegMiles) / 6.0f, 100});
      }
    }
  }
  for (int id = 1; id <= kPorts; ++id) AddMyPort(id);
  for (int t = 0; t < 5; ++t) {
    for (int i = 0; i < 8; ++i) {
      _GOODSDATA g;
      g.id = 100 * (t + 1) + i;
      g.type = t;
      g.basePrice = 100 + 10 * i;
      __goodsDB.push_back(g);
    }
  }
  _SHIPDATA model = MakeEmptyShip();
  model.shipId = 100;
  model.capacity[0] = 10;
  model.speed = 1.0f;  // slow enough that every voyage runs for hours
  model.durability = 50;
  model.wearDistance = 500;
  _shipDB.push_back(model);

  // 1,500 orders over the ports; 30 ships, each carrying three of them.
  for (int i = 0; i < 1500; ++i) {
    const int port = i % kPorts + 1;
    AddGoodsOrderList(100 + i % 8, port, Step(port, 1 + i % kStopsPerVoyage), 0, 1);
  }
  clEmployeeManager* staff = clEmployeeManager::share();
  for (int s = 0; s < 30; ++s) {
    const int port = 1 + s * 6;
    _SHIPDATA* ship = AddMyShip(100, port);
    for (int k = 0; k < 3; ++k) {
      AddGoodsOrderList(100 + k, port, Step(port, 1 + k), 0, 1);
      __goodsOrderList.back().shipUid = ship->uid;
      _GOODSORDER cargo = __goodsOrderList.back();
      __myGoodsList.push_back(cargo);
    }
    _EMPLOYEE e = MakeEmptyEmployee();
    e.uniqID = 1000 + s;
    e.level = 1;
    e.workType = kWorkCaptain;
    e.workID = ship->uid;
    staff->addEmployee(e);
    std::vector<int32_t> route;
    for (int k = 1; k <= kStopsPerVoyage; ++k) route.push_back(Step(port, k));
    DepartMyShip(ship->uid, port, route, 1000, 0, static_cast<float>(kStopsPerVoyage * kLegMiles));
  }
  for (int r = 0; r < 10; ++r) {
    std::vector<int32_t> route{Step(2 + r * 10, 1)};
    SetSailingShipData(kVoyageKindRival, 100, 2 + r * 10, route[0], route, kStart);
  }
  sys.gameLoaded = true;
  sys.simulationRunning = true;
}

void BM_GameTick(benchmark::State& state) {
  BuildCompany();
  int64_t now = kStart + 60;
  state.counters["voyages"] = static_cast<double>(GetSailingShipCount(kVoyageKindPlayer));
  state.counters["rivals"] = static_cast<double>(GetSailingShipCount(kVoyageKindRival));
  for (auto _ : state) {
    SetNow(now++);
    UpdatePlayDataSec();
  }
  state.counters["sailing at the end"] = static_cast<double>(GetSailingShipCount(kVoyageKindPlayer));
  state.counters["orders"] = static_cast<double>(GetGoodsOrderCount());
  state.counters["ports"] = static_cast<double>(GetMyPortCount());
}
// A fixed count of seconds so that the run stays inside the voyages: deliveries at the ports
// of call happen during it, arrivals do not.
BENCHMARK(BM_GameTick)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_CargoSortList(benchmark::State& state) {
  BuildCompany();
  const int port = 50;
  while (GetGoodsOrderCount(port) < 40) AddGoodsOrderList(100 + GetGoodsOrderCount(port) % 8, port, Step(port, 1 + GetGoodsOrderCount(port) % 5), 0, 1);
  rm.myShipID = _myShipList.front().uid;
  const int sortType = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SetGoodsOrderSortList(sortType, port, true);
    benchmark::DoNotOptimize(__goodsOrderSortList.data());
  }
  state.counters["rows"] = static_cast<double>(__goodsOrderSortList.size());
}
// 1: by sea miles (a distance lookup per order), 3: by fee.
BENCHMARK(BM_CargoSortList)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
