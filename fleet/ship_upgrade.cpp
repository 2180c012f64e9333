/*
 * Runs the ship upgrades from price and duration through the timer to the raised level.
 * StartToUpgradeShip stores an absolute finish time, and a later UpdateMyShip compares it with the
 * clock and lets FinishToUpgradeShip raise the level. UpdateShipData always derives the upgraded
 * values from the catalogue row and the levels, not from the ship's present values, so running it
 * again does not add an upgrade twice. GetUpgradeShip uses the same calculation on a copy to
 * preview the next level.
 */
#include <algorithm>
#include <cstdio>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/progression.h"
#include "fleet/fleet_math.h"
#include "fleet/fleet_view.h"
#include "fleet/ship.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "staff/employee.h"

namespace {

// The slot is used as an index unchecked, so callers pass a constant or test it with ValidSlot
// first.
int Level(const _SHIPDATA* ship, int slot) {
  return std::clamp(ship->upgradeLevel[slot], 0, kShipUpgradeMaxLevel);
}

// The record has room for eight slots, but only the first five are upgrades with a price, a
// duration and a name.
bool ValidSlot(int slot) { return slot >= 0 && slot < kShipUpgradeUsedSlots; }

// Indexed by upgrade slot, so the order has to follow the kUpgrade constants; the words are text
// keys for GetLocalString.
const char* const kSlotNames[kShipUpgradeUsedSlots] = {"속도", "거리", "행운", "내구도", "용량"};

}  // namespace

int ShipRangeFor(int catalogueRange, int level) {
  int range = catalogueRange;
  // Each level adds a twentieth of the range reached so far, in whole miles: 1000 becomes 1050 at
  // level 1 and 1050 + 52 = 1102 at level 2. A range below 20 does not grow, as the division gives
  // 0.
  for (int i = 0; i < std::clamp(level, 0, kShipUpgradeMaxLevel); ++i) range = AddClamped(range, range / 20);
  return range;
}

void UpdateShipData(_SHIPDATA* ship) {
  if (!ship) return;
  const _SHIPDATA* model = GetShipData(ship->shipId);
  // Without a catalogue row there is nothing to derive from, so the ship keeps its present values.
  if (!model) return;
  const int speedLevel = Level(ship, kUpgradeSpeed);
  // Each level adds 5 percent of the catalogue speed, without compounding: speed 20 at level 4
  // becomes 24.
  ship->speed = model->speed + model->speed * static_cast<float>(5 * speedLevel) / 100.0f;
  ship->range = ShipRangeFor(model->range, Level(ship, kUpgradeRange));
  ship->luck = AddClamped(model->luck, 5 * Level(ship, kUpgradeLuck));
  // Only the limit rises, by 10 per level; damage already taken stays.
  ship->durability = model->durability + static_cast<float>(10 * Level(ship, kUpgradeDurability));
  const int capacityLevel = Level(ship, kUpgradeCapacity);
  int64_t total = 0;
  for (int t = 0; t < kShipCapacityTypes; ++t) {
    const int base = model->capacity[t];
    // A goods type the model cannot carry stays at 0 whatever the level. A base of 10 at level 3
    // becomes 12.
    ship->capacity[t] = base > 0 && capacityLevel > 0 ? base + capacityLevel - 1 : base;
    // Summed in 64 bits so that six large capacities cannot overflow before the clamp.
    total += ship->capacity[t];
  }
  ship->totalCapacity = ClampI64(total);
}

// The level's base cost is weighted by slot and then by the ship's star price per 25 stars. A base
// of 1000 for a 50-star ship gives 1200 * 2 = 2400 for speed and 10000 * 2 = 20000 for capacity.
// Ships under 25 stars pay the factor 1.
int ShipUpgradeCostFor(int levelCost, int slot, int costStar) {
  double c = levelCost;
  if (slot == kUpgradeSpeed) c = TruncD(c * 1.2);
  else if (slot == kUpgradeCapacity) c = c * 10.0;
  double m = static_cast<double>(costStar) / 25.0;
  if (m < 1.0) m = 1.0;
  return TruncD(c * m);
}

int ShipUpgradeSecFor(int levelMinutes, int slot) {
  // Capacity takes an hour longer than the other slots: 90 minutes are 5400 seconds, or 9000 for
  // capacity.
  return AddClamped(static_cast<int64_t>(levelMinutes) * 60, slot == kUpgradeCapacity ? 3600 : 0);
}

// One star per full hour left, and at least one: 7300 seconds cost 2 stars, while 1800 or an
// overdue timer cost 1.
int ShipUpgradeFinishStarFor(int64_t secondsLeft) { return std::max<int64_t>(1, std::min<int64_t>(secondsLeft / 3600, INT32_MAX)); }

// Both answer -1 when the level table has no row for the next level: such an upgrade cannot
// be priced, so it is not offered.
int GetShipUpgradeCost(const _SHIPDATA* ship, int slot) {
  if (!ship || !ValidSlot(slot)) return -1;
  // The row belongs to the level being reached, so a slot at level 3 is priced from row 4.
  const _LEVELRECORD* row = GetLevelManager(Level(ship, slot) + 1);
  if (!row) return -1;
  return ShipUpgradeCostFor(row->shipUpgradeCost, slot, ship->costStar);
}

int GetShipUpgradeSec(const _SHIPDATA* ship, int slot) {
  if (!ship || !ValidSlot(slot)) return -1;
  const _LEVELRECORD* row = GetLevelManager(Level(ship, slot) + 1);
  if (!row) return -1;
  return ShipUpgradeSecFor(row->shipUpgradeMinutes, slot);
}

int GetShipUpgradeFinishStar(const _SHIPDATA* ship, int slot) {
  if (!ship || slot < 0 || slot >= kShipUpgradeSlots) return 1;
  return ShipUpgradeFinishStarFor(static_cast<int64_t>(ship->upgradeFinishTime[slot]) - M_GetCurrentTimeSec());
}

int GetShipUpgradeMaxSec(const _SHIPDATA* ship) {
  if (!ship) return 0;
  int64_t left = 0;
  for (int slot = 0; slot < kShipUpgradeSlots; ++slot) {
    if (ship->upgradeFinishTime[slot] != 0) left = static_cast<int64_t>(ship->upgradeFinishTime[slot]) - M_GetCurrentTimeSec();
  }
  return ClampI64(left);
}

bool IsUpgradeShip(const _SHIPDATA* ship) {
  if (!ship) return false;
  // Looks at all eight slots, so a timer in an unused one also marks the ship as upgrading.
  return std::any_of(std::begin(ship->upgradeFinishTime), std::end(ship->upgradeFinishTime),
                     [](int32_t t) { return t >= 1; });
}

bool CanUpgradeShipSlot(const _SHIPDATA* ship, int slot) {
  if (!ship || !ValidSlot(slot)) return false;
  const int next = ship->upgradeLevel[slot] + 1;
  if (next > kShipUpgradeMaxLevel) return false;
  if (slot != kUpgradeSpeed && next > ship->upgradeLevel[kUpgradeSpeed]) return false;
  // Rejects the -1 of a missing level row, while a cost of 0 is still allowed.
  return GetShipUpgradeCost(ship, slot) >= 0;
}

// Neither takes the payment nor asks CanUpgradeShipSlot; both are left to the caller. A timer
// already running in the slot is overwritten.
void StartToUpgradeShip(engine::Node*, _SHIPDATA* ship, int slot) {
  if (!ship || !ValidSlot(slot)) return;
  const int sec = GetShipUpgradeSec(ship, slot);
  if (sec < 0) return;
  ship->upgradeFinishTime[slot] = AddClamped(M_GetCurrentTimeSec(), sec);
  CallSave(true);
}

// Does not look at the timer, so it also completes an upgrade early. It does not save either:
// UpdateMyShip does that after its slots, and any other caller has to do it itself.
void FinishToUpgradeShip(engine::Node*, _SHIPDATA* ship, int slot) {
  if (!ship || !ValidSlot(slot)) return;
  // Copied before the change because the popup shows old values beside new ones.
  const _SHIPDATA before = *ship;
  // The timer has to be cleared, or the next UpdateMyShip would find it due again and raise
  // another level.
  ship->upgradeFinishTime[slot] = 0;
  ship->upgradeLevel[slot] = std::min(ship->upgradeLevel[slot] + 1, kShipUpgradeMaxLevel);
  UpdateShipData(ship);

  char text[512];
  const char* first = GetLocalString("업그레이드가 성공하였습니다. 축하드립니다.");
  const char* name = GetLocalString(kSlotNames[slot]);
  switch (slot) {
    case kUpgradeSpeed:
      std::snprintf(text, sizeof text, "%s\n\n%s\n%.2f > %.2f", first, name, before.speed, ship->speed);
      break;
    case kUpgradeRange:
      std::snprintf(text, sizeof text, "%s\n\n%s\n%d > %d (mile)", first, name, before.range,
                    TruncD(GetMyShipDistanceMile(ship)));
      break;
    case kUpgradeLuck:
      std::snprintf(text, sizeof text, "%s\n\n%s\n%d > %d", first, name, before.luck, ship->luck);
      break;
    case kUpgradeDurability:
      std::snprintf(text, sizeof text, "%s\n\n%s\n%.0f > %.0f", first, name, before.durability, ship->durability);
      break;
    default:
      std::snprintf(text, sizeof text, "%s\n\n%s\n%d > %d", first, name, before.totalCapacity, ship->totalCapacity);
      break;
  }
  const _EMPLOYEE* captain = clEmployeeManager::share()->getByWork(kWorkCaptain, ship->uid);
  // The popup is optional and the upgrade is already applied by now. Without a captain, 0 is
  // passed as the model type.
  if (auto& popup = GetFleetView().popup) popup(GetLocalString("업그레이드"), text, captain ? captain->modelType : 0);
  M_PlayEffect("sound/effect/upgrade0");
}

void UpdateMyShip(engine::Node* node, _SHIPDATA* ship) {
  if (!ship) return;
  const int32_t now = M_GetCurrentTimeSec();
  bool finished = false;
  for (int slot = 0; slot < kShipUpgradeUsedSlots; ++slot) {
    // The difference is taken in 64 bits so it cannot overflow; a timer that ends in the current
    // second counts as finished.
    if (ship->upgradeFinishTime[slot] > 0 && static_cast<int64_t>(ship->upgradeFinishTime[slot]) - now <= 0) {
      FinishToUpgradeShip(node, ship, slot);
      finished = true;
    }
  }
  // Slots past the five upgrades hold nothing to finish; a due timer there is cleared so
  // that it cannot keep the ship marked as upgrading.
  for (int slot = kShipUpgradeUsedSlots; slot < kShipUpgradeSlots; ++slot) {
    if (ship->upgradeFinishTime[slot] > 0 && static_cast<int64_t>(ship->upgradeFinishTime[slot]) - now <= 0) {
      ship->upgradeFinishTime[slot] = 0;
    }
  }
  // One save covers all slots finished in this pass.
  if (finished) CallSave(true);
}

void UpdateMyShipAll(engine::Node* node) {
  // Finishing only changes records and queues popups; the fleet itself stays as it is.
  for (auto& ship : _myShipList) UpdateMyShip(node, &ship);
}

// The answer points to the shared __upgradeShipData, so the next call overwrites it and changes
// made to it do not reach the fleet. An invalid slot gives a plain copy, and a slot at level 20
// stays at 20.
_SHIPDATA* GetUpgradeShip(const _SHIPDATA* ship, int slot) {
  if (!ship) return nullptr;
  __upgradeShipData = *ship;
  if (ValidSlot(slot)) {
    __upgradeShipData.upgradeLevel[slot] = std::min(__upgradeShipData.upgradeLevel[slot] + 1, kShipUpgradeMaxLevel);
    UpdateShipData(&__upgradeShipData);
  }
  return &__upgradeShipData;
}
