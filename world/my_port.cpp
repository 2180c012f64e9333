/*
 * Keeps the owned ports in a fixed array indexed by port id, with a list of pointers into it that
 * holds the opening order. The slots never move, so those pointers stay usable, but a slot and its
 * list entry must be filled and cleared together. A size upgrade runs from StartToUpgradePortSize
 * through the polling in UpdateMyPortAll to a queue of ports awaiting their level-up card. Each
 * size change is also copied to the catalogue record, from which the next upgrade starts.
 */
#include "world/my_port.h"

#include <algorithm>
#include <cstring>

#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "world/skill_hooks.h"
#include "world/world_hooks.h"

_MYPORT __myPortDB[kPortSlots];
std::vector<_MYPORT*> __myPortList;
std::vector<int32_t> __myPortSoldList;
std::vector<_MYPORT*> __openPortSizeLevelUp;

namespace {

// Orders beyond level 3 would cost the same and add nothing (the upgrade cost and the
// advertising cost stop rising there), so level 3 is the top for the offer and the generator.
constexpr int kOrderMaxLevel = 3;
constexpr int kSizeMaxLevel = 4;

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Zero in every field also means no refill yet, no boost and no upgrade. The lists are not
// touched, so callers must drop their pointers to the slot themselves.
void ClearSlot(int id) {
  std::memset(&__myPortDB[id], 0, sizeof __myPortDB[id]);
  __myPortDB[id].db = nullptr;
}

}  // namespace

void InitMyPortList() {
  __myPortList.clear();
  __myPortSoldList.clear();
  __openPortSizeLevelUp.clear();
  for (int id = 0; id < kPortSlots; ++id) ClearSlot(id);
}

void RemoveMyPortList() { InitMyPortList(); }

void LoadMyPortList() {}

// Answers the slot for any index in range, owned or not; ownership has to be asked separately with
// IsMyPort.
_MYPORT* GetMyPort(int id) { return id >= 0 && id < kPortSlots ? &__myPortDB[id] : nullptr; }

_MYPORT* GetMyPort(const char* name) {
  if (!name) return nullptr;
  for (_MYPORT* p : __myPortList) {
    if (p->db && !std::strcmp(p->db->name, name)) return p;
  }
  return nullptr;
}

bool IsMyPort(int id) { return id >= 0 && id < kPortSlots && __myPortDB[id].id == id; }

int GetMyPortCount() { return static_cast<int>(__myPortList.size()); }

_MYPORT* GetMyPortByIndex(int i) {
  return i >= 0 && i < GetMyPortCount() ? __myPortList[i] : nullptr;
}

int GetMyPortFirst() {
  for (const _MYPORT* p : __myPortList) {
    if (p->id > 0) return p->id;
  }
  return 0;
}

int GetMyPortMaxCount() {
  const int byLevel = rm.level < 0 ? 1 : rm.level;
  // A new company is given its region's start ports whatever its level; those never count as
  // being over the limit. Buying still needs the level, as the owned count is at least this.
  int startPorts = 0;
  for (const _MYPORT* p : __myPortList) {
    const bool isStart = std::any_of(__startPortList.begin(), __startPortList.end(),
                                     [p](const __STARTPORT& row) { return row.portId == p->id; });
    if (isStart) ++startPorts;
  }
  // With three start ports still owned, level 1 gives 3 and level 5 gives 5.
  return std::max(byLevel, startPorts);
}

void AddMyPort(int id) {
  if (!IsPortIdInRange(id) || IsMyPort(id)) return;
  _PORTDB* db = GetPortData(id);
  if (!db || db->id != id) return;
  // Wipes what an earlier ownership left behind. The zero nextRefresh makes the first
  // UpdateMyPortSec fill the port with orders.
  ClearSlot(id);
  _MYPORT& p = __myPortDB[id];
  p.id = id;
  p.db = db;
  p.size = db->size;
  // Must come before AddMyPortSold: while the owned list is empty IsMyPortSold answers false, and
  // an id already in the sold list would be added again.
  __myPortList.push_back(&p);
  AddMyPortSold(id);
}

void AddMyPortSold(int id) {
  if (!IsMyPortSold(id)) __myPortSoldList.push_back(id);
}

bool IsMyPortSold(int id) {
  if (__myPortList.empty()) return false;
  return std::find(__myPortSoldList.begin(), __myPortSoldList.end(), id) != __myPortSoldList.end();
}

// The id stays in the sold list. The level-up queue is purged too, as its card would otherwise be
// built from a cleared slot with a null catalogue record.
void RemoveMyPort(int id) {
  if (!IsPortIdInRange(id) || !IsMyPort(id)) return;
  _MYPORT* p = &__myPortDB[id];
  std::erase(__myPortList, p);
  std::erase(__openPortSizeLevelUp, p);
  ClearSlot(id);
}

void SetStartPort(int portId) {
  const __STARTPORT* start = nullptr;
  for (int i = 0; i < GetStartPortCount(); ++i) {
    if (GetStartPortByIndex(i)->portId == portId) {
      start = GetStartPortByIndex(i);
      break;
    }
  }
  if (!start) return;
  // Everything owned is dropped only once the start row is found, so an unknown port id changes
  // nothing. The loop below then adds each start port of the same region, not just the chosen one.
  InitMyPortList();
  for (int i = 0; i < GetStartPortCount(); ++i) {
    const __STARTPORT* row = GetStartPortByIndex(i);
    if (!std::strcmp(row->region, start->region)) AddMyPort(row->portId);
  }
  RefreshMyPortAll();
}

// Deletes the rank file and also ends ownership of the listed ports; the sold list is kept.
void RemoveMyPortRank() {
  M_DeleteFile(kMyPortRankFile);
  // Unlisted ports must not stay owned in their slots.
  for (_MYPORT* p : __myPortList) ClearSlot(p->id);
  __myPortList.clear();
  __openPortSizeLevelUp.clear();
}

// ---- costs and times ----

int GetPortOrderMaxLevel() { return kOrderMaxLevel; }

int GetPortSizeMaxLevel() { return kSizeMaxLevel; }

int GetPortOrderMaxCount(const _MYPORT* p, int level) {
  if (!p || !p->db) return 10;
  int value = p->db->orderBase;
  level = std::clamp(level, 0, kOrderMaxLevel);
  // The fraction is cut at each level, not once at the end: a base of 10 gives 12, 15 and then 18
  // at level 3.
  for (int i = 0; i < level; ++i) value = ClampInt(static_cast<int64_t>(value * 1.25));
  return value;
}

int GetPortOrderMaxCount(const _MYPORT* p) { return GetPortOrderMaxCount(p, p ? p->orderLevel : 0); }

int ClampPortOrderLevel(_MYPORT* p) {
  if (!p) return 0;
  p->orderLevel = std::clamp(p->orderLevel, 0, kOrderMaxLevel);
  return p->orderLevel;
}

int GetPortOrderUpgradeCost(const _MYPORT* p) {
  if (!p) return 2000;
  const int level = std::clamp(p->orderLevel, 0, 3);
  if (!p->db) return 2000 * level;
  int64_t value = p->db->orderUpgradeCost;
  // Each level multiplies by 2.5 and rounds down to a hundred: a base of 1000 gives 2500, 6200 and
  // then 15500.
  for (int i = 0; i < level; ++i) value = static_cast<int64_t>(static_cast<double>(value) * 2.5) / 100 * 100;
  return ClampInt(value);
}

int GetPortSizeUpgradeCost(const _MYPORT* p) {
  if (!p) return 200000;
  const int64_t s = std::max(1, p->size);
  const int64_t catalogue = p->db ? p->db->size : 0;
  return ClampInt(s * (s ^ 10) * 100000 + catalogue * 100000);
}

// Six hours per level, so size 3 takes 64800 seconds.
int GetPortSizeUpgradeSec(int level) { return ClampInt(static_cast<int64_t>(level) * 21600); }

int GetPortSizeUpgradeSec(const _MYPORT* p) { return GetPortSizeUpgradeSec(p ? std::max(1, p->size) : 1); }

int GetPortSizeUpgradeFinishCost(const _MYPORT* p) {
  if (!p) return 0;
  const int64_t left = static_cast<int64_t>(p->sizeUpgradeEnd) - M_GetCurrentTimeSec();
  // One per full hour left: 7200 seconds cost 2, 3599 cost 0. With no upgrade running the end is 0
  // and the result is 0 as well.
  return left < 0 ? 0 : ClampInt(left / 3600);
}

int GetPortADCost(const _MYPORT* p) {
  if (!p || !p->db) return 0;
  return ClampInt(static_cast<int64_t>(p->db->adCost[std::clamp(p->orderLevel, 0, 3)]) * 2);
}

int PortRefreshSecFor(int size, float managerSkill, bool boosted) {
  // Size 2 gives 840 seconds and size 4 gives 720; sizes 0 and 1 share 900.
  int t = size < 2 ? 900 : 960 - 60 * size;
  if (managerSkill != 0.0f) {
    const float ft = static_cast<float>(t);
    const float v = ft + ft * managerSkill / 100.0f;
    // The skill is a signed percentage: -20 turns 900 into 720. Values an int cannot hold, and
    // NaN, are caught first because casting them is undefined.
    t = v >= 2147483647.0f ? INT32_MAX : (v <= -2147483648.0f || v != v ? 0 : static_cast<int>(v));
  }
  // The floor applies before the halving, so a boosted port can go down to 30 seconds.
  t = std::max(t, 60);
  if (boosted) t >>= 1;
  return t;
}

int GetMyPortRefreshSec(const _MYPORT* p) {
  if (!p) return PortRefreshSecFor(0, 0.0f, false);
  return PortRefreshSecFor(p->size, GetPortManagerSkillTotal(p->id, "주문 속도"), p->adEnd > 0);
}

// ---- upgrades ----

void StartToUpgradePortSize(_MYPORT* p) {
  if (!p) return;
  // The size is taken from the catalogue first because the duration on the next line depends on
  // it.
  if (p->db) p->size = p->db->size;
  p->sizeUpgradeEnd = AddClamped(M_GetCurrentTimeSec(), GetPortSizeUpgradeSec(p));
}

void FinishToUPgradePortSize(engine::Node* node, _MYPORT* p) {
  if (!p || p->sizeUpgradeEnd == 0) return;
  // Zero marks the upgrade as finished, so a second call returns early and cannot raise the size
  // twice.
  p->sizeUpgradeEnd = 0;
  p->size = std::min(p->size + 1, kSizeMaxLevel);
  UpdateMyPortToDB(p);
  OpenPortSizeLevelUp(node, p);
}

void UpdateMyPortAll(engine::Node* node) {
  const int64_t now = M_GetCurrentTimeSec();
  // Finishing only queues a popup, so the owned list does not change underneath.
  for (_MYPORT* p : __myPortList) {
    // The comparison is strict, so an upgrade completes on the first poll after its end second,
    // not during it.
    if (p->sizeUpgradeEnd > 0 && p->sizeUpgradeEnd - now < 0) FinishToUPgradePortSize(node, p);
  }
}

void OpenPortSizeLevelUp(engine::Node*, _MYPORT* p) {
  if (!p) return;
  // A port waits in the queue at most once; its card shows the size it has when opened.
  if (std::find(__openPortSizeLevelUp.begin(), __openPortSizeLevelUp.end(), p) == __openPortSizeLevelUp.end())
    __openPortSizeLevelUp.push_back(p);
}

void UpdateMyPortToDB(_MYPORT* p) {
  // A size of 0 means unknown and is never written over the catalogue's value.
  if (p && p->db && p->size > 0 && p->size != p->db->size) p->db->size = p->size;
}

void UpdateMyPortToDBAll() {
  for (_MYPORT* p : __myPortList) {
    if (p->size == 0 && p->db) p->size = p->db->size;
    UpdateMyPortToDB(p);
  }
}

bool UpgradeMyPortOrderLevel(_MYPORT* p) {
  if (!p || p->orderLevel >= kOrderMaxLevel) return false;
  // A negative level counts as 0, so the step leads to 1.
  p->orderLevel = std::max(p->orderLevel, 0) + 1;
  return true;
}

void AddMyPortADBoost(_MYPORT* p) {
  if (!p) return;
  const int32_t now = M_GetCurrentTimeSec();
  // A boost still set is extended from its end, while a missing one starts now.
  if (p->adEnd < 1) p->adEnd = now;
  p->adEnd = AddClamped(p->adEnd, 300);
  // Uses the boosted interval, so adEnd has to be set before this. The refill is only ever moved
  // earlier, and a nextRefresh of 0 stays 0.
  const int64_t sooner = static_cast<int64_t>(now) + GetMyPortRefreshSec(p);
  if (sooner < p->nextRefresh) p->nextRefresh = static_cast<int32_t>(sooner);
  CallSave(true);
}

int SellMyPort(int id) {
  if (!IsPortIdInRange(id) || !IsMyPort(id)) return -1;
  // The fraction is dropped: a price of 999 pays 399.
  const int paid = static_cast<int>(static_cast<double>(GetPortPrice(id)) * 0.4);
  AddGold(paid, "Sell Port");
  RemoveMyPort(id);
  const WorldHooks& hooks = GetWorldHooks();
  if (hooks.removePortOrders) hooks.removePortOrders(id);
  if (hooks.nextShipPort) rm.portRank = hooks.nextShipPort();
  // Saving comes last, after the gold, the ownership, the orders and the current port have
  // changed.
  CallSave(true);
  return paid;
}
