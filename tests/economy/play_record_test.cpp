/*
 * Checks the guarded counters and the fixed byte layout of the play record. A counter is stored as
 * a 120-byte area that changes with each write and reads as zero, with a fault counted, once its
 * bytes have been altered. The record tests copy the whole structure out and back as raw bytes, so
 * field offsets, length checks and the repair of damaged texts are all part of the save format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "economy/counter_guard.h"
#include "economy/currency.h"
#include "economy/play_record.h"
#include "tests/economy/model_fixture.h"

namespace {

// Compares raw bytes at every offset, so a value that is not aligned is found too.
bool Contains(const uint8_t* area, size_t size, const void* needle, size_t len) {
  const auto* begin = area;
  const auto* end = area + size;
  const auto* n = static_cast<const uint8_t*>(needle);
  return std::search(begin, end, n, n + len) != end;
}

class PlayRecordTest : public ModelTest {};

TEST_F(PlayRecordTest, GuardRoundTripsEveryValue) {
  for (int32_t v : {0, 1, -1, 6000, 123456789, INT32_MAX, INT32_MIN}) {
    uint8_t area[kGuardAreaSize];
    GuardStore(area, v);
    // Starts at 7, which is not among the tested values, so a load that succeeds without writing
    // its result is noticed.
    int32_t back = 7;
    EXPECT_TRUE(GuardLoad(area, &back)) << v;
    EXPECT_EQ(back, v);
  }
}

TEST_F(PlayRecordTest, GuardAreaHidesTheShownNumber) {
  // A memory search for the number as text or as a 32-bit integer finds nothing.
  for (int32_t v : {6000, 987654, 20, 1234567890}) {
    uint8_t area[kGuardAreaSize];
    GuardStore(area, v);
    const std::string text = std::to_string(v);
    EXPECT_FALSE(Contains(area, sizeof area, text.data(), text.size())) << v;
    EXPECT_FALSE(Contains(area, sizeof area, &v, sizeof v)) << v;
  }
}

// Equal numbers give different bytes, so two areas can be compared only through the values loaded
// from them.
TEST_F(PlayRecordTest, GuardBytesChangeOnEveryWrite) {
  uint8_t a[kGuardAreaSize], b[kGuardAreaSize];
  GuardStore(a, 500);
  GuardStore(b, 500);
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

TEST_F(PlayRecordTest, EditedAreaIsNoticedAndReadsZero) {
  SetGold(6000);
  const int faults = GetGuardFaultCount();
  // The offsets run from the first byte of the area to the last, 119. The gold is stored afresh
  // each time, so each read sees a single changed byte and adds one fault: six in all.
  for (int at : {0, 4, 9, 16, 19, 119}) {
    SetGold(6000);
    rm.coinArea[at] ^= 0x5A;
    EXPECT_EQ(GetGold(), 0) << "byte " << at;
  }
  EXPECT_EQ(GetGuardFaultCount(), faults + 6);
  // Stray bytes in an area without a key are an edit too.
  std::memset(rm.cristalArea, 0, sizeof rm.cristalArea);
  EXPECT_EQ(GetCristal(), 0);
  rm.cristalArea[50] = 1;
  EXPECT_EQ(GetCristal(), 0);
  EXPECT_EQ(GetGuardFaultCount(), faults + 7);
}

TEST_F(PlayRecordTest, CountersLiveInTheirAreasAndSurviveACopyOfTheRecord) {
  SetGold(4321);
  SetCristal(77);
  SetExpressPass(3);
  std::vector<uint8_t> bytes(kPlayRecordSize);
  std::memcpy(bytes.data(), &rm, kPlayRecordSize);
  // Clearing first proves that the values checked next come from the copied bytes.
  ClearPlayRecord();
  EXPECT_EQ(GetGold(), 0);
  ASSERT_TRUE(SetPlayRecordBytes(bytes.data(), kPlayRecordSize));
  EXPECT_EQ(GetGold(), 4321);
  EXPECT_EQ(GetCristal(), 77);
  EXPECT_EQ(GetExpressPass(), 3);
  // The gold area is bytes 2068..2187 of the record.
  bytes[2068 + 5] ^= 1;
  ASSERT_TRUE(SetPlayRecordBytes(bytes.data(), kPlayRecordSize));
  EXPECT_EQ(GetGold(), 0);
  EXPECT_EQ(GetCristal(), 77);
}

TEST_F(PlayRecordTest, FieldsSitAtTheirFileOffsets) {
  ClearPlayRecord();
  // The low byte comes first: 0x44 at offset 1152 and 0x11 at 1155. In the same way -2 is stored
  // as FE FF FF FF.
  rm.level = 0x11223344;
  rm.portRank = 42;
  rm.playSec = 1.5;
  rm.portLoadSortType = -2;
  rm.isMuteSound = 1;
  const auto* b = reinterpret_cast<const uint8_t*>(&rm);
  EXPECT_EQ(b[1152], 0x44);
  EXPECT_EQ(b[1155], 0x11);
  EXPECT_EQ(b[1188], 42);
  double play;
  std::memcpy(&play, b + 1232, 8);
  EXPECT_EQ(play, 1.5);
  EXPECT_EQ(b[2428], 0xFE);
  EXPECT_EQ(b[2431], 0xFF);
  EXPECT_EQ(b[2048], 1);
}

TEST_F(PlayRecordTest, RecordOfTheWrongLengthIsRefusedAndChangesNothing) {
  rm.level = 9;
  // The buffer is larger than a record, so the call with one byte too many still points at valid
  // memory.
  std::vector<uint8_t> bytes(kPlayRecordSize + 8, 0xAB);
  EXPECT_FALSE(SetPlayRecordBytes(bytes.data(), kPlayRecordSize - 1));
  EXPECT_FALSE(SetPlayRecordBytes(bytes.data(), kPlayRecordSize + 1));
  EXPECT_FALSE(SetPlayRecordBytes(nullptr, kPlayRecordSize));
  EXPECT_FALSE(SetPlayRecordBytes(bytes.data(), -1));
  EXPECT_EQ(rm.level, 9);
}

TEST_F(PlayRecordTest, DamagedRecordTextsAndFlagsAreMadeSafe) {
  // Loading must end each text by force: its last byte becomes 0, and the long run of nines is
  // then clamped when it is read as a number.
  std::vector<uint8_t> bytes(kPlayRecordSize, '9');  // no text is terminated
  bytes[2036] = 0xFF;                              // push flag neither 0 nor 1
  ASSERT_TRUE(SetPlayRecordBytes(bytes.data(), kPlayRecordSize));
  EXPECT_EQ(rm.heart[kRecordTextSize - 1], 0);
  EXPECT_EQ(rm.shSlotC[kRecordTextSize - 1], 0);
  EXPECT_EQ(rm.isPushOn, 1);
  EXPECT_EQ(GetHeart(), 2147483647);  // "99999999999" clamps into int32
  EXPECT_EQ(GetShipSlotCount(), 2147483647);
}

}  // namespace
