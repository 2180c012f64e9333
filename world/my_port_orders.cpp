/*
 * Runs the refill clock of a port and swaps some of its orders for new ones. The orders themselves
 * are reached only through the world hooks, and an unset hook counts as having no orders or adding
 * none. Replacement works in two steps, drawing the ids first and then exchanging them, so that
 * fresh orders are not drawn again.
 */
#include <algorithm>

#include "economy/play_record.h"
#include "foundation/helpers.h"
#include "world/my_port.h"
#include "world/sail_path.h"
#include "world/world_hooks.h"

namespace {

constexpr int kCatchUpRounds = 10;

void AddAll(_MYPORT* p) {
  if (auto& f = GetWorldHooks().addMyPortGoodsOrderAll) f(p);
}

int AddRand(_MYPORT* p, int to) {
  auto& f = GetWorldHooks().addMyPortGoodsOrderRand;
  return f ? f(p, to) : 0;
}

int OrderCount(int port) {
  auto& f = GetWorldHooks().portOrderCount;
  return f ? f(port) : 0;
}

bool OrderAt(int port, int i, PortOrderRef* order) {
  auto& f = GetWorldHooks().portOrderAt;
  return f && f(port, i, order);
}

void Replace(_MYPORT* p, const std::vector<int>& picked, int to) {
  auto& remove = GetWorldHooks().removeGoodsOrder;
  for (int orderId : picked) {
    if (remove) remove(p->id, orderId);
    AddRand(p, to);
  }
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

int32_t Later(int64_t t) { return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)); }

}  // namespace

bool UpdateMyPortSec(_MYPORT* p) {
  if (!p) return false;
  const int64_t now = M_GetCurrentTimeSec();
  bool changed = false;
  if (p->nextRefresh == 0) {
    const int64_t next = now + GetMyPortRefreshSec(p);
    // Zero is reserved for a port never refilled, so a computed 0 is replaced.
    p->nextRefresh = next == 0 ? 900 : Later(next);
    AddAll(p);
    changed = true;
  }
  if (p->nextRefresh <= now) {
    int round = 0;
    // With a 900-second interval and a refill 2000 seconds late, three rounds bring the clock to
    // 700 seconds ahead.
    for (; round < kCatchUpRounds; ++round) {
      p->nextRefresh = Later(static_cast<int64_t>(p->nextRefresh) + GetMyPortRefreshSec(p));
      // The current port keeps its orders and is only offered additional ones.
      if (p->id != rm.portRank) RefreshMyPort(p);
      // An answer of 1 restarts the clock from now, which ends the catch-up early.
      if (AddRand(p, 0) == 1) p->nextRefresh = Later(now + GetMyPortRefreshSec(p));
      if (p->nextRefresh > now) {
        changed = true;
        break;
      }
    }
    // Ten rounds are all a long absence gets; the clock restarts from now, and the orders
    // the rounds replaced count as a change.
    if (round == kCatchUpRounds) {
      p->nextRefresh = Later(now + GetMyPortRefreshSec(p));
      changed = true;
    }
  }
  // Cleared after the refill, so the rounds above still use the boosted interval.
  if (p->adEnd > 0 && now >= p->adEnd) p->adEnd = 0;
  return changed;
}

void RefreshMyPort(_MYPORT* p) {
  if (!p) return;
  const int n = OrderCount(p->id);
  std::vector<int> picked;
  for (int draw = 0; draw < n; ++draw) {
    PortOrderRef order;
    if (OrderAt(p->id, M_Rand(0, n), &order) && order.free && !Contains(picked, order.orderId)) {
      picked.push_back(order.orderId);
      // Stops at one more than half: with 6 orders at most 4 are picked. Draws can repeat or fail,
      // so there may be fewer.
      if (static_cast<int>(picked.size()) > n / 2) break;
    }
  }
  Replace(p, picked, 0);
}

void RefreshMyPortAll() {
  // A copy: replacing orders must not be able to disturb the walk over the owned list.
  const std::vector<_MYPORT*> ports = __myPortList;
  for (_MYPORT* p : ports) {
    if (p->id != rm.portRank) RefreshMyPort(p);
  }
}

void RefreshMyPortByNewPort(int newId) {
  const std::vector<_MYPORT*> ports = __myPortList;
  for (_MYPORT* p : ports) {
    // Only ports with a sail path from the new port take part; each swaps up to five orders from
    // eight draws.
    if (p->id == newId || !GetSailPath(newId, p->id)) continue;
    std::vector<int> picked;
    for (int draw = 0; draw < 8 && picked.size() < 5; ++draw) {
      PortOrderRef order;
      if (OrderAt(p->id, M_Rand(0, 8), &order) && order.free && !Contains(picked, order.orderId))
        picked.push_back(order.orderId);
    }
    Replace(p, picked, newId);
  }
}
