/*
 * Builds the small, fully known world that the fleet and staff tests run on. The catalogues are
 * written as text tables into the test's assets and then read back through the game's own loaders,
 * so a test sees them the way the game would. State lives in globals and in the shared employee
 * manager, which is why it is reset both before and after each test. A test calls
 * LoadFixtureWorld, or NewGame to have a game started on top of it, before it adds orders or
 * staff.
 */
#include "tests/fleet/fleet_fixture.h"

#include "economy/progression.h"
#include "economy/play_record.h"
#include "fleet/cargo.h"
#include "fleet/fleet_view.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "economy/new_game.h"
#include "staff/employee.h"
#include "staff/skill_db.h"
#include "staff/staff_view.h"
#include "tests/world/model_ports.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

// Uses %g so that whole values carry no decimals: 20 becomes "20", not "20.000000". Only six
// significant digits survive.
std::string Num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

}  // namespace

// Each row has 43 columns and starts as all "0", so a column not assigned here reads as zero.
// Columns are addressed by position; the header names just the first three.
std::string ShipTable(const std::vector<ShipRow>& rows) {
  std::vector<std::vector<std::string>> table = {{"id", "level", "name"}};
  for (const auto& r : rows) {
    std::vector<std::string> c(43, "0");
    c[0] = std::to_string(r.id);
    c[1] = std::to_string(r.level);
    c[2] = "ship" + std::to_string(r.id);
    c[3] = "ship_" + std::to_string(r.id) + ".png";
    c[4] = r.category;
    c[9] = std::to_string(r.costStar);
    c[10] = std::to_string(r.costCoin);
    c[15] = std::to_string(r.salePrice);
    c[16] = std::to_string(r.sizeLevel);
    int total = 0;
    for (int t = 0; t < 6; ++t) {
      c[17 + t] = std::to_string(r.capacity[t]);
      total += r.capacity[t];
    }
    // The total is derived from the six capacities, so the two cannot disagree: ship 601 with 2
    // and 1 gets 3.
    c[23] = std::to_string(total);
    // Knots and range each fill two neighbouring columns with one value, so a ShipRow cannot make
    // the members of a pair differ.
    c[24] = Num(r.knots);
    c[25] = Num(r.knots);
    c[26] = std::to_string(r.range);
    c[27] = std::to_string(r.range);
    c[29] = std::to_string(r.luck);
    c[30] = "shipDesc" + std::to_string(r.id);
    c[31] = "text";
    c[36] = std::to_string(r.imageWidth);
    c[37] = std::to_string(r.durability);
    c[41] = Num(r.wearDistance);
    table.push_back(c);
  }
  return Table(table);
}

void ResetFleetState() {
  // The views go first, so the resets below run without a view left over from a test.
  SetFleetView({});
  SetStaffView({});
  InitMyShip();
  _shipDB.clear();
  InitSailingShipData();
  InitGoodsOrderList();
  __goodsDB.clear();
  InitMyGoodsList();
  InitVIPGoods();
  __skillList.clear();
  clEmployeeManager* staff = clEmployeeManager::share();
  staff->init();
  staff->costumes.clear();
  playRec = 0;
}

// The base fixture comes up first, then the state is emptied, and the hooks are bound last.
// TearDown runs the other way round, clearing the fleet state while the base fixture is still up.
void FleetTest::SetUp() {
  ModelTest::SetUp();
  ResetFleetState();
  BindFleetHooks();
}

void FleetTest::TearDown() {
  ResetFleetState();
  ModelTest::TearDown();
}

void FleetTest::Path(int from, int to, float miles) {
  clSailPath* path = PushSailPath(from, to, MPoint{100, 100});
  // The path is a horizontal line at six miles per map unit: 600 miles ends 100 units to the
  // right, at x = 200.
  AddSailPath(path, MPoint{100 + miles / 6.0f, 100});
}

void FleetTest::LoadFixtureWorld() {
  const int sizes[6] = {2, 2, 1, 3, 2, 4};
  std::vector<PortRow> rows;
  for (int id = 1; id <= 6; ++id) {
    PortRow p;
    p.id = id;
    p.size = sizes[id - 1];
    p.orderBase = 10;
    p.region = id <= 3 ? "eu" : "asia";
    // People, Container, Grain, Oil, LNG, METAL
    const int share[6] = {30, 30, 20, 10, 10, 0};
    // The shares add up to 100. With a port capacity of 10 they give limits of 3, 3, 2, 1, 1 and
    // 0, so metal orders are never generated.
    for (int t = 0; t < 6; ++t) p.share[t] = share[t];
    rows.push_back(p);
  }
  WriteAsset("data/db_port.tsv", PortTable(rows));
  WriteAsset("data/db_startPort.tsv", Table({{"region", "port", "name"}, {"eu", "1", "a"}, {"eu", "2", "b"},
                                             {"eu", "3", "c"}, {"asia", "4", "d"}}));

  std::vector<std::vector<std::string>> goods = {{"id", "name", "type", "lot", "chance", "base_fee", "star"}};
  // Adds n consecutive ids starting at first: 100 and 7 give 100 to 106, which leaves 107 free for
  // the star goods.
  auto add = [&](int first, int n, const char* type, int fee) {
    for (int id = first; id < first + n; ++id) {
      goods.push_back({std::to_string(id), "goods" + std::to_string(id), type, "1", "0", std::to_string(fee), "0"});
    }
  };
  add(100, 7, "PEOPLE", 100);
  goods.push_back({"107", "vip guests", "PEOPLE", "1", "50", "0", "3"});  // star goods
  add(200, 10, "CONTAINER", 200);
  add(300, 12, "GRAIN", 300);
  add(400, 7, "LNG", 400);
  add(500, 10, "OIL", 500);
  add(600, 2, "METAL", 600);
  WriteAsset("data/db_goods.tsv", Table(goods));

  std::vector<ShipRow> ships;
  ShipRow s;
  s.id = 100;
  s.capacity[0] = 3;
  s.costCoin = 12000;
  s.costStar = 6;
  s.salePrice = 6000;
  ships.push_back(s);
  // Starting from a fresh row matters: otherwise ship 601 would inherit the three passenger places
  // of ship 100.
  s = ShipRow{};
  s.id = 601;
  s.category = "Container";
  s.capacity[1] = 2;
  s.capacity[2] = 1;
  s.costCoin = 20000;
  s.costStar = 50;
  ships.push_back(s);
  s = ShipRow{};
  s.id = 200;
  s.level = 2;
  s.category = "Container";
  s.capacity[1] = 4;
  s.costCoin = 10001;
  s.costStar = 100;
  s.salePrice = 8000;
  ships.push_back(s);
  s = ShipRow{};
  s.id = 300;
  s.level = 2;
  s.category = "Grain";
  s.capacity[2] = 3;
  s.costCoin = 0;
  s.costStar = 40;
  ships.push_back(s);
  s = ShipRow{};
  s.id = 900;
  s.level = 2;
  s.category = "Metal";
  s.capacity[5] = 2;
  ships.push_back(s);
  WriteAsset("data/db_ship.tsv", ShipTable(ships));

  std::vector<std::vector<std::string>> levels = {{"level", "exp", "gold", "stars", "item", "total", "target",
                                                   "ship_cost", "ship_minutes"}};
  // Rewards and costs grow linearly, so expected values are easy to work out: level 5 has 5000
  // exp, 500 gold, a ship cost of 500 and 50 ship minutes.
  for (int level = 1; level <= 30; ++level) {
    levels.push_back({std::to_string(level), std::to_string(1000 * level), std::to_string(100 * level), "1", "5",
                      "0", "0", std::to_string(100 * level), std::to_string(10 * level)});
  }
  WriteAsset("data/db_upgrade.tsv", Table(levels));

  WriteAsset("data/db_costume.tsv",
             Table({{"id", "name", "employee", "t3", "t4", "t5", "unlock", "value", "t8", "salary", "n10", "price", "n12"},
                    {"1", "suit", "Mina", "", "", "", "레벨", "1", "", "210", "0", "10", "0"},
                    {"2", "sailor", "Leo", "", "", "", "레벨", "1", "", "220", "0", "10", "0"},
                    {"3", "jacket", "Hana", "", "", "", "레벨", "5", "", "230", "0", "10", "0"},
                    {"4", "coat", "Yuki", "", "", "", "레벨", "10", "", "240", "0", "10", "0"}}));

  // A loader reads the table written above, so a new table must be written before its loader is
  // called.
  LoadPortData();
  LoadStartPortData();
  LoadLevelData();
  LoadGoodsData();
  LoadShipData();
  clEmployeeManager::share()->loadCostumeData();
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      // Path is one-way, so both orders of each pair are added, 30 paths in all. Ports 2 and 5 are
      // three steps apart, hence 1800 miles.
      if (a != b) Path(a, b, FixtureMiles(a, b));
    }
  }
  LoadFixtureSkills();
}

void FleetTest::LoadFixtureSkills() {
  struct Row {
    const char* work;
    const char* category;
    const char* name;
    float perLevel;
  } rows[] = {
      {"비서", "수익률", "회계 관리", 1},     // 1
      {"비서", "능력 향상", "업무 지도", 1},  // 2
      {"비서", "경험치", "경험치", 1},        // 3
      {"비서", "배 가격", "배 가격", 2},      // 4
      {"선장", "항해 속도", "순풍 항법", 10}, // 5
      {"선장", "가격", "화주 관리", 10},      // 6
      {"선장", "능력 향상", "리더십", 5},     // 7
      {"선장", "수리비", "안전 운항", -10},   // 8
      {"항해사", "항해 거리", "천문 항법", 10},  // 9
      {"항해사", "항해 속도", "최적 항로", 10},  // 10
      {"기관사", "수리비", "예방 정비", -10},    // 11
      {"항구", "주문 단가", "주문 단가", 10},    // 12
      {"항구", "주문량", "주문량", 50},          // 13
  };
  // Unlike the other tables, this one has a row of dashes between the header and the data. Ids are
  // given by position in rows, so inserting a skill in the middle renumbers those after it and
  // breaks tests that name skills by id.
  std::vector<std::vector<std::string>> table = {{"id", "work", "category", "name"}, {"-", "-", "-", "-"}};
  int id = 1;
  for (const auto& r : rows) {
    std::vector<std::string> line = {std::to_string(id++), r.work, r.category, r.name};
    // Writes 21 values, for levels 0 to 20, each perLevel times the level: skill 8 at level 3 is
    // -30.
    for (int level = 0; level <= 20; ++level) line.push_back(Num(r.perLevel * static_cast<float>(level)));
    table.push_back(line);
  }
  WriteAsset("data/db_skill.tsv", Table(table));
  LoadSkillDB();
}

void FleetTest::NewGame() {
  LoadFixtureWorld();
  // The world must be loaded by now, since the new game takes its ports and ships from these
  // tables.
  StartGame(1, 1);
  sys.gameLoaded = true;
}

int FleetTest::AddOrder(int goodsId, int port, int finishPort, int fee, int quantity) {
  // Refused orders, such as those for unknown goods, give -1. Otherwise the id is read from the
  // back of the list, where the new order was appended.
  if (!AddGoodsOrderList(goodsId, port, finishPort, fee, quantity)) return -1;
  return __goodsOrderList.back().uniqId;
}

_EMPLOYEE* AddStaff(int workType, int workID, const std::vector<int>& skillIds, int skillLevel, int level) {
  clEmployeeManager* staff = clEmployeeManager::share();
  _EMPLOYEE e = MakeEmptyEmployee();
  e.uniqID = staff->makeUniqID();
  e.modelType = 1;
  e.level = level;
  e.salary = 200;
  e.workType = workType;
  e.workID = workID;
  int at = 0;
  for (int id : skillIds) {
    const _SKILLDB* row = GetSkillData(id);
    // An unknown id is skipped without using up a slot, so the skills stay packed from slot 0.
    // Once the slots are full, further ids are dropped silently.
    if (!row || at == kEmployeeSkillSlots) continue;
    _EMPLOYEESKILL& s = e.skill[at++];
    s.skillID = id;
    // The work type comes from the skill's own row, not from the employee's job, so a test can
    // give someone a skill of another job.
    s.workType = GetSkillWorkType(row->work);
    std::snprintf(s.arg, sizeof s.arg, "%s", row->arg);
    std::snprintf(s.category, sizeof s.category, "%s", row->category);
    s.level = skillLevel;
    // The value is stored for the given level: skill 12 at level 1 holds 10, which lifts a port
    // fee of 288 to 316.
    s.value = GetSkillValue(*row, skillLevel);
  }
  staff->addEmployee(e);
  // Points at the manager's stored copy, not the local e, so changes through it take effect. Do
  // not keep it across later changes to the employee list.
  return &staff->employees.back();
}
