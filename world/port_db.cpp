/*
 * Loads the port, start port and distance tables into global storage and answers lookups, prices,
 * labels and random port draws from it. Ports lie in an array indexed by id, and a list of
 * pointers into that array gives the loaded ones in table order for drawing and counting.
 * LoadPortData also passes each port's map position on to the world ports. Distances in miles come
 * from the sail paths, not from the distance table, which only answers whether a pair is listed.
 * The random draws combine those distances with the ownership of ports.
 */
#include "world/port_db.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "world/my_port.h"
#include "world/sail_path.h"
#include "world/world_hooks.h"
#include "world/world_port.h"

_PORTDB __portDB[kPortSlots];
// Points into __portDB, whose slots do not move, so pointers stay valid while the list grows; a
// reload rewrites the slots behind them.
std::vector<_PORTDB*> __portDBList;
std::vector<__STARTPORT> __startPortList;
std::vector<_PORTDIST> __portDistList;

namespace {

constexpr int kRandDistDraws = 1200;

// The position in this array is the category index used by the column tables below and by the
// per-category fields of a port.
const char* const kCategoryKeys[kGoodsCategoryCount] = {"People", "Container", "Grain",
                                                         "Oil",    "LNG",       "METAL"};
// File columns of the per-category arrays, by category index (-1: no column).
constexpr int kOrderShareColumns[kGoodsCategoryCount] = {30, 27, 25, 28, 29, 26};
constexpr int kParamBColumns[kGoodsCategoryCount] = {37, 34, 32, 35, 36, 33};
constexpr int kParamCColumns[kGoodsCategoryCount] = {-1, 40, 38, 41, 42, 39};
constexpr int kOil = 3;
constexpr int kLng = 4;

template <size_t N>
void CopyCell(char (&dest)[N], int line, int col) {
  std::snprintf(dest, N, "%s", M_GetTableStr(line, col));
}

}  // namespace

void InitPortData() {
  std::memset(__portDB, 0, sizeof __portDB);
  __portDBList.clear();
}

void LoadPortData() {
  if (!M_LoadTableFile("db_port")) return;
  // Emptying waits until the table has loaded, so a failed load keeps the previous catalogue.
  InitPortData();
  for (int line = 1; line < M_GetTableCol(); ++line) {
    const int id = M_GetTableInt(line, 0);
    if (id == 0 || M_GetTableInt(line, 1) != 0) continue;
    if (!IsPortIdInRange(id)) continue;  // the table has 200 slots
    _PORTDB& p = __portDB[id];
    std::memset(&p, 0, sizeof p);
    p.id = id;
    CopyCell(p.name, line, 2);
    CopyCell(p.text3, line, 3);
    CopyCell(p.flag, line, 4);
    CopyCell(p.region, line, 5);
    CopyCell(p.text6, line, 6);
    CopyCell(p.text7, line, 7);
    p.longitude = M_GetTableInt(line, 8);
    p.latitude = M_GetTableInt(line, 9);
    p.figure = M_GetTableInt(line, 10);
    p.orderBase = M_GetTableInt(line, 11);
    p.num12 = M_GetTableInt(line, 12);
    p.num13 = M_GetTableInt(line, 13);
    p.orderTop = M_GetTableInt(line, 14);
    p.size = M_GetTableInt(line, 16);
    p.price = M_GetTableInt(line, 17);
    for (int i = 0; i < 4; ++i) p.adCost[i] = M_GetTableInt(line, 18 + i);
    p.orderUpgradeCost = M_GetTableInt(line, 22);
    p.num23 = M_GetTableInt(line, 23);
    p.num24 = M_GetTableInt(line, 24);
    for (int c = 0; c < kGoodsCategoryCount; ++c) {
      p.orderShare[c] = M_GetTableInt(line, kOrderShareColumns[c]);
      p.paramB[c] = M_GetTableInt(line, kParamBColumns[c]);
      p.paramC[c] = kParamCColumns[c] < 0 ? 0 : M_GetTableInt(line, kParamCColumns[c]);
    }
    CopyCell(p.text31, line, 31);
    CopyCell(p.desc, line, 43);
    p.num44 = M_GetTableInt(line, 44);

    // Longitude 180 lands in the middle of the map. The vertical axis is flipped: latitude 0 gives
    // kMapHeight and latitude 180 gives 0.
    const float x = static_cast<float>(p.longitude) / 360.0f * kMapWidth;
    const float y = kMapHeight - static_cast<float>(p.latitude) / 180.0f * kMapHeight;
    SetWorldPortData(id, MPoint{x, y});

    // The larger ports trade no oil or gas.
    if (p.size > 2) {
      // This has to follow the column loop, which would fill the values again. The shares of the
      // other categories are not scaled up to make good the loss.
      p.orderShare[kOil] = p.orderShare[kLng] = 0;
      p.paramB[kOil] = p.paramB[kLng] = 0;
      p.paramC[kOil] = p.paramC[kLng] = 0;
    }
    __portDBList.push_back(&p);
  }
}

// Null only means that the id is outside the array. An id inside it without a loaded port, 0
// included, gives a zeroed slot, so compare the slot's id to be sure.
_PORTDB* GetPortData(int id) { return id >= 0 && id < kPortSlots ? &__portDB[id] : nullptr; }

_PORTDB* GetPortDataByIndex(int i) {
  return i >= 0 && i < static_cast<int>(__portDBList.size()) ? __portDBList[i] : nullptr;
}

int GetPortDataCount() { return static_cast<int>(__portDBList.size()); }

// The result is the id of the first port with this name key, or 0 when none matches.
int GetPortDataRank(const char* name) {
  if (!name) return 0;
  for (const _PORTDB* p : __portDBList) {
    if (!std::strcmp(p->name, name)) return p->id;
  }
  return 0;
}

// Up to 5 owned ports the price is cut to 70 percent; from 6 on, every owned port adds a step that
// itself grows at 13 and 25 ports. For a base of 10000, 3 ports give 7000, 6 give 16000, 13 give
// 36000 and 25 give 110000. The sum is kept in 64 bits and clamped to the int range.
int PortPriceFor(int basePrice, int ownedPorts) {
  const int64_t p = basePrice;
  const int64_t n = ownedPorts;
  int64_t price;
  if (n > 24) price = p + 4000 * n;
  else if (n >= 13) price = p + 2000 * n;
  else if (n >= 6) price = p + 1000 * n;
  else price = static_cast<int64_t>(static_cast<double>(p) * 0.7);
  return static_cast<int>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
}

int GetPortPrice(int id) {
  const _PORTDB* p = GetPortData(id);
  return PortPriceFor(p ? p->price : 0, GetMyPortCount());
}

std::string GetPortSizeName(int size) {
  char text[256];
  // Classes count against the size: size 4 is class 1 and size 1 is class 4. A null port comes in
  // as size 0 and reads as class 5.
  std::snprintf(text, sizeof text, "%s %d", GetLocalString(size > 4 ? "Tier" : "Class"), 5 - size);
  return text;
}

std::string GetPortSizeName(const _PORTDB* port) { return GetPortSizeName(port ? port->size : 0); }

std::string GetSizeLevelName(int size) { return GetPortSizeName(size); }

std::string GetPortIconName(int size, bool big) {
  char text[64];
  std::snprintf(text, sizeof text, big ? "icon_port_class%d.png" : "icon_port_class%ds.png", 5 - size);
  return text;
}

std::string GetPortIconName(const _PORTDB* port, bool big) {
  return GetPortIconName(port ? port->size : 0, big);
}

MColor3B GetSizeLevelColor(int size) {
  switch (size) {
    case 1: return {113, 255, 62};
    case 2: return {80, 173, 255};
    case 3: return {255, 138, 0};
    case 4: return {255, 96, 108};
    default: return {255, 255, 255};
  }
}

const char* GetCategoryString(int category) {
  return category >= 0 && category < kGoodsCategoryCount ? kCategoryKeys[category] : "";
}

const char* GetCategoryLocalName(int category) { return GetLocalString(GetCategoryString(category)); }

void LoadStartPortData() {
  if (!M_LoadTableFile("db_startPort")) return;
  __startPortList.clear();
  for (int line = 1; line < M_GetTableCol(); ++line) {
    __STARTPORT row{};
    CopyCell(row.region, line, 0);
    row.portId = M_GetTableInt(line, 1);
    CopyCell(row.text2, line, 2);
    if (row.region[0]) __startPortList.push_back(row);
  }
}

int GetStartPortCount() { return static_cast<int>(__startPortList.size()); }

__STARTPORT* GetStartPortByIndex(int i) {
  return i >= 0 && i < GetStartPortCount() ? &__startPortList[i] : nullptr;
}

__STARTPORT* GetStartPortByIndex(const char* region, int n) {
  if (!region) return nullptr;
  for (auto& row : __startPortList) {
    // n is lowered only on rows of the region, so it counts matches; a negative n moves away from
    // 0 and finds nothing.
    if (!std::strcmp(row.region, region) && n-- == 0) return &row;
  }
  return nullptr;
}

void LoadPortDistData() {
  if (!M_LoadTableFile("db_portDist")) return;
  __portDistList.clear();
  const int lines = M_GetTableCol();
  const int lastField = M_GetTableRow();
  for (int line = 2; line < lines; ++line) {
    _PORTDIST row;
    row.from = M_GetTableInt(line, 1);
    if (row.from == 0) continue;
    for (int col = 2; col <= lastField; ++col) {
      const int to = M_GetTableInt(1, col);
      const int value = M_GetTableInt(line, col);
      if (to > 0 && value > 0) row.values.emplace(to, value);  // the first value stays
    }
    __portDistList.push_back(std::move(row));
  }
}

bool IsPortDistMile(int from, int to) {
  for (const auto& row : __portDistList) {
    // The first row for the starting port decides, and the table is read in one direction only: a
    // pair listed from the other end does not count.
    if (row.from == from) return row.values.count(to) != 0;
  }
  return false;
}

float GetPortDistMile(int from, int to) {
  if (from == to) return 0.0f;
  const float miles = GetSailPathTotalDistMile(from, to);
  // 0 stands for the same port as well as for no usable path, which is why the draw below rejects
  // it.
  return miles > 0.0f ? miles : 0.0f;
}

float GetPortDistKm(int from, int to) {
  return static_cast<float>(static_cast<double>(GetPortDistMile(from, to)) * kKmPerMile);
}

namespace {

// Draws from the whole catalogue until a port fits, so each fitting port is equally likely. The
// limited number of draws ends the search when none fits, but null can also mean bad luck.
_PORTDB* RandReachableOwnedPort(int from, float maxMiles) {
  const int count = GetPortDataCount();
  for (int draw = 0; draw < kRandDistDraws; ++draw) {
    _PORTDB* p = GetPortDataByIndex(M_Rand(0, count));
    if (!p) continue;
    // Miles are cut to whole numbers before both tests: 0.8 becomes 0 and is rejected as
    // unreachable, while 500.7 still passes a limit of 500.
    const int miles = static_cast<int>(GetPortDistMile(from, p->id));
    if (miles > 0 && IsMyPort(p->id) && static_cast<float>(miles) <= maxMiles) return p;
  }
  return nullptr;
}

}  // namespace

// The limit is close to the largest float, so only ownership and a path of at least one mile
// matter.
_PORTDB* GetPortDataByRandDist(int from) { return RandReachableOwnedPort(from, 3.0e38f); }

_PORTDB* GetPortDataByShipDist(int from, int shipType) {
  const auto& range = GetWorldHooks().shipTypeRangeMile;
  // Without a bound hook the range is 0, and since a port needs at least 1 mile to pass, the
  // result is null.
  return RandReachableOwnedPort(from, range ? range(shipType) : 0.0f);
}
