#pragma once
// The ports the player owns: ownership and opening order, the size and order-level upgrades,
// the advertising boost, the order refill clock, trade volume with its gifts, the port's
// rank on the server's ranking, and the save document section "ports" / "soldPorts".
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

#include "world/port_db.h"

namespace engine {
class Node;
}

struct _MYPORT {
  int32_t id;              // "pot"
  int32_t nextRefresh;     // "ref": next order refill; 0 = never refilled
  int32_t orderLevel;      // "ulv"
  int32_t adEnd;           // "ads": end of the advertising boost; 0 = none
  int32_t size;            // "usv": 1..4, kept equal to the catalogue size
  int32_t sizeUpgradeEnd;  // "uss": end of the running size upgrade; 0 = none
  int32_t rankExtra;       // "prk"
  int32_t rank;            // "rnk": 0 = none yet
  int32_t score;           // "scr"
  int32_t announcedRank;   // "lrk": 0 = none
  bool rankBadge;          // "bag"
  int32_t tradeLevel;      // "lev"
  int32_t tradeTotal;      // "tpf"
  int32_t tradeNow;        // "cpf": towards the next gift
  int32_t tradeNext;       // "npf": needed for the next gift
  int32_t giftCount;       // "gfc"
  bool giftReady;          // "isl": while set, trade volume is not counted
  _PORTDB* db;             // the catalogue record
};

extern _MYPORT __myPortDB[kPortSlots];
extern std::vector<_MYPORT*> __myPortList;
extern std::vector<int32_t> __myPortSoldList;
extern std::vector<_MYPORT*> __openPortSizeLevelUp;

constexpr const char* kMyPortRankFile = "com.quorvix.harbovale.portRank";
constexpr int kMyPortRankBlockSize = 44;

// Ownership.
void InitMyPortList();
void RemoveMyPortList();
void LoadMyPortList();
_MYPORT* GetMyPort(int id);
_MYPORT* GetMyPort(const char* name);
bool IsMyPort(int id);
int GetMyPortCount();
_MYPORT* GetMyPortByIndex(int i);
int GetMyPortFirst();
// The player's level (1 when negative), but never fewer than the start ports still owned.
int GetMyPortMaxCount();
void AddMyPort(int id);
void AddMyPortSold(int id);
bool IsMyPortSold(int id);
void RemoveMyPort(int id);
void SetStartPort(int portId);
void RemoveMyPortRank();

// Costs and times.
int GetPortOrderMaxCount(const _MYPORT* p, int level);
int GetPortOrderMaxCount(const _MYPORT* p);
int GetPortOrderMaxLevel();
int GetPortSizeMaxLevel();
int GetPortOrderUpgradeCost(const _MYPORT* p);
int GetPortSizeUpgradeCost(const _MYPORT* p);
int GetPortSizeUpgradeSec(int level);
int GetPortSizeUpgradeSec(const _MYPORT* p);
int GetPortSizeUpgradeFinishCost(const _MYPORT* p);
int GetPortADCost(const _MYPORT* p);
int GetMyPortRefreshSec(const _MYPORT* p);
// The refill rule alone: size level, the manager's "주문 속도" total, boost running.
int PortRefreshSecFor(int size, float managerSkill, bool boosted);
// The order level brought into 0..GetPortOrderMaxLevel(); the order generator calls it
// before it computes a port's maximum.
int ClampPortOrderLevel(_MYPORT* p);

// Upgrades.
void StartToUpgradePortSize(_MYPORT* p);
void FinishToUPgradePortSize(engine::Node* node, _MYPORT* p);
void UpdateMyPortAll(engine::Node* node);
void OpenPortSizeLevelUp(engine::Node* node, _MYPORT* p);
bool UpdatePortSizeLevelUp(engine::Node* node);
void UpdateMyPortToDB(_MYPORT* p);
void UpdateMyPortToDBAll();
// One order level more; false at the top level (the caller has taken the gold).
bool UpgradeMyPortOrderLevel(_MYPORT* p);
// Five more minutes of the advertising boost, and the next refill moved up; saves.
void AddMyPortADBoost(_MYPORT* p);
// Sells an owned port: pays 40 % of its price ("Sell Port"), removes it and its orders,
// moves the current port to the next ship's port and saves. Answers the gold paid, or -1.
int SellMyPort(int id);

// Order refill.
bool UpdateMyPortSec(_MYPORT* p);
void RefreshMyPort(_MYPORT* p);
void RefreshMyPortAll();
void RefreshMyPortByNewPort(int newId);

// Trade volume, gifts and rank.
void AddMyPortProfitScore(int id, int amount);
// Opens the port's earned gift (a random gift box of its trade level) and resets the count.
bool OpenMyPortGift(engine::Node* scene, _MYPORT* p);
void SetMyPortRank(int id, int rank, int score);
bool OpenRankUp(engine::Node* node, const char* name, int rank, int announced);
bool LoadMyPortRank();
// The legacy rank file's body over bytes in memory (for the reader and the fuzz target).
bool LoadMyPortRankBytes(const uint8_t* data, size_t size);

// Save document section.
void SaveMyPortListJson(rapidjson::Document& doc);
void LoadMyPortListJson(const rapidjson::Document& doc);
