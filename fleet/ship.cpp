/*
 * Holds the ship catalogue and the player's fleet, both as vectors of _SHIPDATA. LoadShipData
 * fills the catalogue from the db_ship table, and AddMyShip copies an entry into the fleet with a
 * uid and a port, so the catalogue must be loaded first. Lookups return pointers into these
 * vectors, which adding, removing or reloading ships can invalidate. The current ship is known by
 * its uid in rm.myShipID, which AddMyShip and the previous/next steps change.
 */
#include "fleet/ship.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "economy/play_record.h"
#include "fleet/fleet_math.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "world/my_port.h"

std::vector<_SHIPDATA> _shipDB;
std::vector<_SHIPDATA> _myShipList;
// Holds copies of ships, so a change made in _myShipList does not show up here.
std::vector<_SHIPDATA> _mySortShipList;
int32_t __sortShipType = 0;
_SHIPDATA __upgradeShipData;

namespace {

constexpr int kUidDraws = 1000;

// Text longer than N - 1 bytes is cut and still terminated. The "%s" keeps percent signs in the
// table text from being read as formats.
template <size_t N>
void CopyCell(char (&dest)[N], int line, int col) {
  std::snprintf(dest, N, "%s", M_GetTableStr(line, col));
}

bool BeginsBlank(const char* text) { return !*text || *text == ' ' || *text == '\t'; }

// Takes 80% of the cell as a whole number: 33 gives 26.
int ScaledColumn(int line, int col) { return TruncD(static_cast<double>(M_GetTableInt(line, col)) * 0.8); }

// The five categories the level-up offers draw from; metal ships are never offered.
bool IsOfferCategory(const char* word) {
  return !std::strcmp(word, "Container") || !std::strcmp(word, "People") || !std::strcmp(word, "Grain") ||
         !std::strcmp(word, "Oil") || !std::strcmp(word, "LNG");
}

}  // namespace

_SHIPDATA MakeEmptyShip() {
  // Clears every byte, padding included, which works only while _SHIPDATA stays a trivial type.
  _SHIPDATA s;
  std::memset(&s, 0, sizeof s);
  return s;
}

// ---- catalogue ----

int LoadShipData() {
  // Cleared before the table is opened, so a failed load leaves an empty catalogue.
  _shipDB.clear();
  if (!M_LoadTableFile("db_ship")) return 0;
  for (int line = 1; line < M_GetTableCol(); ++line) {
    _SHIPDATA s = MakeEmptyShip();
    s.shipId = M_GetTableInt(line, 0);
    s.level = M_GetTableInt(line, 1);
    CopyCell(s.name, line, 2);
    CopyCell(s.image, line, 3);
    CopyCell(s.category, line, 4);
    if (s.shipId <= 0 || BeginsBlank(s.name) || BeginsBlank(s.image) || !*s.category) continue;
    for (int i = 0; i < 4; ++i) s.catalogue5[i] = M_GetTableInt(line, 5 + i);
    s.costStar = M_GetTableInt(line, 9);
    s.costCoin = M_GetTableInt(line, 10);
    for (int i = 0; i < 3; ++i) s.catalogue11[i] = std::max(1, M_GetTableInt(line, 11 + i));
    s.catalogue14 = M_GetTableInt(line, 14);
    s.salePrice = M_GetTableInt(line, 15);
    s.sizeLevel = M_GetTableInt(line, 16);
    int64_t total = 0;
    for (int t = 0; t < kShipCapacityTypes; ++t) {
      s.capacity[t] = M_GetTableInt(line, 17 + t);
      total += s.capacity[t];
    }
    // Summed in 64 bits and then clamped, so large capacities cannot overflow the int.
    s.totalCapacity = ClampI64(total);
    s.speed = FiniteOrZero(M_GetTableFloat(line, 24) * 0.7f);
    s.normalSpeed = FiniteOrZero(M_GetTableFloat(line, 25));
    s.distance = ScaledColumn(line, 26);
    s.range = ScaledColumn(line, 27);
    s.catalogue28 = M_GetTableInt(line, 28);
    s.luck = M_GetTableInt(line, 29);
    CopyCell(s.description, line, 30);
    CopyCell(s.catalogue31, line, 31);
    s.imageWidth = M_GetTableInt(line, 36);
    s.durabilityBase = M_GetTableInt(line, 37);
    for (int i = 0; i < 3; ++i) s.catalogue38[i] = M_GetTableInt(line, 38 + i);
    s.wearDistance = FiniteOrZero(M_GetTableFloat(line, 41));
    s.catalogue42 = M_GetTableInt(line, 42);
    // A ship bought later is a copy of this entry, so it starts at its full base durability.
    s.durability = static_cast<float>(s.durabilityBase);
    _shipDB.push_back(s);
  }
  return 1;
}

_SHIPDATA* GetShipData(int id) {
  for (auto& s : _shipDB) {
    if (s.shipId == id) return &s;
  }
  return nullptr;
}

_SHIPDATA* GetShipDataByIndex(int i) {
  return i >= 0 && i < GetShipDataCount() ? &_shipDB[static_cast<size_t>(i)] : nullptr;
}

int GetShipDataCount() { return static_cast<int>(_shipDB.size()); }

int GetShipDataCountInCategory(const char* word) {
  if (!word) return 0;
  return static_cast<int>(
      std::count_if(_shipDB.begin(), _shipDB.end(), [&](const _SHIPDATA& s) { return !std::strcmp(s.category, word); }));
}

// The n-- runs only for ships that match the category, so n counts matches and not catalogue
// positions: n = 2 returns the third match.
_SHIPDATA* GetShipDataInCategoryByIndex(const char* word, int n) {
  if (!word || n < 0) return nullptr;
  for (auto& s : _shipDB) {
    if (!std::strcmp(s.category, word) && n-- == 0) return &s;
  }
  return nullptr;
}

// As in the category lookup, n drops only after both level and category match, so the order of the
// conditions matters.
_SHIPDATA* GetShipDataByLevel(int level, int n) {
  if (n < 0) return nullptr;
  for (auto& s : _shipDB) {
    if (s.level == level && IsOfferCategory(s.category) && n-- == 0) return &s;
  }
  return nullptr;
}

int GetShipDataCostStar(int id) {
  const _SHIPDATA* s = GetShipData(id);
  return s ? s->costStar : 0;
}

// When ShipBuyPriceFor reports a price in stars, its result is not used and the plain catalogue
// coin cost is returned.
int GetShipDataCostCoin(int id) {
  const _SHIPDATA* s = GetShipData(id);
  if (!s) return 0;
  bool stars = false;
  const int price = ShipBuyPriceFor(s->costCoin, s->costStar, clEmployeeManager::share()->getSkillTotalArg("배 가격"),
                                    0.0f, &stars);
  return stars ? s->costCoin : price;
}

// "People", a null pointer and an unknown word all give 0, which is why the search can start at 1.
// Callers cannot tell these cases apart.
int GetShipCategoryID(const char* word) {
  if (!word) return 0;
  static const char* const kWords[] = {"People", "Container", "Grain", "Oil", "LNG", "Metal"};
  for (int i = 1; i < kShipCapacityTypes; ++i) {
    if (!std::strcmp(word, kWords[i])) return i;
  }
  return 0;
}

int GetShipCategoryID(const _SHIPDATA* ship) { return ship ? GetShipCategoryID(ship->category) : 0; }

// ---- fleet ----

void InitMyShip() {
  _myShipList.clear();
  _mySortShipList.clear();
  __sortShipType = 0;
}

int GetMyShipCount() { return static_cast<int>(_myShipList.size()); }

int GetMyShipCount(int shipId) {
  return static_cast<int>(std::count_if(_myShipList.begin(), _myShipList.end(),
                                        [&](const _SHIPDATA& s) { return s.shipId == shipId; }));
}

int GetMyShipCountByCategory(int categoryId) {
  return static_cast<int>(std::count_if(_myShipList.begin(), _myShipList.end(),
                                        [&](const _SHIPDATA& s) { return GetShipCategoryID(&s) == categoryId; }));
}

// Counts different models, not ships: fleet ids 601, 601 and 100 in one category give 2.
int GetMyShipUniqCountByCategory(const char* word) {
  if (!word) return 0;
  std::set<int> models;
  for (const auto& s : _myShipList) {
    if (!std::strcmp(s.category, word)) models.insert(s.shipId);
  }
  return static_cast<int>(models.size());
}

int GetMyShipCountInPort(int port) {
  return static_cast<int>(
      std::count_if(_myShipList.begin(), _myShipList.end(), [&](const _SHIPDATA& s) { return s.portId == port; }));
}

_SHIPDATA* GetMyShip(int uid) {
  // Catalogue entries carry uid 0, so 0 stands for no ship.
  if (uid == 0) return nullptr;
  for (auto& s : _myShipList) {
    if (s.uid == uid) return &s;
  }
  return nullptr;
}

_SHIPDATA* GetMyShipByIndex(int i) {
  return i >= 0 && i < GetMyShipCount() ? &_myShipList[static_cast<size_t>(i)] : nullptr;
}

_SHIPDATA* GetMyShipInPort(int port) {
  for (auto& s : _myShipList) {
    if (s.portId == port) return &s;
  }
  return nullptr;
}

_SHIPDATA* GetCurrentMyShip() { return GetMyShip(rm.myShipID); }

namespace {

// Adding n before the remainder keeps the index from going negative: from index 0 of 3, step -1
// gives (0 - 1 + 3) % 3 = 2. If the current uid is not in the fleet, the first ship is returned
// and rm.myShipID stays as it was.
_SHIPDATA* StepMyShip(int step) {
  if (_myShipList.empty()) return nullptr;
  const int n = GetMyShipCount();
  for (int i = 0; i < n; ++i) {
    if (_myShipList[static_cast<size_t>(i)].uid == rm.myShipID && rm.myShipID != 0) {
      _SHIPDATA* next = &_myShipList[static_cast<size_t>((i + step + n) % n)];
      rm.myShipID = next->uid;
      return next;
    }
  }
  return &_myShipList.front();
}

}  // namespace

_SHIPDATA* GetMyShipPrev() { return StepMyShip(-1); }

_SHIPDATA* GetMyShipNext() { return StepMyShip(1); }

_SHIPDATA* AddMyShip(int shipId, int port) {
  const _SHIPDATA* model = GetShipData(shipId);
  if (!model) return nullptr;
  int uid = 0;
  for (int draw = 0; draw < kUidDraws && uid == 0; ++draw) {
    const int candidate = M_Rand(1, kShipUidEnd);
    if (!GetMyShip(candidate)) uid = candidate;
  }
  // Runs only when all random draws hit taken uids, and finds a free one if any is left.
  for (int candidate = 1; uid == 0 && candidate < kShipUidEnd; ++candidate) {
    if (!GetMyShip(candidate)) uid = candidate;
  }
  if (uid == 0) return nullptr;  // every uid is taken
  _SHIPDATA s = *model;
  s.uid = uid;
  // A port the player does not own is replaced by the player's first port.
  s.portId = IsMyPort(port) && port > 0 ? port : GetMyPortFirst();
  _myShipList.push_back(s);
  rm.myShipID = uid;
  return &_myShipList.back();
}

void RemoveMyShip(int uid) {
  std::erase_if(_myShipList, [&](const _SHIPDATA& s) { return s.uid == uid; });
  std::erase_if(_mySortShipList, [&](const _SHIPDATA& s) { return s.uid == uid; });
}

// Not a pure query: a ship with neither port nor voyage is moved to the first owned port. The port
// is tested first, so start or finish ports left set on a docked ship do not make it count as
// sailing.
int GetMyShipState(_SHIPDATA* ship) {
  if (!ship) return 0;
  if (ship->portId != 0) {
    // Without the test for 0, a docked ship with no voyage would match 0 against 0 and count as
    // arrived.
    if (ship->arrivalPortId != 0 && ship->arrivalPortId == ship->finishPortId) return kShipArrived;
    if (IsUpgradeShip(ship)) return kShipUpgrading;
    return kShipInPort;
  }
  if (ship->startPortId != 0 || ship->finishPortId != 0) return kShipSailing;
  // Neither in a port nor on a voyage: it belongs in the first port the player owns.
  ship->portId = GetMyPortFirst();
  return kShipInPort;
}

float GetMyShipCrewSkill(const _SHIPDATA* ship, int workType, const char* key) {
  if (!ship || ship->uid == 0) return 0.0f;
  return clEmployeeManager::share()->getSkillCategoryTotalArg(workType, ship->uid, key);
}

float GetMyShipDistanceMile(const _SHIPDATA* ship) {
  if (!ship) return 0.0f;
  float r = static_cast<float>(ship->range);
  // Each crew role's bonus builds on the one before: a range of 100 with two roles at 10% gives
  // 121.
  for (int w = kWorkCaptain; w <= kWorkEngineer; ++w) r = r + r * GetMyShipCrewSkill(ship, w, "항해 거리") / 100.0f;
  return r;
}

// The order matters: the ship added last becomes the current one. A model that is not in the
// catalogue is left out without notice.
void AddStarterShips() {
  AddMyShip(601, rm.portRank);
  AddMyShip(100, rm.portRank);
}
