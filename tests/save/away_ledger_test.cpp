// The ledger of the time away: a company closed with voyages under way and a payday due,
// started again later through the real save and load, and its first running tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "economy/currency.h"
#include "economy/play_record.h"
#include "fleet/away_ledger.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "save/save_document.h"
#include "staff/employee.h"
#include "tests/save/save_late_game.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

constexpr int32_t kLeft = 1800000000;

struct Trip {
  int uid = 0;
  int from = 0;
  int to = 0;
  int gold = 0;
  std::map<int, int> cargo;  // goods id -> quantity on board at departure
};

class AwayLedgerTest : public FleetTest {
 protected:
  void SetUp() override {
    FleetTest::SetUp();
    assets_ = std::getenv("HV_ASSETS");
    if (!assets_) GTEST_SKIP() << "HV_ASSETS is not set";
    InitSaveDocument();
    ASSERT_TRUE(PrepareSaveWorld(assets_, dir() + "/save"));
  }
  void TearDown() override {
    sys.simulationRunning = false;
    ResetAwayLedger();
    InitSaveDocument();
    FleetTest::TearDown();
  }

  // A small company with `ships` ships sailing, each with cargo for its final port; a payday
  // an hour after leaving.
  void BuildAndLeave(int ships) {
    SetNow(kLeft);
    LateGameSize size;
    size.ports = 12;
    size.ships = 1;
    size.orders = 0;
    size.records = 3;
    size.employees = 4;
    BuildLateGameState(size);
    // Low enough that the deliveries' experience counts, and may bring a level with its gold.
    rm.level = 2;
    rm.exp = 0;
    std::vector<int> owned;
    for (const _MYPORT* p : __myPortList) owned.push_back(p->id);
    ASSERT_GE(owned.size(), 10u);
    for (int k = 0; k < ships; ++k) {
      Trip t;
      t.from = owned[static_cast<size_t>(1 + k)];
      t.to = owned[static_cast<size_t>(6 + k)];
      t.gold = 4000 + 10 * k;
      _SHIPDATA* ship = AddMyShip(_shipDB[static_cast<size_t>(k) % _shipDB.size()].shipId, t.from);
      ASSERT_NE(ship, nullptr);
      t.uid = ship->uid;
      rm.myShipID = t.uid;
      AddSailPath(PushSailPath(t.from, t.to, MPoint{100, 100}), MPoint{300, 140});
      AddGoodsOrderList(__goodsDB[static_cast<size_t>(k) % __goodsDB.size()].id, t.from, t.to, 100, 2 + k);
      for (int i = 0; i < GetGoodsOrderCount(t.from); ++i) {
        const _GOODSORDER* o = GetGoodsOrderByIndex(t.from, i);
        if (o && o->finishPortId == t.to && o->shipUid == 0) {
          ASSERT_EQ(AddMyGoodsToShip(o->uniqId), 1);
        }
      }
      // The profit the route screen works out for the voyage, paid on delivery.
      for (_GOODSORDER& g : __myGoodsList) {
        if (g.shipUid != t.uid) continue;
        if (g.profit <= 0) g.profit = 700;
        t.cargo[g.goodsId] += g.quantity;
      }
      ASSERT_FALSE(t.cargo.empty());
      ASSERT_GT(GetPortDistMile(t.from, t.to), 1.0f);
      ASSERT_TRUE(DepartMyShip(t.uid, t.from, {t.to}, t.gold, 2, GetPortDistMile(t.from, t.to)));
      trips.push_back(t);
    }
    ASSERT_EQ(GetSailingShipCount(kVoyageKindPlayer), ships);
    clEmployeeManager::share()->nextSalaryTime = kLeft + 3600;
    salary = clEmployeeManager::share()->getSalaryAll();
    rm.curTimeSec = kLeft;
    Save(false);
    goldLeft = GetGold();
    starsLeft = GetCristal();
  }

  // The game started again `away` seconds later, up to and through its first running tick.
  void ComeBack(int away) {
    ASSERT_TRUE(PrepareSaveWorld(assets_, dir() + "/save"));
    SetNow(kLeft + away);
    for (const Trip& t : trips) AddSailPath(PushSailPath(t.from, t.to, MPoint{100, 100}), MPoint{300, 140});
    ASSERT_TRUE(Load());
    EXPECT_EQ(GetAwayLedger(), nullptr) << "the ledger records until the first running tick";
    sys.simulationRunning = true;
    UpdatePlayDataSec();
    sys.simulationRunning = false;
  }

  const char* assets_ = nullptr;
  std::vector<Trip> trips;
  int salary = 0;
  int goldLeft = 0;
  int starsLeft = 0;
};

TEST_F(AwayLedgerTest, TwoDaysAwayWithThreeShipsAtSeaAndAPaydayAddUpToTheCompany) {
  BuildAndLeave(3);
  const std::vector<AwayNews> newsLeft = [] {
    std::vector<AwayNews> out;
    for (const _NEWSMANAGER& n : __myNewsList) out.push_back({n.id, n.title, {}});
    return out;
  }();
  ComeBack(2 * 86400);

  const AwayLedger* l = GetAwayLedger();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(GetAwayLedgerToShow(), l);
  EXPECT_EQ(l->awaySeconds(), 2 * 86400);
  // The company as it was left and as it is now, and the lines between them.
  EXPECT_EQ(l->goldLeft, goldLeft);
  EXPECT_EQ(l->starsLeft, starsLeft);
  EXPECT_EQ(l->goldNow, GetGold());
  EXPECT_EQ(l->starsNow, GetCristal());
  EXPECT_EQ(l->levelNow, rm.level);
  EXPECT_EQ(l->expNow, rm.exp);
  EXPECT_EQ(l->goldTotal(), static_cast<int64_t>(GetGold()) - goldLeft);
  EXPECT_EQ(l->starsTotal(), static_cast<int64_t>(GetCristal()) - starsLeft);
  // One payday, however many days passed, at the wages of the staff when it was paid (the
  // voyages before it in the same tick may have raised a crew member's level).
  ASSERT_GT(salary, 0);
  EXPECT_EQ(l->salaryPaid, clEmployeeManager::share()->getSalaryAll());
  EXPECT_EQ(clEmployeeManager::share()->nextSalaryTime, kLeft + 2 * 86400 + 86400);
  int64_t salaryLine = 0;
  for (const AwayAmount& a : l->gold)
    if (a.reason == "Salary") salaryLine += a.amount;
  EXPECT_EQ(salaryLine, -l->salaryPaid);
  EXPECT_EQ(l->salaryStaff, static_cast<int>(clEmployeeManager::share()->employees.size()));

  ASSERT_EQ(l->voyages.size(), trips.size());
  int64_t voyageExp = 0;
  for (const Trip& t : trips) {
    SCOPED_TRACE(t.uid);
    const AwayVoyage* v = nullptr;
    for (const AwayVoyage& x : l->voyages)
      if (x.shipUid == t.uid) v = &x;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->startPort, t.from);
    EXPECT_EQ(v->ports, std::vector<int32_t>{t.to});
    EXPECT_EQ(v->gold, t.gold) << "the voyage's gold waits at the port";
    std::map<int, int> delivered;
    for (const AwayCargo& c : v->cargo) delivered[c.goodsId] += c.quantity;
    EXPECT_EQ(delivered, t.cargo);
    EXPECT_GT(v->exp, 0);
    voyageExp += v->exp;
    const _SHIPDATA* ship = GetMyShip(t.uid);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->portId, t.to);
    bool listed = false;
    for (const AwayShip& s : l->ships)
      if (s.shipUid == t.uid) listed = s.portId == t.to && s.resultWaiting;
    EXPECT_TRUE(listed) << "the ship stands in its final port with the result to collect";
  }
  EXPECT_EQ(l->expGained, voyageExp) << "the deliveries were all the experience of the time away";
  EXPECT_EQ(GetSailingShipCount(kVoyageKindPlayer), 0);
  // News: what ended was active when the game was left and is gone; what started is active.
  for (const AwayNews& n : l->newsEnded) {
    bool wasActive = false;
    for (const AwayNews& m : newsLeft) wasActive = wasActive || (m.id == n.id && m.title == n.title);
    EXPECT_TRUE(wasActive) << n.title;
  }
  for (const AwayNews& n : l->newsStarted) EXPECT_NE(GetMyNews(n.id), nullptr) << n.title;
  EXPECT_EQ(l->ports.size(), __myPortList.size());
}

// Away shorter than ten minutes the ledger is kept but not shown; from ten minutes it is.
TEST_F(AwayLedgerTest, ShownFromTenMinutesAway) {
  struct Case {
    int away;
    bool shown;
  };
  for (const Case c : {Case{60, false}, Case{kAwayLedgerMinSeconds - 1, false}, Case{kAwayLedgerMinSeconds, true},
                       Case{3 * 3600, true}}) {
    SCOPED_TRACE(c.away);
    trips.clear();
    BuildAndLeave(1);
    ComeBack(c.away);
    ASSERT_NE(GetAwayLedger(), nullptr);
    EXPECT_EQ(GetAwayLedgerToShow() != nullptr, c.shown);
    if (c.shown) {
      MarkAwayLedgerShown();
      EXPECT_EQ(GetAwayLedgerToShow(), nullptr) << "shown once";
    }
  }
}

}  // namespace
