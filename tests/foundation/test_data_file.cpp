// Scrambled file storage, resources and the either-source reader.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "foundation/data_file.h"
#include "foundation_test_util.h"

namespace {

using found_test::FoundationTest;

// The mask table is compiled in directly, so the test can compare M_ScrambleMaskByte with the raw
// entries. The two halves start at indices 0 and 124, and the second one's last position, 124 +
// 122, is the final index, 246.
const uint8_t kTable[247] = {
#include "foundation/scramble_mask.inc"
};

// The index is the position modulo 123, plus 124 in every second block of 1024 positions. The
// remainder runs on across a block border instead of restarting: 1023 % 123 = 39 gives entry 39,
// then 1024 % 123 = 40 gives 124 + 40. At 2048 the first half returns with 2048 % 123 = 80.
TEST(ScrambleMask, PositionsPickTheHalfAndRepeatEvery123) {
  struct Case {
    uint32_t position;
    int tableIndex;
  } cases[] = {
      {0, 0},          {1, 1},           {122, 122},      {123, 0},  // period 123
      {246, 0},        {1023, 39},                                   // last byte of the first half
      {1024, 124 + 40}, {1025, 124 + 41}, {1107, 124 + 0},           // second half
      {2047, 124 + 79}, {2048, 80},       {3071, 119},               // first half again
      {3072, 124 + 120}, {3075, 124 + 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(M_ScrambleMaskByte(c.position), kTable[c.tableIndex]) << "position " << c.position;
}

// The mask is applied by XOR, so a second pass from the same position restores the data. The 5000
// bytes cross several 1024-byte borders, and the fixed seed makes each run use the same input.
TEST(ScrambleMask, RoundTripAndSplitStreamsAgree) {
  std::mt19937 rng(7);
  std::vector<uint8_t> plain(5000);
  for (auto& b : plain) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> whole = plain;
  M_ScrambleBytes(whole.data(), whole.size(), 0);
  EXPECT_NE(whole, plain);

  std::vector<uint8_t> pieces = plain;  // an int32, then the rest, as the JSON files do
  M_ScrambleBytes(pieces.data(), 4, 0);
  // The third argument is the offset in the whole stream, not in this piece. Passing 0 here would
  // apply the wrong mask bytes and the pieces would no longer match.
  M_ScrambleBytes(pieces.data() + 4, pieces.size() - 4, 4);
  EXPECT_EQ(pieces, whole);

  M_ScrambleBytes(whole.data(), whole.size(), 0);
  EXPECT_EQ(whole, plain);
}

class DataFileTest : public FoundationTest {};

// Writes an int and a text through the scrambled path, checks the raw bytes on disk, and then
// reads them back in the same order. Reads have to follow the order of the writes because the file
// holds no field markers.
TEST_F(DataFileTest, ScrambledWritesReadBackInTheSameSequence) {
  const char text[] = "harbour gold";
  QuorFile* f = M_OpenFile("slot.dat", "w+", true);
  ASSERT_NE(f, nullptr);
  M_WriteFileInt(f, 0x01020304);
  EXPECT_EQ(M_WriteFile(f, text, sizeof text), static_cast<int32_t>(sizeof text));
  // The position counts bytes on file: 4 for the int plus 13 for the text with its terminator, 17
  // in all.
  EXPECT_EQ(__filePointer, static_cast<int32_t>(4 + sizeof text));
  ASSERT_TRUE(M_CloseFile(f));

  // The int is stored with its lowest byte first. The explicit lengths keep the text's terminating
  // zero in the expected string.
  std::string plain = std::string("\x04\x03\x02\x01", 4) + std::string(text, sizeof text);
  EXPECT_EQ(readSave("slot.dat"), Scrambled(plain));

  f = M_OpenFile("slot.dat", "r", true);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(__fileSize, static_cast<int32_t>(plain.size()));
  EXPECT_EQ(M_ReadFileInt(f), 0x01020304);
  char back[sizeof text] = {};
  EXPECT_EQ(M_ReadFile(f, back, sizeof back), static_cast<int32_t>(sizeof back));
  EXPECT_STREQ(back, text);
  // The mask position advances together with the reads, so it ends at the file size, 17.
  EXPECT_EQ(__SecurityFileCount, static_cast<int32_t>(plain.size()));
  M_CloseFile(f);
}

TEST_F(DataFileTest, PlainIntsAreLittleEndianAndCallerBufferIsUntouched) {
  QuorFile* f = M_OpenFile("plain.dat", "w+", false);
  ASSERT_NE(f, nullptr);
  // A long takes four bytes on file, so -2 becomes fe ff ff ff and the whole file is 4 + 3 = 7
  // bytes.
  M_WriteFileLong(f, -2);
  char data[] = "abc";
  M_WriteFile(f, data, 3);
  M_CloseFile(f);
  // The literal is split because a, b and c are hex digits and would otherwise be taken into the
  // last \xff escape.
  EXPECT_EQ(readSave("plain.dat"), std::string("\xfe\xff\xff\xff" "abc", 7));
  EXPECT_STREQ(data, "abc");
}

// A read delivers the full count or nothing. An int needs 4 of the 3 bytes and gives 0; two bytes
// then succeed, and the next two are refused because one is left.
TEST_F(DataFileTest, ShortReadsYieldNothing) {
  writeSave("three.dat", "abc");
  QuorFile* f = M_OpenFile("three.dat", "r", false);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(M_ReadFileInt(f), 0);
  EXPECT_EQ(__filePointer, 0);  // a refused read does not move on
  char two[2];
  EXPECT_EQ(M_ReadFile(f, two, 2), 2);
  EXPECT_EQ(M_ReadFile(f, two, 2), 0);
  M_CloseFile(f);
}

TEST_F(DataFileTest, SizesAndDeletion) {
  EXPECT_EQ(M_GetFileSize("none.dat"), 0);
  EXPECT_EQ(M_OpenFile("none.dat", "r", false), nullptr);
  writeSave("five.dat", "12345");
  EXPECT_EQ(M_GetFileSize("five.dat"), 5);

  // Opening for writing still reports the existing length in the global __fileSize, so a caller
  // can learn the old size before replacing the contents.
  QuorFile* f = M_OpenFile("five.dat", "w+", false);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(__fileSize, 5);  // the size before the new contents
  M_WriteFile(f, "xy", 2);
  M_CloseFile(f);
  EXPECT_EQ(M_GetFileSize("five.dat"), 2);

  EXPECT_TRUE(M_DeleteFile("five.dat"));
  EXPECT_EQ(M_GetFileSize("five.dat"), 0);
  EXPECT_FALSE(M_DeleteFile("five.dat"));
}

// A name is refused for reading, writing, sizing and deleting alike if it is empty, absolute or
// contains a parent step. This includes "x/..", which would lead back to the folder itself. The
// first name points at a real file beside the save folder, so a path that slipped through could
// find something.
TEST_F(DataFileTest, NamesStayInsideTheWritableFolder) {
  writeAsset("outside.dat", "data");
  for (const char* name : {"../assets/outside.dat", "/etc/hostname", "a/../../x", "..", "", "x/.."}) {
    EXPECT_EQ(M_OpenFile(name, "r", false), nullptr) << name;
    EXPECT_EQ(M_OpenFile(name, "w+", false), nullptr) << name;
    EXPECT_EQ(M_GetFileSize(name), 0) << name;
    EXPECT_FALSE(M_DeleteFile(name)) << name;
  }
  EXPECT_EQ(M_OpenFile(nullptr, "r", false), nullptr);
  // A mode string outside the accepted set is refused too, even when the name is fine.
  EXPECT_EQ(M_OpenFile("ok.dat", "rw; x", false), nullptr);
  // dotted names that are not parent steps are fine
  QuorFile* f = M_OpenFile("com.quorvix..x", "w+", false);
  ASSERT_NE(f, nullptr);
  M_CloseFile(f);
}

// Stores a length followed by the bytes, all scrambled. Success is the empty string, so a failed
// ASSERT_EQ prints which step went wrong.
std::string WriteSave(const char* name, const std::string& bytes) {
  QuorFile* f = M_OpenFile(name, "w+", true);
  if (!f) return "open failed";
  M_WriteFileInt(f, static_cast<int32_t>(bytes.size()));
  M_WriteFile(f, bytes.data(), static_cast<int32_t>(bytes.size()));
  return M_CloseFile(f) ? "" : "close failed";
}

// Reads what WriteSave stored. A missing file and a body shorter than its length give distinct
// marker texts, but an unreadable length counts as 0 and gives an empty string.
std::string ReadSave(const char* name) {
  QuorFile* f = M_OpenFile(name, "r", true);
  if (!f) return "<missing>";
  const int32_t len = M_ReadFileInt(f);
  // A negative length is turned into 0 first, because converted to size_t it would ask for an
  // enormous string.
  std::string bytes(static_cast<size_t>(len > 0 ? len : 0), '\0');
  if (len > 0 && M_ReadFile(f, bytes.data(), len) != len) bytes = "<short>";
  M_CloseFile(f);
  return bytes;
}

// New contents become visible when the writer closes the file, not while it writes. Until then a
// reader gets the old save, whose length is 15, and a writer that dies before closing leaves that
// save in place.
TEST_F(DataFileTest, UnfinishedSaveLeavesThePreviousFile) {
  ASSERT_EQ(WriteSave("game.e00", "old save, whole"), "");

  // Written but not yet closed: readers still see the old file.
  QuorFile* f = M_OpenFile("game.e00", "w+", true);
  ASSERT_NE(f, nullptr);
  M_WriteFileInt(f, 100);
  M_WriteFile(f, "new", 3);
  QuorFile* reader = M_OpenFile("game.e00", "r", true);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(M_ReadFileInt(reader), 15);
  M_CloseFile(reader);
  M_CloseFile(f);  // the new contents replace the old ones whole
  // Closing doesn't compare the contents with the length stored in them: 4 bytes for the int and 3
  // for "new" make 7, although the int says 100.
  EXPECT_EQ(M_GetFileSize("game.e00"), 7);

  ASSERT_EQ(WriteSave("game.e00", "old save, whole"), "");
  // A process that dies in the middle of a save.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QuorFile* g = M_OpenFile("game.e00", "w+", true);
    if (g) {
      M_WriteFileInt(g, 4000);
      M_WriteFile(g, "half of a save", 14);
    }
    ::_exit(0);
  }
  int status = 0;
  // The check below has to wait until the child has ended; otherwise it could run before the
  // interrupted write.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(ReadSave("game.e00"), "old save, whole");

  // The next save after the crash succeeds normally.
  ASSERT_EQ(WriteSave("game.e00", "after the crash"), "");
  EXPECT_EQ(ReadSave("game.e00"), "after the crash");
}

// Several saves can share one final result. Each close still puts its file in place, while
// M_FinishDeferredSync tells whether the group as a whole succeeded.
TEST_F(DataFileTest, DeferredSyncKeepsEveryFileWholeAndReportsAFailedOne) {
  M_BeginDeferredSync();
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) ASSERT_EQ(WriteSave(name, name), "");
  // Closed files are in place at once; only the wait for the disk moves to the end.
  EXPECT_EQ(ReadSave("b.dat"), "b.dat");
  EXPECT_TRUE(M_FinishDeferredSync());
  for (const char* name : {"a.dat", "b.dat", "c.dat"}) EXPECT_EQ(ReadSave(name), name);

  // A file that could not be written fails the whole deferred group, and only that group.
  M_BeginDeferredSync();
  ASSERT_EQ(WriteSave("a.dat", "second a"), "");
  QuorFile* f = M_OpenFile("b.dat", "w", true);
  ASSERT_NE(f, nullptr);
  // The position is moved by hand so that adding 2 passes INT32_MAX without writing a huge file.
  // The refused write returns 0, and the failure is remembered until close, which reports it and
  // doesn't replace the old file.
  __filePointer = INT32_MAX - 1;  // the next write would pass the largest file
  EXPECT_EQ(M_WriteFile(f, "xx", 2), 0);
  EXPECT_FALSE(M_CloseFile(f));
  EXPECT_FALSE(M_FinishDeferredSync());
  EXPECT_EQ(ReadSave("b.dat"), "b.dat") << "the failed file kept its old contents";
  EXPECT_EQ(ReadSave("a.dat"), "second a");

  // Starting a new group clears the failure of the previous one.
  M_BeginDeferredSync();
  EXPECT_TRUE(M_FinishDeferredSync()) << "an empty group after a failed one";
}

// The sample holds the int 7 and six letters, 10 bytes in all. Missing, empty and unnamed
// resources all open as null, so a caller can't tell them apart by the result.
TEST_F(DataFileTest, ResourcesAreUnmaskedWholeAndReadsStayInside) {
  writeAsset("world/ports.bin", Scrambled(std::string("\x07\x00\x00\x00" "abcdef", 10)));
  writeAsset("world/empty.bin", "");
  EXPECT_TRUE(M_IsResData("world/ports.bin"));
  EXPECT_FALSE(M_IsResData("world/none.bin"));
  EXPECT_FALSE(M_IsResData(""));
  EXPECT_EQ(M_OpenResData("world/none.bin", true), nullptr);
  EXPECT_EQ(M_OpenResData("world/empty.bin", true), nullptr);
  EXPECT_EQ(M_OpenResData("", true), nullptr);

  uint8_t* res = M_OpenResData("world/ports.bin", true);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(M_GetResDataSize(), 10);
  EXPECT_EQ(M_ReadResInt(res), 7);
  char out[8];
  EXPECT_EQ(M_ReadResData(res, out, 3), 3);
  EXPECT_EQ(std::string(out, 3), "abc");
  EXPECT_EQ(M_ReadResData(res, nullptr, 3), 0);
  std::memset(out, 'x', sizeof out);
  // 4 + 3 bytes are already consumed, so 8 more would end at 15 of 10. The read is refused whole,
  // and the output is filled with zeros so that no stale bytes remain.
  EXPECT_EQ(M_ReadResData(res, out, 8), 0);  // a damaged count would run past the end
  EXPECT_EQ(std::string(out, 8), std::string(8, '\0'));
  EXPECT_EQ(M_ReadResInt(res), 0);
  M_CloseResData(res);
  // Closing also clears the global pointer to the resource.
  EXPECT_EQ(__resData, nullptr);
}

// Opens through one shared state, mf, which records whether the data comes from a writable file or
// a resource. Reads take no handle, so each source is closed before the next is opened.
TEST_F(DataFileTest, EitherSourcePrefersANonEmptyWritableFile) {
  writeAsset("world.mng", "asset");
  ASSERT_TRUE(M_OpenQuorFile("world.mng", "r", false));
  char buf[5];
  EXPECT_EQ(M_ReadQuorFile(buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "asset");
  M_CloseQuorFile();

  // An empty file in the writable folder doesn't hide the asset of the same name; the resource is
  // used instead.
  writeSave("world.mng", "");
  ASSERT_TRUE(M_OpenQuorFile("world.mng", "r", false));
  EXPECT_NE(mf.res, nullptr);
  M_CloseQuorFile();

  writeSave("world.mng", "saved");
  ASSERT_TRUE(M_OpenQuorFile("world.mng", "r", false));
  EXPECT_NE(mf.file, nullptr);
  EXPECT_EQ(mf.size, 5);
  EXPECT_EQ(M_ReadQuorFile(buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "saved");
  M_CloseQuorFile();
  EXPECT_EQ(mf.file, nullptr);
  EXPECT_EQ(mf.res, nullptr);

  // After a failed open there is no current source, and a read returns 0.
  EXPECT_FALSE(M_OpenQuorFile("nothing.mng", "r", false));
  EXPECT_EQ(M_ReadQuorFile(buf, 5), 0);
}

}  // namespace
