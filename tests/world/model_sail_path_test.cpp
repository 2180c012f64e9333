/*
 * Tests sail paths from single points up to whole files: length calculation, point editing, the
 * store keyed by departure port, and the binary format. Lengths are measured on a map 3796 units
 * wide whose left and right edges meet, so many cases sit on both sides of that seam. Writer and
 * loader are checked against hand-built integer lists, with damaged data and staged loading
 * covered separately. Paths, port positions and owned ports are global state, and the expected
 * counts assume that a case starts with none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/data_file.h"
#include "tests/economy/model_fixture.h"
#include "world/my_port.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

// Packs the values as 32-bit integers, lowest byte first, which is the layout the loaders read.
// The cast to unsigned keeps the shift well defined for negative values.
std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

// Creates the stored path with the first point and appends the rest. An empty list stores nothing
// and returns null.
clSailPath* Make(int from, int to, const std::vector<MPoint>& points) {
  clSailPath* path = nullptr;
  for (const MPoint& p : points) {
    if (!path) path = PushSailPath(from, to, p);
    else AddSailPath(path, p);
  }
  return path;
}

class SailPathTest : public ModelTest {};

TEST_F(SailPathTest, LengthsInUnitsMilesAndKilometres) {
  // A straight horizontal gap of 2990 is taken as it is, while 3001 counts as a crossing and
  // becomes 3796 - 3001 = 795. In the last case the gap of 3789 shrinks to 7, so the length is the
  // root of 7² + 2480².
  struct Case {
    std::vector<MPoint> points;
    float total;
  } cases[] = {
      {{{100, 100}, {400, 500}}, 500},
      {{{100, 1000}, {3700, 1000}}, 196},  // across the seam
      {{{3000, 1000}, {10, 1000}}, 2990},  // 2990 straight: not across
      {{{100, 1000}, {3101, 1000}}, 795},  // 3001 straight: across
      {{{0, 0}, {300, 400}, {600, 800}}, 500},  // a (0, 0) start is no point
      {{{100, 100}, {0, 0}, {400, 500}}, 141.42136f},  // nor the segment after it
      {{{5, 5}}, 0},
      // Longer than the map is wide: round the seam with the full vertical extent, never negative.
      {{{3790, 2490}, {1, 10}}, 2480.0099f},
  };
  for (const auto& c : cases) {
    clSailPath* path = clSailPath::create();
    for (const MPoint& p : c.points) path->addPoint(p);
    EXPECT_NEAR(path->total, c.total, 1e-3) << c.points.size();
    EXPECT_FLOAT_EQ(path->miles, path->total * 6);
    const float built = path->total;
    // Recomputing from the stored points must give the same total as adding them one by one.
    path->updatePoints();
    EXPECT_FLOAT_EQ(path->total, built);
    path->release();
  }
  clSailPath* path = clSailPath::create();
  path->addPoint({100, 100});
  path->addPoint({400, 500});
  EXPECT_FLOAT_EQ(path->miles, 3000);
  EXPECT_FLOAT_EQ(path->km, 4828.032f);
  EXPECT_FLOAT_EQ(path->last.x, 400);
  path->release();
}

TEST_F(SailPathTest, InsertPoint) {
  // A point goes in only where it lies near a segment. In the seam case 3790 is 90 units from 3700
  // and 106 from 100 across the edge, so it belongs between them although its x is larger than
  // both.
  struct Case {
    const char* what;
    std::vector<MPoint> points;
    MPoint p;
    int at;  // -1: unchanged
  } cases[] = {
      {"between the first two", {{100, 100}, {1100, 100}, {2100, 100}}, {600, 110}, 1},
      {"between the last two", {{100, 100}, {1100, 100}, {2100, 100}}, {1700, 90}, 2},
      {"one point", {{100, 100}}, {600, 110}, -1},
      {"no points", {}, {600, 110}, -1},
      {"on top of a point", {{100, 100}, {1100, 100}}, {1100, 100}, -1},
      {"beyond the end (too narrow)", {{100, 100}, {1100, 100}}, {1500, 100}, -1},
      {"across the seam", {{3700, 1000}, {100, 1000}}, {3790, 1010}, 1},
  };
  for (const auto& c : cases) {
    clSailPath* path = clSailPath::create();
    for (const MPoint& p : c.points) path->addPoint(p);
    path->insertPoint(c.p);
    if (c.at < 0) {
      EXPECT_EQ(path->pointCount(), static_cast<int>(c.points.size())) << c.what;
    } else {
      ASSERT_EQ(path->pointCount(), static_cast<int>(c.points.size()) + 1) << c.what;
      EXPECT_FLOAT_EQ(path->getPoint(c.at).x, c.p.x) << c.what;
      EXPECT_FLOAT_EQ(path->getPoint(c.at).y, c.p.y) << c.what;
      // A path built afresh from the resulting points gives the expected total, which shows that
      // inserting also updated the length.
      clSailPath* check = clSailPath::create();
      for (int i = 0; i < path->pointCount(); ++i) check->addPoint(path->getPoint(i));
      EXPECT_FLOAT_EQ(path->total, check->total) << c.what;
      check->release();
    }
    path->release();
  }
}

TEST_F(SailPathTest, RemoveMoveAndGetPoints) {
  clSailPath* path = clSailPath::create();
  for (MPoint p : {MPoint{10, 10}, MPoint{50, 50}, MPoint{90, 10}, MPoint{50, 50}}) path->addPoint(p);
  // Removal goes by position and takes out every matching point: both copies of (50, 50) vanish,
  // leaving 10 to 90 and a length of 80.
  path->removePoint({50, 50});
  EXPECT_EQ(path->pointCount(), 2);
  EXPECT_FLOAT_EQ(path->total, 80);
  path->movePoint(1, {10, 40});
  EXPECT_FLOAT_EQ(path->total, 30);
  // Indices outside the path are ignored, so the length stays 30.
  path->movePoint(5, {0, 0});
  path->movePoint(-1, {0, 0});
  EXPECT_FLOAT_EQ(path->total, 30);
  // One point remains, and a single point has no length in any of the three units.
  path->removePoint({10, 10});
  EXPECT_EQ(path->total, 0);
  EXPECT_EQ(path->miles, 0);
  EXPECT_EQ(path->km, 0);
  // Reading outside the path yields a zero point instead of failing.
  EXPECT_FLOAT_EQ(path->getPoint(-1).x, 0);
  EXPECT_FLOAT_EQ(path->getPoint(path->pointCount()).x, 0);
  EXPECT_FLOAT_EQ(path->getPoint(0).y, 40);
  path->release();
}

TEST_F(SailPathTest, StoreQueriesAndEdits) {
  // Port 0, negative ids and 200 are refused for either end, and the caller gets null.
  EXPECT_EQ(PushSailPath(0, 4, {1, 1}), nullptr);
  EXPECT_EQ(PushSailPath(4, 0, {1, 1}), nullptr);
  EXPECT_EQ(PushSailPath(200, 4, {1, 1}), nullptr);
  EXPECT_EQ(SetSailPath(-3, 4, {1, 1}), nullptr);
  clSailPath* first = Make(3, 4, {{10, 10}, {20, 20}});
  // Pushing never merges: a second path for the same pair is stored behind the first, and lookups
  // by pair keep returning the first.
  clSailPath* second = PushSailPath(3, 4, {0, 0});
  EXPECT_EQ(second->pointCount(), 1);  // the (0, 0) point is appended too
  EXPECT_EQ(GetSailPath(3, 4), first);
  EXPECT_EQ(GetAddSailPath(3, 4), first);
  EXPECT_EQ(GetSailPathCount(3), 2);
  EXPECT_EQ(GetSailPathByIndex(3, 1), second);
  EXPECT_EQ(GetSailPathByIndex(3, 2), nullptr);
  EXPECT_EQ(GetSailPathByIndex(300, 0), nullptr);
  // Setting differs from pushing: (0, 0) creates the path without a point, and a second call for
  // the same pair returns the same path.
  clSailPath* set = SetSailPath(3, 5, {0, 0});
  EXPECT_EQ(set->pointCount(), 0);
  EXPECT_EQ(SetSailPath(3, 5, {7, 7}), set);
  EXPECT_EQ(set->pointCount(), 1);
  EXPECT_EQ(GetSailPathCountAll(), 3);
  EXPECT_FLOAT_EQ(GetSailPathTotalDist(3, 4), first->total);
  EXPECT_FLOAT_EQ(GetSailPathTotalDistMile(3, 4), first->miles);
  EXPECT_FLOAT_EQ(GetSailPathTotalDist(4, 3), 0);
  // Both paths from 3 to 4 go, so only the one to port 5 is left.
  RemoveSailPath(3, 4);
  EXPECT_EQ(GetSailPathCount(3), 1);
  RemoveSailPathAll(3);
  EXPECT_EQ(GetSailPathCountAll(), 0);
  // A null path must be accepted without effect, since callers may pass on the null of a refused
  // push.
  AddSailPath(nullptr, {1, 1});
  RemoveSailPathPoint(nullptr, {1, 1});
  MoveSailPathPoint(nullptr, 0, {1, 1});
}

TEST_F(SailPathTest, OpenedPathCountCountsOwnedDestinations) {
  // The ports are entered straight into the table, so no asset is needed. Of the two destinations
  // only port 2 is owned.
  for (int id : {1, 2, 3}) __portDB[id].id = id;
  AddMyPort(2);
  Make(1, 2, {{1, 1}, {2, 2}});
  Make(1, 3, {{1, 1}, {2, 2}});
  EXPECT_EQ(GetOpendSailPathCount(1), 1);
}

TEST_F(SailPathTest, CopiesKeepTheSourceAndPutEndpointsOnThePorts) {
  SetWorldPortData(1, {100, 100});
  SetWorldPortData(2, {400, 500});
  SetWorldPortData(3, {1000, 100});
  // The (0, 0) ends are placeholders that the update replaces with the port positions. The middle
  // point lies halfway on the straight line, so the length becomes 250 + 250 = 500.
  Make(1, 2, {{0, 0}, {250, 300}, {0, 0}});
  UpdateSailPathAll();
  EXPECT_FLOAT_EQ(GetSailPath(1, 2)->getPoint(0).x, 100);
  EXPECT_FLOAT_EQ(GetSailPath(1, 2)->getPoint(2).y, 500);
  EXPECT_NEAR(GetSailPath(1, 2)->total, 500, 1e-3);
  EXPECT_EQ(CopySailPath(1, 2, 3, 2), 0);
  EXPECT_EQ(CopySailPath(9, 9, 3, 2), -1);
  EXPECT_EQ(CopySailPath(1, 2, 1, 2), 0);  // onto itself: the source survives
  ASSERT_EQ(GetSailPathCount(1), 1);
  EXPECT_EQ(GetSailPath(1, 2)->pointCount(), 3);
  // Port 3 already has a path to port 2 from the single copy above. Copying all must not leave a
  // second one, and copying a port onto itself must not lose its paths.
  CopySailPathAll(1, 3);
  CopySailPathAll(1, 1);
  EXPECT_EQ(GetSailPathCount(1), 1);
  ASSERT_EQ(GetSailPathCount(3), 1);
  EXPECT_EQ(GetSailPath(3, 2)->from, 3);
  UpdateSailPathAll();
  // After the update the copied path starts at its new departure port, not at port 1.
  EXPECT_FLOAT_EQ(GetSailPath(3, 2)->getPoint(0).x, 1000);
}

TEST_F(SailPathTest, ReversePathsAreAddedOnce) {
  SetWorldPortData(1, {100, 100});
  SetWorldPortData(2, {400, 500});
  SetWorldPortData(3, {700, 100});
  Make(1, 2, {{100, 100}, {200, 300}, {400, 500}});
  Make(2, 3, {{400, 500}, {700, 100}});
  // This path has one point more than a reversed 2 to 3 would have, so its point count tells
  // whether it was overwritten.
  Make(3, 2, {{700, 100}, {600, 600}, {400, 500}});
  UpdateReverseSailPathAll();
  // Only 2 to 1 is missing, which makes four paths. The repeated call below finds nothing left to
  // add.
  EXPECT_EQ(GetSailPathCountAll(), 4);
  const clSailPath* back = GetSailPath(2, 1);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->pointCount(), 3);
  EXPECT_FLOAT_EQ(back->getPoint(1).x, 200);
  EXPECT_FLOAT_EQ(back->getPoint(0).x, 400);
  EXPECT_NEAR(back->total, GetSailPath(1, 2)->total, 1e-3);
  EXPECT_EQ(GetSailPath(3, 2)->pointCount(), 3);  // an existing reverse is kept
  UpdateReverseSailPathAll();
  EXPECT_EQ(GetSailPathCountAll(), 4);
}

TEST_F(SailPathTest, WriterWrapsXAndTheLoaderRebuildsThePaths) {
  SetWorldPortData(1, {100, 100});
  SetWorldPortData(2, {3700, 120});
  Make(1, 2, {{100, 100}, {-30.5f, 110.9f}, {3700, 120}});
  Make(2, 1, {{3700, 120}, {3900, 115}, {100, 100}});
  const std::vector<uint8_t> body = WriteSailPathBytes();
  // The body is the path count, then from, to, point count and the x, y pairs of each path.
  // Fractions are cut after wrapping: -30.5 + 3796 = 3765.5 is written as 3765, and 3900 becomes
  // 104.
  EXPECT_EQ(body, Ints({2, 1, 2, 3, 100, 100, 3765, 110, 3700, 120, 2, 1, 3, 3700, 120, 104, 115, 100, 100}));
  // The writer leaves out the leading integer that the loader expects before the count, so it is
  // put in front here.
  std::vector<uint8_t> file = Ints({42});
  file.insert(file.end(), body.begin(), body.end());
  EXPECT_TRUE(LoadSailPathsFromBytes(file.data(), file.size(), 0, 10000));
  ASSERT_EQ(GetSailPathCountAll(), 2);
  const clSailPath* p = GetSailPath(1, 2);
  EXPECT_EQ(p->pointCount(), 3);
  EXPECT_FLOAT_EQ(p->getPoint(1).x, 3765);
  EXPECT_FLOAT_EQ(p->getPoint(0).x, 100);  // the placeholder took the port's position
}

// Builds a file whose record r runs from port 1 + r % 150 and carries r as the x of its middle
// point, so that a single record can be recognised after loading. All ports stay in 1..150, so
// none is dropped, and the ends are placeholders.
std::vector<int32_t> PathFile(int records) {
  std::vector<int32_t> v = {1, records};
  for (int r = 0; r < records; ++r) {
    const int from = 1 + r % 150;
    v.insert(v.end(), {from, 1 + (r * 7) % 150, 3, 0, 0, r, r % 2000, 0, 0});
  }
  return v;
}

TEST_F(SailPathTest, StagedLoaderLoadsEveryRecordOnce) {
  WriteAssetBytes("data/com.quorvix.harbovale.sailpath.mng", Ints(PathFile(6500)), true);
  // Both bounds are inclusive: 0..1000 yields 1001 paths, and each later stage adds to the total.
  // The last range goes past the 6500 records and simply ends with them.
  struct Stage {
    int first, last, total;
  } stages[] = {{0, 1000, 1001}, {1001, 4000, 4001}, {4001, 6000, 6001}, {6001, 10000, 6500}};
  for (const auto& s : stages) {
    EXPECT_TRUE(LoadSailPathsFromResByIndex(s.first, s.last));
    EXPECT_EQ(GetSailPathCountAll(), s.total) << s.first;
  }
  // Record 5000 leaves port 51 with x 5000 at its point 1.
  bool found = false;
  for (int i = 0; i < GetSailPathCount(1 + 5000 % 150); ++i) {
    const clSailPath* p = GetSailPathByIndex(1 + 5000 % 150, i);
    if (p->getPoint(1).x == 5000) found = true;
  }
  EXPECT_TRUE(found);
  // Running the first stage again starts from scratch.
  EXPECT_TRUE(LoadSailPathsFromResByIndex(0, 1000));
  EXPECT_EQ(GetSailPathCountAll(), 1001);
}

TEST_F(SailPathTest, LoaderSkipsEmptyAndPortlessRecordsAndStopsAtDamage) {
  // Skipped records still have their points consumed, so the next record is read from the right
  // place, and the file counts as intact. A bad count or a record running past the end returns
  // false but keeps the paths read before it.
  struct Case {
    const char* what;
    std::vector<int32_t> ints;
    bool intact;
    int paths;
  } cases[] = {
      {"no points", {1, 2, 3, 4, 0, 5, 6, 1, 7, 7}, true, 1},
      {"negative points", {1, 1, 3, 4, -9}, true, 0},
      {"port 0", {1, 2, 0, 4, 1, 9, 9, 3, 0, 1, 8, 8}, true, 0},
      {"port out of range", {1, 2, 250, 4, 1, 9, 9, 3, 4, 1, 8, 8}, true, 1},
      {"more points than data", {1, 2, 3, 4, 1, 5, 5, 3, 4, 1000000, 1, 1}, false, 1},
      {"count above the data", {1, 50, 3, 4, 1, 5, 5}, false, 1},
      {"negative count", {1, -2, 3, 4, 1, 5, 5}, false, 0},
      {"no count", {1}, false, 0},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Ints(c.ints);
    // Starting at record 0 clears the store, so the counts do not add up from case to case.
    EXPECT_EQ(LoadSailPathsFromBytes(bytes.data(), bytes.size(), 0, 10000), c.intact) << c.what;
    EXPECT_EQ(GetSailPathCountAll(), c.paths) << c.what;
  }
  EXPECT_FALSE(LoadSailPathsFromResByIndex(0, 100));  // no resource
}

TEST_F(SailPathTest, SaveThroughTheFileStorage) {
  Make(4, 5, {{1, 2}, {3, 4}});
  QuorFile* out = M_OpenFile("paths.mng", "w+", true);
  ASSERT_NE(out, nullptr);
  M_WriteFileInt(out, 3);
  SaveSailPaths(out);
  ASSERT_TRUE(M_CloseFile(out));
  // Leading integer, path count, three header integers and two points of two integers: 36 bytes.
  EXPECT_EQ(M_GetFileSize("paths.mng"), 4 + 4 + 12 + 16);
}

TEST_F(SailPathTest, RealSailPathFileLoadsInFourStages) {
  if (!UseRealAssets("data/com.quorvix.harbovale.sailpath.mng")) GTEST_SKIP() << "no sail path file in the assets";
  // The start-up order: the last stage runs once the ports and their positions are known.
  LoadPortData();
  LoadEdit();
  // The inclusive ranges join without gap or overlap, so no record is loaded twice or missed.
  for (auto [first, last] : {std::pair{0, 1000}, {1001, 4000}, {4001, 6000}, {6001, 10000}})
    EXPECT_TRUE(LoadSailPathsFromResByIndex(first, last));
  EXPECT_GT(GetSailPathCountAll(), 0);
  for (int from = 0; from < kPortSlots; ++from) {
    for (int i = 0; i < GetSailPathCount(from); ++i) {
      const clSailPath* p = GetSailPathByIndex(from, i);
      EXPECT_GE(p->pointCount(), 2);
      EXPECT_GT(p->total, 0);
      // Exact comparison works because the ends take over the port positions rather than being
      // calculated.
      EXPECT_EQ(p->getPoint(0).x, GetWorldPortPos(p->from).x);
      EXPECT_EQ(p->getPoint(p->pointCount() - 1).y, GetWorldPortPos(p->to).y);
    }
  }
}

}  // namespace
