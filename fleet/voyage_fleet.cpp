/*
 * Moves all voyages on by one step, settles those that have arrived and now and then sends out a
 * rival ship. DepartMyShip puts player voyages into the same shared list and marks the ship as at
 * sea; UpdateSailingShipDatasSec later writes the port back into that ship and takes the voyage
 * off the list. Voyages are reference counted, with one reference held by the list and one by each
 * running update.
 */
#include <algorithm>
#include <string>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "economy/text_format.h"
#include "fleet/away_ledger.h"
#include "fleet/fleet_math.h"
#include "fleet/fleet_view.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "staff/employee.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

constexpr int kRivalPathMinPoints = 4;
constexpr int kRivalCheckLatest = 60;  // seconds until the next spawn check, at most

const char* PortName(int id) {
  const _PORTDB* p = GetPortData(id);
  return GetLocalString(p ? p->name : "");
}

// Each pick is tried once, so a check can end without a new rival. M_Rand leaves out its upper
// bound, which keeps an index below the count, but a count of 0 still gives index 0, hence the
// null tests.
void SpawnRival(int32_t now) {
  if (GetSailingShipCount(kVoyageKindRival) >= kRivalVoyageLimit) return;
  const _PORTDB* from = GetPortDataByIndex(M_Rand(0, GetPortDataCount()));
  if (!from) return;
  const clSailPath* path = GetSailPathByIndex(from->id, M_Rand(0, GetSailPathCount(from->id)));
  if (!path || path->pointCount() < kRivalPathMinPoints || path->to == from->id || !IsPortIdInRange(path->to)) return;
  if (IsSailingShipData(from->id, path->to)) return;
  const _SHIPDATA* model = GetShipDataByIndex(M_Rand(0, GetShipDataCount()));
  if (!model) return;
  std::vector<int32_t> route{path->to};
  // A rival's ship key is the model's shipId, while a player voyage uses the ship's own uid.
  SetSailingShipData(kVoyageKindRival, model->shipId, from->id, path->to, route, now);
}

void AnnounceArrival(const clSailingShipData& v, const _SHIPDATA& ship) {
  const auto& popup = GetFleetView().arrivalPopup;
  if (!popup) return;
  const std::string text =
      FormatText(GetLocalString("%s-%s 간 운송이 완료되었습니다."), {PortName(v.startPortId), PortName(v.finishPortId)});
  const std::string message = FormatText("[%s] %s", {ship.name, text});
  const _EMPLOYEE* captain = clEmployeeManager::share()->getByWork(kWorkCaptain, ship.uid);
  popup(captain ? captain->modelType : 0, message, ship.image, ship.uid);
}

}  // namespace

void UpdateSailingShipDatasSec() {
  const int32_t now = M_GetCurrentTimeSec();
  // A check further away than it is ever scheduled means the clock went back.
  if (__nextEnemySec < now || static_cast<int64_t>(__nextEnemySec) - now > kRivalCheckLatest) {
    __nextEnemySec = AddClamped(now, M_Rand(30, 60));
    SpawnRival(now);
  }

  // A snapshot holds a reference to each voyage, so nothing the updates reach (deliveries,
  // experience, saves) can pull a voyage out from under the walk.
  std::vector<clSailingShipData*> voyages = __sailingShipList;
  for (clSailingShipData* v : voyages) v->retain();
  std::vector<clSailingShipData*> arrived;
  bool playerArrived = false;
  for (clSailingShipData* v : voyages) {
    AwayLedgerBeforeVoyage(*v);
    v->updateSec();
    AwayLedgerAfterVoyage(*v);
    if (v->currentPortId != v->finishPortId) continue;
    arrived.push_back(v);
    if (v->kind != kVoyageKindPlayer) continue;
    playerArrived = true;
    // If the ship is no longer found, the voyage is still removed below, just without an
    // announcement.
    if (_SHIPDATA* ship = GetMyShip(v->shipKey)) {
      ship->portId = v->finishPortId;
      ship->finishPortId = v->finishPortId;
      AnnounceArrival(*v, *ship);
    }
  }
  if (playerArrived) {
    // Posted once per update, however many player ships came in.
    if (auto& post = GetFleetView().postWorldScore) post(GetDataRecord_TotalIncomeCoin(), rm.level);
  }
  for (clSailingShipData* v : arrived) {
    auto it = std::find(__sailingShipList.begin(), __sailingShipList.end(), v);
    // An update may already have taken this voyage off the list. Releasing it again here would
    // drop a reference the list no longer holds.
    if (it == __sailingShipList.end()) continue;
    __sailingShipList.erase(it);
    v->release();
  }
  // Gives back the snapshot's references last, since the arrived list points at the same voyages
  // without holding its own.
  for (clSailingShipData* v : voyages) v->release();
}

int32_t WholeMiles(float miles) { return TruncD(miles); }

bool DepartMyShip(int shipUid, int startPort, std::vector<int32_t> route, int voyageGold, int voyageStar,
                  float voyageMiles) {
  _SHIPDATA* ship = GetMyShip(shipUid);
  if (!ship || route.empty()) return false;
  const int last = route.back();
  // The voyage is created before the ship is touched, so a refused departure leaves the ship's
  // record as it was.
  if (!SetSailingShipData(kVoyageKindPlayer, shipUid, startPort, last, route, M_GetCurrentTimeSec())) return false;
  // Port 0 stands for being at sea until the arrival step writes the finish port.
  ship->portId = 0;
  ship->startPortId = startPort;
  ship->finishPortId = last;
  ship->arrivalPortId = last;
  ship->voyageGold = voyageGold;
  ship->voyageStar = voyageStar;
  ship->voyageMiles = WholeMiles(voyageMiles);
  ship->collectedGold = 0;
  ship->collectedStar = 0;
  RemoveGoodsOrderListInShip(shipUid);
  // Saving comes last, so the save sees the new voyage, the reset counters and the cleared orders
  // together.
  CallSave(false);
  return true;
}

void RemoveSailingShipDataAll() {
  RemoveSailingShipData(kVoyageKindPlayer);
  // Both files must go: with only the new one deleted, LoadSailingShipDatas would fall back to the
  // old file and bring its voyages back.
  M_DeleteFile(kSailingShipFile);
  M_DeleteFile(kOldSailingShipFile);
}
