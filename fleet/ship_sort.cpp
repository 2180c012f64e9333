/*
 * Keeps _mySortShipList, a sorted snapshot of the fleet, and moves the current ship along it. The
 * entries are copies: a change in _myShipList shows up only after a rebuild, and a rebuild
 * invalidates pointers handed out earlier. Stepping therefore rebuilds first, finds rm.myShipID by
 * uid, and answers with the fleet's own record instead of the copy.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "economy/play_record.h"
#include "fleet/ship.h"
#include "foundation/local_text.h"
#include "world/port_db.h"

namespace {

// The port name and gold are worked out once per ship, so the comparisons need no lookups of their
// own.
struct Entry {
  _SHIPDATA ship;
  std::string portName;
  int gold;
};

// The port a ship is shown at: where it lies, or where it is bound while it sails.
std::string PortNameOf(const _SHIPDATA& s) {
  const _PORTDB* p = GetPortData(s.portId != 0 ? s.portId : s.finishPortId);
  return GetLocalString(p ? p->name : "");
}

// A ship in port with no result waiting has earned nothing yet.
int ShownGold(const _SHIPDATA& s) { return s.portId != 0 && s.arrivalPortId == 0 ? 0 : s.voyageGold; }

_SHIPDATA* Step(int step) {
  SetSortShipList(__sortShipType, true);
  if (_mySortShipList.empty()) return nullptr;
  const int n = GetSortShipListCount();
  for (int i = 0; i < n; ++i) {
    if (rm.myShipID != 0 && _mySortShipList[static_cast<size_t>(i)].uid == rm.myShipID) {
      // Adding n keeps the index from going negative, so the walk wraps at both ends: with 3
      // ships, stepping -1 from index 0 gives (0 - 1 + 3) % 3 = 2.
      const int uid = _mySortShipList[static_cast<size_t>((i + step + n) % n)].uid;
      rm.myShipID = uid;
      return GetMyShip(uid);
    }
  }
  // Reached when the current ship is unset or not in the view; rm.myShipID is not changed here.
  return GetMyShip(_mySortShipList.front().uid);
}

}  // namespace

void SetSortShipList(int sortType, bool rebuild) {
  if (sortType < 1) sortType = 1;
  __sortShipType = sortType;
  // Without a rebuild the existing copies are only reordered, with the stateCache of the last
  // rebuild.
  if (_mySortShipList.empty() || rebuild) {
    _mySortShipList.clear();
    for (auto& s : _myShipList) {
      _SHIPDATA copy = s;
      copy.stateCache = GetMyShipState(&s);
      _mySortShipList.push_back(copy);
    }
  }
  std::vector<Entry> entries;
  entries.reserve(_mySortShipList.size());
  for (const auto& s : _mySortShipList) entries.push_back({s, PortNameOf(s), ShownGold(s)});
  // std::stable_sort orders as a bubble sort that swaps only pairs strictly out of order.
  auto sortBy = [&](auto before) { std::stable_sort(entries.begin(), entries.end(), before); };
  using E = const Entry&;
  // The types form opposite pairs: 1 and 8, 2 and 6, 3 and 7, 4 and 9, 5 and 10. Gold of 0, 500
  // and 200 becomes 500, 200, 0 under type 3.
  switch (sortType) {
    case 1: sortBy([](E a, E b) { return a.portName < b.portName; }); break;
    case 8: sortBy([](E a, E b) { return a.portName > b.portName; }); break;
    case 2: sortBy([](E a, E b) { return a.ship.shipId < b.ship.shipId; }); break;
    case 6: sortBy([](E a, E b) { return a.ship.shipId > b.ship.shipId; }); break;
    case 3: sortBy([](E a, E b) { return a.gold > b.gold; }); break;
    case 7: sortBy([](E a, E b) { return a.gold < b.gold; }); break;
    case 4: sortBy([](E a, E b) { return a.ship.stateCache > b.ship.stateCache; }); break;
    case 9: sortBy([](E a, E b) { return a.ship.stateCache < b.ship.stateCache; }); break;
    // Compares the bytes of the stored name, which may be a text key, not the translated text.
    case 5: sortBy([](E a, E b) { return std::strcmp(a.ship.name, b.ship.name) < 0; }); break;
    case 10: sortBy([](E a, E b) { return std::strcmp(a.ship.name, b.ship.name) > 0; }); break;
    // An unknown type is still remembered in __sortShipType, but the order stays as it was.
    default: return;
  }
  for (size_t i = 0; i < entries.size(); ++i) _mySortShipList[i] = entries[i].ship;
}

int GetSortShipType() {
  if (__sortShipType < 1) SetSortShipList(1, true);
  return __sortShipType;
}

int GetSortShipListCount() { return static_cast<int>(_mySortShipList.size()); }

// A negative categoryId matches every ship. n counts matching ships only: with categories 2, 3, 2,
// asking for n = 1 in category 2 gives the third entry.
_SHIPDATA* GetSortShipListByIndex(int n, int categoryId) {
  if (n < 0) return nullptr;
  for (auto& s : _mySortShipList) {
    if ((categoryId < 0 || GetShipCategoryID(&s) == categoryId) && n-- == 0) return &s;
  }
  return nullptr;
}

_SHIPDATA* GetSortShipListPrev() { return Step(-1); }

_SHIPDATA* GetSortShipListNext() { return Step(1); }
