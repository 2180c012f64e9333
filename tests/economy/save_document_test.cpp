// The save: round trips of a late-game company, the play record's checksum and damage, the
// document's edge cases, the cloud payload, uploads and the player card.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "save/save_files.h"
#include "engine/base64.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "tests/economy/save_late_game.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "fleet/cargo.h"

namespace fs = std::filesystem;

namespace {

// Goes through the file layer with the same last argument as ReadScrambled, so tests can edit
// plain bytes and put them back in the form the loaders expect. The function returns void because
// the ASSERT macros leave it with a plain return.
void WriteScrambled(const std::string& name, const std::vector<uint8_t>& plain) {
  QuorFile* f = M_OpenFile(name.c_str(), "w+", true);
  ASSERT_NE(f, nullptr);
  M_WriteFile(f, plain.data(), static_cast<int32_t>(plain.size()));
  ASSERT_TRUE(M_CloseFile(f));
}

// A file that cannot be opened gives an empty vector, so callers check the size before they edit
// the bytes.
std::vector<uint8_t> ReadScrambled(const std::string& name) {
  QuorFile* f = M_OpenFile(name.c_str(), "rb", true);
  if (!f) return {};
  // The size comes from a global of the file layer, so it is read straight after the open, before
  // another file is opened.
  std::vector<uint8_t> out(static_cast<size_t>(__fileSize));
  M_ReadFile(f, out.data(), static_cast<int32_t>(out.size()));
  M_CloseFile(f);
  return out;
}

// Writes the document format by hand: a four-byte length with the low byte first, then the text
// without a terminator. A text of 15 bytes starts with 0F 00 00 00.
void WriteDocumentText(const std::string& text) {
  std::vector<uint8_t> plain(4 + text.size());
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) plain[i] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(text.begin(), text.end(), plain.begin() + 4);
  WriteScrambled(kSaveDocumentFile, plain);
}

// Names the first part of two snapshots that differ, and where.
void ExpectSameState(const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  // Goes back to the start of the line that differs; its first 12 characters serve as the label of
  // the section.
  const size_t line = expected.rfind('\n', i);
  // Starts up to 40 characters before the difference, and at 0 when it lies nearer to the
  // beginning, because the unsigned subtraction would wrap.
  const size_t from = i < 40 ? 0 : i - 40;
  ADD_FAILURE() << "state differs in \"" << expected.substr(line == std::string::npos ? 0 : line + 1, 12)
                << "\" at " << i << ":\n  loaded: " << actual.substr(from, 100) << "\n  saved:  "
                << expected.substr(from, 100);
}

class SaveTest : public FleetTest {
 protected:
  // The server link is emptied before the document is bound, so a test sends nothing until it
  // fills in the callbacks it wants to watch.
  void SetUp() override {
    FleetTest::SetUp();
    InitSaveDocument();
    GetSaveServerLink() = SaveServerLink();
    BindSaveDocument();
  }
  // The callbacks of the link capture local variables of the test body, which are gone by now.
  // They are removed first, so that the base clean-up cannot reach them.
  void TearDown() override {
    GetSaveServerLink() = SaveServerLink();
    InitSaveDocument();
    FleetTest::TearDown();
  }
  std::string live(const std::string& name) const { return dir() + "/save/" + name; }
};

// The shipped tables: a company of the size the benchmarks use.
class LateGameSaveTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    const char* assets = std::getenv("HV_ASSETS");
    // Skipping in SetUp keeps the test body from running. The parent set-up is already complete at
    // this point, so the usual TearDown still fits.
    if (!assets) GTEST_SKIP() << "HV_ASSETS is not set";
    ASSERT_TRUE(PrepareSaveWorld(assets, dir() + "/save"));
  }
};

}  // namespace

TEST_F(LateGameSaveTest, RoundTripKeepsEverySectionAndFile) {
  const int voyages = BuildLateGameState();
  EXPECT_GT(voyages, 0);
  ASSERT_EQ(GetMyPortCount(), 100);
  ASSERT_EQ(GetMyShipCount(), 30);
  ASSERT_EQ(__goodsOrderList.size(), 1500u);
  ASSERT_EQ(__dataRecordList.size(), 365u);
  ASSERT_EQ(clEmployeeManager::share()->getCountAll(), 50);
  // Taken before the save, so it describes the state in memory and not what the files made of it.
  const std::string before = SaveStateSnapshot();

  Save(false);
  for (const std::string& name : SaveSetFileNames()) {
    // The older formats' files are only read, never written.
    if (name == "com.quorvix.harbovale.loadedgoods" || name == "com.quorvix.harbovale.goodsorder" ||
        name == "com.quorvix.harbovale.sailship") {
      EXPECT_FALSE(fs::exists(live(name))) << name;
      continue;
    }
    EXPECT_TRUE(fs::exists(live(name))) << name;
  }
  EXPECT_FALSE(fs::exists(live("save.staging")));

  // Memory is emptied between save and load, the employees by a call of their own; anything still
  // there would hide a section that was not restored.
  InitPlayData();
  clEmployeeManager::share()->removeEmployeeAll();
  ASSERT_TRUE(Load());
  EXPECT_TRUE(sys.gameLoaded);
  EXPECT_FALSE(sys.saveDamaged);
  ExpectSameState(SaveStateSnapshot(), before);
  EXPECT_EQ(GetGold(), 123456789);
  EXPECT_EQ(GetHeart(), 37);

  // Once more from what was loaded: a save of a loaded game is the same save.
  Save(false);
  InitPlayData();
  ASSERT_TRUE(Load());
  ExpectSameState(SaveStateSnapshot(), before);
}

TEST_F(LateGameSaveTest, DamagedRecordFileLetsTheDocumentTakeOver) {
  BuildLateGameState();
  const std::string before = SaveStateSnapshot();
  Save(false);
  // A record file cut short: its own loader refuses it, the document holds the section.
  std::vector<uint8_t> ships = ReadScrambled("com.quorvix.harbovale.shiplist");
  ASSERT_GT(ships.size(), 100u);
  // Half the file is a truncated list. The staff file below keeps its length but has every seventh
  // byte changed, so both a wrong size and wrong contents are covered.
  ships.resize(ships.size() / 2);
  WriteScrambled("com.quorvix.harbovale.shiplist", ships);
  std::vector<uint8_t> staff = ReadScrambled("com.quorvix.harbovale.emm");
  for (size_t i = 0; i < staff.size(); i += 7) staff[i] ^= 0x5a;
  WriteScrambled("com.quorvix.harbovale.emm", staff);

  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(GetMyShipCount(), 30);
  ExpectSameState(SaveStateSnapshot(), before);
}

// Pins the sign of the checksum: a sum over unsigned bytes would reject files written with this
// one.
TEST_F(SaveTest, ChecksumOfSignedBytes) {
  LoadFixtureWorld();
  // As a signed byte 0xF0 is -16, so the 400 bytes add -6400 to the sum.
  StartGame(1, 1);
  // Bytes above 127 count as negative: with enough of them the sum is negative.
  for (int i = 0; i < 400; ++i) rm.reserved0[i] = 0xF0;
  rm.level = 7;
  const int32_t sum = PlayRecordChecksum(reinterpret_cast<const uint8_t*>(&rm), kPlayRecordSize);
  ASSERT_LT(sum, 0);
  Save(false);
  InitPlayData();
  // With the document gone, level 7 can come only from the binary record, so its negative checksum
  // must have been accepted.
  DeleteJson();
  ASSERT_TRUE(Load());
  EXPECT_EQ(rm.level, 7);
  EXPECT_EQ(rm.reserved0[10], 0xF0);
}

// Damage of every kind is treated alike: the file goes, the start-up restarts, and the next
// load finds the document alone.
TEST_F(SaveTest, DamagedSaveIsKeptAsideWholeAndNothingOfItIsUsed) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"record: one byte changed", kPlayRecordFile, [](std::vector<uint8_t>& b) { b[8 + 1152] ^= 1; }},
      {"record: checksum changed", kPlayRecordFile, [](std::vector<uint8_t>& b) { b[b.size() - 1] ^= 0x80; }},
      {"record: length 2431", kPlayRecordFile, [](std::vector<uint8_t>& b) { b[4] = 0x7F; }},
      {"record: length negative", kPlayRecordFile, [](std::vector<uint8_t>& b) { b[7] = 0xFF; }},
      {"record: header only", kPlayRecordFile, [](std::vector<uint8_t>& b) { b.resize(6); }},
      // A flipped bit in the middle of the text still parses; the checksum finds it.
      {"document: one bit flipped", kSaveDocumentFile, [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x04; }},
      {"document: cut to half", kSaveDocumentFile, [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
      {"document: emptied", kSaveDocumentFile, [](std::vector<uint8_t>& b) { b.clear(); }},
      {"document: checksum lost and text cut", kSaveDocumentFile, [](std::vector<uint8_t>& b) { b.resize(b.size() - 9); }},
  };
  LoadFixtureWorld();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(live("damaged"));
    StartGame(1, 1);
    rm.level = 9;
    SetGold(4242);
    AddMyPort(5);
    Save(false);
    std::vector<uint8_t> bytes = ReadScrambled(c.file);
    c.damage(bytes);
    WriteScrambled(c.file, bytes);
    const std::vector<uint8_t> ships = ReadScrambled("com.quorvix.harbovale.shiplist");

    EXPECT_FALSE(Load());
    EXPECT_TRUE(sys.saveDamaged);
    EXPECT_FALSE(sys.gameLoaded);
    EXPECT_EQ(GetDamagedSave().file, c.file);
    EXPECT_EQ(rm.level, 1);
    EXPECT_EQ(GetMyPortCount(), 0) << "nothing of a damaged set is used";
    EXPECT_FALSE(IsSaveFile());
    // The whole set, damaged file and all, lies in a folder of its own.
    const std::string kept = dir() + "/save/" + GetDamagedSave().keptIn + "/";
    ASSERT_EQ(GetDamagedSave().keptIn.rfind("damaged/", 0), 0u) << GetDamagedSave().keptIn;
    std::vector<uint8_t> keptBytes;
    ASSERT_TRUE(engine::FileUtils::readFile(kept + c.file, keptBytes));
    M_ScrambleBytes(keptBytes.data(), keptBytes.size(), 0);
    EXPECT_EQ(keptBytes, bytes);
    ASSERT_TRUE(engine::FileUtils::readFile(kept + "com.quorvix.harbovale.shiplist", keptBytes));
    M_ScrambleBytes(keptBytes.data(), keptBytes.size(), 0);
    EXPECT_EQ(keptBytes, ships);
    sys.saveDamaged = false;
  }
}

TEST_F(SaveTest, DocumentBytesCarryAChecksumAndOlderDocumentsStillRead) {
  // An older document: its length and text, no checksum.
  WriteDocumentText("{\"level\":123456}");
  EXPECT_TRUE(LoadJsonFile());
  EXPECT_TRUE(sys.gameLoaded);
  EXPECT_EQ(rm.level, 123456);
  rm.level = 3;
  sys.gameLoaded = false;
  WriteDocumentText("{\"level\": 77, this is not json");
  EXPECT_FALSE(LoadJsonFile());
  EXPECT_FALSE(sys.gameLoaded);
  EXPECT_EQ(rm.level, 3);
  // A length that lies about the file.
  WriteScrambled(kSaveDocumentFile, {0xFF, 0xFF, 0xFF, 0x7F, '{', '}'});
  EXPECT_FALSE(LoadJsonFile());

  const std::string text = "{\"level\":5,\"coin\":10}";
  const std::vector<uint8_t> bytes = SaveDocumentFileBytes(text);
  std::string back, why;
  ASSERT_TRUE(ParseSaveDocumentBytes(bytes, &back, &why));
  EXPECT_EQ(back, text);
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> flipped = bytes;
      flipped[i] ^= static_cast<uint8_t>(1 << bit);
      EXPECT_FALSE(ParseSaveDocumentBytes(flipped, &back, &why)) << "byte " << i << " bit " << bit;
    }
  }
}

TEST_F(SaveTest, GoldAndStarsOfTheRecordStayWithoutTheDocument) {
  LoadFixtureWorld();
  StartGame(1, 1);
  SetGold(6443);
  SetCristal(20);
  Save(false);
  DeleteJson();
  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(GetGold(), 6443);
  EXPECT_EQ(GetCristal(), 20);
}

// The document lists the numbers of the flags that are set, and loading adds them to what the
// binary record already had. Flag 5 therefore survives although the list does not name it.
TEST_F(SaveTest, TutoIndicesAddToTheBinaryFlags) {
  rm.tuto[5] = 1;
  rapidjson::Document doc;
  // Only 0 and 3 set a flag. The entries -1, 512 and 100000, the text "7" and the fraction 2.5
  // must be skipped without writing outside the array.
  doc.Parse("{\"tuto\":[0,3,-1,512,100000,\"7\",2.5]}");
  ASSERT_FALSE(doc.HasParseError());
  LoadJson(doc);
  for (int i = 0; i < kTutorialFlagCount; ++i) {
    EXPECT_EQ(rm.tuto[i], (i == 0 || i == 3 || i == 5) ? 1 : 0) << i;
  }
  doc.Parse("{\"level\":2}");
  LoadJson(doc);  // no "tuto": nothing changes
  EXPECT_EQ(rm.tuto[3], 1);
}

TEST_F(SaveTest, WrongTypesInTheDocumentReadAsZero) {
  rapidjson::Document doc;
  // Valid JSON with the wrong kind of value in nearly every place, including numbers and texts
  // where lists belong; the loader has to get through all of it.
  doc.Parse(R"({"level":"ten","coin":1e300,"cristal":-5,"passtoken":12,"pARTSec":"x","EXP":[1],)"
            R"("Ships":5,"ports":{"a":1},"Goods":"x","sail":null,"emlist":7,"GOrder":true,"Records":"r"})");
  ASSERT_FALSE(doc.HasParseError());
  LoadJson(doc);
  EXPECT_EQ(rm.level, 0);
  EXPECT_EQ(rm.exp, 0);
  // Not everything ends at zero: a number too large for the counter is clamped to the top of the
  // range, while the negative star count becomes 0.
  EXPECT_EQ(GetGold(), INT32_MAX);
  EXPECT_EQ(GetCristal(), 0);
  EXPECT_EQ(GetPassToken(), 0);
}

TEST_F(SaveTest, TwoUploadsRaiseTheVersionByTwo) {
  LoadFixtureWorld();
  StartGame(1, 1);
  std::vector<std::pair<int, std::string>> sent;  // version sent, document text uploaded
  SaveServerLink& link = GetSaveServerLink();
  link.cloudID = [] { return std::string("cloud-12345"); };
  link.uploadSaveFile = [&sent](const std::string& keyword, const std::string& cloud, int version,
                                const rapidjson::Document& payload) {
    EXPECT_EQ(keyword, "save");
    EXPECT_EQ(cloud, "cloud-12345");
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    payload.Accept(w);
    std::string text;
    EXPECT_TRUE(DecodeCloudPayload(b.GetString(), &text));
    sent.emplace_back(version, text);
  };
  SetSaveDataVersion(10);
  Save(false);
  ASSERT_TRUE(UploadSaveFile(true));
  ASSERT_TRUE(UploadSaveFile(true));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(GetSaveDataVersion(), 12);
  EXPECT_EQ(sent[0].first, 11);
  EXPECT_EQ(sent[1].first, 12);
  rapidjson::Document first, second;
  first.Parse(sent[0].second.c_str());
  second.Parse(sent[1].second.c_str());
  // Each text carries the version it was sent with, as the copy on this computer does.
  EXPECT_EQ(getJsonInt(first, "ver"), 11);
  EXPECT_EQ(getJsonInt(second, "ver"), 12);
  // The local document carries the newest version.
  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(GetSaveDataVersion(), 12);
}

TEST_F(SaveTest, UnforcedUploadsAndCardsWaitTheirInterval) {
  LoadFixtureWorld();
  StartGame(1, 1);
  int uploads = 0, cards = 0;
  SaveServerLink& link = GetSaveServerLink();
  link.uploadSaveFile = [&](const std::string&, const std::string&, int, const rapidjson::Document&) { ++uploads; };
  link.saveUserData = [&](const std::string&, const std::string&, const rapidjson::Document&) { ++cards; };
  SetNow(1000000);
  __saveDataSaveSec = 0;
  EXPECT_TRUE(UploadSaveFile(false));
  EXPECT_FALSE(UploadSaveFile(false));
  SaveUserData(false);
  SaveUserData(false);
  SetNow(1000015);
  EXPECT_TRUE(UploadSaveFile(false));
  SetNow(1000179);
  SaveUserData(false);
  SetNow(1000180);
  SaveUserData(false);
  EXPECT_EQ(uploads, 2);
  EXPECT_EQ(cards, 2);
}

TEST_F(SaveTest, PlayerCardListsPortsShipsAndPictureWhenThereIsOne) {
  LoadFixtureWorld();
  StartGame(1, 1);
  AddMyPort(5);
  AddStaff(kWorkSecretary, 1, {})->modelType = 3;
  std::string card;
  std::string to;
  SaveServerLink& link = GetSaveServerLink();
  link.uniqueID = [] { return std::string("hv0001"); };
  std::string picture;
  // Captured by reference: the picture is empty for the first card and set before the second, with
  // the same callback.
  link.pictureURL = [&picture] { return picture; };
  link.saveUserData = [&](const std::string& keyword, const std::string& uniqid, const rapidjson::Document& d) {
    EXPECT_EQ(keyword, "port_ship");
    to = uniqid;
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    d.Accept(w);
    card = b.GetString();
  };
  SaveUserData(true);
  EXPECT_EQ(to, "hv0001");
  std::string ports;
  // The lists are built from the live state, with a comma before each entry except the first, so
  // the test does not depend on which ports and ships a new game gives.
  for (int i = 0; i < GetMyPortCount(); ++i) ports += (i ? "," : "") + std::to_string(GetMyPortByIndex(i)->id);
  std::string ships;
  for (size_t i = 0; i < _myShipList.size(); ++i) ships += (i ? "," : "") + std::to_string(_myShipList[i].shipId);
  // Compares the whole text, which fixes the order of the keys and also shows that an empty
  // picture address leaves its key out.
  EXPECT_EQ(card, "{\"uniqid\":\"hv0001\",\"level\":1,\"gold\":" + std::to_string(GetGold()) +
                      ",\"modelType\":3,\"port_array\":[" + ports + "],\"ship_array\":[" + ships + "]}");
  picture = "https://pictures.example/p.png";
  SaveUserData(true);
  EXPECT_NE(card.find("\"pictureURL\":\"https://pictures.example/p.png\""), std::string::npos);
}

// The order is part of the check: first the summary, then the player card, then the cloud copy.
TEST_F(SaveTest, SaveWithUploadReportsSummaryCardAndCloudCopy) {
  LoadFixtureWorld();
  StartGame(1, 1);
  std::vector<std::string> calls;
  SaveServerLink& link = GetSaveServerLink();
  link.cloudID = [] { return std::string("cloud-12345"); };
  link.saveUserAppInfo = [&](int level, int, int gold, int ports, int ships) {
    calls.push_back("info " + std::to_string(level) + " " + std::to_string(gold) + " " + std::to_string(ports) +
                    " " + std::to_string(ships));
  };
  link.saveUserData = [&](const std::string&, const std::string&, const rapidjson::Document&) { calls.push_back("card"); };
  link.uploadSaveFile = [&](const std::string&, const std::string&, int v, const rapidjson::Document&) {
    calls.push_back("upload " + std::to_string(v));
  };
  // Without this, the upload interval could hold back the third call.
  __saveDataSaveSec = 0;
  Save(true);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "info 1 " + std::to_string(GetGold()) + " " + std::to_string(GetMyPortCount()) + " " +
                          std::to_string(GetMyShipCount()));
  EXPECT_EQ(calls[1], "card");
  EXPECT_EQ(calls[2], "upload 1");
}

TEST_F(SaveTest, DelSaveFileKeepsABackupAndANewGameStartsClean) {
  LoadFixtureWorld();
  StartGame(1, 1);
  AddMyPort(5);
  SetGold(999999);
  AddDataRecord(10, 1, 100);
  Save(false);
  // Clears the files and the company in memory, but first puts the save aside as a backup set.
  DelSaveFile();
  EXPECT_FALSE(IsSaveFile());
  EXPECT_FALSE(fs::exists(live(kSaveDocumentFile)));
  EXPECT_EQ(GetMyPortCount(), 0);
  EXPECT_TRUE(__dataRecordList.empty());
  ASSERT_EQ(ListSaveBackups().size(), 1u);

  // Memory is reset and loaded again after this, so the checks read the files of the new company;
  // leftovers of the old one, such as port 5 or the data record, would show up here.
  StartGame(2, 2);
  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(rm.portRank, 2);
  EXPECT_EQ(GetGold(), 6000);
  EXPECT_FALSE(IsMyPort(5));
  EXPECT_TRUE(__dataRecordList.empty());

  // The deleted company comes back from its backup set.
  ASSERT_TRUE(RestoreSaveBackup(1));
  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(GetGold(), 999999);
  EXPECT_TRUE(IsMyPort(5));
  // The new game it replaced was kept in its turn.
  ASSERT_EQ(ListSaveBackups().size(), 2u);
  ASSERT_TRUE(RestoreSaveBackup(1));
  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(GetGold(), 6000);
}

TEST(SaveBackups, KeptByAge) {
  const int64_t now = SaveBackupTime("20270110-120000-000");
  ASSERT_GT(now, 0);
  // Newest first: three of today, two of yesterday, one of three days ago, two of last month.
  const std::vector<std::string> sets = {
      "20270110-110000-000", "20270110-100000-000", "20270110-090000-000", "20270110-080000-000",
      "20270109-230000-000", "20270109-070000-000", "20270107-120000-000", "20261210-120000-000",
      "20261209-120000-000", "not-a-backup"};
  const std::vector<std::string> drop = SaveBackupsToDrop(sets, now);
  // Kept: the newest three, then the newest of each day of the week (today's fourth, yesterday's
  // 23:00, three days ago). Dropped: a second one of a day, the older ones, an unknown name.
  const std::vector<std::string> expected = {"20270109-070000-000", "20261210-120000-000", "20261209-120000-000",
                                             "not-a-backup"};
  EXPECT_EQ(drop, expected);
}

TEST_F(SaveTest, BackupsRollOverByDayAndRestoreByNumber) {
  LoadFixtureWorld();
  StartGame(1, 1);
  // One backup a day for ten days, and three more today: the week's days stay.
  for (int day = 0; day < 10; ++day) {
    SetNow(1800000000 + day * 86400);
    SetGold(100 + day);
    Save(false);
    ASSERT_TRUE(MakeSaveBackup());
  }
  for (int i = 0; i < 3; ++i) {
    SetNow(1800000000 + 9 * 86400 + 60 * (i + 1));
    SetGold(200 + i);
    Save(false);
    ASSERT_TRUE(MakeSaveBackup());
  }
  const std::vector<std::string> sets = ListSaveBackups();
  ASSERT_EQ(sets.size(), 3u + 7u) << "the newest three, then the newest of each day of the week";
  EXPECT_GT(sets[0], sets[1]);
  EXPECT_FALSE(RestoreSaveBackup(0));
  EXPECT_FALSE(RestoreSaveBackup(static_cast<int>(sets.size()) + 1));
  ASSERT_TRUE(RestoreSaveBackupAndLoad(static_cast<int>(sets.size())));  // the oldest kept
  EXPECT_EQ(GetGold(), 103);
  EXPECT_GT(GetSaveDataVersion(), 0) << "a restore raises the version";
}

// A set written up to its commit mark is finished by the next load; one without the mark is
// dropped and the previous save stays.
TEST_F(SaveTest, InterruptedSetIsFinishedOrDropped) {
  LoadFixtureWorld();
  StartGame(1, 1);
  SetGold(111);
  Save(false);

  SetGold(222);
  // From here until the set ends, files are written to the staging folder and the live save stays
  // as it was.
  ASSERT_TRUE(BeginSaveSet());
  SaveJsonFile();
  engine::FileUtils::instance().setWritablePath(dir() + "/save");  // the "crash"
  // (the staged set has no commit mark)
  InitPlayData();
  ASSERT_TRUE(EndSaveSet(false) == false);
  ASSERT_TRUE(Load());
  // The staged 222 had no commit mark, so the load must keep the earlier save.
  EXPECT_EQ(GetGold(), 111);

  // A committed set whose moves were cut short.
  SetGold(333);
  fs::create_directories(live("save.staging"));
  ASSERT_TRUE(BeginSaveSet());
  SaveJsonFile();
  EndSaveSet(false);
  fs::create_directories(live("save.staging"));
  // Points the writes at the staging folder by hand, to put a document there without the steps
  // that would normally move it.
  engine::FileUtils::instance().setWritablePath(dir() + "/save/save.staging");
  SaveJsonFile();
  engine::FileUtils::instance().setWritablePath(dir() + "/save");
  // The mark lists both files although only the document is staged, so a listed file that is
  // missing there must count as already moved. The temporary stream closes at the end of the
  // statement, so the mark is on disk before the load.
  std::ofstream(live("save.staging/commit")) << kSaveDocumentFile << "\n" << kPlayRecordFile << "\n";
  // The play record had already moved; the document had not.
  InitPlayData();
  ASSERT_TRUE(Load());
  // The live play record still holds 111, so 333 can come only from the document that the load
  // moved into place.
  EXPECT_EQ(GetGold(), 333);
  EXPECT_FALSE(fs::exists(live("save.staging")));

  // The very first save, complete but not yet moved: it is found, not taken for no save.
  fs::create_directories(live("save.staging"));
  // Takes the play record away from the live folder, leaving it only in the committed set.
  fs::rename(live(kPlayRecordFile), live(std::string("save.staging/") + kPlayRecordFile));
  std::ofstream(live("save.staging/commit")) << kPlayRecordFile << "\n";
  // The question itself completes the pending moves, which is why the file is back in the live
  // folder on the next line.
  EXPECT_TRUE(IsSaveFile());
  EXPECT_TRUE(fs::exists(live(kPlayRecordFile)));
}

// Needs no fixture, since packing and unpacking work on strings and touch neither files nor the
// model.
TEST(CloudPayload, RoundTripAndHostilePayloads) {
  const std::string save = "{\"key\":\"save data\",\"level\":12,\"pad\":\"" + std::string(5000, 'x') + "\"}";
  rapidjson::Document payload;
  ASSERT_TRUE(BuildCloudPayload(save, &payload));
  // The claimed size is that of the unpacked text, which the decoder later uses as its limit.
  EXPECT_EQ(payload["maxSize"].GetInt(), static_cast<int>(save.size()));
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  payload.Accept(w);
  std::string text = "unchanged";
  ASSERT_TRUE(DecodeCloudPayload(b.GetString(), &text));
  EXPECT_EQ(text, save);

  const std::string data = payload["data"].GetString();
  auto with = [&data](const std::string& maxSize, const std::string& d) {
    return "{\"maxSize\":" + maxSize + ",\"desSize\":1,\"data\":\"" + d + "\"}";
  };
  // 3 << 20 is 3145728 spaces, which pack into very little data. Decoding has to stop at the
  // claimed 1000 bytes instead of unpacking everything first.
  const std::string bomb(3 << 20, ' ');
  rapidjson::Document bombPayload;
  ASSERT_TRUE(BuildCloudPayload("{\"a\":\"" + bomb + "\"}", &bombPayload));
  const std::string bombData = bombPayload["data"].GetString();
  // Correct base64 around a byte that is no compressed stream, so the failure must come from the
  // step after the base64 decoding.
  const std::string notJson = engine::Base64::encode(std::string("x"));
  // Each entry breaks one thing and keeps the rest plausible. The cut data is shortened to a
  // multiple of four characters, so its base64 stays well formed and only the compressed stream
  // inside is incomplete.
  const struct {
    const char* what;
    std::string payload;
  } bad[] = {
      {"empty", ""},
      {"not json", "maxSize"},
      {"an array", "[1,2]"},
      {"no data", "{\"maxSize\":10}"},
      {"maxSize text", with("\"5000\"", data)},
      {"maxSize zero", with("0", data)},
      {"maxSize negative", with("-1", data)},
      {"maxSize above the cap", with(std::to_string(kCloudSaveHardCap + 1), data)},
      {"maxSize smaller than the data", with(std::to_string(save.size() - 1), data)},
      {"zlib bomb under a small claim", with("1000", bombData)},
      {"bad base64", with(std::to_string(save.size()), "@@@@")},
      {"base64 of junk", with("100", notJson)},
      {"cut data", with(std::to_string(save.size()), data.substr(0, data.size() / 2 / 4 * 4))},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    // Filled in advance to show that a refused payload leaves the caller's string alone, with no
    // partly decoded text in it.
    std::string out = "unchanged";
    EXPECT_FALSE(DecodeCloudPayload(c.payload, &out));
    EXPECT_EQ(out, "unchanged");
  }
}

namespace {

struct PathPair {
  int from, to;
};

// The sail paths the voyages under way use: world data, not save data, so a clean start
// brings them back as the world files would.
std::vector<PathPair> VoyagePaths() {
  std::vector<PathPair> paths;
  for (const clSailingShipData* v : __sailingShipList) {
    paths.push_back({v->startPortId, v->finishPortId});
    int prev = v->startPortId;
    for (int32_t p : v->ports) {
      paths.push_back({prev, p});
      prev = p;
    }
  }
  return paths;
}

}  // namespace

// Save, then a start with nothing of the company in memory, then load: the same company at
// every stage of a voyage, the crew's speed skill, shortening and the legs behind it included.
TEST_F(LateGameSaveTest, EveryStageOfAVoyageContinuesExactlyAfterARestart) {
  SetNow(1800000000);
  BuildLateGameState();
  // Three ports of call, each leg a real distance, for a ship whose captain sails faster.
  std::vector<int> owned;
  for (const _MYPORT* p : __myPortList) owned.push_back(p->id);
  ASSERT_GT(owned.size(), 30u);
  const int a = owned[20], b = owned[21], c = owned[22];
  _SHIPDATA& ship = _myShipList[10];
  ship.portId = a;
  const int uid = ship.uid;
  AddStaff(kWorkCaptain, uid, {8}, 10);
  // Legs of different lengths, so that each port of call has a time of its own.
  auto pushPaths = [a, b, c] {
    for (auto [from, to] : std::vector<PathPair>{{a, b}, {b, c}, {a, c}}) {
      clSailPath* path = PushSailPath(from, to, MPoint{100, 100});
      AddSailPath(path, MPoint{static_cast<float>(300 + 50 * (to == c)), 140});
    }
  };
  pushPaths();
  if (const _GOODSORDER* o = GetGoodsOrderByIndex(a, 0)) AddMyGoodsToShip(o->uniqId);

  auto restart = [&](const char* stage) {
    SCOPED_TRACE(stage);
    const std::vector<PathPair> paths = VoyagePaths();
    const std::string before = SaveStateSnapshot();
    Save(false);
    ASSERT_TRUE(GetLastSaveFailure().empty());
    const int32_t now = M_GetCurrentTimeSec();
    ASSERT_TRUE(PrepareSaveWorld(std::getenv("HV_ASSETS"), dir() + "/save"));
    SetNow(now);
    pushPaths();
    for (const PathPair& p : paths) {
      if (!GetSailPath(p.from, p.to)) AddSailPath(PushSailPath(p.from, p.to, MPoint{100, 100}), MPoint{300, 140});
    }
    EXPECT_EQ(GetMyPortCount(), 0) << "nothing of the company is left in memory";
    ASSERT_TRUE(Load());
    ExpectSameState(SaveStateSnapshot(), before);
    // Every gold order carries its fee, so an offer made now pays its extra.
    for (const _GOODSORDER& o : __goodsOrderList) {
      if (o.star <= 0) ASSERT_GT(o.transCost, 0) << "order " << o.uniqId;
    }
  };

  restart("loaded in port");
  ASSERT_TRUE(DepartMyShip(uid, a, {b, c}, 9000, 4, GetPortDistMile(a, b) + GetPortDistMile(b, c)));
  clSailingShipData* v = GetSailingShipData(kVoyageKindPlayer, uid);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->ports.size(), 2u);
  const std::vector<int32_t> timing = v->arriveSeconds;
  restart("under way");
  v = GetSailingShipData(kVoyageKindPlayer, uid);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->arriveSeconds, timing) << "the captain's speed counts after a restart too";

  SetNow(1800000000 + timing[0] + 1);
  UpdateSailingShipDatasSec();
  const float wear = GetMyShip(uid)->wear;
  const int exp = rm.exp;
  restart("between ports of call");
  EXPECT_EQ(GetMyShip(uid)->wear, wear) << "the first leg is not sailed twice";
  EXPECT_EQ(rm.exp, exp);

  ShortenSailingShipData(kVoyageKindPlayer, uid, (timing[1] - timing[0]) / 2);
  const int left = GetSailingShipRemainSec(GetSailingShipData(kVoyageKindPlayer, uid));
  restart("shortened");
  EXPECT_EQ(GetSailingShipRemainSec(GetSailingShipData(kVoyageKindPlayer, uid)), left);

  SetNow(1800000000 + timing[1] + 10);
  UpdateSailingShipDatasSec();
  restart("arrived, not collected");
}

namespace {

std::map<std::string, std::vector<uint8_t>> FolderBytes(const std::string& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::vector<uint8_t> bytes;
    engine::FileUtils::readFile(e.path().string(), bytes);
    files[fs::relative(e.path(), folder).string()] = std::move(bytes);
  }
  return files;
}

}  // namespace

// The disk fills part way through a save with upload: nothing on disk changes, nothing is sent,
// and the player is told why.
TEST_F(LateGameSaveTest, AFullDiskChangesNothingOnDiskAndIsTold) {
  BuildLateGameState();
  Save(false);
  const auto before = FolderBytes(dir() + "/save");
  const int version = GetSaveDataVersion();
  std::string told;
  SaveFailureNotice() = [&told](const std::string& reason) { told = reason; };
  int uploads = 0;
  SaveServerLink& link = GetSaveServerLink();
  link.cloudID = [] { return std::string("cloud-12345"); };
  link.uploadSaveFile = [&uploads](const std::string&, const std::string&, int, const rapidjson::Document&) {
    ++uploads;
  };

  // The first file already too big, and only the biggest one (the others staged before it).
  size_t largest = 0;
  for (const auto& [name, bytes] : before) largest = std::max(largest, bytes.size());
  for (rlim_t limit : {rlim_t(4096), rlim_t(largest - 1000)}) {
    SCOPED_TRACE(limit);
    told.clear();
    SetGold(1);
    // Every file may grow to the limit and no further, as on a disk that is nearly full.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = limit;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Save(true);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(told, "the disk is full");
    EXPECT_EQ(GetLastSaveFailure(), "the disk is full");
    EXPECT_EQ(uploads, 0) << "a save that did not reach the disk is not sent";
    EXPECT_EQ(GetSaveDataVersion(), version);
    EXPECT_TRUE(FolderBytes(dir() + "/save") == before) << "a failed save changes nothing on disk";
  }
  // With room again the save goes through and the notice is cleared.
  Save(true);
  EXPECT_TRUE(GetLastSaveFailure().empty());
  EXPECT_EQ(uploads, 1);
  SaveFailureNotice() = nullptr;
}
