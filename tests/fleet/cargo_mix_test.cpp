// The order generator on the shipped catalogue: every port's orders come out in the mix its
// table row promises, so the tanker terminals really make tanker orders and the big hubs make
// no oil or LNG at all.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "fleet/goods.h"
#include "foundation/helpers.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"

namespace {

constexpr int kRefills = 40;
// Percentage points an observed share may stray from the table: what the rounding of the
// per-type limits and 40 refills of 8 to 14 orders leave.
constexpr double kTolerance = 12.0;

class CargoMixTest : public FleetTest {};

TEST_F(CargoMixTest, EveryPortMakesTheOrdersItsTableRowPromises) {
  if (!UseRealAssets("data/db_port.tsv")) GTEST_SKIP() << "shipped assets not found";
  LoadPortData();
  LoadGoodsData();
  ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 10000));
  M_SeedRand(7);

  // Destinations are owned ports; owning every port of size 2 and up keeps the size-1 rule
  // (oil to passengers, LNG to containers) out of the measurement.
  for (int i = 0; i < GetPortDataCount(); ++i)
    if (GetPortDataByIndex(i)->size >= 2) AddMyPort(GetPortDataByIndex(i)->id);

  std::ostringstream faults;
  int tankerPorts = 0;
  for (int i = 0; i < GetPortDataCount(); ++i) {
    const _PORTDB* db = GetPortDataByIndex(i);
    const bool owned = IsMyPort(db->id);
    if (!owned) AddMyPort(db->id);
    _MYPORT* port = GetMyPort(db->id);
    ASSERT_NE(port, nullptr) << db->name;

    std::array<int, kGoodsTypeCount> made{};
    int total = 0;
    for (int r = 0; r < kRefills; ++r) {
      RemoveGoodsOrderInPort(db->id);
      AddMyPortGoodsOrderAll(port);
      for (int k = 0; k < GetGoodsOrderCount(db->id); ++k) {
        const _GOODSORDER* o = GetGoodsOrderByIndex(db->id, k);
        ++made[o->goodsType];
        ++total;
      }
    }
    RemoveGoodsOrderInPort(db->id);
    if (!owned) RemoveMyPort(db->id);
    ASSERT_GT(total, 0) << db->name << " made no orders";

    int shareSum = 0;
    for (int t = 0; t < kGoodsTypeCount; ++t) shareSum += db->orderShare[t];
    if (shareSum != 100) faults << db->name << ": drawable shares add up to " << shareSum << "\n";
    if (db->orderShare[3] + db->orderShare[4] > 0) ++tankerPorts;
    for (int t = 0; t < kGoodsTypeCount; ++t) {
      const double seen = 100.0 * made[t] / total;
      if (std::fabs(seen - db->orderShare[t]) > kTolerance)
        faults << db->name << " (size " << db->size << "): " << GetGoodsType(t) << " " << seen
               << "% of " << total << " orders, table " << db->orderShare[t] << "%\n";
    }
  }
  EXPECT_EQ(faults.str(), "");
  // The tanker trade exists: the terminals are where the generator can make it.
  EXPECT_GE(tankerPorts, 30);
}

// Metal is never drawn and size-1 ports cannot make tanker orders: a table share there would
// only turn into random draws, so the shipped table holds none.
TEST_F(CargoMixTest, NoShareIsLeftThatTheGeneratorCannotDraw) {
  if (!UseRealAssets("data/db_port.tsv")) GTEST_SKIP() << "shipped assets not found";
  LoadPortData();
  std::ostringstream faults;
  for (int i = 0; i < GetPortDataCount(); ++i) {
    const _PORTDB* db = GetPortDataByIndex(i);
    if (db->orderShare[5] != 0) faults << db->name << ": metal share " << db->orderShare[5] << "\n";
    if (db->size <= 1 && db->orderShare[3] + db->orderShare[4] != 0)
      faults << db->name << ": size 1 with a tanker share\n";
  }
  EXPECT_EQ(faults.str(), "");
}

}  // namespace
