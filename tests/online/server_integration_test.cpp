// The client against a real game server on a free loopback port: a new account, login, the
// cloud copy travelling to a second device of the same player, a third account refused, the
// player card; and the game without any server.
#include <gtest/gtest.h>

#include <filesystem>

#include "economy/currency.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "save/save_files.h"
#include "engine/file_utils.h"
#include "fleet/ship.h"
#include "online/cloud_decision.h"
#include "online/online_settings.h"
#include "online/quor_network.h"
#include "tests/online/online_fixture.h"
#include "tests/server/server_test_util.h"
#include "world/my_port.h"

namespace fs = std::filesystem;

namespace {

QuorNetwork* Net() { return QuorNetwork::share(); }

class ServerClientTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_TRUE(server.start());
    discovery = "http://127.0.0.1:" + std::to_string(server.server.port()) + "/ip_release.json";
    SetOnlineServerOverride(discovery);
  }
  void TearDown() override {
    OnlineTest::TearDown();
    server.server.stop();
  }

  // A device of its own: a fresh data folder and a client started on it.
  void UseDevice(const std::string& name) {
    const std::string folder = dir() + "/" + name;
    fs::create_directories(folder);
    engine::FileUtils::instance().setWritablePath(folder);
    Net()->init();
  }

  // Start-up as the title runs it: discovery, then a new account or a login.
  void Connect() {
    Net()->requestIP();
    ASSERT_TRUE(Pump([] { return Net()->getState("getIP") == 2; })) << Net()->getState("getIP");
    if (Net()->getUniqID().empty()) Net()->requestUniqID();
    else Net()->login();
    ASSERT_TRUE(Pump([] { return Net()->isLogin || Net()->getState("user/login") == 3; }));
    ASSERT_TRUE(Net()->isLogin);
  }

  hvtest::ServerHarness server;
  std::string discovery;
};

}  // namespace

TEST_F(ServerClientTest, CloudCopyTravelsToTheSamePlayersSecondDevice) {
  UseDevice("phone");
  Connect();
  const std::string account = Net()->getUniqID();
  EXPECT_EQ(account.rfind("hv", 0), 0u);
  Net()->setCloudID("gpg-player-0042");

  LoadFixtureWorld();
  StartGame(1, 1);
  AddMyPort(4);
  SetGold(777777);
  rm.level = 12;
  Save(true);
  ASSERT_TRUE(Pump([] { return Net()->getUploadSaveDataVersion() > 0; }));
  EXPECT_EQ(Net()->getUploadSaveDataVersion(), 1);
  EXPECT_EQ(GetSaveDataVersion(), 1);

  // The player card, as another player's rank screen reads it.
  // The card of the new game went out at once; this one is asked for, not waited for.
  SaveUserData(true);
  ASSERT_TRUE(Pump([] { return Net()->getState("user/savePlayerData") == 2; }));
  Net()->loadUserData("port_ship", account);
  ASSERT_TRUE(Pump([&] { return Net()->getUserSaveData(account) != nullptr; }));
  EXPECT_EQ(Net()->getUserSaveData(account)->level, 12);
  EXPECT_EQ(Net()->getUserSaveData(account)->gold, 777777);
  EXPECT_NE(Net()->getUserSaveDataByPort(account, 4), nullptr);

  // A second device of the same player: the account files came along, the save did not.
  const std::string phone = dir() + "/phone/";
  fs::create_directories(dir() + "/tablet");
  for (const char* f : {kNetRecordFile, kNetSecretFile}) fs::copy_file(phone + f, dir() + "/tablet/" + f);
  UseDevice("tablet");
  InitPlayData();
  SetSaveDataVersion(0);
  Connect();
  EXPECT_EQ(Net()->getUniqID(), account);
  Net()->setCloudID("gpg-player-0042");
  Net()->downloadSaveFile("save", Net()->getCloudID(), 0);
  ASSERT_TRUE(Pump([] { return Net()->downloadState >= 2; }));
  ASSERT_EQ(Net()->downloadState, 2);
  EXPECT_EQ(Net()->downloadVersion, 1);
  EXPECT_EQ(Net()->downloadLevel, 12);
  ASSERT_TRUE(ApplyCloudStep(true).taken);
  EXPECT_TRUE(sys.gameLoaded);
  EXPECT_EQ(GetGold(), 777777);
  EXPECT_TRUE(IsMyPort(4));

  // Another account naming the same cloud id reads nothing and overwrites nothing.
  UseDevice("stranger");
  Connect();
  EXPECT_NE(Net()->getUniqID(), account);
  Net()->setCloudID("gpg-player-0042");
  Net()->downloadSaveFile("save", Net()->getCloudID(), 0);
  ASSERT_TRUE(Pump([] { return Net()->downloadState >= 2; }));
  EXPECT_EQ(Net()->downloadState, 3);
  EXPECT_TRUE(Net()->downloadData.empty());
  SetGold(1);
  Save(false);
  ASSERT_TRUE(UploadSaveFile(true));
  ASSERT_TRUE(Pump([] { return Net()->getState("user/uploadSaveFile") == 3; }));
  EXPECT_EQ(Net()->getUploadSaveDataVersion(), 0);

  // The owner still finds its own copy.
  UseDevice("phone");
  Connect();
  Net()->setCloudID("gpg-player-0042");
  Net()->downloadSaveFile("save", Net()->getCloudID(), 0);
  ASSERT_TRUE(Pump([] { return Net()->downloadState >= 2; }));
  EXPECT_EQ(Net()->downloadState, 2);
  EXPECT_EQ(Net()->downloadVersion, 1);
}

TEST_F(ServerClientTest, UpdateCheckAndSummaryReachTheServer) {
  UseDevice("phone");
  Connect();
  Net()->requestUpdate();
  ASSERT_TRUE(Pump([] { return Net()->getUpdateState() == 2; }));
  EXPECT_FALSE(Net()->isUpdate());
  Net()->saveUserAppInfo(3, 20, 6000, 1, 2);
  ASSERT_TRUE(Pump([] { return Net()->getState("user/setInfo") >= 2; }));
  EXPECT_EQ(Net()->getState("user/setInfo"), 2);
  Net()->bindSNS(10, "fb-123456");
  ASSERT_TRUE(Pump([] { return Net()->getState("user/bindSNS") >= 2; }));
  EXPECT_EQ(Net()->getState("user/bindSNS"), 2);
}

TEST_F(ServerClientTest, WrongAppPasswordIsRefused) {
  UseDevice("phone");
  std::ofstream(engine::FileUtils::instance().writableFullPath(kOnlineSettingsFile)) << "app_password = 9999\n";
  ResetOnlineSettings();
  SetOnlineServerOverride(discovery);
  Net()->requestIP();
  ASSERT_TRUE(Pump([] { return Net()->getState("getIP") == 2; }));
  Net()->requestUniqID();
  ASSERT_TRUE(Pump([] { return Net()->getState("user/getUniqID") == 3; }));
  EXPECT_TRUE(Net()->getUniqID().empty());
}

// No server at all: discovery fails, and saving still works.
TEST_F(OnlineTest, OfflineWithoutAServer) {
  SetOnlineServerOverride("http://127.0.0.1:9/ip_release.json");  // the discard port: nobody
  QuorNetwork::share()->requestIP();
  ASSERT_TRUE(Pump([] { return QuorNetwork::share()->getState("getIP") == 3; }, 15000));
  EXPECT_FALSE(QuorNetwork::share()->isServerReady);
  LoadFixtureWorld();
  StartGame(1, 1);
  QuorNetwork::share()->setCloudID("gpg-player-0042");
  SetGold(4444);
  Save(true);
  InitPlayData();
  ASSERT_TRUE(Load());
  EXPECT_EQ(GetGold(), 4444);
  // The --offline flag sends nothing at all.
  SetOnlineOffline(true);
  QuorNetwork::share()->login();
  ASSERT_TRUE(Pump([] { return QuorNetwork::share()->getState("user/login") == 3; }));
}
