#pragma once
// A small catalogue shared by the fleet's fuzz targets: goods, two ship models and two owned
// ships, and six ports joined by sail paths, so that loaded records have something to match.
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "world/port_db.h"
#include "world/sail_path.h"

inline void SetUpFleetFuzzWorld() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* const types[] = {"PEOPLE", "CONTAINER", "GRAIN", "OIL", "LNG", "METAL"};
  for (int t = 0; t < 6; ++t) {
    for (int i = 0; i < 3; ++i) {
      _GOODSDATA g;
      g.id = 100 * (t + 1) + i;
      std::snprintf(g.typeName, sizeof g.typeName, "%s", types[t]);
      g.type = GetGoodsType(g.typeName);
      g.basePrice = 100 + i;
      g.star = i == 2 ? 2 : 0;
      __goodsDB.push_back(g);
    }
  }
  for (int id : {100, 601}) {
    _SHIPDATA s = MakeEmptyShip();
    s.shipId = id;
    std::snprintf(s.name, sizeof s.name, "ship%d", id);
    std::snprintf(s.category, sizeof s.category, "%s", id == 100 ? "People" : "Container");
    s.capacity[id == 100 ? 0 : 1] = 3;
    s.totalCapacity = 3;
    s.speed = 14;
    s.range = 2000;
    s.durabilityBase = 50;
    s.durability = 50;
    s.wearDistance = 500;
    _shipDB.push_back(s);
  }
  for (int uid : {7, 8}) {
    _SHIPDATA s = _shipDB[uid == 7 ? 0 : 1];
    s.uid = uid;
    s.portId = 1;
    _myShipList.push_back(s);
  }
  for (int id = 1; id <= 6; ++id) {
    __portDB[id].id = id;
    __portDB[id].size = 1 + id % 4;
    __portDBList.push_back(&__portDB[id]);
  }
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      if (a == b) continue;
      clSailPath* p = PushSailPath(a, b, MPoint{100, 100});
      AddSailPath(p, MPoint{100.0f + 100.0f * static_cast<float>(a + b), 100});
    }
  }
}
