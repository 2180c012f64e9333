// UpdateMyPortSec for 199 owned ports after 30 days away (target: under 5 ms). The goods
// orders are a light stand-in store, so the figure is the owned-port clock's own cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "foundation/helpers.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/world_hooks.h"

namespace {

std::vector<PortOrderRef> g_orders[kPortSlots];
int g_nextId = 1;
bool g_neverFull = false;  // the worst case: no port ever fills, so every port runs ten rounds

void BindOrders() {
  auto& h = GetWorldHooks();
  h.addMyPortGoodsOrderAll = [](_MYPORT* p) {
    auto& list = g_orders[p->id];
    while (static_cast<int>(list.size()) < GetPortOrderMaxCount(p)) list.push_back({g_nextId++, true});
  };
  h.addMyPortGoodsOrderRand = [](_MYPORT* p, int) {
    auto& list = g_orders[p->id];
    if (!g_neverFull && static_cast<int>(list.size()) >= GetPortOrderMaxCount(p)) return 1;
    list.push_back({g_nextId++, (g_nextId % 5) != 0});
    return 0;
  };
  h.removeGoodsOrder = [](int port, int id) {
    std::erase_if(g_orders[port], [id](const PortOrderRef& o) { return o.orderId == id; });
  };
  h.portOrderCount = [](int port) { return static_cast<int>(g_orders[port].size()); };
  h.portOrderAt = [](int port, int i, PortOrderRef* out) {
    const auto& list = g_orders[port];
    if (i < 0 || i >= static_cast<int>(list.size())) return false;
    *out = list[i];
    return true;
  };
}

void BM_CatchUpThirtyDays(benchmark::State& state) {
  g_neverFull = state.range(0) != 0;
  for (auto& list : g_orders) list.clear();
  InitPlayData();
  InitPortData();
  InitMyPortList();
  for (int id = 1; id < kPortSlots; ++id) {
    _PORTDB& db = __portDB[id];
    db.id = id;
    db.size = 1 + id % 4;
    db.orderBase = 10 + id % 9;
    __portDBList.push_back(&db);
  }
  BindOrders();
  for (int id = 1; id < kPortSlots; ++id) {
    AddMyPort(id);
    GetMyPort(id)->orderLevel = id % 4;
  }
  rm.portRank = 1;
  const int32_t now = M_GetCurrentTimeSec();
  for (_MYPORT* p : __myPortList) UpdateMyPortSec(p);  // first fill
  int changed = 0;
  for (auto _ : state) {
    for (_MYPORT* p : __myPortList) {
      p->nextRefresh = now - 30 * 86400;
      if (g_neverFull) g_orders[p->id].resize(std::min<size_t>(g_orders[p->id].size(), 20));
    }
    for (_MYPORT* p : __myPortList) changed += UpdateMyPortSec(p);
  }
  benchmark::DoNotOptimize(changed);
  state.counters["ports"] = GetMyPortCount();
  ResetWorldHooks();
  InitMyPortList();
  InitPortData();
}
// 0: ports fill up as they refill (the usual case); 1: they never report full.
BENCHMARK(BM_CatchUpThirtyDays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
