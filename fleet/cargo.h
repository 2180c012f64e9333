#pragma once
// Cargo: goods orders loaded onto ships, the capacity rule, loading and unloading, re-homing
// at a new port, the profit of a port of call, the delivery tally, the timed VIP orders, and
// the loaded goods' save section "Goods" and record files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

#include "fleet/goods.h"

struct _SHIPDATA;

constexpr const char* kMyGoodsFile = "com.quorvix.harbovale.loadedgoods2";
constexpr const char* kOldMyGoodsFile = "com.quorvix.harbovale.loadedgoods";

struct _VIPGOODSORDER {
  int32_t uniqId;      // the goods order that became a VIP order
  int32_t expireTime;  // clock seconds when the offer ends
  int32_t star;        // extra stars
  int32_t bonusFee;    // extra gold
};
static_assert(sizeof(_VIPGOODSORDER) == 16);

extern std::vector<_GOODSORDER> __myGoodsList;
extern int32_t __myGoodsDistanceCost;
extern std::vector<_VIPGOODSORDER> __vipGoodsList;

void InitMyGoodsList();
void InitVIPGoods();

// Queries.
int IsMyGoods(int uniqId);
int IsMyGoodsFinishPort(int shipUid, int port);
int GetMyGoodsLoadCount(int shipUid);
_GOODSORDER* GetMyGoodsLoadByIndex(int shipUid, int n);
int GetMyGoodsLoadCapacity(int shipUid, int type);
int GetMyGoodsLoadCapacity(int shipUid, const char* typeName);

// Capacity tests, all against the current ship.
int CanMyGoodsLoad(const _GOODSORDER* order);
int CanMyGoodsLoad(int uniqId);
int CanMyGoodsLoad2(int uniqId);
// The same for an order in hand (no lookup by id).
int CanMyGoodsLoad2(const _GOODSORDER* order);

// Loading: 1 loaded or unloaded (toggle), -1 no room (or taken by another ship), 0 no order.
int AddMyGoodsToShip(int uniqId);
void UnloadMyGoodsFromShip(const _GOODSORDER* order);
void UnloadMyGoodsFromShip(int uniqId);
void ChangeMyGoodsToPort(int shipUid, int port);
// Drops every record on a ship and frees its orders (the ship leaves the fleet).
void RemoveMyGoodsOfShip(int shipUid);

// Profit of one port of call (stored in the records), and totals.
int GetMyGoodsProfit(int shipUid, int finishPort, float miles, float bonusPercent);
int GetMyGoodsProfitStar(int shipUid, int finishPort);
int GetMyGoodsTotalProfit(int shipUid);
int GetMyGoodsTotalProfitStar(int shipUid);
int GetMyGoodsDistanceCost();
// The rules alone: the distance cost of a trip, and one record's profit.
double MyGoodsDistanceCostFor(float miles);
int MyGoodsProfitFor(int transCost, int star, double distanceCost, float bonusPercent);
// True when the ship's capacity in use over goods types 0..4 equals its capacity there
// (also without a ship): the route gets the 25 percent full-load bonus.
bool IsMyShipFullyLoaded(int shipUid);

// The first voyage. The ship can sail from one port to another owned port in one leg (a sail
// path within its range, a port large enough for it).
bool CanShipSailDirect(const _SHIPDATA* ship, int from, int to);
// A gold order of the type at the port that the current ship can load and sail in one leg;
// one is made for the nearest such port when the port has none. Its id, or 0 when the ship
// cannot carry the type or no port lies within one leg.
int EnsureFirstVoyageOrder(int port, int type);

// Delivery at a port of call: 1 when anything was delivered.
int FinishMyGoodsLoad(_SHIPDATA* ship, int port);

// VIP orders.
void UpateVIPGoodsSec();
_VIPGOODSORDER* GetVIPGoods(int uniqId);
bool IsVIPGoods(int uniqId);
bool IsVIPGoodsInPort(int port);
_VIPGOODSORDER* GetVIPGoodsInPort(int port, int type);
void DelVIPGoods(int uniqId);
// Goods types a player level may be offered as VIP orders.
bool IsVIPGoodsTypeAllowed(int level, int type);

// Save document section and record files.
void SaveMyGoodsLoadJson(rapidjson::Document& doc);
void LoadMyGoodsLoadJson(const rapidjson::Document& doc);
bool SaveMyGoodsLoad();
bool LoadMyGoodsLoad();
void DelMyGoodsLoad();
