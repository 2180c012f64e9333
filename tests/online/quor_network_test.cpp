// The server client on replies handed to it directly: discovery, dispatch, states, the
// account and cloud save handlers, player cards, the record file and the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "save/save_files.h"
#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "foundation/host_bridge.h"
#include "online/cloud_decision.h"
#include "online/json_helpers.h"
#include "online/online_settings.h"
#include "online/quor_network.h"
#include "tests/online/online_fixture.h"

namespace {

QuorNetwork* Net() { return QuorNetwork::share(); }

// Uses EXPECT_TRUE because the ASSERT macros return without a value, which does not compile in a
// function that returns a string.
std::string PayloadText(const std::string& save) {
  rapidjson::Document payload;
  EXPECT_TRUE(BuildCloudPayload(save, &payload));
  return GetRapidJsonToString(payload);
}

// A download reply carrying a payload text, escaped as a JSON string.
std::string DownloadReply(int version, const std::string& payload) {
  rapidjson::Document d;
  d.SetObject();
  auto& a = d.GetAllocator();
  d.AddMember("result", 0, a);
  d.AddMember("cmd", "user/downloadSaveFile", a);
  // This version belongs to the reply and is separate from the "ver" inside the save text; the two
  // can differ, as 8 and 7 do in TakingTheCloudCopyKeepsTheLocalSaveAsBackup.
  d.AddMember("version", version, a);
  d.AddMember("data", ConvertToJsonString(payload, a), a);
  return GetRapidJsonToString(d);
}

}  // namespace

TEST_F(OnlineTest, DiscoveryTakesTheQuotedAddress) {
  Net()->requestIP();
  EXPECT_EQ(Net()->getState("getIP"), 1);
  // The body is a bare quoted string, not an object. The quotes and the line break are stripped,
  // and the API version is appended to the address, which already ends in a slash.
  Reply("getIP", "\"http://10.1.2.3:8080/\"\n");
  EXPECT_TRUE(Net()->isServerReady);
  EXPECT_EQ(QuorNetwork::getServerURL(), "http://10.1.2.3:8080/v1.2/");
  EXPECT_EQ(Net()->getState("getIP"), 2);
  EXPECT_EQ(Net()->getState("app/pingCheck"), 1);  // the ping follows at once

  // Starts the client afresh, since the success above would otherwise leave isServerReady set and
  // hide a wrongly accepted address.
  Net()->init();
  for (const char* body : {"\"file:///etc/passwd\"", "\"\"", "<html>nope</html>"}) {
    Reply("getIP", body);
    EXPECT_FALSE(Net()->isServerReady) << body;
    EXPECT_EQ(Net()->getState("getIP"), 3) << body;
  }
  Reply("getIP", "", true);
  EXPECT_EQ(Net()->getState("getIP"), 3);
}

// A command's state is 0 if never sent, 1 while waiting, 2 once answered and 3 after a failure; an
// empty command name gives -1. Called without a name, getState() gives the state of the latest
// reply.
TEST_F(OnlineTest, StatesOfCommands) {
  EXPECT_EQ(Net()->getState(""), -1);
  EXPECT_EQ(Net()->getState("user/neverSent"), 0);
  struct Case {
    const char* what;
    std::string body;
    bool succeeded;
    int state;
  } cases[] = {
      {"transport failure", "{\"result\":0}", false, 3},
      {"empty body", "", true, 3},
      {"not an object", "result=0", true, 3},
      {"broken json", "{\"result\":0,", true, 3},
      {"unknown command", "{\"result\":0,\"cmd\":\"x/unknown\"}", true, 2},
      {"negative result", "{\"result\":-4,\"cmd\":\"user/setInfo\"}", true, 3},
      {"result of the wrong type", "{\"result\":\"0\",\"cmd\":\"user/setInfo\"}", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The one case with an unknown command is sent under its own tag; having no handler, it still
    // counts as answered because its result is 0.
    const std::string tag = c.body.find("x/unknown") != std::string::npos ? "x/unknown" : "user/setInfo";
    Reply(tag, c.body, c.succeeded);
    EXPECT_EQ(Net()->getState(tag), c.state);
    EXPECT_EQ(Net()->getState(), c.state);
  }
}

// The steps build on each other: each login() clears isLogin, so that the next reply has to set it
// again, and the id left by one step is what the next one checks.
TEST_F(OnlineTest, ReplyDispatch) {
  // Quotes written as '@' parse as quotes.
  Reply("user/login", "{@result@:0,@cmd@:@user/login@,@uniqid@:@hv-at-sign@}");
  EXPECT_TRUE(Net()->isLogin);
  EXPECT_EQ(Net()->getUniqID(), "hv-at-sign");
  // No "cmd" nor "command": the request's tag names the command.
  Net()->login();
  EXPECT_FALSE(Net()->isLogin);
  Reply("user/login", "{\"result\":0,\"uniqid\":\"hv-by-tag\"}");
  EXPECT_TRUE(Net()->isLogin);
  EXPECT_EQ(Net()->getUniqID(), "hv-by-tag");
  // "cmd" wins over "command".
  Net()->login();
  // The tag differs as well, so this also shows that a command named in the body beats the
  // request's tag.
  Reply("other/tag", "{\"result\":0,\"command\":\"user/nothing\",\"cmd\":\"user/login\"}");
  EXPECT_TRUE(Net()->isLogin);
  // A login that fails for another reason keeps the account as it was.
  Net()->login();
  Reply("user/login", "{\"result\":-9,\"cmd\":\"user/login\",\"uniqid\":\"hv-evil\"}");
  EXPECT_FALSE(Net()->isLogin);
  // The server's own code is kept for the caller, while the id sent along with the refusal is
  // ignored.
  EXPECT_EQ(Net()->loginResult, -9);
  EXPECT_EQ(Net()->getUniqID(), "hv-by-tag");
  EXPECT_EQ(Net()->getState("user/login"), 3);
  // An unknown account (a new server, a wiped database): a new account is asked for, once a
  // run, and the login waits for it; the new id logs in.
  Net()->login();
  Reply("user/login", "{\"result\":-4,\"cmd\":\"user/login\"}");
  EXPECT_TRUE(Net()->accountRenewed);
  EXPECT_EQ(Net()->getUniqID(), "");
  // The login counts as waiting although it was just refused, because it is to be repeated once
  // the new id arrives.
  EXPECT_EQ(Net()->getState("user/login"), 1);
  EXPECT_EQ(Net()->getState("user/getUniqID"), 1);
  Reply("user/getUniqID", "{\"result\":0,\"cmd\":\"user/getUniqID\",\"uniqid\":\"hv-new\",\"secret\":\"s\"}");
  EXPECT_EQ(Net()->getUniqID(), "hv-new");
  EXPECT_EQ(Net()->getState("user/login"), 1);
  // accountRenewed is already set, so this second -4 is a plain failure: the new id is kept and no
  // further account is asked for.
  Reply("user/login", "{\"result\":-4,\"cmd\":\"user/login\"}");
  EXPECT_EQ(Net()->getState("user/login"), 3) << "refused again: offline for this run";
  EXPECT_EQ(Net()->getUniqID(), "hv-new");
}

TEST_F(OnlineTest, NewAccountKeepsIdAndSecretAndLogsIn) {
  Reply("user/getUniqID", "{\"result\":0,\"cmd\":\"user/getUniqID\",\"uniqid\":\"hv0123\",\"secret\":\"s3cr3t\"}");
  EXPECT_EQ(Net()->getUniqID(), "hv0123");
  EXPECT_EQ(Net()->getSecret(), "s3cr3t");
  // The handler starts the login by itself; the test never calls login().
  EXPECT_EQ(Net()->getState("user/login"), 1);
  // The record file keeps its layout; the secret lives beside it.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(engine::FileUtils::readFile(engine::FileUtils::instance().writableFullPath(kNetRecordFile), bytes));
  // Four bytes of block size, a block of 2180 bytes and a four-byte count of mail entries, with no
  // entries yet: 4 + 2180 + 4 = 2188.
  EXPECT_EQ(bytes.size(), 2188u);
  // init() reads the stored files again, so it stands for a restart of the program here.
  Net()->init();
  EXPECT_EQ(Net()->getUniqID(), "hv0123");
  EXPECT_EQ(Net()->getSecret(), "s3cr3t");
  // No id in the reply: nothing is stored.
  Net()->init();
  Reply("user/getUniqID", "{\"result\":0,\"cmd\":\"user/getUniqID\"}");
  EXPECT_EQ(Net()->getState("user/getUniqID"), 3);
}

// An id from a save document fills in only where the client holds none. A server reply is
// stronger: it replaces the id taken from the save, and loading the same document afterwards does
// not bring that id back.
TEST_F(OnlineTest, SaveDocumentIdIsTakenUnlessAnotherAccountIsKept) {
  rapidjson::Document doc;
  doc.Parse("{\"id\":\"hv-from-save\",\"level\":3}");
  LoadJson(doc);
  EXPECT_EQ(Net()->getUniqID(), "hv-from-save");
  Net()->init();
  EXPECT_EQ(Net()->getUniqID(), "hv-from-save");  // the account file was saved
  Reply("user/getUniqID", "{\"result\":0,\"cmd\":\"user/getUniqID\",\"uniqid\":\"hv-mine\",\"secret\":\"k\"}");
  LoadJson(doc);
  EXPECT_EQ(Net()->getUniqID(), "hv-mine");
}

TEST_F(OnlineTest, RecordFileRoundTripAndDamage) {
  Net()->setUniqID("hv-record");
  Net()->setPictureURL("https://pics.example/me.png");
  // The second id is longer than its field. It is cut to 63 characters when stored, and the entry
  // itself is kept.
  Net()->setMailSendLog({{"hv-friend-1", 1700000000}, {std::string(100, 'x'), 5}});
  Net()->save();
  Net()->init();
  EXPECT_EQ(Net()->getUniqID(), "hv-record");
  EXPECT_EQ(Net()->getPictureURL(), "https://pics.example/me.png");
  ASSERT_EQ(Net()->getMailSendLog().size(), 2u);
  EXPECT_EQ(Net()->getMailSendLog()[0].uniqid, "hv-friend-1");
  EXPECT_EQ(Net()->getMailSendLog()[0].sec, 1700000000);
  EXPECT_EQ(Net()->getMailSendLog()[1].uniqid, std::string(63, 'x'));

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(engine::FileUtils::readFile(engine::FileUtils::instance().writableFullPath(kNetRecordFile), bytes));
  // The cuts fall in different places: no bytes at all, inside the four-byte size, inside the
  // fixed block, and inside the last mail entry.
  const std::vector<std::vector<uint8_t>> damaged = {
      {},
      std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3),
      std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100),
      std::vector<uint8_t>(bytes.begin(), bytes.end() - 30),
  };
  for (const auto& d : damaged) {
    engine::FileUtils::writeFileAtomic(engine::FileUtils::instance().writableFullPath(kNetRecordFile), d.data(), d.size());
    Net()->init();  // must not crash; whatever is whole is read
    EXPECT_LE(Net()->getMailSendLog().size(), 2u);
  }
  // A block without any zero byte and a count far beyond the file.
  std::vector<uint8_t> junk(2188, 'A');
  // The size is a correct little-endian 2180: 0x84 + 0x08 * 256 = 132 + 2048. The file therefore
  // passes as whole, and only the contents of the block are bad.
  junk[0] = 0x84; junk[1] = 0x08; junk[2] = 0; junk[3] = 0;
  // The count becomes 0x7FFFFFFF with no entries behind it. Trusting it would mean reserving or
  // reading far past the data.
  junk[2184] = 0xFF; junk[2185] = 0xFF; junk[2186] = 0xFF; junk[2187] = 0x7F;
  QuorFile* f = M_OpenFile(kNetRecordFile, "w+", true);
  M_WriteFile(f, junk.data(), static_cast<int32_t>(junk.size()));
  M_CloseFile(f);
  Net()->init();
  // With no terminator in the block, the id has to end at the width of its own field, 127
  // characters, instead of running on into the next one.
  EXPECT_EQ(Net()->getUniqID().size(), 127u) << Net()->getUniqID();
  EXPECT_TRUE(Net()->getMailSendLog().empty());
}

// Without a token there is nothing to send, so the state stays 0. The token reaches the client
// through the host bridge hook, which the test points at setToken.
TEST_F(OnlineTest, PushTokenIsSentOnce) {
  Net()->postToken();
  EXPECT_EQ(Net()->getState("app/setToken"), 0);
  M_GetHostBridgeHooks().setToken = [](const char* t) { Net()->setToken(t); };
  M_SetToken("token-1");
  Net()->postToken();
  EXPECT_EQ(Net()->getState("app/setToken"), 1);
  // Set back by hand so that a second send would show as 1; a state left at 1 would look the same
  // either way.
  Net()->setState("app/setToken", 0);
  Net()->postToken();
  EXPECT_EQ(Net()->getState("app/setToken"), 0);
  // The hook is global and would otherwise stay in place for later tests.
  M_GetHostBridgeHooks().setToken = nullptr;
}

// An update is offered only for a version code above the running one. The replies are built from
// M_GetVersionCode(), so the test holds whatever the current version is.
TEST_F(OnlineTest, UpdateCheck) {
  Net()->requestUpdate();
  EXPECT_EQ(Net()->getUpdateState(), 1);
  Reply("app/checkUpdate", "{\"result\":0,\"cmd\":\"app/checkUpdate\",\"version_code\":" +
                               std::to_string(M_GetVersionCode()) + ",\"info\":\"x\"}");
  EXPECT_EQ(Net()->getUpdateState(), 2);
  EXPECT_FALSE(Net()->isUpdate());
  Net()->requestUpdate();
  Reply("app/checkUpdate", "{\"result\":0,\"cmd\":\"app/checkUpdate\",\"version_code\":" +
                               std::to_string(M_GetVersionCode() + 1) +
                               ",\"result_message\":\"New\",\"info\":\"Faster ships\",\"update_url\":\"https://x/\","
                               "\"update_type\":20}");
  EXPECT_TRUE(Net()->isUpdate());
  EXPECT_EQ(Net()->getUpateData().updateInfo, "Faster ships");
  EXPECT_EQ(Net()->getUpateData().updateMessage, "New");
  EXPECT_EQ(Net()->getUpateData().updateURL, "https://x/");
  EXPECT_EQ(Net()->getUpateData().updateType, 20);
}

// The uploaded version is recorded from the server's reply, not when the request goes out. After a
// refusal it stays 0, and only the reply with result 0 raises it to 5.
TEST_F(OnlineTest, UploadIsConfirmedByItsReply) {
  rapidjson::Document payload;
  ASSERT_TRUE(BuildCloudPayload("{\"key\":\"save data\",\"level\":3}", &payload));
  Net()->uploadSaveFile("save", "", 5, payload);  // no cloud id: nothing is sent
  EXPECT_EQ(Net()->getState("user/uploadSaveFile"), 0);
  Net()->uploadSaveFile("save", "cloud-abcde", 5, payload);
  EXPECT_EQ(Net()->getState("user/uploadSaveFile"), 1);
  Reply("user/uploadSaveFile", "{\"result\":-5,\"cmd\":\"user/uploadSaveFile\"}");
  EXPECT_EQ(Net()->getUploadSaveDataVersion(), 0);
  Reply("user/uploadSaveFile", "{\"result\":0,\"cmd\":\"user/uploadSaveFile\",\"version\":5}");
  EXPECT_EQ(Net()->getUploadSaveDataVersion(), 5);
}

TEST_F(OnlineTest, DownloadTakesOnlyWholePayloads) {
  // 7 is a marker no step of the download sets here, so finding it again proves that the short id
  // changed nothing. One character more is enough for a request.
  Net()->downloadState = 7;
  Net()->downloadSaveFile("save", "abcd", 0);  // four characters: no request
  EXPECT_EQ(Net()->downloadState, 7);
  EXPECT_EQ(Net()->getState("user/downloadSaveFile"), 0);

  Net()->downloadSaveFile("save", "abcde", 0);
  EXPECT_EQ(Net()->downloadState, 1);
  const std::string save = "{\"key\":\"save data\",\"ver\":4,\"level\":17,\"EXP\":99,\"savetime\":1700000123}";
  Reply("user/downloadSaveFile", DownloadReply(4, PayloadText(save)));
  EXPECT_EQ(Net()->downloadState, 2);
  EXPECT_EQ(Net()->downloadVersion, 4);
  EXPECT_EQ(Net()->downloadData, save);
  // Level, experience and save time are read out of the save text itself, for comparing the copies
  // before one is chosen.
  EXPECT_EQ(Net()->downloadLevel, 17);
  EXPECT_EQ(Net()->downloadEXP, 99);
  EXPECT_EQ(Net()->downloadSaveTime, 1700000123);

  rapidjson::Document big;
  // The text is 1048576 letters plus 8 characters of JSON around them, while the payload built
  // from it claims a size of 100. Unpacking has to stop at the claimed size.
  ASSERT_TRUE(BuildCloudPayload("{\"a\":\"" + std::string(1 << 20, 'z') + "\"}", &big));
  const std::string bomb = "{\"maxSize\":100,\"desSize\":1,\"data\":\"" + std::string(big["data"].GetString()) + "\"}";
  // The others claim far more than the data yields, carry data that cannot be decoded or is not a
  // string, or are no payload at all. The last one unpacks correctly, but the text inside is not
  // JSON.
  const std::string lies[] = {
      bomb,
      "{\"maxSize\":99999999,\"data\":\"" + std::string(big["data"].GetString()) + "\"}",
      "{\"maxSize\":100,\"data\":\"!!!!\"}",
      "{\"maxSize\":100,\"data\":5}",
      "not a payload",
      PayloadText("not json at all"),
  };
  for (const std::string& payload : lies) {
    Net()->downloadSaveFile("save", "abcde", 0);
    Reply("user/downloadSaveFile", DownloadReply(9, payload));
    // The reply around the payload is sound in these cases, so the download counts as answered and
    // its version is taken; only the payload is turned away.
    EXPECT_EQ(Net()->downloadState, 2);
    EXPECT_EQ(Net()->downloadData, save);  // what was there stays
    EXPECT_EQ(Net()->downloadVersion, 9);
  }
  Net()->downloadSaveFile("save", "abcde", 0);
  Reply("user/downloadSaveFile", "{\"result\":-1,\"cmd\":\"user/downloadSaveFile\"}");
  EXPECT_EQ(Net()->downloadState, 3);
  EXPECT_EQ(Net()->getState("user/downloadSaveFile"), 3);
}

TEST_F(OnlineTest, PlayerCards) {
  // Builds a reply whose data is a string holding a second JSON document. The ports text goes in
  // as it is, so a test can pass something that is not an array.
  auto card = [](const std::string& id, const std::string& ports, const std::string& extra = "") {
    rapidjson::Document d;
    d.SetObject();
    auto& a = d.GetAllocator();
    d.AddMember("result", 0, a);
    d.AddMember("cmd", "user/loadPlayerData", a);
    const std::string text = "{\"uniqid\":\"" + id + "\",\"key\":\"port_ship\",\"level\":12,\"gold\":500," +
                             "\"modelType\":3,\"port_array\":" + ports + ",\"ship_array\":[100,601]" + extra + "}";
    d.AddMember("data", ConvertToJsonString(text, a), a);
    return GetRapidJsonToString(d);
  };
  Reply("user/loadPlayerData", card("hv-a", "[4,7]"));
  Reply("user/loadPlayerData", card("hv-b", "[9]"));
  ASSERT_NE(Net()->getUserSaveData("hv-a"), nullptr);
  EXPECT_EQ(Net()->getUserSaveData("hv-a")->ships, (std::vector<int32_t>{100, 601}));
  EXPECT_NE(Net()->getUserSaveDataByPort("hv-a", 7), nullptr);
  // Port 9 is on the other player's card: the lookup needs both the id and the port to match.
  EXPECT_EQ(Net()->getUserSaveDataByPort("hv-a", 9), nullptr);
  // The same player again: replaced and moved to the end.
  Reply("user/loadPlayerData", card("hv-a", "\"not an array\""));
  ASSERT_EQ(Net()->userSaveData.size(), 2u);
  EXPECT_EQ(Net()->userSaveData.back().uniqid, "hv-a");
  EXPECT_TRUE(Net()->userSaveData.back().ports.empty());
  EXPECT_EQ(Net()->getUserSaveDataByPort("hv-a", 7), nullptr);
  // Cards without "key" or "uniqid" are ignored.
  Reply("user/loadPlayerData", "{\"result\":0,\"cmd\":\"user/loadPlayerData\",\"data\":\"{\\\"uniqid\\\":\\\"hv-c\\\"}\"}");
  Reply("user/loadPlayerData", "{\"result\":0,\"cmd\":\"user/loadPlayerData\",\"data\":\"{\\\"key\\\":1}\"}");
  Reply("user/loadPlayerData", "{\"result\":0,\"cmd\":\"user/loadPlayerData\",\"data\":\"[[[\"}");
  EXPECT_EQ(Net()->userSaveData.size(), 2u);
}

TEST_F(OnlineTest, CloudDecisionTable) {
  using C = CloudChoice;
  // D is the cloud copy's version. Versions are compared first and save times only break a tie:
  // local version 5 at time 100 wins over version 4 at time 500, but loses to version 5 at time
  // 101.
  const struct {
    bool present, whole;
    // The floor guards a choice made here against older cloud copies. With floor 7, cloud version
    // 6 does not replace local version 5. With no local save and floor 6, version 5 is refused
    // while version 6 is taken.
    int version, time, floor;
    bool valid, deleted;
    int D, cloudTime;
    C choice;
    const char* why;
  } cases[] = {
      {true, true, 5, 100, 0, true, false, 5, 90, C::kKeepLocalAndUpload, "same version, saved here since"},
      {true, true, 5, 100, 0, true, false, 5, 100, C::kKeepLocal, "the very same save"},
      {true, true, 5, 100, 0, true, false, 4, 500, C::kKeepLocalAndUpload, "older cloud copy, later clock"},
      {true, true, 5, 100, 0, true, false, 6, 50, C::kTakeCloud, "newer version from another computer"},
      {true, true, 5, 100, 0, true, false, 5, 101, C::kTakeCloud, "same version saved later elsewhere"},
      {true, true, 0, 100, 0, true, false, 1, 50, C::kTakeCloud, "never uploaded here, one upload there"},
      {true, true, 5, 100, 7, true, false, 6, 200, C::kKeepLocalAndUpload, "restored here past the cloud copy"},
      {true, true, 5, 100, 0, false, false, 0, 0, C::kKeepLocalAndUpload, "no cloud copy yet"},
      {true, true, 5, 100, 0, true, true, 9, 200, C::kKeepLocalAndUpload, "cloud copy marks a deletion"},
      {true, false, 0, 0, 0, true, false, 9, 200, C::kKeepLocal, "damaged here: the player chooses"},
      {false, false, 0, 0, 0, true, false, 3, 50, C::kTakeCloud, "a new computer"},
      {false, false, 0, 0, 6, true, false, 5, 50, C::kKeepLocal, "deleted here after that upload"},
      {false, false, 0, 0, 6, true, false, 6, 50, C::kTakeCloud, "uploaded elsewhere after the deletion"},
      {false, false, 0, 0, 0, true, true, 5, 50, C::kKeepLocal, "deleted elsewhere"},
      {false, false, 0, 0, 0, false, false, 0, 0, C::kKeepLocal, "nothing anywhere"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so no field carries over from the row before.
    SaveSetSummary local;
    local.present = c.present;
    local.whole = c.whole;
    local.version = c.version;
    local.saveTime = c.time;
    CloudCopyFacts cloud;
    cloud.valid = c.valid;
    cloud.deleted = c.deleted;
    cloud.version = c.D;
    cloud.saveTime = c.cloudTime;
    EXPECT_EQ(DecideCloudSave(local, c.floor, cloud), c.choice) << c.why;
  }
}

TEST_F(OnlineTest, TakingTheCloudCopyKeepsTheLocalSaveAsBackup) {
  LoadFixtureWorld();
  StartGame(1, 1);
  SetSaveDataVersion(3);
  Save(false);
  EXPECT_FALSE(Net()->saveDownloadSaveDataToFile());  // nothing downloaded
  rapidjson::Document cloud;
  BuildSaveDocument(cloud);
  // The edit works on existing members only; RapidJSON's operator[] asserts if the name is
  // missing.
  cloud["level"].SetInt(14);
  cloud["ver"].SetInt64(7);
  const std::string text = GetRapidJsonToString(cloud);
  Net()->downloadSaveFile("save", "cloud-abcde", 0);
  Reply("user/downloadSaveFile", DownloadReply(8, PayloadText(text)));
  InitPlayData();  // a cold start: nothing read yet
  // Cleared so that the 8 expected below has to come from the step itself, not from what was in
  // memory before.
  SetSaveDataVersion(0);
  const CloudStepResult result = ApplyCloudStep(true);
  ASSERT_TRUE(result.taken);
  EXPECT_EQ(result.replaced.level, 1);
  EXPECT_EQ(result.cloud.level, 14);
  EXPECT_EQ(rm.level, 14);
  EXPECT_EQ(GetSaveDataVersion(), 8) << "the server's version, above the text's";
  EXPECT_EQ(ReadLiveSaveSummary().version, 8);
  ASSERT_EQ(ListSaveBackups().size(), 1u);

  // Going back: the local save returns, with a version above the cloud copy's.
  ASSERT_TRUE(UndoCloudCopy());
  EXPECT_EQ(rm.level, 1);
  EXPECT_EQ(GetSaveDataVersion(), 9);
  // Clears the model and loads from disk, to show that the undo was written to the save files and
  // not only to memory.
  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(rm.level, 1);
  EXPECT_EQ(GetSaveDataVersion(), 9);
  EXPECT_EQ(ListSaveBackups().size(), 2u) << "the cloud copy is a backup now";
}

TEST_F(OnlineTest, SettingsFile) {
  const std::string path = engine::FileUtils::instance().writableFullPath(kOnlineSettingsFile);
  // The first access creates the file, so it must come before the test writes its own text to the
  // same path.
  EXPECT_EQ(GetOnlineSettings().appPassword, "0000");
  EXPECT_TRUE(std::filesystem::exists(path));  // written with the defaults
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // settings are read again.
  std::ofstream(path) << "# ours\ndiscovery_url = https://game.example/ip_release.json\napp_password = 4821\n"
                      << "app_password = 12345\nunknown = 1\n";
  ResetOnlineSettings();
  EXPECT_EQ(GetOnlineSettings().discoveryURL, "https://game.example/ip_release.json");
  EXPECT_EQ(GetOnlineSettings().appPassword, "4821");  // the bad later line is ignored
  // The override changes the discovery address alone and leaves the other values read from the
  // file as they were.
  SetOnlineServerOverride("http://127.0.0.1:5/ip_release.json");
  EXPECT_EQ(GetOnlineSettings().discoveryURL, "http://127.0.0.1:5/ip_release.json");
  EXPECT_EQ(GetOnlineSettings().appPassword, "4821");
}

TEST_F(OnlineTest, JsonHelpersReadWrongTypesAsZero) {
  rapidjson::Document d;
  d.Parse(R"({"i":7,"big":1e30,"s":"text","f":2.5,"n":null,"neg":-9000000000})");
  EXPECT_EQ(GetJsonInt(d, "i"), 7);
  // 1e30 is a number but does not fit, so it is held at the largest 32-bit value; converting it
  // directly would be undefined in C++.
  EXPECT_EQ(GetJsonInt(d, "big"), INT32_MAX);
  EXPECT_EQ(GetJsonInt(d, "s"), 0);
  EXPECT_EQ(GetJsonInt(d, "missing"), 0);
  // -9000000000 is below the 32-bit range and comes through whole only in the long version.
  EXPECT_EQ(GetJsonLong(d, "neg"), -9000000000LL);
  EXPECT_FLOAT_EQ(GetJsonFloat(d, "f"), 2.5f);
  EXPECT_EQ(GetJsonString(d, "i"), "");
  EXPECT_EQ(GetJsonString(d, "s"), "text");
  EXPECT_EQ(GetRapidJsonSize(d), GetRapidJsonToString(d).size());
  rapidjson::Document arr;
  arr.Parse("[1]");
  // The root is an array, on which RapidJSON's member lookup would assert, so the helper has to
  // check for an object first.
  EXPECT_EQ(GetJsonInt(arr, "i"), 0);
}
