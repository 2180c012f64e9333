/*
 * Holds the goods catalogue and the list of goods orders, works out transport fees and builds the
 * cargo screen's sorted view. LoadGoodsData has to run before orders are made from a goodsId,
 * since ids not in __goodsDB are turned down. A loaded order stays in __goodsOrderList, marked by
 * shipUid, and the view rule hides it unless that ship is rm.myShipID. __goodsOrderSortList holds
 * copies, so a changed order shows there only after a rebuild. Pointers from the queries point
 * into these vectors and can dangle after an add or erase.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "economy/play_record.h"
#include "fleet/cargo.h"
#include "fleet/fleet_math.h"
#include "fleet/goods.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/port_db.h"

const char* const __strGoodsType[kGoodsTypeCount] = {"PEOPLE", "CONTAINER", "GRAIN", "OIL", "LNG", "METAL"};
std::vector<_GOODSDATA> __goodsDB;
std::vector<_GOODSORDER> __goodsOrderList;
std::vector<_GOODSORDER> __goodsOrderSortList;

namespace {

constexpr int kUniqIdDraws = 1000;

template <size_t N>
void CopyCell(char (&dest)[N], int line, int col) {
  // snprintf cuts text that is too long and still ends it with a zero, so an oversized cell cannot
  // run past the array.
  std::snprintf(dest, N, "%s", M_GetTableStr(line, col));
}

bool InCatalogue(int portId) {
  const _PORTDB* p = GetPortData(portId);
  // A record counts only when it carries the very id asked for.
  return p && portId > 0 && p->id == portId;
}

// The catalogue's copy of the goods fields an order keeps.
void RefreshFromCatalogue(_GOODSORDER& o) {
  // Goods no longer in the catalogue keep the values stored in the order.
  if (const _GOODSDATA* g = GetGoodsData(o.goodsId)) {
    o.goodsType = g->type;
    o.basePrice = g->basePrice;
    o.star = g->star;
  }
}

}  // namespace

// ---- catalogue ----

int GetGoodsType(const char* text) {
  if (!text) return 0;
  for (int i = 0; i < kGoodsTypeCount; ++i) {
    if (!std::strcmp(text, __strGoodsType[i])) return i;
  }
  return 0;
}

// Codes outside the table are pulled to its ends: -1 gives "PEOPLE" and 9 gives "METAL".
const char* GetGoodsType(int code) { return __strGoodsType[std::clamp(code, 0, kGoodsTypeCount - 1)]; }

int LoadGoodsData() {
  __goodsDB.clear();
  if (!M_LoadTableFile("db_goods")) return 0;
  for (int line = 1; line < M_GetTableCol(); ++line) {
    _GOODSDATA g;
    g.id = M_GetTableInt(line, 0);
    // Rows without a positive id are skipped, so they never enter the catalogue.
    if (g.id <= 0) continue;
    CopyCell(g.name, line, 1);
    CopyCell(g.typeName, line, 2);
    g.type = GetGoodsType(g.typeName);
    g.column3 = M_GetTableInt(line, 3);
    g.chance = M_GetTableInt(line, 4);
    g.basePrice = M_GetTableInt(line, 5);
    g.star = M_GetTableInt(line, 6);
    __goodsDB.push_back(g);
  }
  return 1;
}

_GOODSDATA* GetGoodsData(int id) {
  for (auto& g : __goodsDB) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

_GOODSORDER MakeEmptyGoodsOrder() {
  _GOODSORDER o;
  // memset also clears the padding bytes, which matters because the files hold the record as it
  // lies in memory.
  std::memset(&o, 0, sizeof o);
  return o;
}

// ---- queries ----

bool IsGoodsOrderInView(const _GOODSORDER& o) { return o.shipUid == 0 || o.shipUid == rm.myShipID; }

int GetGoodsOrderCount() { return static_cast<int>(__goodsOrderList.size()); }

int GetGoodsOrderCount(int port) { return GetGoodsOrderCount(port, -1); }

int GetGoodsOrderCount(int port, int type) {
  int n = 0;
  for (const auto& o : __goodsOrderList) {
    // An order already at its destination is not counted, and a negative type counts all types.
    if (o.portId == port && o.finishPortId != port && IsGoodsOrderInView(o) && (type < 0 || o.goodsType == type)) ++n;
  }
  return n;
}

_GOODSORDER* GetGoodsOrderByIndex(int port, int n) {
  if (n < 0) return nullptr;
  for (auto& o : __goodsOrderList) {
    // The order of the tests matters: n goes down only for orders that passed the port and view
    // tests, so n = 0 is the first visible order of the port.
    if (o.portId == port && IsGoodsOrderInView(o) && n-- == 0) return &o;
  }
  return nullptr;
}

_GOODSORDER* GetGoodsOrder(int uniqId) {
  for (auto& o : __goodsOrderList) {
    if (o.uniqId == uniqId) return &o;
  }
  return nullptr;
}

int GetGoodsOrderSortCount(int type) {
  return static_cast<int>(std::count_if(__goodsOrderSortList.begin(), __goodsOrderSortList.end(), [&](const auto& o) {
    return IsGoodsOrderInView(o) && o.goodsType == type;
  }));
}

_GOODSORDER* GetGoodsOrderSortByIndex(int n, int type) {
  if (n < 0) return nullptr;
  for (auto& o : __goodsOrderSortList) {
    // Type -1 stands for any type here; as above, n goes down on matching entries only.
    if (IsGoodsOrderInView(o) && (type == -1 || o.goodsType == type) && n-- == 0) return &o;
  }
  return nullptr;
}

// ---- changes ----

void InitGoodsOrderList() {
  __goodsOrderList.clear();
  __goodsOrderSortList.clear();
}

int MakeGoodsOrderUniqID() {
  for (int draw = 0; draw < kUniqIdDraws; ++draw) {
    const int id = M_Rand(0, kGoodsOrderIdEnd);
    // Only orders already in the list are checked, so add an order before drawing the next id, or
    // two could get the same one.
    if (!GetGoodsOrder(id)) return id;
  }
  // Ten million ids and a list of a few thousand orders: only a damaged list gets here.
  for (int id = 0; id < kGoodsOrderIdEnd; ++id) {
    if (!GetGoodsOrder(id)) return id;
  }
  return 0;
}

int AddGoodsOrderList(int goodsId, int port, int finishPort, int transCost, int quantity) {
  const _GOODSDATA* g = GetGoodsData(goodsId);
  if (!g) return 0;
  _GOODSORDER o = MakeEmptyGoodsOrder();
  o.goodsId = goodsId;
  o.goodsType = g->type;
  o.basePrice = g->basePrice;
  o.star = g->star;
  o.uniqId = MakeGoodsOrderUniqID();
  o.portId = port;
  o.finishPortId = finishPort;
  o.transCost = transCost;
  o.quantity = quantity <= 0 ? 1 : quantity;
  // A transCost of 0 asks for the fee to be worked out, which needs the ports and base price set
  // above.
  if (transCost == 0) GetGoodsOrderTransCost(&o);
  __goodsOrderList.push_back(o);
  return 1;
}

int AddGoodsOrderList(const _GOODSORDER* from, int port, int quantity) {
  if (!from) return 0;
  // The copy keeps the source's uniqId, shipUid and destination; the fee is worked out again below
  // because the starting port has changed.
  _GOODSORDER o = *from;
  o.portId = port;
  o.quantity = quantity <= 0 ? 1 : quantity;
  if (const _GOODSDATA* g = GetGoodsData(o.goodsId)) {
    o.basePrice = g->basePrice;
    o.star = g->star;
  }
  GetGoodsOrderTransCost(&o);
  __goodsOrderList.push_back(o);
  return 1;
}

void RemoveGoodsOrder(int port, int uniqId) {
  auto it = std::find_if(__goodsOrderList.begin(), __goodsOrderList.end(),
                         [&](const auto& o) { return o.portId == port && o.uniqId == uniqId; });
  if (it != __goodsOrderList.end()) __goodsOrderList.erase(it);
}

void RemoveGoodsOrderByIndex(int port, int n) {
  if (n < 0) return;
  for (auto it = __goodsOrderList.begin(); it != __goodsOrderList.end(); ++it) {
    if (it->portId == port && n-- == 0) {
      __goodsOrderList.erase(it);
      return;
    }
  }
}

void RemoveGoodsOrderInPort(int port) {
  // Orders that IsMyGoods finds stay, so emptying a port does not take away cargo already loaded
  // there.
  std::erase_if(__goodsOrderList, [&](const auto& o) { return o.portId == port && !IsMyGoods(o.uniqId); });
}

void RemoveGoodsOrderInFinishPort(int port) {
  std::erase_if(__goodsOrderList, [&](const auto& o) { return o.finishPortId == port && !IsMyGoods(o.uniqId); });
}

void RemoveGoodsOrderListInShip(int shipUid) {
  if (shipUid == 0) return;  // 0 marks the orders no ship has taken
  std::erase_if(__goodsOrderList, [&](const auto& o) { return o.shipUid == shipUid; });
}

void ResethMyPortGoodsOrder(_MYPORT* p) {
  if (!p) return;
  RemoveGoodsOrderInPort(p->id);
  AddMyPortGoodsOrderAll(p);
}

void ResetMyPortGoodsOrderAll() {
  // Walks a copy of the port list, so the loop stays valid even if a refill changes __myPortList.
  // The ports themselves must stay alive throughout.
  const std::vector<_MYPORT*> ports = __myPortList;
  for (_MYPORT* p : ports) ResethMyPortGoodsOrder(p);
}

void ResetGoodsOrderList() {
  // Clears just the marks on the orders; the cargo records in __myGoodsList are not touched here.
  for (auto& o : __goodsOrderList) o.shipUid = 0;
}

void RemoveGoodsOrderList() {
  M_DeleteFile(kGoodsOrderFile);
  M_DeleteFile(kOldGoodsOrderFile);
  InitGoodsOrderList();
}

// ---- transport fee ----

int GoodsOrderTransCostFor(int basePrice, float miles, bool bothCatalogued, int originSize, int destSize,
                           float managerSkill) {
  double fee = basePrice;
  // Each stage cuts to whole gold before the next builds on it, so changing the order can change
  // the result. Base 100 over 1000 miles gives 350; origin size 2 adds 10 percent for 385;
  // destination size 3 adds 15 percent for 442.75, cut to 442; a skill of 10 gives 486.2, so the
  // fee is 486.
  if (miles > 0.0f) fee = static_cast<double>(basePrice) + TruncD(static_cast<double>(miles) * 0.25);
  if (bothCatalogued) {
    fee = TruncD(fee + fee * 5.0 * originSize / 100.0);
    fee = TruncD(fee + fee * 5.0 * destSize / 100.0);
  }
  if (managerSkill > 0.0f) fee = TruncD(fee + fee * managerSkill / 100.0);
  return TruncD(fee);
}

int GetGoodsOrderTransCost(_GOODSORDER* o) {
  if (!o) return 0;
  // Sizes count only when both ports are catalogued, which also makes the two GetPortData results
  // below non-null.
  const bool catalogued = InCatalogue(o->portId) && InCatalogue(o->finishPortId);
  const int originSize = catalogued ? GetPortData(o->portId)->size : 0;
  const int destSize = catalogued ? GetPortData(o->finishPortId)->size : 0;
  clEmployeeManager* staff = clEmployeeManager::share();
  // The manager is the employee working at the port where the order waits, not at its destination.
  const float skill = staff->getSkillTotalArg(staff->getByWork(kWorkPort, o->portId), "주문 단가");
  o->transCost = GoodsOrderTransCostFor(o->basePrice, GetPortDistMile(o->portId, o->finishPortId), catalogued,
                                        originSize, destSize, skill);
  return o->transCost;
}

// ---- sorted view ----

namespace {

struct SortEntry {
  _GOODSORDER order;
  float miles;
  bool loaded;
};

}  // namespace

void SetGoodsOrderSortList(int sortType, int port, bool rebuild) {
  rm.portLoadSortType = sortType;
  // Without a rebuild, the copies already in the view are just sorted again, with the fees and
  // load marks they had when copied.
  if (port > 0 && rebuild) {
    __goodsOrderSortList.clear();
    for (auto& o : __goodsOrderList) {
      if (o.portId != port) continue;
      // Cargo moved to its own destination has nowhere left to go.
      if (o.finishPortId == port) UnloadMyGoodsFromShip(o.uniqId);
      else o.canLoad = static_cast<int8_t>(CanMyGoodsLoad2(&o));
    }
    // A second pass, so the copies are taken after all unloading and canLoad marks are done. The
    // refreshed fields and fees are written to the real orders first, then copied.
    for (auto& o : __goodsOrderList) {
      if (o.portId != port || o.finishPortId == port) continue;
      RefreshFromCatalogue(o);
      // Star goods pay in stars, so their gold fee is held at 0.
      if (o.star != 0) o.transCost = 0;
      else GetGoodsOrderTransCost(&o);
      __goodsOrderSortList.push_back(o);
    }
  }

  // Keys once per entry; std::stable_sort gives the order of a bubble sort that swaps only
  // pairs strictly out of order.
  std::vector<SortEntry> entries;
  entries.reserve(__goodsOrderSortList.size());
  for (const auto& o : __goodsOrderSortList) {
    // Distances are looked up only for the two sorts that compare them.
    const bool needMiles = sortType == 1 || sortType == 8;
    entries.push_back({o, needMiles ? GetPortDistMile(port, o.finishPortId) : 0.0f,
                       o.shipUid != 0 && o.shipUid == rm.myShipID});
  }
  auto sortBy = [&](auto before) { std::stable_sort(entries.begin(), entries.end(), before); };
  switch (sortType) {
    case 1: sortBy([](const SortEntry& a, const SortEntry& b) { return a.miles < b.miles; }); break;
    case 8: sortBy([](const SortEntry& a, const SortEntry& b) { return a.miles > b.miles; }); break;
    case 2: sortBy([](const SortEntry& a, const SortEntry& b) { return a.order.goodsId > b.order.goodsId; }); break;
    case 6: sortBy([](const SortEntry& a, const SortEntry& b) { return a.order.goodsId < b.order.goodsId; }); break;
    case 3: sortBy([](const SortEntry& a, const SortEntry& b) { return a.order.transCost > b.order.transCost; }); break;
    case 7: sortBy([](const SortEntry& a, const SortEntry& b) { return a.order.transCost < b.order.transCost; }); break;
    // Puts the current ship's cargo first. Two loaded or two unloaded entries compare as equal, so
    // the stable sort leaves them in their earlier order.
    case 4: sortBy([](const SortEntry& a, const SortEntry& b) { return a.loaded && !b.loaded; }); break;
    case 9: sortBy([](const SortEntry& a, const SortEntry& b) { return !a.loaded && b.loaded; }); break;
    default: return;  // 0, 5 and unknown types keep list order
  }
  // entries was built from this same list, so the sizes match and each slot is overwritten in
  // sorted order.
  for (size_t i = 0; i < entries.size(); ++i) __goodsOrderSortList[i] = entries[i].order;
}
