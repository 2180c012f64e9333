/*
 * Drives the functions that manage the player's own ports, from owning, upgrading and refilling
 * them to gifts, rank popups, selling and saving. The fixture writes a small port catalogue, loads
 * it, and sends the goods-order hooks to an in-memory fake, so refills can be counted without real
 * orders. A typical test sets the clock with SetNow, calls an update function, then reads the
 * port's fields and the fake's counters. The ports, the hooks and `rm` are global state shared
 * with the code under test, so the base SetUp has to run before a test adds ports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "economy/celebration_view.h"
#include "economy/currency.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "tests/world/model_ports.h"
#include "world/my_port.h"
#include "world/my_port_view.h"
#include "world/sail_path.h"
#include "world/skill_hooks.h"
#include "world/world_hooks.h"

namespace {

// An arbitrary non-null address. The views in these tests ignore the node, so it must never be
// dereferenced; it matters because OpenRankUp refuses a null parent.
engine::Node* FakeNode() { return reinterpret_cast<engine::Node*>(0x2000); }

// A stand-in for the goods orders: per port a list of orders, full at `max`.
struct FakeOrders {
  std::map<int, std::vector<PortOrderRef>> ports;
  int max = 6;
  int fill = 6;  // what filling a port puts there
  int nextId = 1;
  int addAll = 0;
  // Counts calls, including those refused because the port is full, so it can exceed the number of
  // orders added.
  int addRand = 0;
  std::vector<int> randTo;
  int removed = 0;

  // The hooks capture `this`, so the object must stay at the same address for as long as they are
  // installed.
  void Bind() {
    auto& h = GetWorldHooks();
    h.addMyPortGoodsOrderAll = [this](_MYPORT* p) {
      ++addAll;
      auto& list = ports[p->id];
      while (static_cast<int>(list.size()) < fill) list.push_back({nextId++, true});
    };
    h.addMyPortGoodsOrderRand = [this](_MYPORT* p, int to) {
      ++addRand;
      randTo.push_back(to);
      auto& list = ports[p->id];
      // The result 1 means full and 0 means added; the caller needs the difference to know when to
      // stop catching up.
      if (static_cast<int>(list.size()) >= max) return 1;
      list.push_back({nextId++, true});
      return 0;
    };
    h.removeGoodsOrder = [this](int port, int id) {
      ++removed;
      std::erase_if(ports[port], [id](const PortOrderRef& o) { return o.orderId == id; });
    };
    h.portOrderCount = [this](int port) { return static_cast<int>(ports[port].size()); };
    h.portOrderAt = [this](int port, int i, PortOrderRef* out) {
      auto& list = ports[port];
      // An index out of range returns false and leaves `out` untouched.
      if (i < 0 || i >= static_cast<int>(list.size())) return false;
      *out = list[i];
      return true;
    };
  }
};

// Gives every test eight catalogue ports, none owned yet, plus the fake orders and a record of
// each save request.
class MyPortTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    std::vector<PortRow> rows;
    for (int id = 1; id <= 8; ++id) {
      PortRow p;
      p.id = id;
      // Sizes cycle through 1 to 4: port 4 gets 4 and port 5 gets 1 again. For ports 1 to 4 the id
      // therefore equals the size, which the size tests rely on.
      p.size = 1 + (id - 1) % 4;
      p.region = id <= 3 ? "eu" : "asia";
      rows.push_back(p);
    }
    WriteAsset("data/db_port.tsv", PortTable(rows));
    LoadPortData();
    orders.Bind();
    GetModelHooks().save = [this](bool upload) { saves.push_back(upload); };
  }
  // Answers with `value` for the order speed key and 0 for any other, so a lookup under a
  // different key would leave the refill interval unchanged.
  void SetManagerSkill(float value) {
    StaffHooks staff;
    staff.portManagerSkillTotal = [value](int, const char* key) {
      return std::string(key) == "주문 속도" ? value : 0.0f;
    };
    SetStaffHooks(staff);
  }
  FakeOrders orders;
  std::vector<bool> saves;
};

TEST_F(MyPortTest, Ownership) {
  AddMyPort(3);
  AddMyPort(1);
  AddMyPort(3);
  AddMyPort(0);
  AddMyPort(150);  // no catalogue record
  AddMyPort(250);
  // Five of the calls are checked by this count: the repeated 3 and the ids 0, 150 and 250 add
  // nothing, which leaves ports 3 and 1 in the order they were added.
  ASSERT_EQ(GetMyPortCount(), 2);
  EXPECT_EQ(GetMyPortByIndex(0)->id, 3);
  EXPECT_EQ(GetMyPortByIndex(2), nullptr);
  EXPECT_EQ(GetMyPortFirst(), 3);
  EXPECT_EQ(GetMyPort(3)->size, 3);
  EXPECT_EQ(GetMyPort(3)->db, GetPortData(3));
  // Lookup by name finds owned ports: port 2 is in the catalogue under "port2" but gives null.
  EXPECT_EQ(GetMyPort("port1"), GetMyPort(1));
  EXPECT_EQ(GetMyPort("port2"), nullptr);
  EXPECT_TRUE(IsMyPort(1));
  EXPECT_FALSE(IsMyPort(2));
  EXPECT_FALSE(IsMyPort(-1));
  EXPECT_FALSE(IsMyPort(200));
  EXPECT_EQ(GetMyPort(200), nullptr);
  RemoveMyPort(3);
  EXPECT_FALSE(IsMyPort(3));
  EXPECT_TRUE(IsMyPortSold(3));
  EXPECT_FALSE(IsMyPortSold(2));
  EXPECT_EQ(GetMyPortCount(), 1);
  RemoveMyPort(1);
  EXPECT_FALSE(IsMyPortSold(3));  // no port owned: nothing counts as opened before
  AddMyPort(1);
  // The record of port 3 outlives the moment with no ports; owning one again makes it visible.
  EXPECT_TRUE(IsMyPortSold(3));
  rm.level = 7;
  EXPECT_EQ(GetMyPortMaxCount(), 7);
  // A level below 1 still allows one port.
  rm.level = -2;
  EXPECT_EQ(GetMyPortMaxCount(), 1);
}

TEST_F(MyPortTest, StartPortOpensItsRegionAndRefreshesTheOthers) {
  WriteAsset("data/db_startPort.tsv",
             Table({{"region", "port", ""}, {"asia", "4", ""}, {"eu", "2", ""}, {"eu", "1", ""}, {"asia", "6", ""}}));
  LoadStartPortData();
  AddMyPort(8);
  SetStartPort(99);  // no such start port: nothing changes
  EXPECT_TRUE(IsMyPort(8));
  // Port 6 is in the asia rows, so both asia start ports, 4 and 6, replace the current list. Port
  // 8 is dropped without being recorded as sold.
  SetStartPort(6);
  ASSERT_EQ(GetMyPortCount(), 2);
  EXPECT_EQ(GetMyPortByIndex(0)->id, 4);
  EXPECT_EQ(GetMyPortByIndex(1)->id, 6);
  EXPECT_FALSE(IsMyPortSold(8));
  // The start ports given are within the limit at level 1; buying still waits for the level.
  rm.level = 1;
  EXPECT_EQ(GetMyPortMaxCount(), 2);
  AddMyPort(8);  // a bought port raises nothing
  EXPECT_EQ(GetMyPortMaxCount(), 2);
  rm.level = 5;
  EXPECT_EQ(GetMyPortMaxCount(), 5);
  rm.level = 1;
  // Giving up a start port lowers the limit again, to 1, although ports 6 and 8 are still owned.
  RemoveMyPort(4);
  EXPECT_EQ(GetMyPortMaxCount(), 1);
}

TEST_F(MyPortTest, OrderMaximaAndUpgradeCosts) {
  AddMyPort(1);
  _MYPORT* p = GetMyPort(1);
  const int maxima[] = {10, 12, 15, 18};
  // Each step costs 2.5 times the one before, except that 12500 x 2.5 = 31250 is expected as
  // 31200.
  const int costs[] = {2000, 5000, 12500, 31200};
  for (int level = 0; level <= 3; ++level) {
    p->orderLevel = level;
    EXPECT_EQ(GetPortOrderMaxCount(p), maxima[level]) << level;
    EXPECT_EQ(GetPortOrderUpgradeCost(p), costs[level]) << level;
    EXPECT_EQ(GetPortADCost(p), 200 * (level + 1)) << level;
  }
  p->orderLevel = 9;  // beyond the top, as an older save may hold
  EXPECT_EQ(GetPortOrderUpgradeCost(p), 31200);
  EXPECT_EQ(GetPortOrderMaxCount(p), 18);
  EXPECT_EQ(ClampPortOrderLevel(p), 3);
  // Without a port the answers are those of level 0, 10 orders and a cost of 2000, even with 2
  // passed as the second argument.
  EXPECT_EQ(GetPortOrderMaxCount(nullptr, 2), 10);
  EXPECT_EQ(GetPortOrderUpgradeCost(nullptr), 2000);
  EXPECT_EQ(GetPortOrderMaxLevel(), 3);
  EXPECT_EQ(GetPortSizeMaxLevel(), 4);
  p->orderLevel = 2;
  // The first call goes from 2 to the top level 3; the second has nowhere to go, returns false and
  // leaves the level alone.
  EXPECT_TRUE(UpgradeMyPortOrderLevel(p));
  EXPECT_FALSE(UpgradeMyPortOrderLevel(p));
  EXPECT_EQ(p->orderLevel, 3);
}

TEST_F(MyPortTest, SizeUpgradeCostsAndTimes) {
  const int costs[] = {1200000, 1800000, 3000000, 6000000};
  // The id stands for the size here. The time is six hours per size, so size 2 takes 2 x 21600 =
  // 43200 seconds.
  for (int id = 1; id <= 4; ++id) {
    AddMyPort(id);
    EXPECT_EQ(GetPortSizeUpgradeCost(GetMyPort(id)), costs[id - 1]) << id;
    EXPECT_EQ(GetPortSizeUpgradeSec(GetMyPort(id)), id * 21600);
  }
  EXPECT_EQ(GetPortSizeUpgradeCost(nullptr), 200000);
  SetNow(1000000);
  _MYPORT* p = GetMyPort(2);
  StartToUpgradePortSize(p);
  EXPECT_EQ(p->sizeUpgradeEnd, 1000000 + 43200);
  // Finishing early costs one star per whole hour left: 3540 seconds cost 0, 3600 cost 1, and
  // 9000, two and a half hours, cost 2. A time already past costs nothing.
  struct Case {
    int left, stars;
  } cases[] = {{59 * 60, 0}, {9000, 2}, {3600, 1}, {-50, 0}};
  for (const auto& c : cases) {
    p->sizeUpgradeEnd = 1000000 + c.left;
    EXPECT_EQ(GetPortSizeUpgradeFinishCost(p), c.stars) << c.left;
  }
}

TEST_F(MyPortTest, FinishedSizeUpgradeQueuesOnePopup) {
  std::vector<SizeUpCard> shown;
  MyPortView view;
  view.showSizeUp = [&](engine::Node*, const SizeUpCard& c) { shown.push_back(c); };
  SetMyPortView(view);
  bool idle = true;
  CelebrationView gate;
  gate.isPopupIdle = [&] { return idle; };
  SetCelebrationView(gate);
  SetNow(5000000);
  AddMyPort(2);
  _MYPORT* p = GetMyPort(2);
  p->sizeUpgradeEnd = 5000000;  // not past yet
  UpdateMyPortAll(FakeNode());
  EXPECT_TRUE(__openPortSizeLevelUp.empty());
  p->sizeUpgradeEnd = 4999999;
  UpdateMyPortAll(FakeNode());
  // The first update set sizeUpgradeEnd back to 0, so this one finds no upgrade to finish and the
  // size stays 3 instead of growing twice.
  UpdateMyPortAll(FakeNode());
  EXPECT_EQ(p->size, 3);
  EXPECT_EQ(p->sizeUpgradeEnd, 0);
  EXPECT_EQ(GetPortData(2)->size, 3);
  EXPECT_EQ(__openPortSizeLevelUp.size(), 1u);
  // A port already waiting in the queue is not queued again.
  OpenPortSizeLevelUp(FakeNode(), p);
  EXPECT_EQ(__openPortSizeLevelUp.size(), 1u);
  // A busy popup keeps the card in the queue. Once idle, one call shows and removes it, and the
  // next finds the queue empty.
  idle = false;
  EXPECT_FALSE(UpdatePortSizeLevelUp(FakeNode()));
  idle = true;
  EXPECT_TRUE(UpdatePortSizeLevelUp(FakeNode()));
  EXPECT_FALSE(UpdatePortSizeLevelUp(FakeNode()));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].classIcon, "icon_port_class2.png");
  EXPECT_EQ(shown[0].portId, 2);
}

TEST_F(MyPortTest, RefillIntervals) {
  // The base is 900 seconds less 60 for each size above 1, and size 0 counts as 1. Skill is a
  // percentage added to that: size 4 with -33.3 gives 720 x 0.667, cut to 480. The result is held
  // at 60 or more before the boost halves it, so -95 gives 60, not 45, and 30 with the boost.
  struct Case {
    int size;
    float skill;
    bool boost;
    int sec;
  } cases[] = {
      {0, 0, false, 900},  {1, 0, false, 900},   {2, 0, false, 840},  {3, 0, false, 780},
      {4, 0, false, 720},  {2, 0, true, 420},    {1, -50, false, 450}, {1, -95, false, 60},
      {1, -95, true, 30},  {1, 10, false, 990},  {4, -33.3f, false, 480}, {1, -200, false, 60},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PortRefreshSecFor(c.size, c.skill, c.boost), c.sec) << c.size << " " << c.skill << " " << c.boost;
  }
  AddMyPort(2);
  SetManagerSkill(-50);
  EXPECT_EQ(GetMyPortRefreshSec(GetMyPort(2)), 420);
  // An adEnd of 1 already counts as a boost, halving 420 to 210.
  GetMyPort(2)->adEnd = 1;
  EXPECT_EQ(GetMyPortRefreshSec(GetMyPort(2)), 210);
}

TEST_F(MyPortTest, FirstUpdateFillsThePort) {
  SetNow(2000000);
  AddMyPort(1);
  rm.portRank = 1;
  _MYPORT* p = GetMyPort(1);
  // A new port has no refresh time yet, so the first update fills it in one go and sets the next
  // refresh 900 seconds ahead.
  EXPECT_TRUE(UpdateMyPortSec(p));
  EXPECT_EQ(orders.addAll, 1);
  EXPECT_EQ(p->nextRefresh, 2000900);
  EXPECT_FALSE(UpdateMyPortSec(p));
  // The refresh is due at the exact second, not one later. The fake already holds 6 of 6 orders,
  // so the single addRand call is refused but still counted.
  SetNow(2000900);
  EXPECT_TRUE(UpdateMyPortSec(p));
  EXPECT_EQ(orders.addRand, 1);
  EXPECT_EQ(p->nextRefresh, 2000900 + 900);  // a full port restarts the clock from now
}

TEST_F(MyPortTest, CatchUpAfterTenHours) {
  orders.max = 1000;  // never full
  SetNow(3000000);
  AddMyPort(1);
  rm.portRank = 1;  // no reshuffles: every added order comes from the catch-up
  _MYPORT* p = GetMyPort(1);
  UpdateMyPortSec(p);
  const int filled = static_cast<int>(orders.ports[1].size());
  SetNow(3000000 + 36000);
  EXPECT_TRUE(UpdateMyPortSec(p));
  // The gap spans 40 intervals of 900 seconds, yet 10 orders are added. The clock then restarts
  // from now, so the remaining intervals are not made up by later updates.
  EXPECT_EQ(orders.addRand, 10);
  EXPECT_EQ(static_cast<int>(orders.ports[1].size()), filled + 10);
  EXPECT_EQ(p->nextRefresh, 3000000 + 36000 + 900);
  EXPECT_FALSE(UpdateMyPortSec(p));
  EXPECT_EQ(orders.addRand, 10);
}

TEST_F(MyPortTest, CurrentPortIsNotReshuffledInTheBackground) {
  SetNow(3000000);
  AddMyPort(1);
  AddMyPort(2);
  UpdateMyPortSec(GetMyPort(1));
  UpdateMyPortSec(GetMyPort(2));
  // portRank holds the id of the current port. Both ports are overdue after 2000 seconds, at 900
  // and 840 per interval, so the current port is what separates the two results.
  rm.portRank = 1;
  SetNow(3000000 + 2000);
  UpdateMyPortSec(GetMyPort(1));
  EXPECT_EQ(orders.removed, 0);
  UpdateMyPortSec(GetMyPort(2));
  EXPECT_GT(orders.removed, 0);
}

TEST_F(MyPortTest, RefreshReplacesAboutHalfOfTheFreeOrders) {
  orders.max = orders.fill = 10;
  AddMyPort(1);
  UpdateMyPortSec(GetMyPort(1));
  // The hooks change this same vector. The reference stays valid because std::map does not move
  // its elements.
  auto& list = orders.ports[1];
  for (int i = 0; i < 4; ++i) list[i].free = false;  // taken by a ship
  const std::vector<PortOrderRef> before = list;
  RefreshMyPort(GetMyPort(1));
  // Six of the ten orders are free, and which of them go is left to chance, so the test checks
  // bounds rather than a fixed number.
  EXPECT_LE(orders.removed, 6);
  EXPECT_GT(orders.removed, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const PortOrderRef& o) { return o.orderId == before[i].orderId; }));
  }
  // Back to ten: every order removed was replaced.
  EXPECT_EQ(list.size(), 10u);
}

TEST_F(MyPortTest, NewPortGetsOrdersFromThePortsItReaches) {
  orders.max = orders.fill = 10;
  // The first update fills a port through addMyPortGoodsOrderAll, so randTo is still empty before
  // the refresh and can be compared with `removed` afterwards.
  for (int id : {1, 2, 3}) {
    AddMyPort(id);
    UpdateMyPortSec(GetMyPort(id));
  }
  PushSailPath(3, 1, {1, 1});
  RefreshMyPortByNewPort(3);
  EXPECT_GT(orders.removed, 0);
  EXPECT_LE(orders.removed, 5);
  for (int to : orders.randTo) EXPECT_EQ(to, 3);
  EXPECT_EQ(static_cast<int>(orders.randTo.size()), orders.removed);
}

TEST_F(MyPortTest, AdvertisingBoost) {
  SetNow(4000000);
  AddMyPort(2);
  _MYPORT* p = GetMyPort(2);
  // The wait of 800 seconds is longer than the boosted interval of a size 2 port, 840 / 2 = 420,
  // so starting the boost pulls the refresh forward.
  p->nextRefresh = 4000000 + 800;
  AddMyPortADBoost(p);
  EXPECT_EQ(p->adEnd, 4000300);
  EXPECT_EQ(p->nextRefresh, 4000000 + 420);
  // A second boost is added to the end of the running one, 4000300 + 300, not counted from now.
  AddMyPortADBoost(p);
  EXPECT_EQ(p->adEnd, 4000600);
  EXPECT_EQ(saves, (std::vector<bool>{true, true}));
  // The boost ends at the exact second of adEnd, whereas a size upgrade needs the clock to be past
  // its end.
  SetNow(4000600);
  UpdateMyPortSec(p);
  EXPECT_EQ(p->adEnd, 0);
}

TEST_F(MyPortTest, TradeVolumeEarnsGifts) {
  AddMyPort(1);
  // A negative amount changes nothing.
  AddMyPortProfitScore(1, -5);
  EXPECT_EQ(GetMyPort(1)->tradeLevel, 0);
  AddMyPortProfitScore(1, 600);
  _MYPORT* p = GetMyPort(1);
  EXPECT_EQ(p->tradeLevel, 2);
  EXPECT_EQ(p->giftCount, 1);
  // Progress restarts at 0 when a gift is earned; what exceeded the threshold is not carried over.
  EXPECT_EQ(p->tradeNow, 0);
  EXPECT_EQ(p->tradeNext, 750);
  EXPECT_TRUE(p->giftReady);
  AddMyPortProfitScore(1, 5000);
  EXPECT_EQ(p->tradeTotal, 600);  // not counted until the gift is opened
  p->giftReady = false;
  // One short of the 750 needed, so no gift; the next single point reaches the threshold exactly
  // and counts.
  AddMyPortProfitScore(1, 749);
  EXPECT_FALSE(p->giftReady);
  AddMyPortProfitScore(1, 1);
  EXPECT_EQ(p->tradeLevel, 3);
  EXPECT_EQ(p->tradeNext, 1000);
  AddMyPortProfitScore(5, 1000);  // not owned
  // Lookup by number returns a record even for a port that is not owned, unlike lookup by name.
  // Ownership has to be tested with IsMyPort, not by comparing with null.
  EXPECT_EQ(GetMyPort(5)->tradeTotal, 0);
}

TEST_F(MyPortTest, RankAnnouncements) {
  std::vector<RankUpCard> shown;
  MyPortView view;
  view.showRankUp = [&](engine::Node*, const RankUpCard& c) { shown.push_back(c); };
  SetMyPortView(view);
  CelebrationView gate;
  gate.isPopupIdle = [] { return true; };
  SetCelebrationView(gate);
  int worldAnnounced = 0;
  GetModelHooks().worldRankAnnounced = [&](int rank) { worldAnnounced = rank; };
  AddMyPort(1);
  _MYPORT* p = GetMyPort(1);

  SetMyPortRank(1, 8, 100);
  EXPECT_EQ(p->announcedRank, 0);  // worse than "none" with nothing announced: stays 0
  // The last argument is the rank announced before, with 0 for none. A card opens if there was
  // none or the new rank is a smaller number, and announcedRank then takes the new rank.
  EXPECT_TRUE(OpenRankUp(FakeNode(), "port1", 8, 0));
  EXPECT_EQ(p->announcedRank, 8);
  EXPECT_FALSE(OpenRankUp(FakeNode(), "port1", 8, 8));
  // Improving from 8 to 5 sets the badge but leaves announcedRank at 8 until the card opens, which
  // is why the card below still reports 8.
  SetMyPortRank(1, 5, 300);
  EXPECT_TRUE(p->rankBadge);
  EXPECT_EQ(p->score, 300);
  EXPECT_TRUE(OpenRankUp(FakeNode(), "port1", 5, p->announcedRank));
  EXPECT_EQ(p->announcedRank, 5);
  EXPECT_FALSE(OpenRankUp(FakeNode(), "port1", 5, 5));
  EXPECT_TRUE(OpenRankUp(FakeNode(), "port1", 4, 5));
  EXPECT_EQ(p->announcedRank, 4);
  // A worse rank moves the announced one down with it, so climbing back from 9 can be announced
  // again.
  SetMyPortRank(1, 9, 10);  // worse while something was announced
  EXPECT_EQ(p->announcedRank, 9);
  EXPECT_FALSE(OpenRankUp(FakeNode(), "port1", 0, 0));
  EXPECT_FALSE(OpenRankUp(FakeNode(), "port2", 3, 0));  // not owned
  EXPECT_FALSE(OpenRankUp(nullptr, "port1", 3, 0));
  // The refused calls add no card, so the list holds ranks 8, 5 and 4, and index 1 is rank 5.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].share.message, "port1 항구 랭킹 5 달성!!");
  EXPECT_EQ(shown[1].share.rewardGold, 1000);
  EXPECT_EQ(shown[1].announced, 8);
  // The name "world" takes the same path without an owned port, and the rank is reported through
  // the worldRankAnnounced hook.
  EXPECT_TRUE(OpenRankUp(FakeNode(), "world", 12, 20));
  EXPECT_EQ(worldAnnounced, 12);
  EXPECT_TRUE(shown.back().world);
  EXPECT_EQ(shown.back().share.message, "월드 랭킹 12 달성!!");
}

TEST_F(MyPortTest, SellingPaysFortyPercentOfThePrice) {
  // Decides which port becomes current after the sale; portRank is expected to be 2 below.
  GetWorldHooks().nextShipPort = [] { return 2; };
  int removedOrdersOf = 0;
  GetWorldHooks().removePortOrders = [&](int port) { removedOrdersOf = port; };
  std::vector<std::string> reasons;
  GetModelHooks().postCurrencyLog = [&](const char*, const char* r, int, int, int) { reasons.push_back(r); };
  for (int id : {1, 2, 3}) AddMyPort(id);
  SetGold(0);
  // 2800 is 40 percent of a price of 7000. The amount is both returned and added to the gold,
  // while a port not owned returns -1.
  EXPECT_EQ(SellMyPort(3), 2800);
  EXPECT_EQ(GetGold(), 2800);
  EXPECT_FALSE(IsMyPort(3));
  EXPECT_TRUE(IsMyPortSold(3));
  EXPECT_EQ(removedOrdersOf, 3);
  EXPECT_EQ(rm.portRank, 2);
  EXPECT_EQ(reasons, std::vector<std::string>{"Sell Port"});
  EXPECT_EQ(SellMyPort(3), -1);
}

TEST_F(MyPortTest, JsonSectionRoundTrip) {
  AddMyPort(4);
  AddMyPort(2);
  // Differs from the catalogue size 2, so the checks after loading can tell a restored size from a
  // catalogue default.
  GetMyPort(2)->size = 3;
  _MYPORT* p = GetMyPort(4);
  p->nextRefresh = 1234567;
  p->orderLevel = 2;
  p->adEnd = 99;
  p->size = 4;
  p->sizeUpgradeEnd = 77;
  p->rankExtra = 1;
  p->rank = 3;
  p->score = 500;
  p->announcedRank = 4;
  p->rankBadge = true;
  p->tradeLevel = 5;
  p->tradeTotal = 6000;
  p->tradeNow = 70;
  p->tradeNext = 1500;
  p->giftCount = 2;
  p->giftReady = true;
  AddMyPortSold(9);
  rapidjson::Document doc;
  doc.SetObject();
  SaveMyPortListJson(doc);
  // Ports are saved in the order they were added, so port 4 comes first.
  const auto& o = doc["ports"][0];
  const char* keys[] = {"pot", "ref", "ulv", "ads", "usv", "uss", "prk", "rnk", "scr",
                        "lrk", "bag", "lev", "tpf", "cpf", "npf", "gfc", "isl"};
  int k = 0;
  // RapidJSON keeps members in the order they were added, so this fixes the sequence of keys as
  // well as their names.
  for (auto m = o.MemberBegin(); m != o.MemberEnd(); ++m, ++k) EXPECT_STREQ(m->name.GetString(), keys[k]);
  EXPECT_EQ(k, 17);
  EXPECT_TRUE(o["bag"].IsBool());
  EXPECT_TRUE(o["ref"].IsInt64());
  // Copied by value, because InitMyPortList clears the record that `p` points to.
  const _MYPORT saved = *p;
  InitMyPortList();
  LoadMyPortListJson(doc);
  ASSERT_EQ(GetMyPortCount(), 2);
  EXPECT_EQ(GetMyPortByIndex(0)->id, 4);
  const _MYPORT& q = *GetMyPort(4);
  EXPECT_EQ(q.nextRefresh, saved.nextRefresh);
  EXPECT_EQ(q.orderLevel, 2);
  EXPECT_EQ(q.size, 4);
  EXPECT_EQ(q.score, 500);
  EXPECT_TRUE(q.rankBadge);
  EXPECT_EQ(q.tradeNext, 1500);
  EXPECT_TRUE(q.giftReady);
  EXPECT_EQ(q.db, GetPortData(4));
  EXPECT_EQ(GetMyPort(2)->size, 3);
  EXPECT_EQ(GetPortData(2)->size, 3);  // the catalogue follows the owned size
  EXPECT_TRUE(IsMyPortSold(9));
  // A port now owned also counts as opened before, though it was never sold.
  EXPECT_TRUE(IsMyPortSold(2));
}

TEST_F(MyPortTest, JsonWithoutPortsKeepsThemAndDamagedEntriesAreSkipped) {
  AddMyPort(1);
  rapidjson::Document doc;
  doc.Parse(R"({"level": 3})");
  LoadMyPortListJson(doc);
  EXPECT_TRUE(IsMyPort(1));
  // Port 2 is read once, with order level 40 cut to 3 and size 99 to 4. The ids 500 and -1, the
  // string and the entry without "pot" are skipped, and a number is accepted for "bag".
  doc.Parse(R"({"ports": [{"pot": 2, "ulv": 40, "usv": 99, "ref": 99999999999}, {"pot": 2}, {"pot": 500}, {"pot": -1},
                          "x", {"ulv": 1}, {"pot": 3, "bag": 1}], "soldPorts": [2, "y", 2, 7]})");
  LoadMyPortListJson(doc);
  ASSERT_EQ(GetMyPortCount(), 2);
  EXPECT_FALSE(IsMyPort(1));
  EXPECT_EQ(GetMyPort(2)->orderLevel, 3);
  EXPECT_EQ(GetMyPort(2)->size, 4);
  // The time is narrowed to 32 bits, so 99999999999 becomes 1215752191.
  EXPECT_EQ(GetMyPort(2)->nextRefresh, static_cast<int32_t>(99999999999LL));
  EXPECT_EQ(GetMyPort(3)->size, 3);  // taken from the catalogue
  EXPECT_TRUE(GetMyPort(3)->rankBadge);
  EXPECT_EQ(__myPortSoldList, (std::vector<int32_t>{2, 7}));
}

// Writes each value as four bytes, lowest first, whatever the byte order of the machine: 900
// becomes 84 03 00 00 in hex. The unsigned cast lets negative values be split the same way.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

TEST_F(MyPortTest, LegacyRankFile) {
  AddMyPort(1);
  AddMyPort(2);
  // Port 1: a full block and 4 bytes more; port 2: only its first two cells.
  auto bytes = Ints({0, 48, 7, 3, 900, 2, 1, 4, 10, 20, 30, 5, 1, 12345, 8, 11, 22});
  WriteWritable(kMyPortRankFile, bytes, true);
  EXPECT_TRUE(LoadMyPortRank());
  const _MYPORT& a = *GetMyPort(1);
  EXPECT_EQ(a.rankExtra, 7);
  EXPECT_EQ(a.rank, 3);
  EXPECT_EQ(a.score, 900);
  EXPECT_EQ(a.announcedRank, 2);
  EXPECT_TRUE(a.rankBadge);
  EXPECT_EQ(a.tradeLevel, 4);
  EXPECT_EQ(a.giftCount, 5);
  EXPECT_TRUE(a.giftReady);
  const _MYPORT& b = *GetMyPort(2);
  EXPECT_EQ(b.rankExtra, 11);
  EXPECT_EQ(b.rank, 22);
  // Cells absent from a short block stay 0.
  EXPECT_EQ(b.score, 0);
  // Damaged: a block longer than the file.
  auto bad = Ints({0, 1000, 1, 2});
  EXPECT_FALSE(LoadMyPortRankBytes(bad.data(), bad.size()));
  auto negative = Ints({0, -1});
  EXPECT_FALSE(LoadMyPortRankBytes(negative.data(), negative.size()));
  // Removes the file and empties the list of owned ports too.
  RemoveMyPortRank();
  EXPECT_EQ(M_GetFileSize(kMyPortRankFile), 0);
  EXPECT_EQ(GetMyPortCount(), 0);
  EXPECT_FALSE(IsMyPort(1));
}

}  // namespace
