/*
 * Decides whether the staff button is badged by asking the employee manager and the player's ship
 * list, stopping at the first reason found.
 */
#include "screens/common/staff_badge.h"

#include "fleet/ship.h"
#include "staff/employee.h"

bool StaffNeedsAttention() {
  clEmployeeManager* staff = clEmployeeManager::share();
  if (!staff) return false;
  if (staff->newBadge) return true;
  const int idleSecretaries = staff->getIdleCount(1);
  if (idleSecretaries > 0 && idleSecretaries < staff->getSecretarySlot()) return true;
  for (int work = 2; work <= 4; ++work) {
    // With nobody idle in this kind, no ship is looked at.
    if (staff->getIdleCount(work) <= 0) continue;
    for (int i = 0; i < GetMyShipCount(); ++i) {
      const _SHIPDATA* ship = GetMyShipByIndex(i);
      if (ship && !staff->getByWork(work, ship->uid)) return true;
    }
  }
  return false;
}
