#pragma once
// Shared fixture of the fleet and staff tests: a small world of six ports joined by sail
// paths of known miles, fixture tables for goods, ships, skills, costumes and levels, and
// every fleet and staff global reset before and after each test.
#include <string>
#include <vector>

#include "tests/economy/model_fixture.h"

struct ShipRow {
  int id = 0;
  int level = 1;
  std::string category = "People";
  int costStar = 10;
  int costCoin = 10000;
  int salePrice = 5000;
  int sizeLevel = 1;
  int capacity[6] = {0, 0, 0, 0, 0, 0};
  float knots = 20;  // speed = knots x 0.7
  int range = 2500;  // range = trunc(range x 0.8)
  int luck = 8;
  int imageWidth = 180;
  int durability = 50;
  float wearDistance = 500;
};

std::string ShipTable(const std::vector<ShipRow>& rows);

// Resets every global of the fleet and staff (catalogues included) and their views.
void ResetFleetState();

class FleetTest : public ModelTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture world: ports 1..6 (sizes 2, 2, 1, 3, 2, 4), start region "eu" with ports
  // 1, 2 and 3, a sail path between every two ports of 600 miles per id step.
  void LoadFixtureWorld();
  // A directed two-point sail path of the given miles.
  static void Path(int from, int to, float miles);
  static float FixtureMiles(int a, int b) { return 600.0f * static_cast<float>(a > b ? a - b : b - a); }
  // The fixture skill rows, by id (see the .cpp).
  void LoadFixtureSkills();
  // A new game at port 1 with the fixture world (owned ports 1, 2, 3; ships 601 and 100).
  void NewGame();
  // Appends an order by hand: goods id, origin, destination, fee, quantity; its uniqId.
  int AddOrder(int goodsId, int port, int finishPort, int fee = 0, int quantity = 1);
};

struct _EMPLOYEE;
// Adds an employee doing that work, holding the fixture skills of those ids at skillLevel.
_EMPLOYEE* AddStaff(int workType, int workID, const std::vector<int>& skillIds, int skillLevel = 1, int level = 20);
