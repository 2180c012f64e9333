#include <algorithm>

#include "fleet/fleet_math.h"
#include "fleet/goods.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"

namespace {

constexpr int kTypeDraws = 100;
// Rounds of (destination, goods) draws before generation gives up. The shipped catalogue
// holds every id of the ranges below and star goods are accepted often enough that a round
// almost never repeats more than a few times; a catalogue with holes in a range would
// otherwise loop for ever.
constexpr int kGoodsDraws = 100;

constexpr int kOil = 3;
constexpr int kLng = 4;

int SizeClass(const _PORTDB* p) { return p ? p->size : 0; }

int DrawType(int originSize, int destSize) {
  int t = M_Rand(0, 5);  // METAL (5) is never drawn
  if (originSize <= 1 || destSize <= 1) {
    if (t == kOil) t = 0;
    else if (t == kLng) t = 1;
  }
  return t;
}

// First id and count of the goods ids of a type.
void GoodsRange(int type, int* base, int* n) {
  switch (type) {
    case 1: *base = 200; *n = 10; break;
    case 2: *base = 300; *n = 12; break;
    case kLng: *base = 400; *n = 7; break;
    case kOil: *base = 500; *n = 10; break;
    default: *base = 100; *n = 8; break;  // passengers, and metal as well
  }
}

// A goods id of the type that the catalogue holds and that passes the star goods' chance;
// 0 when this round's draw failed.
int DrawGoods(int type) {
  int base = 0;
  int n = 0;
  GoodsRange(type, &base, &n);
  const int id = base + M_Rand(0, n);
  const _GOODSDATA* g = GetGoodsData(id);
  if (!g) return 0;
  if (g->star <= 0) return id;
  return M_Rand(0, 100) <= g->chance ? id : 0;
}

_PORTDB* Destination(int from, int finishPort) {
  if (finishPort > 0) {
    _PORTDB* p = GetPortData(finishPort);
    return p && p->id == finishPort ? p : nullptr;
  }
  return GetPortDataByRandDist(from);
}

// Shared by both generators: draws destination and goods until a pair is accepted.
int Generate(_MYPORT* myPort, int finishPort, int fixedType, int extraQuantity) {
  for (int round = 0; round < kGoodsDraws; ++round) {
    _PORTDB* dest = Destination(myPort->id, finishPort);
    if (!dest) return 0;
    const int type = fixedType >= 0 ? fixedType : GetMyPortGoodsOrderRand(myPort, dest);
    const int goodsId = DrawGoods(type);
    if (goodsId == 0) continue;
    const int s = SizeClass(myPort->db);
    const int quantity = M_Rand(0, s + extraQuantity) + 1;
    AddGoodsOrderList(goodsId, myPort->id, dest->id, 0, quantity);
    return 0;
  }
  return 0;
}

}  // namespace

void GoodsTypeLimitsFor(int maxOrders, const int32_t share[kGoodsTypeCount], int limit[kGoodsTypeCount]) {
  for (int t = 0; t < kGoodsTypeCount; ++t) {
    const int v = TruncD(static_cast<double>(maxOrders) * share[t] / 100.0);
    limit[t] = v <= 0 ? 0 : v;
  }
}

int GetMyPortGoodsOrderRand(_MYPORT* myPort, _PORTDB* destination) {
  if (!myPort) return 0;
  const int max = GetPortOrderMaxCount(myPort);
  int count[kGoodsTypeCount] = {};
  const int waiting = GetGoodsOrderCount(myPort->id);
  for (int i = 0; i < waiting; ++i) {
    _GOODSORDER* o = GetGoodsOrderByIndex(myPort->id, i);
    if (!o) break;
    if (const _GOODSDATA* g = GetGoodsData(o->goodsId)) o->goodsType = g->type;
    if (o->goodsType >= 0 && o->goodsType < kGoodsTypeCount) ++count[o->goodsType];
  }
  int limit[kGoodsTypeCount] = {};
  static const int32_t kNoShare[kGoodsTypeCount] = {};
  GoodsTypeLimitsFor(max, myPort->db ? myPort->db->orderShare : kNoShare, limit);
  const int originSize = SizeClass(myPort->db);
  const int destSize = SizeClass(destination);
  for (int draw = 0; draw < kTypeDraws; ++draw) {
    const int t = DrawType(originSize, destSize);
    if (count[t] < limit[t]) return t;
  }
  return DrawType(originSize, destSize);
}

int AddMyPortGoodsOrderRand(_MYPORT* myPort, int finishPort) {
  if (!myPort || !myPort->db) return -1;
  ClampPortOrderLevel(myPort);
  if (GetGoodsOrderCount(myPort->id) >= GetPortOrderMaxCount(myPort)) return 1;
  return Generate(myPort, finishPort, -1, 2);
}

int AddMyPortGoodsOrder(_MYPORT* myPort, int type, int finishPort) {
  if (!myPort || !myPort->db) return -1;
  ClampPortOrderLevel(myPort);
  return Generate(myPort, finishPort, std::clamp(type, 0, kGoodsTypeCount - 1), 1);
}

void AddMyPortGoodsOrderAll(_MYPORT* myPort) {
  if (!myPort) return;
  ClampPortOrderLevel(myPort);
  int n = GetPortOrderMaxCount(myPort);
  clEmployeeManager* staff = clEmployeeManager::share();
  if (const _EMPLOYEE* manager = staff->getByWork(kWorkPort, myPort->id)) {
    const int more = TruncD(n + n * static_cast<double>(staff->getSkillTotalArg(manager, "주문량")) / 100.0);
    n = std::max(n, more);
  }
  for (int i = 0; i < n; ++i) {
    // A full port stays full; a port without a catalogue entry or destination gets nothing.
    if (AddMyPortGoodsOrderRand(myPort, 0) != 0) break;
  }
}
