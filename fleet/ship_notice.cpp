/*
 * Walks through the notices that follow a level-up, one step per call of ShowNewShip. A call with
 * start set resets g_chain, and each later call resumes where the last one returned, so whoever
 * closes a notice has to call again to get the next.
 */
#include "economy/currency.h"
#include "economy/play_record.h"
#include "fleet/fleet_view.h"
#include "fleet/ship.h"
#include "staff/employee.h"

namespace {

// The chain after a level-up: the models of the new level, the costumes it unlocked, then
// one hire offer.
struct NewShipChain {
  bool running = false;
  int shipIndex = 0;
  bool offerMade = false;
  int costumeIndex = 0;
};

NewShipChain g_chain;

}  // namespace

void ShowNewShip(bool start) {
  if (start) g_chain = NewShipChain{true, 0, false, 0};
  else ++g_chain.shipIndex;
  if (!g_chain.running) return;
  const FleetView& view = GetFleetView();
  if (const _SHIPDATA* model = GetShipDataByLevel(rm.level, g_chain.shipIndex)) {
    if (view.openShipShop) view.openShipShop(*model);
    return;
  }
  clEmployeeManager* staff = clEmployeeManager::share();
  if (const _COSTUME* costume = staff->getNewCostume(g_chain.costumeIndex)) {
    ++g_chain.costumeIndex;
    if (view.openNewCostume) view.openNewCostume(*costume);
    return;
  }
  // The offer needs a free employee slot and more than 1000 gold, and offerMade keeps it to one
  // per chain.
  if (!g_chain.offerMade && staff->getCountAll() < staff->maxSlot && GetGold() > 1000) {
    g_chain.offerMade = true;
    if (view.openHireOffer) view.openHireOffer();
    return;
  }
  g_chain.running = false;
}
