/*
 * Checks the start of a company and the corrections made to a loaded one. InitPlayData must
 * restore the default values and call the reset hooks of the other modules in order, and StartGame
 * then opens the ports of a region, adds ships and saves. The hooks append to local lists, so the
 * tests can compare the order of calls as well as the values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "foundation/helpers.h"
#include "tests/economy/model_fixture.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"

namespace {

class NewGameTest : public ModelTest {};

TEST_F(NewGameTest, InitPlayDataSetsTheNewGameValuesAndResetsTheLists) {
  std::vector<std::string> resets;
  auto& hooks = GetModelHooks();
  hooks.initMyShip = [&] { resets.push_back("fleet"); };
  hooks.initSailingShipData = [&] { resets.push_back("voyages"); };
  hooks.initGoodsOrderList = [&] { resets.push_back("orders"); };
  hooks.initMyGoodsLoad = [&] { resets.push_back("cargo"); };
  hooks.initVipGoods = [&] { resets.push_back("vip"); };
  int logs = 0;
  // Setting the starting balances must not be logged as currency movements, hence the expected
  // zero.
  hooks.postCurrencyLog = [&](const char*, const char*, int, int, int) { ++logs; };
  // The fixture has already run InitPlayData, so the fields are changed first; otherwise the
  // checks would pass even if the next call did nothing.
  rm.exp = 55;
  rm.tuto[3] = 1;
  sys.gameLoaded = true;
  __dataRecordList.push_back({});
  InitPlayData();
  EXPECT_EQ(rm.level, 1);
  EXPECT_EQ(rm.exp, 0);
  EXPECT_EQ(rm.tuto[3], 0);
  EXPECT_EQ(rm.isPushOn, 1);
  EXPECT_FLOAT_EQ(rm.musicVolume, 1.0f);
  EXPECT_FALSE(sys.gameLoaded);
  EXPECT_EQ(GetGold(), 6000);
  EXPECT_EQ(GetCristal(), 20);
  EXPECT_EQ(GetHeart(), 20);
  EXPECT_EQ(GetPassToken(), 300);
  EXPECT_EQ(GetShipSlotCount(), 3);
  EXPECT_EQ(GetExpressPass(), 0);
  EXPECT_TRUE(__dataRecordList.empty());
  EXPECT_EQ(resets, (std::vector<std::string>{"fleet", "voyages", "orders", "cargo", "vip"}));
  EXPECT_EQ(logs, 0);
}

TEST_F(NewGameTest, StartGameOpensTheRegionGivesTwoShipsAndSaves) {
  std::vector<std::vector<std::string>> ports = {{"id"}};
  // Builds a full row of 45 cells with only the id, the name in column 2 and the size in column 16
  // filled; the rest stay "0".
  auto port = [](int id, int size) {
    std::vector<std::string> row(45, "0");
    row[0] = std::to_string(id);
    row[2] = "port" + std::to_string(id);
    row[16] = std::to_string(size);
    return row;
  };
  ports.push_back(port(5, 1));
  ports.push_back(port(6, 2));
  ports.push_back(port(7, 3));
  WriteAsset("data/db_port.tsv", Table(ports));
  // Ports 6 and 5 share region eu, with 7 of asia between them, so starting at port 5 must open 6
  // and 5 and leave 7 closed.
  WriteAsset("data/db_startPort.tsv",
             Table({{"region", "port", "text"}, {"eu", "6", ""}, {"asia", "7", ""}, {"eu", "5", ""}}));
  LoadPortData();
  LoadStartPortData();
  std::vector<std::pair<int, int>> ships;
  std::vector<std::string> calls;
  auto& hooks = GetModelHooks();
  hooks.addMyShip = [&](int id, int at) { ships.push_back({id, at}); };
  hooks.save = [&](bool upload) { calls.push_back(upload ? "save up" : "save"); };
  hooks.saveUserData = [&](bool force) { calls.push_back(force ? "card forced" : "card"); };
  // With the clock fixed, the recorded start time can be compared exactly.
  SetNow(1700000000);
  StartGame(3, 5);
  EXPECT_EQ(rm.mySecret, 3u);
  EXPECT_EQ(rm.portRank, 5);
  EXPECT_EQ(rm.gameStartSec, 1700000000);
  ASSERT_EQ(GetMyPortCount(), 2);
  EXPECT_EQ(GetMyPortByIndex(0)->id, 6);  // table order
  EXPECT_EQ(GetMyPortByIndex(1)->id, 5);
  EXPECT_FALSE(IsMyPort(7));
  // Both ships are placed at the chosen port 5, not at port 6, which comes first in the list.
  EXPECT_EQ(ships, (std::vector<std::pair<int, int>>{{601, 5}, {100, 5}}));
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "card forced"}));
}

TEST_F(NewGameTest, AdjustmentsAfterLoad) {
  int ships = 2;
  // Captured by reference, so the later change to 9 ships reaches the hook without binding it
  // again.
  GetModelHooks().getMyShipCount = [&] { return ships; };
  SetNow(1000000);
  SetShipSlotCount(3);
  rm.playSec = 600.0;
  rm.gameStartSec = 0;
  SetPassToken(0);
  SetExpressPass(4);
  AdjustPlayDataAfterLoad();
  // The slot count rises from 3 to 4 although only two ships are owned; in the second round it
  // follows the nine ships.
  EXPECT_EQ(GetShipSlotCount(), 4);
  EXPECT_EQ(rm.gameStartSec, 1000000 - 600);
  // Four passes turn into 40 tokens, ten for each, and are used up. This happens because the token
  // balance was 0.
  EXPECT_EQ(GetPassToken(), 40);
  EXPECT_EQ(GetExpressPass(), 0);

  ships = 9;
  SetPassToken(5);
  SetExpressPass(2);
  rm.playSec = 1e300;  // damaged
  rm.gameStartSec = 0;
  AdjustPlayDataAfterLoad();
  EXPECT_EQ(GetShipSlotCount(), 9);
  EXPECT_EQ(GetPassToken(), 5);
  EXPECT_EQ(GetExpressPass(), 2);  // kept: the player still has tokens
  // The damaged play time has no exact answer; the start must only not lie in the future.
  EXPECT_LE(rm.gameStartSec, 1000000);
}

}  // namespace
