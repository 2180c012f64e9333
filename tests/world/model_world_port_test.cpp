/*
 * Tests the list of port positions on the world map and its binary form, a count followed by id, x
 * and y for each port. Positions are set directly or read from bytes, a file or a resource, and
 * all of these fill the same global list. Files and resources carry one more integer in front,
 * which is not part of the body. Cases that load after writing clear the list first, so that old
 * entries cannot hide a failed load.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/data_file.h"
#include "tests/economy/model_fixture.h"
#include "world/world_port.h"

namespace {

// Packs 32-bit integers with the lowest byte first, as the port file stores them.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

class WorldPortTest : public ModelTest {};

TEST_F(WorldPortTest, SettingTwiceKeepsOneEntryWithTheSecondPosition) {
  SetWorldPortData(9, {10, 20});
  SetWorldPortData(4, {1, 2});
  // The second call changes the position in place, so port 9 stays first in the list and in the
  // written data. Ids 0 and 200 are ignored.
  SetWorldPortData(9, {30, 40});
  SetWorldPortData(0, {5, 5});
  SetWorldPortData(200, {5, 5});
  ASSERT_EQ(__worldPortList.size(), 2u);
  EXPECT_EQ(__worldPortList[0]->id, 9);
  EXPECT_FLOAT_EQ(GetWorldPortPos(9).x, 30);
  EXPECT_FLOAT_EQ(GetWorldPortPos(9).y, 40);
  EXPECT_FLOAT_EQ(GetWorldPortPos(7).x, 0);
  EXPECT_EQ(GetWorldPortData(200), nullptr);
  EXPECT_EQ(WriteWorldPortBytes(), Ints({2, 9, 30, 40, 4, 1, 2}));
}

TEST_F(WorldPortTest, WritingBringsXIntoTheMapAndTruncates) {
  SetWorldPortData(1, {3800.9f, 10.7f});
  SetWorldPortData(2, {-5.5f, -1.9f});
  SetWorldPortData(3, {3796.0f, 0});
  // Only x wraps: 3800.9 - 3796 = 4.9 is written as 4 and -5.5 + 3796 = 3790.5 as 3790, while
  // exactly 3796 stays. Cutting goes toward zero, so y -1.9 becomes -1.
  EXPECT_EQ(WriteWorldPortBytes(), Ints({3, 1, 4, 10, 2, 3790, -1, 3, 3796, 0}));
  EXPECT_NEAR(GetWorldPortPos(1).x, 4.9f, 1e-3);  // in place
  InitWorldPortData();
  EXPECT_EQ(WriteWorldPortBytes(), Ints({0}));
}

TEST_F(WorldPortTest, FileRoundTripThroughTheScrambledStorage) {
  SetWorldPortData(5, {100, 200});
  SetWorldPortData(6, {300, 400});
  QuorFile* out = M_OpenFile("wp.mng", "w+", true);
  ASSERT_NE(out, nullptr);
  // The caller writes the leading integer and must read it back before loading, otherwise 77 would
  // be taken for the count.
  M_WriteFileInt(out, 77);
  SaveWorldPorts(out);
  ASSERT_TRUE(M_CloseFile(out));
  InitWorldPortData();
  QuorFile* in = M_OpenFile("wp.mng", "r", true);
  ASSERT_NE(in, nullptr);
  M_ReadFileInt(in);
  EXPECT_EQ(LoadWorldPorts(in), 2);
  M_CloseFile(in);
  EXPECT_FLOAT_EQ(GetWorldPortPos(6).y, 400);
  EXPECT_EQ(__worldPortList.size(), 2u);
}

TEST_F(WorldPortTest, DamagedBodies) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The number of records read, including those with ignored ids, or -1 if the data ends early
    // or the count is negative.
    int result;
    // Complete entries read before the damage are kept, so -1 can still come with one entry.
    size_t entries;
  } cases[] = {
      {"id 0 is ignored", Ints({2, 0, 5, 5, 3, 6, 6}), 2, 1},
      {"count above the data", Ints({1000, 3, 6, 6, 4}), -1, 1},
      {"negative count", Ints({-3, 3, 6, 6}), -1, 0},
      {"huge count", Ints({0x7fffffff}), -1, 0},
      {"ids outside the table", Ints({2, 999, 1, 1, -4, 1, 1}), 2, 0},
      {"empty", {}, -1, 0},
  };
  for (const auto& c : cases) {
    InitWorldPortData();
    EXPECT_EQ(ReadWorldPortBytes(c.bytes.data(), c.bytes.size()), c.result) << c.what;
    EXPECT_EQ(__worldPortList.size(), c.entries) << c.what;
  }
}

TEST_F(WorldPortTest, LoadEditAppliesBothResourcesTheEditorsLast) {
  SetWorldPortData(1, {1, 1});
  WriteAssetBytes("data/harbovale_worldport.mng", Ints({5, 2, 1, 100, 100, 2, 200, 200}), true);
  // Both resources hold port 2, and this one is applied second, so its position wins. Port 1
  // appears only in the first and keeps 100.
  WriteAssetBytes("data/com.quorvix.harbovale.worldport.mng", Ints({5, 1, 2, 250, 260}), true);
  EXPECT_TRUE(_isFirstLoadEdit);
  LoadEdit();
  EXPECT_FALSE(_isFirstLoadEdit);
  EXPECT_FLOAT_EQ(GetWorldPortPos(1).x, 100);
  EXPECT_FLOAT_EQ(GetWorldPortPos(2).x, 250);
  EXPECT_FLOAT_EQ(GetWorldPortPos(2).y, 260);
}

TEST_F(WorldPortTest, LoadEditWithoutResourcesKeepsThePositions) {
  SetWorldPortData(1, {7, 8});
  LoadEdit();
  EXPECT_FLOAT_EQ(GetWorldPortPos(1).x, 7);
}

TEST_F(WorldPortTest, ResourceReaderContinuesAtTheCursorAndStopsAtTheEnd) {
  // Three ports are announced, but the second breaks off before its y, so only port 1 is stored.
  WriteAssetBytes("data/x.mng", Ints({5, 3, 1, 10, 10, 2, 20}), false);
  uint8_t* buffer = M_OpenResData("data/x.mng", false);
  ASSERT_NE(buffer, nullptr);
  // Reading advances the cursor kept with the buffer, so the loader goes on at the count.
  EXPECT_EQ(M_ReadResInt(buffer), 5);
  EXPECT_EQ(LoadWorldPortsFromRes(buffer), -1);
  M_CloseResData(buffer);
  EXPECT_EQ(__worldPortList.size(), 1u);
  EXPECT_EQ(LoadWorldPortsFromRes(nullptr), -1);
}

}  // namespace
