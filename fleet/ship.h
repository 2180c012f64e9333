#pragma once
// Ships: the catalogue "db_ship", the player's fleet, purchase prices and offers, the five
// upgrades with their costs and timers, wear, repair and sale, the fleet's sorted view, the
// new-ship notice chain, and the fleet's save section "Ships" and record file.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

namespace engine {
class Node;
}

constexpr int kShipRecordSize = 3480;
constexpr int kShipUpgradeSlots = 8;
constexpr int kShipUpgradeUsedSlots = 5;
constexpr int kShipUpgradeMaxLevel = 20;
constexpr int kShipCapacityTypes = 6;
constexpr int kShipUidEnd = 100000;  // uids are 1..99,999
constexpr const char* kMyShipFile = "com.quorvix.harbovale.shiplist";

// Upgrade slots.
constexpr int kUpgradeSpeed = 0;
constexpr int kUpgradeRange = 1;
constexpr int kUpgradeLuck = 2;
constexpr int kUpgradeDurability = 3;
constexpr int kUpgradeCapacity = 4;

// Ship states of GetMyShipState.
constexpr int kShipInPort = 1;
constexpr int kShipArrived = 2;
constexpr int kShipSailing = 3;
constexpr int kShipUpgrading = 4;

// The fleet record file holds the record as it lies in memory.
static_assert(std::endian::native == std::endian::little);

struct _SHIPDATA {
  int32_t shipId;             // catalogue id
  int32_t level;              // player level from which it is sold
  char name[256];             // name text key, or the player's own name
  char category[256];         // category word
  char image[256];            // picture under "textures/ships/"
  int32_t catalogue5[4];      // columns 5..8
  int32_t costStar;
  int32_t costCoin;           // <= 0: sold for stars
  int32_t catalogue11[3];     // columns 11..13, at least 1
  int32_t catalogue14;
  int32_t salePrice;          // base sale price (the info screen writes the current one here)
  int32_t sizeLevel;          // grade of the model
  int32_t capacity[kShipCapacityTypes];  // per goods type
  int32_t totalCapacity;
  float speed;
  float normalSpeed;
  int32_t distance;
  int32_t range;              // miles before crew skills
  int32_t catalogue28;
  int32_t luck;
  char description[1024];     // text key
  char catalogue31[1024];
  int32_t imageWidth;
  int32_t durabilityBase;
  int32_t catalogue38[3];
  float wearDistance;         // miles per point of damage
  int32_t catalogue42;
  int32_t uid;                // 0 in catalogue rows
  int32_t portId;             // 0 while sailing
  int32_t startPortId;
  int32_t finishPortId;
  int32_t upgradeLevel[kShipUpgradeSlots];
  uint8_t reserved3000[376];
  int32_t arrivalPortId;      // arrival result waiting here; 0 = none
  int32_t voyageGold;
  int32_t voyageStar;
  int32_t voyageMiles;
  int32_t collectedGold;
  int32_t collectedStar;
  int32_t sts;
  int32_t fts;
  float durability;
  float damage;
  float wear;                 // miles since the last damage point
  int32_t offerTime;
  int32_t bts;
  int32_t upgradeFinishTime[kShipUpgradeSlots];  // 0 = no upgrade running
  uint8_t reserved3460[16];
  int32_t stateCache;         // written by the sorted view
};
static_assert(sizeof(_SHIPDATA) == kShipRecordSize);
static_assert(offsetof(_SHIPDATA, shipId) == 0);
static_assert(offsetof(_SHIPDATA, level) == 4);
static_assert(offsetof(_SHIPDATA, name) == 8);
static_assert(offsetof(_SHIPDATA, category) == 264);
static_assert(offsetof(_SHIPDATA, image) == 520);
static_assert(offsetof(_SHIPDATA, catalogue5) == 776);
static_assert(offsetof(_SHIPDATA, costStar) == 792);
static_assert(offsetof(_SHIPDATA, costCoin) == 796);
static_assert(offsetof(_SHIPDATA, catalogue11) == 800);
static_assert(offsetof(_SHIPDATA, catalogue14) == 812);
static_assert(offsetof(_SHIPDATA, salePrice) == 816);
static_assert(offsetof(_SHIPDATA, sizeLevel) == 820);
static_assert(offsetof(_SHIPDATA, capacity) == 824);
static_assert(offsetof(_SHIPDATA, totalCapacity) == 848);
static_assert(offsetof(_SHIPDATA, speed) == 852);
static_assert(offsetof(_SHIPDATA, normalSpeed) == 856);
static_assert(offsetof(_SHIPDATA, distance) == 860);
static_assert(offsetof(_SHIPDATA, range) == 864);
static_assert(offsetof(_SHIPDATA, catalogue28) == 868);
static_assert(offsetof(_SHIPDATA, luck) == 872);
static_assert(offsetof(_SHIPDATA, description) == 876);
static_assert(offsetof(_SHIPDATA, catalogue31) == 1900);
static_assert(offsetof(_SHIPDATA, imageWidth) == 2924);
static_assert(offsetof(_SHIPDATA, durabilityBase) == 2928);
static_assert(offsetof(_SHIPDATA, catalogue38) == 2932);
static_assert(offsetof(_SHIPDATA, wearDistance) == 2944);
static_assert(offsetof(_SHIPDATA, catalogue42) == 2948);
static_assert(offsetof(_SHIPDATA, uid) == 2952);
static_assert(offsetof(_SHIPDATA, portId) == 2956);
static_assert(offsetof(_SHIPDATA, startPortId) == 2960);
static_assert(offsetof(_SHIPDATA, finishPortId) == 2964);
static_assert(offsetof(_SHIPDATA, upgradeLevel) == 2968);
static_assert(offsetof(_SHIPDATA, reserved3000) == 3000);
static_assert(offsetof(_SHIPDATA, arrivalPortId) == 3376);
static_assert(offsetof(_SHIPDATA, voyageGold) == 3380);
static_assert(offsetof(_SHIPDATA, voyageStar) == 3384);
static_assert(offsetof(_SHIPDATA, voyageMiles) == 3388);
static_assert(offsetof(_SHIPDATA, collectedGold) == 3392);
static_assert(offsetof(_SHIPDATA, collectedStar) == 3396);
static_assert(offsetof(_SHIPDATA, sts) == 3400);
static_assert(offsetof(_SHIPDATA, fts) == 3404);
static_assert(offsetof(_SHIPDATA, durability) == 3408);
static_assert(offsetof(_SHIPDATA, damage) == 3412);
static_assert(offsetof(_SHIPDATA, wear) == 3416);
static_assert(offsetof(_SHIPDATA, offerTime) == 3420);
static_assert(offsetof(_SHIPDATA, bts) == 3424);
static_assert(offsetof(_SHIPDATA, upgradeFinishTime) == 3428);
static_assert(offsetof(_SHIPDATA, reserved3460) == 3460);
static_assert(offsetof(_SHIPDATA, stateCache) == 3476);

// A zeroed ship record.
_SHIPDATA MakeEmptyShip();

extern std::vector<_SHIPDATA> _shipDB;
extern std::vector<_SHIPDATA> _myShipList;
extern std::vector<_SHIPDATA> _mySortShipList;
extern int32_t __sortShipType;
extern _SHIPDATA __upgradeShipData;

// Catalogue.
int LoadShipData();
_SHIPDATA* GetShipData(int id);
_SHIPDATA* GetShipDataByIndex(int i);
int GetShipDataCount();
int GetShipDataCountInCategory(const char* word);
_SHIPDATA* GetShipDataInCategoryByIndex(const char* word, int n);
_SHIPDATA* GetShipDataByLevel(int level, int n);
int GetShipDataCostStar(int id);
int GetShipDataCostCoin(int id);
int GetShipCategoryID(const _SHIPDATA* ship);
int GetShipCategoryID(const char* word);

// Fleet.
void InitMyShip();
int GetMyShipCount();
int GetMyShipCount(int shipId);
int GetMyShipCountByCategory(int categoryId);
int GetMyShipUniqCountByCategory(const char* word);
int GetMyShipCountInPort(int port);
_SHIPDATA* GetMyShip(int uid);
_SHIPDATA* GetMyShipByIndex(int i);
_SHIPDATA* GetMyShipInPort(int port);
// The current ship (the player state's ship id) when it is in the fleet.
_SHIPDATA* GetCurrentMyShip();
_SHIPDATA* GetMyShipPrev();
_SHIPDATA* GetMyShipNext();
_SHIPDATA* AddMyShip(int shipId, int port);
void RemoveMyShip(int uid);
int GetMyShipState(_SHIPDATA* ship);
float GetMyShipDistanceMile(const _SHIPDATA* ship);
// The ship's crew total of a category key for work types 2, 3 and 4 (captain, officer,
// engineer), each by bonus lookup 5.
float GetMyShipCrewSkill(const _SHIPDATA* ship, int workType, const char* key);

// Upgrades.
int GetShipUpgradeCost(const _SHIPDATA* ship, int slot);
int GetShipUpgradeSec(const _SHIPDATA* ship, int slot);
int GetShipUpgradeFinishStar(const _SHIPDATA* ship, int slot);
int GetShipUpgradeMaxSec(const _SHIPDATA* ship);
bool IsUpgradeShip(const _SHIPDATA* ship);
// The next level of the slot is allowed: at most 20, and slots 1..4 not above slot 0.
bool CanUpgradeShipSlot(const _SHIPDATA* ship, int slot);
void StartToUpgradeShip(engine::Node* node, _SHIPDATA* ship, int slot);
void FinishToUpgradeShip(engine::Node* node, _SHIPDATA* ship, int slot);
void UpdateMyShip(engine::Node* node, _SHIPDATA* ship);
void UpdateMyShipAll(engine::Node* node);
_SHIPDATA* GetUpgradeShip(const _SHIPDATA* ship, int slot);
void UpdateShipData(_SHIPDATA* ship);
// The rules alone.
int ShipUpgradeCostFor(int levelCost, int slot, int costStar);
int ShipUpgradeSecFor(int levelMinutes, int slot);
int ShipUpgradeFinishStarFor(int64_t secondsLeft);
int ShipRangeFor(int catalogueRange, int level);

// Prices and offers.
float GetShipSale(const _SHIPDATA* model);
bool IsShipSaleAll();
bool IsShipSaleCategory(const char* word);
// The price of a model after the "배 가격" skills and an offer of discount percent: gold, or
// stars when the model is not sold for gold (*inStars set).
int GetShipBuyPrice(const _SHIPDATA* model, float discount, bool* inStars);
int ShipBuyPriceFor(int costCoin, int costStar, float shipPriceSkill, float discount, bool* inStars);
// Buying: 0 bought (the new ship is the current ship), -1 no free ship slot, -2 not in the
// catalogue, -3 too little gold, -4 too few stars.
int CanBuyShip(int shipId, float discount);
int BuyMyShip(int shipId, float discount);
int GetShipRepairCost(const _SHIPDATA* ship);
int ShipRepairCostFor(int costStar, float damage, float durability, const float repairSkill[3]);
// Repair: 0 repaired, -1 at sea, -2 nothing to repair, -3 too little gold.
int RepairMyShip(_SHIPDATA* ship);
int GetShipSalePrice(const _SHIPDATA* ship);
int ShipSalePriceFor(int salePrice, float damage, float durability);
// Sale: the gold paid, or -1 when it is the last ship or not in the fleet.
int SellMyShip(int uid);

// Sorted view.
void SetSortShipList(int sortType, bool rebuild);
int GetSortShipType();
int GetSortShipListCount();
_SHIPDATA* GetSortShipListByIndex(int n, int categoryId);
// Move the current ship through the sorted view; they answer the fleet's record of the ship
// that is now current (or of the first entry when there was no current ship).
_SHIPDATA* GetSortShipListPrev();
_SHIPDATA* GetSortShipListNext();

// New-ship notice chain after a level-up.
void ShowNewShip(bool start);

// The ship node of a layout (drawn by the bound view).
void SetMyShipNode(int uid, engine::Node* node, float scale, bool withInfo);

// Save document section and record file.
void SaveMyShipJson(rapidjson::Document& doc);
void LoadMyShipJson(const rapidjson::Document& doc);
bool SaveMyShip();
bool LoadMyShip();
std::vector<uint8_t> WriteMyShipBytes(const std::vector<_SHIPDATA>& ships);
// The ships of a record-file body, without the starter fleet; false when it was damaged.
bool ReadMyShipBytes(const uint8_t* data, size_t size, std::vector<_SHIPDATA>* out);
// Adds the two starter ships (601, then 100, which becomes current) at the current port.
void AddStarterShips();
