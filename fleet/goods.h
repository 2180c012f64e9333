#pragma once
// Goods and goods orders: the goods catalogue "db_goods", the order list every owned port
// offers, order generation, the transport fee, the cargo screen's sorted view, and the order
// list's save section "GOrder" and record files.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

struct _MYPORT;
struct _PORTDB;

constexpr int kGoodsTypeCount = 6;
constexpr int kGoodsOrderSize = 52;
constexpr int kOldGoodsOrderSize = 820;
constexpr int kGoodsOrderIdEnd = 10000000;  // ids are 0..9,999,999
constexpr const char* kGoodsOrderFile = "com.quorvix.harbovale.goodsorder2";
constexpr const char* kOldGoodsOrderFile = "com.quorvix.harbovale.goodsorder";

// Keyword of each goods type code: "PEOPLE", "CONTAINER", "GRAIN", "OIL", "LNG", "METAL".
extern const char* const __strGoodsType[kGoodsTypeCount];
// Index of the keyword equal to the text; 0 ("PEOPLE") for any other text.
int GetGoodsType(const char* text);
// Keyword of a type code 0..5.
const char* GetGoodsType(int code);

struct _GOODSDATA {
  int32_t id = 0;
  char name[128] = {};
  char typeName[32] = {};
  int32_t type = 0;
  int32_t column3 = 0;
  int32_t chance = 0;     // acceptance chance in percent (star goods only)
  int32_t basePrice = 0;  // base transport fee
  int32_t star = 0;       // stars paid on delivery; > 0 makes it star goods
};

extern std::vector<_GOODSDATA> __goodsDB;

// Clears and reads "db_goods"; 0 when the table cannot be loaded.
int LoadGoodsData();
_GOODSDATA* GetGoodsData(int id);

// A goods order; also a loaded cargo record, and the record of the order and cargo files.
struct _GOODSORDER {
  int32_t goodsId;
  int32_t goodsType;
  int32_t uniqId;        // unique in the order list
  int32_t shipUid;       // ship it is loaded on; 0 = not loaded
  int32_t portId;        // where it waits
  int32_t finishPortId;  // destination
  int32_t basePrice;
  int32_t star;
  int32_t transCost;     // fee in gold (0 for star goods)
  int32_t bonusStar;     // VIP extra stars
  int32_t profit;        // worked out for the planned voyage
  int32_t quantity;      // >= 1
  int8_t canLoad;        // the current ship carries this goods type at all
  uint8_t padding[3];
};
// The files hold the record as it lies in memory.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(_GOODSORDER) == kGoodsOrderSize);
static_assert(offsetof(_GOODSORDER, goodsId) == 0);
static_assert(offsetof(_GOODSORDER, goodsType) == 4);
static_assert(offsetof(_GOODSORDER, uniqId) == 8);
static_assert(offsetof(_GOODSORDER, shipUid) == 12);
static_assert(offsetof(_GOODSORDER, portId) == 16);
static_assert(offsetof(_GOODSORDER, finishPortId) == 20);
static_assert(offsetof(_GOODSORDER, basePrice) == 24);
static_assert(offsetof(_GOODSORDER, star) == 28);
static_assert(offsetof(_GOODSORDER, transCost) == 32);
static_assert(offsetof(_GOODSORDER, bonusStar) == 36);
static_assert(offsetof(_GOODSORDER, profit) == 40);
static_assert(offsetof(_GOODSORDER, quantity) == 44);
static_assert(offsetof(_GOODSORDER, canLoad) == 48);

// A zeroed order record.
_GOODSORDER MakeEmptyGoodsOrder();

extern std::vector<_GOODSORDER> __goodsOrderList;
extern std::vector<_GOODSORDER> __goodsOrderSortList;

// An order belongs to the current view when it is not loaded or is on the current ship.
bool IsGoodsOrderInView(const _GOODSORDER& o);

// Queries.
int GetGoodsOrderCount();
int GetGoodsOrderCount(int port);
int GetGoodsOrderCount(int port, int type);
_GOODSORDER* GetGoodsOrderByIndex(int port, int n);
_GOODSORDER* GetGoodsOrder(int uniqId);
int GetGoodsOrderSortCount(int type);
_GOODSORDER* GetGoodsOrderSortByIndex(int n, int type);

// Changes.
void InitGoodsOrderList();
int AddGoodsOrderList(int goodsId, int port, int finishPort, int transCost, int quantity);
int AddGoodsOrderList(const _GOODSORDER* from, int port, int quantity);
int MakeGoodsOrderUniqID();
void RemoveGoodsOrder(int port, int uniqId);
void RemoveGoodsOrderByIndex(int port, int n);
void RemoveGoodsOrderInPort(int port);
void RemoveGoodsOrderInFinishPort(int port);
void RemoveGoodsOrderListInShip(int shipUid);
void ResethMyPortGoodsOrder(_MYPORT* p);
void ResetMyPortGoodsOrderAll();
void ResetGoodsOrderList();
void RemoveGoodsOrderList();

// Transport fee; also stored in the record.
int GetGoodsOrderTransCost(_GOODSORDER* o);
// The fee rule alone: base fee, sea miles, the two ports' size classes (used only when both
// ports are in the catalogue) and the port manager's "주문 단가" total.
int GoodsOrderTransCostFor(int basePrice, float miles, bool bothCatalogued, int originSize, int destSize,
                           float managerSkill);

// Generation.
int GetMyPortGoodsOrderRand(_MYPORT* myPort, _PORTDB* destination);
int AddMyPortGoodsOrder(_MYPORT* myPort, int type, int finishPort);
int AddMyPortGoodsOrderRand(_MYPORT* myPort, int finishPort);
void AddMyPortGoodsOrderAll(_MYPORT* myPort);
// Per goods type, how many orders a port of that capacity and those shares may hold.
void GoodsTypeLimitsFor(int maxOrders, const int32_t share[kGoodsTypeCount], int limit[kGoodsTypeCount]);

// The sorted view of one port's orders for the cargo loading screen.
void SetGoodsOrderSortList(int sortType, int port, bool rebuild);

// Save document section and record files. The loaders answer false when a file was damaged
// (the orders read before the damage stay).
void SaveGoodsOrderListJson(rapidjson::Document& doc);
void LoadGoodsOrderListJson(const rapidjson::Document& doc);
bool SaveGoodsOrderList();
bool LoadGoodsOrderList();
// The file bodies in memory (the scramble aside), for the files and the fuzz target.
std::vector<uint8_t> WriteGoodsOrderBytes(const std::vector<_GOODSORDER>& orders);
bool ReadGoodsOrderBytes(const uint8_t* data, size_t size, std::vector<_GOODSORDER>* out);
bool ReadOldGoodsOrderBytes(const uint8_t* data, size_t size, std::vector<_GOODSORDER>* out);
