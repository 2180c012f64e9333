/*
 * Records how one catch-up tick changes the company, by combining snapshots with callbacks.
 * BeginAwayLedger notes the starting figures and hooks the CompanyWatch; the callbacks then sum
 * gold, stars and experience while the before and after calls compare each voyage's ship.
 * AwayLedgerTickDone unhooks the watch, notes the closing state and marks the ledger complete,
 * which the getters wait for. All of them share the single Recording, so voyages must be updated
 * one at a time.
 */
#include "fleet/away_ledger.h"

#include <algorithm>
#include <cstring>

#include "economy/company_watch.h"
#include "economy/currency.h"
#include "economy/play_record.h"
#include "fleet/cargo.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"

namespace {

struct Recording {
  bool open = false;
  bool shown = false;
  AwayLedger ledger;
  std::vector<AwayNews> newsAtLeaving;
  // The voyage being updated: its ship's cargo and damage before, and the experience since.
  int voyageShip = 0;
  std::vector<AwayCargo> cargoBefore;
  float damageBefore = 0;
  int64_t voyageExp = 0;
};

Recording& R() {
  static Recording r;
  return r;
}

// Sums amounts per reason: "Salary" -300 followed by "Salary" -20 leaves one line of -320. A null
// reason is collected under the empty string.
void AddAmount(std::vector<AwayAmount>& lines, int amount, const char* reason) {
  const std::string why = reason ? reason : "";
  for (AwayAmount& line : lines) {
    if (line.reason == why) {
      line.amount += amount;
      return;
    }
  }
  lines.push_back({why, amount});
}

std::vector<AwayNews> ActiveNews() {
  std::vector<AwayNews> out;
  for (const _NEWSMANAGER& n : __myNewsList) {
    AwayNews news{n.id, n.title, {}};
    for (int32_t port : n.ports)
      if (port != 0) news.ports.push_back(port);
    out.push_back(std::move(news));
  }
  return out;
}

// Ports are not compared, so news with the same id and title but other ports counts as unchanged.
bool HasNews(const std::vector<AwayNews>& list, const AwayNews& n) {
  return std::any_of(list.begin(), list.end(),
                     [&](const AwayNews& m) { return m.id == n.id && m.title == n.title; });
}

// Orders for the same goods are merged: 5 and 7 of one kind give a single entry of 12.
// AwayLedgerAfterVoyage relies on there being one entry per goods id.
std::vector<AwayCargo> CargoOn(int shipUid) {
  std::vector<AwayCargo> out;
  for (const _GOODSORDER& g : __myGoodsList) {
    if (g.shipUid != shipUid) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const AwayCargo& c) { return c.goodsId == g.goodsId; });
    if (it == out.end()) out.push_back({g.goodsId, g.quantity});
    else it->quantity += g.quantity;
  }
  return out;
}

void Watch(bool on) {
  CompanyWatch& w = GetCompanyWatch();
  if (!on) {
    // Clears the whole watch, including callbacks set by other code.
    w = CompanyWatch{};
    return;
  }
  w.gold = [](int amount, const char* reason) {
    Recording& r = R();
    AddAmount(r.ledger.gold, amount, reason);
    if (reason && !std::strcmp(reason, "Salary")) {
      // The change is negative when gold is paid out, so -500 adds 500 here. Widening before the
      // negation keeps the smallest int from overflowing.
      r.ledger.salaryPaid += -static_cast<int64_t>(amount);
      r.ledger.salaryStaff = static_cast<int>(clEmployeeManager::share()->employees.size());
    }
  };
  w.stars = [](int amount, const char* reason) { AddAmount(R().ledger.stars, amount, reason); };
  w.exp = [](int amount) {
    Recording& r = R();
    r.ledger.expGained += amount;
    // Only experience gained between the before and after calls belongs to a voyage; the total
    // takes all of it.
    if (r.voyageShip != 0) r.voyageExp += amount;
  };
}

}  // namespace

int64_t AwayLedger::goldTotal() const {
  int64_t sum = 0;
  for (const AwayAmount& a : gold) sum += a.amount;
  return sum;
}

int64_t AwayLedger::starsTotal() const {
  int64_t sum = 0;
  for (const AwayAmount& a : stars) sum += a.amount;
  return sum;
}

void BeginAwayLedger(int64_t leftAt) {
  // Resetting first drops old callbacks and figures; the watch goes on last, once the starting
  // figures are taken.
  ResetAwayLedger();
  Recording& r = R();
  r.open = true;
  AwayLedger& l = r.ledger;
  l.leftAt = leftAt;
  l.goldLeft = GetGold();
  l.starsLeft = GetCristal();
  l.levelLeft = rm.level;
  l.expLeft = rm.exp;
  r.newsAtLeaving = ActiveNews();
  Watch(true);
}

void AwayLedgerBeforeVoyage(const clSailingShipData& v) {
  Recording& r = R();
  if (!r.open || v.kind != kVoyageKindPlayer) return;
  const _SHIPDATA* ship = GetMyShip(v.shipKey);
  r.voyageShip = v.shipKey;
  // Taken before the update, since the delivered amounts are found by comparing the hold with this
  // copy.
  r.cargoBefore = CargoOn(v.shipKey);
  r.damageBefore = ship ? ship->damage : 0.0f;
  r.voyageExp = 0;
}

void AwayLedgerAfterVoyage(const clSailingShipData& v) {
  Recording& r = R();
  if (!r.open || v.kind != kVoyageKindPlayer || r.voyageShip != v.shipKey) return;
  // Cleared before the arrival check, so a ship still under way does not collect experience gained
  // later in the tick.
  r.voyageShip = 0;
  // A voyage that has not reached its final port gets no entry.
  if (v.currentPortId != v.finishPortId) return;
  const _SHIPDATA* ship = GetMyShip(v.shipKey);
  AwayVoyage out;
  out.shipUid = v.shipKey;
  out.startPort = v.startPortId;
  out.ports = v.ports;
  // What left the hold on the way was delivered.
  const std::vector<AwayCargo> after = CargoOn(v.shipKey);
  for (const AwayCargo& c : r.cargoBefore) {
    int left = 0;
    for (const AwayCargo& a : after)
      if (a.goodsId == c.goodsId) left = a.quantity;
    // With 12 before and 5 after, 7 were delivered; goods no longer on board have left at 0 and
    // count in full.
    if (c.quantity > left) out.cargo.push_back({c.goodsId, c.quantity - left});
  }
  out.exp = static_cast<int>(std::clamp<int64_t>(r.voyageExp, 0, INT32_MAX));
  if (ship) {
    out.shipName = ship->name;
    out.gold = ship->voyageGold;
    out.stars = ship->voyageStar;
    // A drop in damage during the update is shown as 0, not as a negative figure.
    out.damage = std::max(0.0f, ship->damage - r.damageBefore);
  }
  r.ledger.voyages.push_back(std::move(out));
}

void AwayLedgerTickDone() {
  Recording& r = R();
  if (!r.open) return;
  // Closing here makes later ticks return at once, so the ledger covers a single tick.
  r.open = false;
  Watch(false);
  AwayLedger& l = r.ledger;
  l.cameAt = M_GetCurrentTimeSec();
  l.goldNow = GetGold();
  l.starsNow = GetCristal();
  l.levelNow = rm.level;
  l.expNow = rm.exp;
  const std::vector<AwayNews> now = ActiveNews();
  // Only the two snapshots are compared, so news that both started and ended within the tick
  // appears in neither list.
  for (const AwayNews& n : now)
    if (!HasNews(r.newsAtLeaving, n)) l.newsStarted.push_back(n);
  for (const AwayNews& n : r.newsAtLeaving)
    if (!HasNews(now, n)) l.newsEnded.push_back(n);
  for (const _SHIPDATA& s : _myShipList) {
    AwayShip ship;
    ship.shipUid = s.uid;
    ship.shipName = s.name;
    ship.portId = s.portId;
    if (s.portId == 0) {
      const clSailingShipData* v = GetSailingShipData(kVoyageKindPlayer, s.uid);
      ship.toPort = v ? v->finishPortId : s.finishPortId;
      ship.secondsLeft = GetSailingShipRemainSec(v);
    } else {
      ship.resultWaiting = s.arrivalPortId != 0;
    }
    l.ships.push_back(std::move(ship));
  }
  for (const _MYPORT* p : __myPortList) {
    if (!p) continue;
    // A refresh time of 0 means none is set; one equal to cameAt is already due.
    l.ports.push_back({p->id, GetGoodsOrderCount(p->id), p->nextRefresh != 0 && p->nextRefresh <= l.cameAt});
  }
  l.complete = true;
}

const AwayLedger* GetAwayLedger() {
  const Recording& r = R();
  return r.ledger.complete ? &r.ledger : nullptr;
}

const AwayLedger* GetAwayLedgerToShow() {
  const Recording& r = R();
  // Without a positive leaving time the absence would be measured from zero and look enormous.
  if (!r.ledger.complete || r.shown || r.ledger.leftAt <= 0) return nullptr;
  return r.ledger.awaySeconds() >= kAwayLedgerMinSeconds ? &r.ledger : nullptr;
}

void MarkAwayLedgerShown() { R().shown = true; }

void ResetAwayLedger() {
  Recording& r = R();
  // The watch must go off before the state is wiped, or its callbacks would keep writing into the
  // empty ledger.
  if (r.open) Watch(false);
  r = Recording{};
}
