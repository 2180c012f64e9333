/*
 * Checks the daily income records: how AddDataRecord fills them, what the query functions compute
 * from them, and how they survive the binary file and the JSON save. All of it works on the global
 * __dataRecordList, which many tests assign directly to get exact days and amounts. Queries that
 * take a time work by whole days, with day = time / 86400.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <rapidjson/document.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "foundation/data_file.h"
#include "tests/economy/model_fixture.h"

namespace {

constexpr int32_t kDay = 86400;
// A whole multiple of kDay, so kBase / kDay is exactly 20000 and adding up to kDay - 1 seconds
// stays within that day.
constexpr int32_t kBase = 20000 * kDay;  // a midnight, UTC

_DATARECORD Rec(int gold, int stars, int miles, int day, int finance, int maxGold) {
  _DATARECORD r;
  r.incomeGold = gold;
  r.incomeStars = stars;
  r.miles = miles;
  r.day = day;
  // The time lies 100 seconds after midnight, so it agrees with the day field. The product has to
  // fit 32 bits, which holds up to day 24855.
  r.time = day * kDay + 100;
  r.finance = finance;
  r.maxGold = maxGold;
  return r;
}

class DataRecordTest : public ModelTest {};

TEST_F(DataRecordTest, SameDayAddsUpAndMidnightStartsANewRecord) {
  SetNow(kBase + 3600);
  SetGold(700);
  EXPECT_EQ(AddDataRecord(100, 2, 0), 1);
  // This is two seconds before midnight, so the second call still adds to the first record: 100 +
  // 50 gold and 2 + 1 stars. finance takes the latest gold, 500, while maxGold keeps the 700 seen
  // earlier and time stays that of the first call.
  SetNow(kBase + kDay - 2);
  SetGold(500);
  AddDataRecord(50, 1, 300);
  ASSERT_EQ(GetDataRecordTotalCount(), 1);
  // This reference points into the list. The next AddDataRecord may move the elements, so r must
  // not be used after it.
  const _DATARECORD& r = __dataRecordList[0];
  EXPECT_EQ(r.incomeGold, 150);
  EXPECT_EQ(r.incomeStars, 3);
  EXPECT_EQ(r.miles, 300);
  EXPECT_EQ(r.finance, 500);
  EXPECT_EQ(r.maxGold, 700);
  EXPECT_EQ(r.day, kBase / kDay);
  EXPECT_EQ(r.time, kBase + 3600);
  SetNow(kBase + kDay);
  AddDataRecord(10, 0, 0);
  EXPECT_EQ(GetDataRecordTotalCount(), 2);
  EXPECT_EQ(GetDataRecord_IncomeCoin(kBase + kDay + 5), 10);
  EXPECT_EQ(GetDataRecord_TotalIncomeCoin(), 160);
  EXPECT_EQ(GetDataRecord_TotalIncomeCoin(kBase + 1), 150);
  EXPECT_EQ(GetDataRecord_TotalIncomeStar(), 3);
}

TEST_F(DataRecordTest, ExtremesWithoutRecords) {
  // Without records the star and distance minimums give -1, which tells "no records" apart from a
  // real minimum of 0.
  EXPECT_EQ(GetDataRecord_MinIncomeStar(), -1);
  EXPECT_EQ(GetDataRecord_MinIncomeDist(), -1);
  EXPECT_EQ(GetDataRecord_MaxCoin(), 0);
  EXPECT_EQ(GetDataRecord_MaxFinance(0), 0);
  EXPECT_EQ(GetDataRecord_MaxIncomeStar(), 0);
  EXPECT_EQ(GetDataRecord_MyFinance(kBase), 0);
  EXPECT_EQ(GetDataRecordLast(kBase), nullptr);
}

TEST_F(DataRecordTest, ExtremesOverRecords) {
  const int d = kBase / kDay;
  // Each case replaces the whole list and calls one function with t; a t of 0 takes in all
  // records. In the "max coin after zero" case the 0 gives way to -3, but -9 does not replace -3,
  // since only a running 0 lets smaller values in. The income maximum behaves differently: a
  // single -50 leaves it at 0.
  struct Case {
    const char* what;
    std::vector<_DATARECORD> records;
    int32_t t;
    int (*fn)(int32_t);
    int expected;
  } cases[] = {
      {"min finance", {Rec(0, 0, 0, d, 300, 0), Rec(0, 0, 0, d + 1, 100, 0), Rec(0, 0, 0, d + 2, 200, 0)}, 0,
       GetDataRecord_MinFinance, 100},
      {"min finance negative", {Rec(0, 0, 0, d, -5, 0), Rec(0, 0, 0, d + 1, -2, 0)}, 0, GetDataRecord_MinFinance, -5},
      {"max finance negative", {Rec(0, 0, 0, d, -5, 0), Rec(0, 0, 0, d + 1, -2, 0)}, 0, GetDataRecord_MaxFinance, -2},
      // A running 0 lets the next value in even when it is smaller.
      {"max finance after zero", {Rec(0, 0, 0, d, 0, 0), Rec(0, 0, 0, d + 1, -7, 0)}, 0, GetDataRecord_MaxFinance, -7},
      {"max coin after zero", {Rec(0, 0, 0, d, 0, 0), Rec(0, 0, 0, d + 1, 0, -3), Rec(0, 0, 0, d + 2, 0, -9)}, 0,
       GetDataRecord_MaxCoin, -3},
      {"max income only negative", {Rec(-50, 0, 0, d, 0, 0)}, 0, GetDataRecord_MaxIncomeCoin, 0},
      {"min income from the max", {Rec(-50, 0, 0, d, 0, 0), Rec(80, 0, 0, d + 1, 0, 0)}, 0,
       GetDataRecord_MinIncomeCoin, -50},
      {"from t's day on", {Rec(900, 0, 0, d, 9000, 9000), Rec(40, 0, 0, d + 1, 10, 30), Rec(60, 0, 0, d + 2, 20, 20)},
       (d + 1) * kDay + 7, GetDataRecord_MaxIncomeCoin, 60},
      {"min finance from t's day on", {Rec(0, 0, 0, d, -100, 0), Rec(0, 0, 0, d + 1, 10, 0), Rec(0, 0, 0, d + 2, 20, 0)},
       (d + 1) * kDay, GetDataRecord_MinFinance, 10},
      {"max coin from t's day on", {Rec(0, 0, 0, d, 0, 99999), Rec(0, 0, 0, d + 1, 0, 5), Rec(0, 0, 0, d + 2, 0, 7)},
       (d + 1) * kDay, GetDataRecord_MaxCoin, 7},
  };
  for (const auto& c : cases) {
    __dataRecordList = c.records;
    EXPECT_EQ(c.fn(c.t), c.expected) << c.what;
  }
}

TEST_F(DataRecordTest, IncomePerHundredMiles) {
  const int d = kBase / kDay;
  // Income per hundred miles: 5000 gold over 2500 miles gives 200, and 100 over 1000 gives 10.
  // Records under 100 miles count as 0 and still take part in the extremes, which is why the
  // minimum is 0 and not 10.
  __dataRecordList = {Rec(5000, 1, 2500, d, 0, 0), Rec(300, 4, 0, d + 1, 0, 0), Rec(700, 2, 50, d + 2, 0, 0),
                      Rec(100, 9, 1000, d + 3, 0, 0)};
  EXPECT_EQ(GetDataRecordIncomeDist(__dataRecordList[0]), 200);
  EXPECT_EQ(GetDataRecordIncomeDist(__dataRecordList[2]), 0);  // under 100 miles
  EXPECT_EQ(GetDataRecord_MaxIncomeDist(), 200);
  EXPECT_EQ(GetDataRecord_MinIncomeDist(), 0);
  EXPECT_EQ(GetDataRecord_MaxIncomeStar(), 9);
  EXPECT_EQ(GetDataRecord_MinIncomeStar(), 1);
}

TEST_F(DataRecordTest, LastRecordNotAfterTsDay) {
  const int d = kBase / kDay;
  __dataRecordList = {Rec(0, 0, 0, d, 11, 0), Rec(0, 0, 0, d + 2, 22, 0), Rec(0, 0, 0, d + 5, 55, 0)};
  // Day d + 3 has no record, so the one from d + 2 is used. A time after the last record gives the
  // last one.
  EXPECT_EQ(GetDataRecordLast((d + 3) * kDay)->finance, 22);
  EXPECT_EQ(GetDataRecord_MyFinance((d + 3) * kDay), 22);
  EXPECT_EQ(GetDataRecord_MyFinance((d + 5) * kDay + 9), 55);
  EXPECT_EQ(GetDataRecordLast((d + 9) * kDay)->finance, 55);
}

TEST_F(DataRecordTest, RecordFileRoundTrip) {
  const int d = kBase / kDay;
  __dataRecordList = {Rec(1, 2, 3, d, 5, 6), Rec(-7, 8, 9, d + 1, -10, 11)};
  const auto saved = __dataRecordList;
  ASSERT_TRUE(SaveDataRecord());
  // The file is a 4-byte count, then for each record a 4-byte size and 28 bytes of data, so 4 + 2
  // * 32 = 68 bytes.
  EXPECT_EQ(M_GetFileSize(kDataRecordFile), 4 + 2 * 32);
  __dataRecordList.clear();
  ASSERT_TRUE(LoadDataRecord());
  ASSERT_EQ(__dataRecordList.size(), 2u);
  EXPECT_EQ(std::memcmp(__dataRecordList.data(), saved.data(), sizeof(_DATARECORD) * 2), 0);
  // Removing clears the list in memory as well as the file.
  RemoveDataRecord();
  EXPECT_EQ(M_GetFileSize(kDataRecordFile), 0);
  EXPECT_TRUE(__dataRecordList.empty());
  EXPECT_TRUE(LoadDataRecord());  // no file: no records, no error
}

// Writes each value as four bytes, lowest first. The cast to unsigned comes before the shift so
// that negative values give their two's complement bytes.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

TEST_F(DataRecordTest, DamagedRecordFiles) {
  // out is reused for all calls below without being cleared, so the reader has to replace its
  // content: cases that expect 0 follow one that left 3.
  std::vector<_DATARECORD> out;
  // Entry sizes other than 28: a short one is skipped, a long one keeps its first 28 bytes.
  auto bytes = Ints({4, 28, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 32, 10, 20, 30, 40, 50, 60, 70, 99, 28, 5, 5, 5, 5, 5, 5, 5});
  // The result is false because of the 8-byte entry, yet the three usable records are kept.
  EXPECT_FALSE(ReadDataRecordBytes(bytes.data(), bytes.size(), &out));
  ASSERT_EQ(out.size(), 3u);
  // This is the 32-byte entry. Its extra value 99 has to be stepped over, or the next size would
  // be read from the wrong place and the third record lost.
  EXPECT_EQ(out[1].incomeGold, 10);
  EXPECT_EQ(out[1].maxGold, 70);
  EXPECT_EQ(out[2].day, 5);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Records that were complete before the damage are kept: a count of 5 with data for one gives
    // 1. The count and the sizes come from the file, so neither may be relied on before it is
    // checked against the bytes that are left.
    size_t kept;
  } cases[] = {
      {"count above the data", Ints({5, 28, 1, 2, 3, 4, 5, 6, 7}), 1},
      {"negative count", Ints({-1, 28, 1, 2, 3, 4, 5, 6, 7}), 0},
      {"entry size beyond the data", Ints({1, 1000000, 1, 2}), 0},
      {"negative entry size", Ints({2, 28, 1, 2, 3, 4, 5, 6, 7, -4, 0}), 1},
      {"huge count", Ints({0x7fffffff}), 0},
      {"short header", {1, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ReadDataRecordBytes(c.bytes.data(), c.bytes.size(), &out)) << c.what;
    EXPECT_EQ(out.size(), c.kept) << c.what;
  }
  // Through the scrambled file as well.
  WriteWritable(kDataRecordFile, Ints({2, 28, 1, 2, 3, 4, 5, 6, 7}), true);
  // The count says 2 but one record follows. Loading reports failure and still leaves that record
  // in the list.
  EXPECT_FALSE(LoadDataRecord());
  EXPECT_EQ(__dataRecordList.size(), 1u);
}

TEST_F(DataRecordTest, JsonSectionRoundTripAndTypes) {
  const int d = kBase / kDay;
  __dataRecordList = {Rec(1, 2, 3, d, 5, 6), Rec(-7, 8, 9, d + 1, -10, 11)};
  rapidjson::Document doc;
  doc.SetObject();
  SaveDataRecordJson(doc);
  ASSERT_TRUE(doc["Records"].IsArray());
  const auto& first = doc["Records"][0];
  EXPECT_TRUE(first["c"].IsInt());
  EXPECT_TRUE(first["t"].IsInt64());
  EXPECT_EQ(first["d"].GetInt64(), d);
  const auto saved = __dataRecordList;
  // The list is emptied so that the records compared below can only come from the document.
  __dataRecordList.clear();
  LoadSaveDataRecordJson(doc);
  ASSERT_EQ(__dataRecordList.size(), 2u);
  EXPECT_EQ(std::memcmp(__dataRecordList.data(), saved.data(), sizeof(_DATARECORD) * 2), 0);
}

TEST_F(DataRecordTest, JsonWithoutRecordsKeepsTheListAndBadElementsReadAsZero) {
  __dataRecordList = {Rec(1, 2, 3, 4, 5, 6)};
  rapidjson::Document doc;
  doc.Parse(R"({"level": 3})");
  // A document without a Records section leaves the list alone; with one, the list is replaced.
  LoadSaveDataRecordJson(doc);
  EXPECT_EQ(__dataRecordList.size(), 1u);
  doc.Parse(R"({"Records": [{"c": 5}, 7, {"c": "x", "s": 1.5, "t": 123456789012}]})");
  LoadSaveDataRecordJson(doc);
  // The bare 7 is not an object and gives no record, so three elements become two records. Within
  // an object a missing or non-numeric member reads as 0, 1.5 is cut to 1, and a time beyond 32
  // bits stops at 2147483647.
  ASSERT_EQ(__dataRecordList.size(), 2u);
  EXPECT_EQ(__dataRecordList[0].incomeGold, 5);
  EXPECT_EQ(__dataRecordList[0].time, 0);
  EXPECT_EQ(__dataRecordList[1].incomeGold, 0);
  EXPECT_EQ(__dataRecordList[1].incomeStars, 1);
  EXPECT_EQ(__dataRecordList[1].time, 2147483647);
}

TEST_F(DataRecordTest, JsonGivesStartingShipsToAnEmptyFleet) {
  std::vector<std::pair<int, int>> ships;
  int fleet = 0;
  // Both hooks refer to local variables of this test, so they must not be called after it returns.
  // Changing fleet changes what the loader sees as the ship count.
  GetModelHooks().getMyShipCount = [&] { return fleet; };
  GetModelHooks().addMyShip = [&](int id, int port) { ships.push_back({id, port}); };
  rm.portRank = 17;
  rapidjson::Document doc;
  doc.Parse(R"({"Records": []})");
  LoadSaveDataRecordJson(doc);
  // An empty fleet gets ships 601 and 100, in that order, both at the port in rm.portRank. With
  // fleet at 2 the second load adds none, so the size stays 2.
  EXPECT_EQ(ships, (std::vector<std::pair<int, int>>{{601, 17}, {100, 17}}));
  fleet = 2;
  LoadSaveDataRecordJson(doc);
  EXPECT_EQ(ships.size(), 2u);
}

}  // namespace
