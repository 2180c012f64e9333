/*
 * Turns a planned route into a timetable of arrival seconds and replays it against the clock.
 * SetSailingShipData fills a record through set(), which checks the route, works out the speed and
 * builds parallel lists with one entry per port of call, then appends it to the shared list.
 * updateSec() hands the ports that are due, in order, to finishList(), which delivers cargo and
 * books wear and experience. Shortening or finishing a voyage just edits its times and leaves
 * deliveries to the next updateSec().
 */
#include "fleet/voyage.h"

#include <algorithm>
#include <cassert>

#include "economy/data_record.h"
#include "economy/progression.h"
#include "fleet/cargo.h"
#include "fleet/fleet_math.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "staff/employee.h"
#include "world/port_db.h"
#include "world/sail_path.h"

std::vector<clSailingShipData*> __sailingShipList;
int32_t __nextEnemySec = 0;

namespace {

// The list holds a reference to every voyage, rivals' included; those go when the process
// ends, before the list itself (defined above in this file, so destroyed after this).
struct ReleaseVoyagesAtExit {
  ~ReleaseVoyagesAtExit() { InitSailingShipData(); }
} s_releaseVoyagesAtExit;

// A speed this low (a ship wrecked past its durability) already gives the time cap.
constexpr float kSlowestSpeed = 0.001f;

}  // namespace

// ---- the record ----

clSailingShipData* clSailingShipData::create() { return new clSailingShipData(); }

clSailingShipData* clSailingShipData::create(int kind, int shipKey, int startPort, int finishPort,
                                             std::vector<int32_t>& ports, int64_t startTime) {
  clSailingShipData* v = create();
  if (!v->set(kind, shipKey, startPort, finishPort, ports, startTime)) {
    v->release();
    return nullptr;
  }
  return v;
}

void clSailingShipData::retain() { ++refs_; }

// The destructor is private, so dropping the last reference here is what frees a voyage; a caller
// must not use its pointer after giving up its own reference.
void clSailingShipData::release() {
  assert(refs_ > 0);
  if (--refs_ == 0) delete this;
}

// Times run on from the previous total: 1000 miles at speed 10 take 1000 * 0.25 / 10 * 60 / 5.15,
// about 291 seconds, so a leg starting at 100 ends at 391. Once the cap is reached, later legs end
// at that same second.
int32_t VoyageLegSecondsFor(int32_t totalSoFar, float legMiles, float speed) {
  const double s = std::max(speed, kSlowestSpeed);
  const int32_t total = TruncD(totalSoFar + static_cast<double>(legMiles) * 0.25 / s * 60.0 / 5.15);
  return std::min(kVoyageMaxSeconds, total);
}

// Crew bonuses compound, then damage takes up to three quarters. Speed 10 with skills 10, 20 and 0
// gives 11, then 13.2; damage at half the durability takes 37.5 percent and leaves 8.25.
float VoyageSpeedFor(float speed, const float crewSkill[3], float damage, float durability) {
  float s = speed;
  for (int i = 0; i < 3; ++i) s = s + s * crewSkill[i] / 100.0f;
  if (damage > 0.0f && durability > 0.0f) s = s - s * std::min(damage / durability, 1.0f) * 0.75f;
  // A NaN would pass through std::max in VoyageLegSecondsFor, while 0 is raised there to the
  // slowest speed.
  return std::isfinite(s) ? s : 0.0f;
}

bool IsSailableVoyageRoute(int startPort, int finishPort, const std::vector<int32_t>& route) {
  if (startPort == 0 || finishPort == 0 || route.empty()) return false;
  // The ship sails leg by leg: each port of call, and the final port after the last of them,
  // must be reached by a sail path from the port before it.
  int previous = startPort;
  for (int32_t port : route) {
    if (port == 0 || port == previous || !GetSailPath(previous, port)) return false;
    previous = port;
  }
  return previous == finishPort || GetSailPath(previous, finishPort) != nullptr;
}

bool clSailingShipData::set(int kind_, int shipKey_, int startPort, int finishPort, std::vector<int32_t>& route,
                            int64_t startTime_) {
  if (kind_ < kVoyageKindPlayer || kind_ > kVoyageKindRival) return false;
  if (startPort == 0 || finishPort == 0 || route.empty()) return false;
  // Required even when the direct path below is accepted, since this leg's miles, km and length
  // seed the totals.
  const clSailPath* first = GetSailPath(startPort, route.front());
  // A voyage stored by an older game was checked only for the direct path start -> final port:
  // it still loads.
  if (!first || !(IsSailableVoyageRoute(startPort, finishPort, route) || GetSailPath(startPort, finishPort)))
    return false;
  if (GetSailingShipData(kind_, shipKey_, startPort, finishPort)) return false;

  float s = 0.0f;
  if (kind_ == kVoyageKindRival) {
    catalogueShip = GetShipData(shipKey_);
    if (!catalogueShip) return false;
    s = catalogueShip->speed;
  } else {
    const _SHIPDATA* ship = GetMyShip(shipKey_);
    if (!ship) return false;
    float crew[3];
    for (int w = 0; w < 3; ++w) crew[w] = GetMyShipCrewSkill(ship, kWorkCaptain + w, "항해 속도");
    s = VoyageSpeedFor(ship->speed, crew, ship->damage, ship->durability);
  }

  kind = kind_;
  shipKey = shipKey_;
  startPortId = startPort;
  currentPortId = startPort;
  finishPortId = finishPort;
  startTime = static_cast<int32_t>(startTime_);
  totalSeconds = 0;
  miles = first->miles;
  km = first->km;
  pathLength = first->total;
  // Changes the caller's list, so it comes after the last refusal. That list must not be this
  // voyage's own ports, which are emptied next.
  if (route.back() != finishPort) route.push_back(finishPort);
  ports.clear();
  arriveSeconds.clear();
  cumPathLength.clear();
  cumMiles.clear();
  reached.clear();
  for (size_t i = 0; i < route.size(); ++i) {
    float leg = first->miles;
    if (i > 0) {
      leg = GetPortDistMile(route[i], route[i - 1]);
      miles += leg;
      km += GetPortDistKm(route[i], route[i - 1]);
      pathLength += GetSailPathTotalDist(route[i - 1], route[i]);
    }
    totalSeconds = VoyageLegSecondsFor(totalSeconds, leg, s);
    arriveSeconds.push_back(totalSeconds);
    ports.push_back(route[i]);
    // Cutting the running total, not the single leg, keeps fractions from being lost: legs of 10.6
    // and 10.6 store 10 and 21, which finishList() reads back as 10 and 11.
    cumMiles.push_back(TruncD(miles));
    cumPathLength.push_back(TruncD(pathLength));
  }
  return true;
}

void clSailingShipData::updateSec() {
  const int64_t elapsed = static_cast<int64_t>(M_GetCurrentTimeSec()) - startTime;
  // Past the end, or a clock set back before the start: the voyage is over.
  if (elapsed > totalSeconds || elapsed < 0) {
    while (reached.size() < ports.size()) finishList(static_cast<int>(reached.size()));
    currentPortId = finishPortId;
  }
  // The size of reached is the index of the next port to finish, so a port is handled once however
  // often this runs, and a late call catches up on several ports in order.
  while (reached.size() < ports.size() && arriveSeconds[reached.size()] <= elapsed) {
    finishList(static_cast<int>(reached.size()));
  }
}

void clSailingShipData::finishList(int i) {
  if (i < 0 || i >= static_cast<int>(ports.size())) {
    currentPortId = finishPortId;
    return;
  }
  const int port = ports[static_cast<size_t>(i)];
  // Null for a rival or a ship no longer in the fleet: the port still counts as reached, but no
  // cargo, wear or experience follows.
  _SHIPDATA* ship = kind == kVoyageKindPlayer ? GetMyShip(shipKey) : nullptr;
  const bool delivered = ship && FinishMyGoodsLoad(ship, port) != 0;
  currentPortId = port;
  reached.push_back(port);
  const int32_t leg = i == 0 ? cumMiles[0] : ClampI64(static_cast<int64_t>(cumMiles[static_cast<size_t>(i)]) -
                                                       cumMiles[static_cast<size_t>(i - 1)]);
  if (ship) {
    ship->wear += static_cast<float>(leg);
    // At most one damage point is added per port of call, and the miles above the threshold carry
    // over: with wearDistance 100, wear of 80 plus a leg of 50 leaves 30.
    if (ship->wearDistance > 0.0f && ship->wear >= ship->wearDistance) {
      ship->wear -= ship->wearDistance;
      ship->damage += 1.0f;
      if (ship->durability > 0.0f) ship->damage = std::min(ship->damage, ship->durability);
    }
    clEmployeeManager* staff = clEmployeeManager::share();
    // The crew gains experience for a leg without a delivery too, unlike the player and the other
    // staff below.
    for (int w = kWorkCaptain; w <= kWorkEngineer; ++w) staff->addExp(leg, w, ship->uid);
  }
  if (delivered) {
    AddExp(leg);
    clEmployeeManager* staff = clEmployeeManager::share();
    staff->addExp(leg, kWorkSecretary, 0);
    staff->addExp(leg, kWorkPort, startPortId);
    AddDataRecord(0, 0, leg);
  }
}

// ---- the list ----

clSailingShipData* GetSailingShipData(int kind, int shipKey) {
  for (clSailingShipData* v : __sailingShipList) {
    if (v->kind == kind && v->shipKey == shipKey) return v;
  }
  return nullptr;
}

clSailingShipData* GetSailingShipData(int kind, int shipKey, int startPort, int finishPort) {
  for (clSailingShipData* v : __sailingShipList) {
    if (v->kind == kind && v->shipKey == shipKey && v->startPortId == startPort && v->finishPortId == finishPort)
      return v;
  }
  return nullptr;
}

clSailingShipData* SetSailingShipData(int kind, int shipKey, int startPort, int finishPort,
                                      std::vector<int32_t>& ports, int64_t startTime) {
  clSailingShipData* v = clSailingShipData::create(kind, shipKey, startPort, finishPort, ports, startTime);
  if (v) __sailingShipList.push_back(v);  // the list takes the creation reference
  return v;
}

int GetSailingShipCount(int kind) {
  return static_cast<int>(std::count_if(__sailingShipList.begin(), __sailingShipList.end(),
                                        [&](const clSailingShipData* v) { return v->kind == kind; }));
}

int GetSailingShipCountToFinishPort(int kind, int port) {
  return static_cast<int>(std::count_if(__sailingShipList.begin(), __sailingShipList.end(), [&](const auto* v) {
    return v->kind == kind && v->finishPortId == port;
  }));
}

clSailingShipData* GetSailingShipDataByIndex(int kind, int n) {
  if (n < 0) return nullptr;
  for (clSailingShipData* v : __sailingShipList) {
    if (v->kind == kind && n-- == 0) return v;
  }
  return nullptr;
}

bool IsSailingShipData(int startPort, int finishPort) {
  if (!(GetPortDistMile(startPort, finishPort) > 0.0f)) return false;
  return std::any_of(__sailingShipList.begin(), __sailingShipList.end(), [&](const clSailingShipData* v) {
    return v->startPortId == startPort && v->finishPortId == finishPort;
  });
}

void FinishSailingShipData(int kind, int shipKey) {
  clSailingShipData* v = GetSailingShipData(kind, shipKey);
  if (!v) return;
  const int64_t elapsed = static_cast<int64_t>(M_GetCurrentTimeSec()) - v->startTime;
  // Nothing is delivered here: with the arrivals moved to the present second, the next updateSec()
  // finishes the remaining ports.
  const int32_t now = static_cast<int32_t>(std::clamp<int64_t>(elapsed, 0, INT32_MAX));
  for (auto& s : v->arriveSeconds) s = now;
  // The arrival notice scheduled at departure would now come too late.
  if (kind == kVoyageKindPlayer) M_CancelLocalNoticification(shipKey);
}

namespace {

template <class Pred>
void RemoveIf(Pred pred) {
  for (auto it = __sailingShipList.begin(); it != __sailingShipList.end();) {
    if (pred(*it)) {
      clSailingShipData* v = *it;
      // The pointer leaves the list before its reference is dropped, so the list never holds a
      // freed voyage, and erase() answers the position to go on from.
      it = __sailingShipList.erase(it);
      v->release();
    } else {
      ++it;
    }
  }
}

}  // namespace

void RemoveSailingShipData(int kind) {
  RemoveIf([&](const clSailingShipData* v) { return v->kind == kind; });
}

void RemoveSailingShipData(int kind, int shipKey) {
  RemoveIf([&](const clSailingShipData* v) { return v->kind == kind && v->shipKey == shipKey; });
}

void InitSailingShipData() {
  RemoveIf([](const clSailingShipData*) { return true; });
  __nextEnemySec = 0;
}

int GetSailingShipRemainSec(const clSailingShipData* v) {
  if (!v) return 0;
  const int64_t left = static_cast<int64_t>(v->startTime) + v->totalSeconds - M_GetCurrentTimeSec();
  return ClampI64(std::max<int64_t>(left, 0));
}

int ShortenSailingShipData(int kind, int shipKey, int seconds) {
  clSailingShipData* v = GetSailingShipData(kind, shipKey);
  if (!v) return 0;
  // The arrival seconds stay as they are. With arrivals at 300 and 600, taking off 400 leaves a
  // total of 200, and updateSec() finishes both ports once more than 200 seconds have passed.
  if (seconds > 0) v->totalSeconds = std::max(0, v->totalSeconds - seconds);
  return GetSailingShipRemainSec(v);
}
