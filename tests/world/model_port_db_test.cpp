/*
 * Checks how the port table becomes port records and what is derived from them: map positions,
 * prices, size labels, start ports, distances and random destinations. Most cases write a small
 * tab-separated asset first, run the matching loader, and then query the global tables it filled.
 * The write has to precede the load, because the loaders read the asset and not the fixture rows.
 * Distance and random-port cases also need sail paths and owned ports in the shared world state.
 * The last case runs on the real assets and is skipped without them.
 */
#include <gtest/gtest.h>

#include <string>

#include "economy/play_record.h"
#include "tests/world/model_ports.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

class PortDbTest : public ModelTest {
 protected:
  // Replaces the table asset and reloads it, so a test can call this repeatedly with different
  // rows. World positions set by earlier calls stay, as the map position case shows.
  void Load(const std::vector<PortRow>& rows) {
    WriteAsset("data/db_port.tsv", PortTable(rows));
    LoadPortData();
  }
};

TEST_F(PortDbTest, CatalogueColumns) {
  PortRow p;
  p.id = 12;
  p.longitude = 180;
  p.latitude = 90;
  p.orderBase = 14;
  p.size = 2;
  p.price = 5000;
  Load({p});
  ASSERT_EQ(GetPortDataCount(), 1);
  const _PORTDB* db = GetPortData(12);
  EXPECT_EQ(db, GetPortDataByIndex(0));
  EXPECT_STREQ(db->name, "port12");
  EXPECT_STREQ(db->flag, "flag12");
  EXPECT_STREQ(db->region, "eu");
  EXPECT_STREQ(db->desc, "desc12");
  EXPECT_EQ(db->figure, 123456);
  EXPECT_EQ(db->orderBase, 14);
  EXPECT_EQ(db->orderTop, 99);
  EXPECT_EQ(db->price, 5000);
  EXPECT_EQ(db->adCost[3], 400);
  EXPECT_EQ(db->orderUpgradeCost, 2000);
  // paramB and paramC were written as share + 1 and share + 2, so a value read from the wrong
  // column group shows up. Category 0 has no paramC column and must stay 0.
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(db->orderShare[c], p.share[c]) << c;
    EXPECT_EQ(db->paramB[c], p.share[c] + 1) << c;
    EXPECT_EQ(db->paramC[c], c == 0 ? 0 : p.share[c] + 2) << c;
  }
  // The lookup by name returns the port's id, 12 here, and 0 for an unknown name.
  EXPECT_EQ(GetPortDataRank("port12"), 12);
  EXPECT_EQ(GetPortDataRank("port1"), 0);
}

TEST_F(PortDbTest, HiddenLinesBadIdsAndRepeats) {
  PortRow hidden;
  hidden.id = 3;
  hidden.col1 = 1;
  PortRow big;
  big.id = 250;
  PortRow a;
  a.id = 4;
  // Only the two rows with id 4 get through: a nonzero col1 hides a row, and 250 lies outside the
  // id range.
  Load({hidden, big, a, a});
  EXPECT_EQ(GetPortData(3)->id, 0);  // an empty slot
  EXPECT_EQ(GetPortData(200), nullptr);
  EXPECT_EQ(GetPortData(-1), nullptr);
  EXPECT_EQ(GetPortDataCount(), 2);  // a repeated id is listed twice
  EXPECT_EQ(GetPortDataByIndex(0), GetPortDataByIndex(1));
  EXPECT_EQ(GetPortDataByIndex(2), nullptr);
  EXPECT_EQ(GetPortDataByIndex(-1), nullptr);
}

TEST_F(PortDbTest, LargePortsTradeNoOilOrGas) {
  for (int size = 1; size <= 4; ++size) {
    PortRow p;
    p.id = 10 + size;
    p.size = size;
    Load({p});
    const _PORTDB* db = GetPortData(p.id);
    // Sizes 1 and 2 keep categories 3 and 4, while sizes 3 and 4 get 0 there although the table
    // holds 40 and 50. The comparison with size > 2 checks both directions at once.
    EXPECT_EQ(db->orderShare[3] == 0, size > 2) << size;
    EXPECT_EQ(db->orderShare[4] == 0, size > 2) << size;
    EXPECT_EQ(db->paramB[4] == 0, size > 2) << size;
    EXPECT_EQ(db->paramC[3] == 0, size > 2) << size;
    EXPECT_EQ(db->orderShare[2], 30);
  }
}

TEST_F(PortDbTest, MapPositionsFromLongitudeAndLatitude) {
  // Longitude 0..360 spans 3796 units and latitude 0..180 spans 2500 units, with y counted down
  // from the top. Longitude 90 gives 3796 / 4 = 949, and latitude 45 gives 2500 - 625 = 1875.
  struct Case {
    int lon, lat;
    float x, y;
  } cases[] = {{180, 90, 1898, 1250}, {0, 0, 0, 2500}, {360, 180, 3796, 0}, {90, 45, 949, 1875}};
  int id = 1;
  for (const auto& c : cases) {
    PortRow p;
    p.id = id;
    p.longitude = c.lon;
    p.latitude = c.lat;
    Load({p});
    EXPECT_FLOAT_EQ(GetWorldPortPos(id).x, c.x);
    EXPECT_FLOAT_EQ(GetWorldPortPos(id).y, c.y);
    ++id;
  }
  // Four loads of one row each leave four entries, so a reload does not clear the positions.
  EXPECT_EQ(__worldPortList.size(), 4u);
}

TEST_F(PortDbTest, SizeNamesIconsAndColours) {
  // The number shown is 5 - size, so size 1 is class 4. Size 6 gives -1 and takes the other label.
  EXPECT_EQ(GetPortSizeName(1), "Class 4");
  EXPECT_EQ(GetPortSizeName(4), "Class 1");
  EXPECT_EQ(GetPortSizeName(6), "Tier -1");
  EXPECT_EQ(GetSizeLevelName(2), "Class 3");
  EXPECT_EQ(GetPortIconName(2, false), "icon_port_class3s.png");
  EXPECT_EQ(GetPortIconName(4, true), "icon_port_class1.png");
  EXPECT_EQ(GetSizeLevelColor(1), (MColor3B{113, 255, 62}));
  EXPECT_EQ(GetSizeLevelColor(2), (MColor3B{80, 173, 255}));
  EXPECT_EQ(GetSizeLevelColor(3), (MColor3B{255, 138, 0}));
  EXPECT_EQ(GetSizeLevelColor(4), (MColor3B{255, 96, 108}));
  EXPECT_EQ(GetSizeLevelColor(0), (MColor3B{255, 255, 255}));
  EXPECT_STREQ(GetCategoryString(5), "METAL");
  EXPECT_STREQ(GetCategoryString(0), "People");
  EXPECT_STREQ(GetCategoryString(6), "");
  EXPECT_STREQ(GetCategoryLocalName(3), "Oil");
}

TEST_F(PortDbTest, PriceByOwnedPorts) {
  // The cases sit on both sides of each price step. For a base of 10000 the factor is 0.7 up to 5
  // owned ports, 1.6 at 6, 2.2 at 12, 3.6 at 13, 5.8 at 24 and 11 at 25.
  struct Case {
    int owned, price;
  } cases[] = {{0, 7000}, {5, 7000}, {6, 16000}, {12, 22000}, {13, 36000}, {24, 58000}, {25, 110000}};
  for (const auto& c : cases) EXPECT_EQ(PortPriceFor(10000, c.owned), c.price) << c.owned;
  EXPECT_EQ(PortPriceFor(10001, 0), 7000);  // 7000.7 truncated
  std::vector<PortRow> rows;
  for (int id = 1; id <= 7; ++id) {
    PortRow p;
    p.id = id;
    rows.push_back(p);
  }
  Load(rows);
  // Six owned ports put the seventh at factor 1.6, so its default price of 10000 becomes 16000.
  for (int id = 1; id <= 6; ++id) AddMyPort(id);
  EXPECT_EQ(GetPortPrice(7), 16000);
}

TEST_F(PortDbTest, StartPortsByRegion) {
  WriteAsset("data/db_startPort.tsv",
             Table({{"region", "port", "t"}, {"eu", "5", "a"}, {"", "9", ""}, {"w\u00a0africa", "8", ""}, {"eu", "6", ""}}));
  LoadStartPortData();
  // The row without a region is dropped, which leaves ports 5, 8 and 6 in file order.
  ASSERT_EQ(GetStartPortCount(), 3);
  EXPECT_EQ(GetStartPortByIndex(2)->portId, 6);
  EXPECT_EQ(GetStartPortByIndex(3), nullptr);
  // With a region given, the index counts only that region's rows, so "eu" 1 is port 6 although
  // its overall index is 2.
  EXPECT_EQ(GetStartPortByIndex("eu", 1)->portId, 6);
  EXPECT_EQ(GetStartPortByIndex("eu", 2), nullptr);
  EXPECT_EQ(GetStartPortByIndex("w\u00a0africa", 0)->portId, 8);
  EXPECT_STREQ(GetStartPortByIndex(0)->text2, "a");
}

TEST_F(PortDbTest, DistanceTableAndPathDistances) {
  // The first row after the header names the destination port of each column from the third on,
  // and later rows carry their own port id in the second cell. Port 3 heads two columns with 10
  // and 20. Row id 0 is dropped, and a zero or blank cell means no distance.
  WriteAsset("data/db_portDist.tsv", Table({{"x"}, {"", "", "3", "4", "3", "0"}, {"", "1", "10", "0", "20", "7"},
                                            {"", "0", "1", "1", "1", "1"}, {"", "2", "", "5", "", ""}}));
  LoadPortDistData();
  ASSERT_EQ(__portDistList.size(), 2u);
  EXPECT_TRUE(IsPortDistMile(1, 3));
  EXPECT_EQ(__portDistList[0].values.at(3), 10);  // the first value stays
  EXPECT_FALSE(IsPortDistMile(1, 4));
  EXPECT_TRUE(IsPortDistMile(2, 4));
  EXPECT_FALSE(IsPortDistMile(9, 4));

  SetWorldPortData(1, {100, 100});
  SetWorldPortData(2, {400, 500});
  PushSailPath(1, 2, {100, 100});
  AddSailPath(GetSailPath(1, 2), {400, 500});
  // A path from port 1 to itself is stored on purpose: the distance must be 0 even so.
  PushSailPath(1, 1, {100, 100});
  AddSailPath(GetSailPath(1, 1), {400, 500});
  // The 300 by 400 offset is 500 units long, which makes 3000 miles at 6 per unit.
  EXPECT_FLOAT_EQ(GetPortDistMile(1, 2), 3000.0f);
  EXPECT_FLOAT_EQ(GetPortDistKm(1, 2), 4828.032f);
  EXPECT_FLOAT_EQ(GetPortDistMile(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(GetPortDistMile(2, 1), 0.0f);
}

TEST_F(PortDbTest, RandomReachableOwnedPort) {
  std::vector<PortRow> rows;
  for (int id = 1; id <= 4; ++id) {
    PortRow p;
    p.id = id;
    rows.push_back(p);
  }
  Load(rows);
  AddMyPort(1);
  AddMyPort(3);
  AddMyPort(4);
  EXPECT_EQ(GetPortDataByRandDist(1), nullptr);  // no path anywhere
  // Port 2 is reachable but not owned and port 4 is owned but not reachable, so only port 3
  // qualifies. The draw is random, hence the 50 repeats.
  for (int to : {2, 3}) {
    PushSailPath(1, to, {10, 10});
    AddSailPath(GetSailPath(1, to), {20, 20});
  }
  for (int i = 0; i < 50; ++i) EXPECT_EQ(GetPortDataByRandDist(1)->id, 3);  // 2 is not owned
}

TEST_F(PortDbTest, RealCatalogueLoads) {
  if (!UseRealAssets("data/db_port.tsv")) GTEST_SKIP() << "no port table in the assets";
  LoadPortData();
  EXPECT_GT(GetPortDataCount(), 10);
  for (int i = 0; i < GetPortDataCount(); ++i) {
    const _PORTDB* p = GetPortDataByIndex(i);
    EXPECT_TRUE(IsPortIdInRange(p->id));
    EXPECT_GE(p->size, 1);
    EXPECT_LE(p->size, 4);
  }
  LoadStartPortData();
  // An unused slot has id 0, so comparing ids catches a start port that the catalogue lacks.
  for (int i = 0; i < GetStartPortCount(); ++i) EXPECT_EQ(GetPortData(GetStartPortByIndex(i)->portId)->id,
                                                          GetStartPortByIndex(i)->portId);
}

}  // namespace
