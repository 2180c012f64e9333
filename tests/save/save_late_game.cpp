/*
 * Fills the model globals with a large company and renders them as text, so that the states before
 * and after a save can be compared. The world has to be prepared first: that step clears the
 * models, binds the hooks and loads the tables from which the builder picks ports, ship models and
 * goods. The builder then works in order of dependence, ports before ships, ships and ports before
 * orders, orders before cargo, and moves the engine clock while it adds the dated records. The
 * snapshot reads the same globals back through the document and byte writers, with fields blanked
 * that may differ between equal states.
 */
#include "tests/save/save_late_game.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/progression.h"
#include "save/save_document.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/helpers.h"
#include "staff/employee.h"
#include "staff/skill_db.h"
#include "staff/staff_bind.h"
#include "tests/economy/model_fixture.h"
#include "tests/fleet/fleet_fixture.h"
#include "world/my_port.h"
#include "world/news.h"
#include "world/port_db.h"
#include "world/sail_path.h"

bool PrepareSaveWorld(const std::string& assetsDir, const std::string& writableDir) {
  engine::FileUtils::instance().setWritablePath(writableDir);
  engine::FileUtils::instance().setSearchPaths({assetsDir});
  // The clock offset is global, so one left by an earlier test would shift the times used from
  // here on.
  engine::Clock::setOffsetMs(0);
  ResetModelState();
  ResetFleetState();
  InitSaveDocument();
  GetSaveServerLink() = SaveServerLink();
  BindFleetHooks();
  BindStaffHooks();
  BindSaveDocument();
  LoadPortData();
  LoadLevelData();
  LoadGoodsData();
  LoadShipData();
  LoadSkillDB();
  clEmployeeManager::share()->loadCostumeData();
  LoadNewsData();
  // The builder takes remainders by the sizes of the ship and goods tables, so an empty one would
  // mean a division by zero there. A caller should stop on false.
  return GetPortDataCount() > 0 && !_shipDB.empty() && !__goodsDB.empty();
}

int BuildLateGameState(const LateGameSize& size) {
  InitPlayData();
  // A year of play: the finance records are one per day, so the clock walks back a year.
  const int32_t today = M_GetCurrentTimeSec();
  std::vector<int> ports;
  // The loop counts ports that were really added, not table rows tried: a missing row or a refused
  // port does not use up the quota. The list therefore holds owned ids, which the GetMyPort call
  // further down relies on.
  for (int i = 0; i < GetPortDataCount() && static_cast<int>(ports.size()) < size.ports; ++i) {
    if (const _PORTDB* db = GetPortDataByIndex(i)) {
      AddMyPort(db->id);
      if (IsMyPort(db->id)) ports.push_back(db->id);
    }
  }
  rm.level = 60;
  rm.exp = 12345;
  rm.grade = 3;
  rm.lastGrade = 2;
  rm.portRank = ports.empty() ? 0 : ports[0];
  rm.mySecret = 2;
  rm.playSec = 987654.5;
  rm.freeRewardSec = today + 300;
  rm.reviewSec = today - 3600;
  rm.isReview = 1;
  rm.portLoadSortType = 2;
  rm.musicVolume = 0.5f;
  rm.gameStartSec = today - 365 * 86400;
  rm.newsSec = 77;
  for (int i : {0, 3, 17, 200, 511}) rm.tuto[i] = 1;
  // Hearts are kept as decimal text in a fixed array, hence the write bounded by its size.
  std::snprintf(rm.heart, sizeof rm.heart, "%d", 37);
  for (size_t i = 0; i < ports.size(); ++i) {
    _MYPORT* p = GetMyPort(ports[i]);
    // Levels run from 0 to the maximum inclusive and then start over; the + 1 keeps the top level
    // in the cycle.
    p->orderLevel = static_cast<int32_t>(i % (GetPortOrderMaxLevel() + 1));
    p->nextRefresh = today + static_cast<int32_t>(i);
  }

  for (int i = 0; i < size.ships; ++i) {
    // Models repeat once the table is used up: with 12 models, ship 12 is model 0 again.
    const _SHIPDATA& model = _shipDB[static_cast<size_t>(i) % _shipDB.size()];
    AddMyShip(model.shipId, ports.empty() ? 1 : ports[static_cast<size_t>(i) % ports.size()]);
  }
  SetShipSlotCount(std::max(size.ships, 4));
  // Upgrades done and running, wear and damage: the whole ship record travels.
  for (size_t i = 0; i < _myShipList.size(); i += 3) {
    _SHIPDATA& ship = _myShipList[i];
    // Neighbouring slots get different levels, so swapped slots would show: ship 3 starts 3, 0, 1.
    for (int slot = 0; slot < kShipUpgradeSlots; ++slot) ship.upgradeLevel[slot] = static_cast<int32_t>((i + slot) % 4);
    // The loop visits ships 0, 3, 6, 9 and so on, so the even test gives every other visited ship
    // a running upgrade; ship 6 finishes at today + 606.
    if (i % 2 == 0) ship.upgradeFinishTime[0] = today + 600 + static_cast<int32_t>(i);
    UpdateShipData(&ship);
    // Damage and wear are written after UpdateShipData, so nothing that call works out can replace
    // them. Ship 6 ends with damage 1 and wear 75.
    ship.damage = static_cast<float>(i % 5);
    ship.wear = 12.5f * static_cast<float>(i);
  }
  if (!_myShipList.empty()) rm.myShipID = _myShipList.front().uid;

  for (int i = 0; i < size.orders && !ports.empty(); ++i) {
    const _GOODSDATA& g = __goodsDB[static_cast<size_t>(i) % __goodsDB.size()];
    const int from = ports[static_cast<size_t>(i) % ports.size()];
    // The factor 7 spreads the destinations. Where both indexes meet, the order goes to the first
    // port instead: with 5 ports, i = 4 gives index 4 for the start and 29 % 5 = 4 for the end.
    const int to = ports[static_cast<size_t>(i * 7 + 1) % ports.size()];
    AddGoodsOrderList(g.id, from, to == from ? ports[0] : to, 100 + i, 1 + i % 5);
  }

  // Cargo on the first ship, then a voyage for a few ships along fixture sail paths.
  if (!_myShipList.empty()) {
    const int port = _myShipList.front().portId;
    // The count is asked for again on each pass, so the index is checked against the list as it
    // stands after the previous order was loaded.
    for (int i = 0; i < GetGoodsOrderCount(port) && i < 3; ++i) {
      if (const _GOODSORDER* o = GetGoodsOrderByIndex(port, i)) AddMyGoodsToShip(o->uniqId);
    }
  }
  int voyages = 0;
  // The first ship is left out and keeps its cargo in port; at most five others sail.
  for (size_t i = 1; i < _myShipList.size() && i <= 5; ++i) {
    _SHIPDATA& ship = _myShipList[i];
    const int from = ship.portId;
    const int to = ports[(i + 10) % ports.size()];
    if (from == to) continue;
    clSailPath* path = PushSailPath(from, to, MPoint{100, 100});
    AddSailPath(path, MPoint{300, 140});
    // Only departures that succeed are counted, so the result can be lower than the number of
    // ships tried.
    if (DepartMyShip(ship.uid, from, {to}, 5000 + static_cast<int>(i), 3, 1200.0f)) ++voyages;
  }

  clEmployeeManager* staff = clEmployeeManager::share();
  // The limit is raised before anyone is added, and never set below the game's own maximum.
  staff->maxSlot = std::max(GetEmployeeMaxCont(), size.employees);
  for (int i = 0; i < size.employees; ++i) {
    _EMPLOYEE e = staff->makeData(i == 0 ? kWorkSecretary : kWorkIdle, 0);
    e.level = 1 + i % 20;
    e.exp = i * 3;
    if (i == 0) e.workID = 1;
    staff->addEmployee(e);
  }

  // Counting down adds the oldest day first. AddDataRecord gets no date, so the clock is moved
  // before each call. The 64-bit cast matters: 365 days are 31,536,000,000 ms, and an int already
  // overflows at 25 days.
  for (int day = size.records; day > 0; --day) {
    engine::Clock::setOffsetMs(-static_cast<int64_t>(day) * 86400 * 1000);
    AddDataRecord(1000 + day, day % 7, 300 + day);
  }
  engine::Clock::setOffsetMs(0);
  for (int i = 0; i < 3; ++i) AddMyNewsRand();

  // The balances are set last, so they end at these amounts whatever the calls above did to them.
  SetGold(123456789);
  SetCristal(4321);
  SetPassToken(555);
  SetExpressPass(7);
  __saveDataIndex = 41;
  return voyages;
}

namespace {

// Two digits per byte, high half first, so 0x3f becomes "3f" and byte n of a record starts at
// character 2n. That helps to find the field when two snapshots differ.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

std::string SaveStateSnapshot() {
  rapidjson::Document doc;
  BuildSaveDocument(doc);
  doc.EraseMember("savetime");
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);

  // The blanking below is done on a copy; the live record must stay as it is, since the getters
  // further down still read it.
  _PLAYRECORD copy = rm;
  copy.curTimeSec = 0;
  // The guarded counters are masked afresh whenever they are set; their values are compared.
  std::memset(copy.coinArea, 0, sizeof copy.coinArea);
  std::memset(copy.cristalArea, 0, sizeof copy.cristalArea);
  std::memset(copy.expressArea, 0, sizeof copy.expressArea);
  // The record is taken as raw bytes, so a new field is compared without being named here. A field
  // that changes with the clock or is masked afresh has to be blanked above, or equal states will
  // look different.
  std::vector<uint8_t> record(reinterpret_cast<const uint8_t*>(&copy),
                              reinterpret_cast<const uint8_t*>(&copy) + sizeof copy);
  // The counters blanked in the copy come back here as plain values through their getters, so a
  // lost balance is still noticed, and in readable form.
  std::string out = "level:" + std::to_string(rm.level) + " slots:" + std::to_string(GetShipSlotCount()) +
                    " start:" + std::to_string(rm.gameStartSec) + " express:" + std::to_string(GetExpressPass()) +
                    " tokens:" + std::to_string(GetPassToken()) + " hearts:" + std::to_string(GetHeart()) +
                    " gold:" + std::to_string(GetGold()) + " stars:" + std::to_string(GetCristal()) + "\n";
  out += "doc:" + std::string(buffer.GetString(), buffer.GetSize());
  out += "\nrm:" + Hex(record);
  out += "\nnews:" + Hex(WriteMyNewsBytes());
  out += "\nvoyages:" + Hex(WriteSailingShipBytes());
  // What the files and the document leave to be worked out again after a load: the voyages'
  // timings and the legs behind them, the orders' fees, the ships' and ports' whole records.
  for (const clSailingShipData* v : __sailingShipList) {
    out += "\nvoyage " + std::to_string(v->kind) + "/" + std::to_string(v->shipKey) + " total " +
           std::to_string(v->totalSeconds) + " at " + std::to_string(v->currentPortId) + " arrive";
    for (int32_t t : v->arriveSeconds) out += " " + std::to_string(t);
    out += " reached";
    for (int32_t p : v->reached) out += " " + std::to_string(p);
  }
  out += "\nships:" + Hex(WriteMyShipBytes(_myShipList));
  out += "\norders:" + Hex(WriteGoodsOrderBytes(__goodsOrderList));
  out += "\ncargo:" + Hex(WriteGoodsOrderBytes(__myGoodsList));
  out += "\nrecords:" + Hex(WriteDataRecordBytes(__dataRecordList));
  out += "\nstaff:" + Hex(clEmployeeManager::share()->writeBytes());
  out += "\nversion:" + std::to_string(GetSaveDataVersion());
  return out;
}
