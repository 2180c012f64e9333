// The simulated player: plays the game model on the shipped tables with a plain strategy and
// prints one line per in-game day, so that the economy curve can be checked against the real
// rules rather than a model of them.
//
//   simplayer [--assets DIR] [--days N] [--hours H] [--seed S] [--region NAME] [--levels]
//             [--until-level L]
//
// --levels prints, instead of the days, one line per level reached: "level L H" with the hours
// of play it took; --until-level stops the run once the company reaches that level.
//
// Each day the player plays H hours (default 2) one second at a time, as the game tick does:
// ships in port are loaded with the best orders for a route of one or two ports of call and
// sent off, arrival results are collected, a port whose orders no ship can take gets the
// cargo screen's order buttons (5 stars to refresh, 1 star or a rewarded video for two more),
// an idle ship sails empty to where its goods wait, and ports, ships, ship slots and captains
// are bought when the gold allows. Then the game is closed until the next day; voyages and
// order refills catch up from the clock when it is opened again, as they do in the game.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/item.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/route.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "foundation/sound.h"
#include "staff/employee.h"
#include "staff/skill_db.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

struct Options {
  std::string assets = "assets";
  int days = 30;
  double hours = 2.0;
  unsigned seed = 1;
  std::string region;
  bool levels = false;
  int untilLevel = 0;
};

// The player needs this long per voyage (load, pick the route, send off): at most one
// departure per this many seconds of play.
constexpr int kHandlingSec = 40;
constexpr int kDecideEverySec = 60;
constexpr int32_t kFirstDay = 1'767'225'600;  // a midnight, so that days line up with salaries

struct DayTally {
  int voyages = 0;
  int64_t income = 0;
  int stars = 0;
};

struct Player {
  int64_t now = kFirstDay;
  int64_t lastDeparture = -kHandlingSec;
  DayTally today;
  int totalVoyages = 0;
  int portsBought = 0;
  int shipsBought = 0;
  int shipsRenewed = 0;
  int starOrders = 0;
  int videos = 0;
  int repositions = 0;
  std::map<int, int64_t> lastReposition;
  std::map<int, int64_t> lastStarOrders;
};

void SetNow(int64_t sec) {
  const int64_t wall = engine::Clock::nowMs() - engine::Clock::offsetMs();
  engine::Clock::setOffsetMs(sec * 1000 + 100 - wall);
}

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--assets" && more) o->assets = argv[++i];
    else if (a == "--days" && more) o->days = std::max(1, std::atoi(argv[++i]));
    else if (a == "--hours" && more) o->hours = std::clamp(std::atof(argv[++i]), 0.1, 24.0);
    else if (a == "--seed" && more) o->seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--region" && more) o->region = argv[++i];
    else if (a == "--levels") o->levels = true;
    else if (a == "--until-level" && more) o->untilLevel = std::clamp(std::atoi(argv[++i]), 1, 100);
    else {
      std::fprintf(stderr, "usage: simplayer [--assets DIR] [--days N] [--hours H] [--seed S] [--region NAME] [--levels] [--until-level L]\n");
      return false;
    }
  }
  return true;
}

bool LoadTables() {
  LoadLevelData();
  LoadPortData();
  LoadStartPortData();
  LoadPortDistData();
  LoadShipData();
  LoadGoodsData();
  LoadNewsData();
  LoadItemData();
  LoadSkillDB();
  clEmployeeManager::share()->loadCostumeData();
  if (!LoadSailPathsFromResByIndex(0, 100000)) return false;
  return GetShipDataCount() > 0 && !__goodsDB.empty() && GetStartPortCount() > 0 && GetLevelManager(1);
}

// ---- a voyage ----

struct Plan {
  std::vector<int32_t> route;
  int64_t value = 0;
  std::vector<int> orders;
};

// A port the ship may call at from `from`: a sail path within its range, and a port big
// enough for it (the route screen's rules).
bool CanCall(const _SHIPDATA& ship, float range, int from, int to) {
  const _PORTDB* db = GetPortData(to);
  if (to == from || !db || db->id != to || !GetSailPath(from, to)) return false;
  const float miles = GetPortDistMile(from, to);
  return miles > 0 && miles <= range && db->size >= ship.sizeLevel;
}

// The waiting orders that fill the ship best along the route: each order is worth its fee
// less the distance cost up to its port of call; the best ones of each goods type up to the
// ship's room are taken.
Plan PlanFor(const _SHIPDATA& ship, int port, const std::vector<int32_t>& route) {
  Plan plan;
  plan.route = route;
  std::vector<double> cost;
  float miles = 0;
  int previous = port;
  for (int32_t stop : route) {
    miles += GetPortDistMile(previous, stop);
    cost.push_back(MyGoodsDistanceCostFor(miles));
    previous = stop;
  }
  struct Pick {
    int id, type;
    int64_t value;
  };
  std::vector<Pick> picks;
  for (const _GOODSORDER& o : __goodsOrderSortList) {
    if (o.portId != port || o.shipUid != 0 || o.goodsType < 0 || o.goodsType >= kGoodsTypeCount) continue;
    for (size_t i = 0; i < route.size(); ++i) {
      if (o.finishPortId != route[i]) continue;
      const int profit = MyGoodsProfitFor(o.transCost, o.star, cost[i], 0);
      // Star goods lose the gold of the distance but bring stars: worth taking on a trip
      // that pays anyway.
      const int64_t value = profit + 300LL * std::max(0, o.star);
      if (value > 0) picks.push_back({o.uniqId, o.goodsType, value});
    }
  }
  std::stable_sort(picks.begin(), picks.end(), [](const Pick& x, const Pick& y) { return x.value > y.value; });
  int room[kGoodsTypeCount];
  for (int t = 0; t < kGoodsTypeCount; ++t) room[t] = ship.capacity[t] - GetMyGoodsLoadCapacity(ship.uid, t);
  bool lastHasCargo = false;
  for (const Pick& pick : picks) {
    if (room[pick.type] <= 0) continue;
    --room[pick.type];
    plan.value += pick.value;
    plan.orders.push_back(pick.id);
    lastHasCargo = lastHasCargo || GetGoodsOrder(pick.id)->finishPortId == route.back();
  }
  // An empty last port of call pays its distance cost.
  if (!lastHasCargo) plan.value -= static_cast<int64_t>(cost.back());
  return plan;
}

// The best route of one or two ports of call; the final port must be reachable directly
// from the port, as a voyage requires.
Plan BestPlan(const _SHIPDATA& ship, int port) {
  const float range = GetMyShipDistanceMile(&ship);
  Plan best;
  for (int i = 0; i < GetMyPortCount(); ++i) {
    const int first = GetMyPortByIndex(i)->id;
    if (!CanCall(ship, range, port, first)) continue;
    Plan plan = PlanFor(ship, port, {first});
    if (plan.value > best.value) best = std::move(plan);
    for (int j = 0; j < GetMyPortCount(); ++j) {
      const int second = GetMyPortByIndex(j)->id;
      if (second == port || !GetSailPath(port, second) || !CanCall(ship, range, first, second)) continue;
      plan = PlanFor(ship, port, {first, second});
      if (plan.value > best.value) best = std::move(plan);
    }
  }
  return best;
}

// A port whose orders no ship of the player can take: the cargo screen's buttons. A full port
// is refreshed for 5 stars, otherwise two orders of the ship's goods are added for 1 star, or
// for a rewarded video when the stars are down to the reserve of 5; at most once per port
// every five minutes of play.
bool StarOrders(const _SHIPDATA& ship, int port, Player& p) {
  int64_t& last = p.lastStarOrders[port];
  if (last != 0 && p.now - last < 300) return false;
  _MYPORT* myPort = GetMyPort(port);
  if (!myPort) return false;
  last = p.now;
  if (GetGoodsOrderCount(port) >= GetPortOrderMaxCount(myPort) && GetCristal() >= 10) {
    AddCristal(-5, "Refresh Orders");
    ResethMyPortGoodsOrder(myPort);
  } else if (GetGoodsOrderCount(port) < 3 * GetPortOrderMaxCount(myPort)) {
    // Two orders of the ship's goods: for a star, or for watching the rewarded video.
    if (GetCristal() >= 6) AddCristal(-1, "Add Orders");
    else ++p.videos;
    const int type = GetShipCategoryID(&ship);
    AddMyPortGoodsOrder(myPort, type, 0);
    AddMyPortGoodsOrder(myPort, type, 0);
  } else {
    return false;
  }
  ++p.starOrders;
  SetGoodsOrderSortList(3, port, true);
  return true;
}

// Nothing to carry from here: sail empty to the owned port in reach with the most waiting
// orders of the ship's goods, at most once an hour per ship.
bool Reposition(_SHIPDATA* ship, Player& p) {
  int64_t& last = p.lastReposition[ship->uid];
  if (last != 0 && p.now - last < 3600) return false;
  last = p.now;
  const int port = ship->portId;
  const int type = GetShipCategoryID(ship);
  const float range = GetMyShipDistanceMile(ship);
  int best = 0;
  int bestCount = 0;
  for (int i = 0; i < GetMyPortCount(); ++i) {
    const int d = GetMyPortByIndex(i)->id;
    if (!CanCall(*ship, range, port, d)) continue;
    const int count = GetGoodsOrderCount(d, type);
    if (count > bestCount) {
      best = d;
      bestCount = count;
    }
  }
  if (best == 0 || !SailMyShipRoute(ship->uid, port, {best})) return false;
  p.lastDeparture = p.now;
  ++p.repositions;
  return true;
}

bool Dispatch(_SHIPDATA* ship, Player& p) {
  const int port = ship->portId;
  const int uid = ship->uid;
  rm.myShipID = uid;
  rm.portRank = port;
  // What the cargo loading screen does on entry.
  ChangeMyGoodsToPort(uid, port);
  UpdateMyPortSec(GetMyPort(port));
  SetGoodsOrderSortList(3, port, true);
  Plan best = BestPlan(*ship, port);
  // A thin load: try the port's order buttons first, then sail with what there is.
  if (best.value < 500 && StarOrders(*ship, port, p)) best = BestPlan(*ship, port);
  if (best.orders.empty()) return Reposition(ship, p);
  for (int id : best.orders) AddMyGoodsToShip(id);
  if (!SailMyShipRoute(uid, port, best.route)) {
    for (int id : best.orders) AddMyGoodsToShip(id);
    return false;
  }
  p.lastDeparture = p.now;
  ++p.today.voyages;
  ++p.totalVoyages;
  return true;
}

// What the port screen pays for an arrival (no rewarded video).
void Collect(_SHIPDATA* ship, Player& p) {
  ship->arrivalPortId = 0;
  if (ship->voyageGold != 0) AddGold(ship->voyageGold, "Arrive Port");
  if (ship->voyageStar > 0) AddCristal(ship->voyageStar, "Arrive Port");
  AddDataRecord(ship->voyageGold, ship->voyageStar, ship->voyageMiles);
  GetGrade(GetDataRecord_TotalIncomeCoin());
  p.today.income += ship->voyageGold;
  p.today.stars += std::max(0, ship->voyageStar);
}

// ---- purchases ----

// The cheapest port a sail path reaches from an owned one; 0 when the level allows no more.
int NextPort() {
  if (GetMyPortCount() >= GetMyPortMaxCount()) return 0;
  int best = 0;
  int bestPrice = 0;
  for (int i = 0; i < GetMyPortCount(); ++i) {
    const int from = GetMyPortByIndex(i)->id;
    for (int k = 0; k < GetSailPathCount(from); ++k) {
      const clSailPath* path = GetSailPathByIndex(from, k);
      if (!path || IsMyPort(path->to) || !GetPortData(path->to) || GetPortData(path->to)->id != path->to) continue;
      const int price = GetPortPrice(path->to);
      if (best == 0 || price < bestPrice || (price == bestPrice && path->to < best)) {
        best = path->to;
        bestPrice = price;
      }
    }
  }
  return best;
}

// The newest model the player's level allows and the budget pays for, of the goods type
// with the most waiting orders beyond what the fleet carries.
const _SHIPDATA* NextShip(int64_t budget) {
  int waiting[kGoodsTypeCount] = {};
  for (const auto& o : __goodsOrderList) {
    if (o.shipUid == 0 && o.goodsType >= 0 && o.goodsType < kGoodsTypeCount) ++waiting[o.goodsType];
  }
  for (const auto& s : _myShipList) {
    for (int t = 0; t < kGoodsTypeCount; ++t) waiting[t] -= s.capacity[t] * 4;  // a few trips per refill
  }
  const _SHIPDATA* best = nullptr;
  for (int i = 0; i < GetShipDataCount(); ++i) {
    const _SHIPDATA* m = GetShipDataByIndex(i);
    if (m->level > rm.level || m->costCoin <= 0 || !std::strcmp(m->category, "Metal")) continue;
    bool stars = false;
    if (GetShipBuyPrice(m, GetShipSale(m), &stars) > budget || stars) continue;
    const int need = waiting[GetShipCategoryID(m)];
    if (need <= 0) continue;
    const int bestNeed = best ? waiting[GetShipCategoryID(best)] : 0;
    if (!best || need > bestNeed || (need == bestNeed && m->level > best->level)) best = m;
  }
  return best;
}

bool BuyShip(int64_t budget, Player& p) {
  const bool needSlot = GetMyShipCount() >= GetShipSlotCount();
  if (needSlot && GetShipSlotCount() >= GetShipSlotMaxCount()) return false;
  const int64_t slot = needSlot ? GetShipSlotAddCost() : 0;
  const _SHIPDATA* model = NextShip(budget - slot);
  if (!model) return false;
  if (needSlot) {
    AddGold(-GetShipSlotAddCost(), "Add Ship Slot");
    AddShipSlotCount(1);
  }
  if (BuyMyShip(model->shipId, GetShipSale(model)) != 0) return false;
  ++p.shipsBought;
  return true;
}

// With every slot filled, the oldest ship in port makes way for a model at least five levels
// newer when its sale and the spare gold pay for it: a fleet of starter ships cannot reach
// the ports of a grown company.
bool RenewShip(int64_t spare, Player& p) {
  if (GetMyShipCount() < GetShipSlotMaxCount()) return false;
  const _SHIPDATA* oldest = nullptr;
  for (const auto& s : _myShipList) {
    if (GetMyShipState(const_cast<_SHIPDATA*>(&s)) != kShipInPort || GetMyGoodsLoadCount(s.uid) > 0) continue;
    if (!oldest || s.level < oldest->level) oldest = &s;
  }
  if (!oldest) return false;
  const int oldLevel = oldest->level;
  const int uid = oldest->uid;
  const _SHIPDATA* model = NextShip(spare + GetShipSalePrice(oldest));
  if (!model || model->level < oldLevel + 5) return false;
  if (SellMyShip(uid) < 0) return false;
  if (BuyMyShip(model->shipId, GetShipSale(model)) != 0) return false;
  ++p.shipsBought;
  ++p.shipsRenewed;
  return true;
}

void Purchases(Player& p) {
  // A ship for every port first; then ports, keeping half of the next port's price while
  // other things are bought.
  if (GetMyShipCount() < GetMyPortCount() && BuyShip(GetGold(), p)) return;
  const int port = NextPort();
  const int portPrice = port ? GetPortPrice(port) : 0;
  if (port && GetGold() >= portPrice) {
    AddGold(-portPrice, "Open Port");
    AddMyPort(port);
    RefreshMyPortByNewPort(port);
    ++p.portsBought;
    return;
  }
  const int64_t spare = GetGold() - portPrice / 2;
  if (BuyShip(spare, p)) return;
  if (RenewShip(spare, p)) return;
  // A captain for a ship without one, when four hires' worth is spare.
  clEmployeeManager* staff = clEmployeeManager::share();
  staff->maxSlot = std::max(staff->maxSlot, GetEmployeeMaxCont());
  if (!staff->canHire() || spare < 4LL * staff->getHireCost()) return;
  for (const auto& s : _myShipList) {
    if (staff->getByWork(kWorkCaptain, s.uid)) continue;
    AddGold(-staff->getHireCost(), "Add Employee New");
    _EMPLOYEE e = staff->makeData(kWorkCaptain, 0);
    e.workType = kWorkIdle;
    staff->addEmployee(e);
    staff->setWork(e.uniqID, kWorkCaptain, s.uid);
    return;
  }
}

// ---- the days ----

void PlaySecond(Player& p) {
  SetNow(p.now);
  UpdatePlayDataSec();
  UpdateMyPortAll(nullptr);
  UpdateMyShipAll(nullptr);
  AddPlaySeconds(1.0);
  for (size_t i = 0; i < _myShipList.size(); ++i) {
    _SHIPDATA* ship = &_myShipList[i];
    const int state = GetMyShipState(ship);
    if (state == kShipArrived) Collect(ship, p);
    if (GetMyShipState(ship) == kShipInPort && p.now - p.lastDeparture >= kHandlingSec) Dispatch(ship, p);
  }
  if (p.now % kDecideEverySec == 0) Purchases(p);
  ++p.now;
}

void PrintHeader() {
  std::printf("%4s %5s %9s %12s %6s %6s %6s %6s %6s %8s %12s\n", "day", "level", "exp", "gold", "stars", "ports",
              "ships", "slots", "staff", "voyages", "day income");
}

void PrintDay(int day, const Player& p) {
  std::printf("%4d %5d %9d %12d %6d %6d %6d %6d %6d %8d %12lld\n", day, rm.level, rm.exp, GetGold(), GetCristal(),
              GetMyPortCount(), GetMyShipCount(), GetShipSlotCount(), clEmployeeManager::share()->getCountAll(),
              p.today.voyages, static_cast<long long>(p.today.income));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) return 2;
  _debug_no_sound = 1;
  // A writable folder of its own: the player's save never touches a real one.
  std::string pattern = (std::filesystem::temp_directory_path() / "hv_simplayer_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "simplayer: no temporary folder\n");
    return 1;
  }
  struct RemoveOnExit {
    std::filesystem::path dir;
    ~RemoveOnExit() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } const save{pattern};
  engine::FileUtils::instance().setSearchPaths({o.assets});
  engine::FileUtils::instance().setWritablePath(save.dir.string());
  BindFleetHooks();
  if (!LoadTables()) {
    std::fprintf(stderr, "simplayer: the data tables under %s/data could not be loaded\n", o.assets.c_str());
    return 1;
  }
  M_SeedRand(o.seed);
  const __STARTPORT* start = o.region.empty() ? GetStartPortByIndex(0) : GetStartPortByIndex(o.region.c_str(), 0);
  if (!start) {
    std::fprintf(stderr, "simplayer: no start port for region \"%s\"\n", o.region.c_str());
    return 1;
  }
  Player p;
  SetNow(p.now);
  // The secretary choice screen starts the game and hires the chosen secretary in slot 1.
  StartGame(1, start->portId);
  clEmployeeManager* staff = clEmployeeManager::share();
  staff->removeEmployeeAll();
  _EMPLOYEE secretary = staff->makeData(kWorkSecretary, 1);
  secretary.workID = 1;
  staff->addEmployee(secretary);
  AdjustPlayDataAfterLoad();
  sys.gameLoaded = true;

  std::printf("simulated player: start port %d (%s), seed %u, %.1f h of play per day\n", start->portId,
              start->region, o.seed, o.hours);
  if (!o.levels) PrintHeader();
  const int sessionSec = static_cast<int>(o.hours * 3600.0);
  int64_t played = 0;
  int shownLevel = rm.level;
  bool done = false;
  for (int day = 1; day <= o.days && !done; ++day) {
    p.today = DayTally{};
    p.now = kFirstDay + static_cast<int64_t>(day - 1) * 86400 + 18 * 3600;  // evening play
    sys.simulationRunning = true;
    for (int s = 0; s < sessionSec && !done; ++s) {
      PlaySecond(p);
      ++played;
      for (; o.levels && shownLevel < rm.level; ++shownLevel) std::printf("level %d %.3f\n", shownLevel + 1, played / 3600.0);
      done = o.untilLevel > 0 && rm.level >= o.untilLevel;
    }
    sys.simulationRunning = false;
    if (!o.levels) PrintDay(day, p);
  }
  std::printf("voyages %d (and %d empty), ports bought %d, ships bought %d (%d in place of old ones), order buys %d (%d by video), "
              "total income %lld gold\n",
              p.totalVoyages, p.repositions, p.portsBought, p.shipsBought, p.shipsRenewed, p.starOrders, p.videos,
              static_cast<long long>(GetDataRecord_TotalIncomeCoin()));
  // Orders that no ship of the fleet could take from their port (goods it cannot carry, a
  // destination out of its range or too small for it) keep their port full.
  int waiting = 0;
  int stuck = 0;
  for (const auto& o : __goodsOrderList) {
    if (o.shipUid != 0) continue;
    ++waiting;
    bool takeable = false;
    for (const auto& s : _myShipList) {
      takeable = takeable || (o.goodsType >= 0 && o.goodsType < kGoodsTypeCount && s.capacity[o.goodsType] > 0 &&
                              CanCall(s, GetMyShipDistanceMile(&s), o.portId, o.finishPortId));
    }
    if (!takeable) ++stuck;
  }
  std::printf("waiting orders %d, of which no ship of the fleet can take %d\n", waiting, stuck);
  return 0;
}
