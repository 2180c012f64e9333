#pragma once
// The port catalogue "db_port", the start ports "db_startPort", the distance table
// "db_portDist", and the names, pictures and colours of size levels and goods categories.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int kPortSlots = 200;  // port ids 1..199; 0 = no port
constexpr int kGoodsCategoryCount = 6;

inline bool IsPortIdInRange(int id) { return id > 0 && id < kPortSlots; }

struct _PORTDB {
  int32_t id;
  char name[128];     // text key of the name; also the key of lookups by name
  char text3[128];
  char flag[128];     // flag frame base name in "textures/flags.plist"
  char region[48];    // a region's news applies to all its ports
  char text6[24];
  char text7[24];
  int32_t longitude;  // 0..360
  int32_t latitude;   // 0..180 from the top edge
  int32_t figure;
  int32_t orderBase;  // open orders at order level 0
  int32_t num12;
  int32_t num13;
  int32_t orderTop;
  int32_t size;       // 1..4, 4 the largest
  int32_t price;
  int32_t adCost[4];  // advertising cost for order level 0, 1, 2, 3+
  int32_t orderUpgradeCost;
  int32_t num23;
  int32_t num24;
  int32_t orderShare[kGoodsCategoryCount];  // percent per goods category
  char text31[128];
  int32_t paramB[kGoodsCategoryCount];
  int32_t paramC[kGoodsCategoryCount];
  char desc[512];     // text key of the description
  int32_t num44;
};

struct __STARTPORT {
  char region[128];
  int32_t portId;
  char text2[128];
};

struct _PORTDIST {
  int32_t from = 0;
  std::map<int32_t, int32_t> values;  // destination -> value
};

struct MColor3B {
  uint8_t r, g, b;
  bool operator==(const MColor3B&) const = default;
};

extern _PORTDB __portDB[kPortSlots];
extern std::vector<_PORTDB*> __portDBList;
extern std::vector<__STARTPORT> __startPortList;
extern std::vector<_PORTDIST> __portDistList;

// Catalogue.
void LoadPortData();
// Empties the catalogue (tests).
void InitPortData();
_PORTDB* GetPortData(int id);
_PORTDB* GetPortDataByIndex(int i);
int GetPortDataCount();
int GetPortDataRank(const char* name);
int GetPortPrice(int id);
// The price rule alone, for a base price and the number of owned ports.
int PortPriceFor(int basePrice, int ownedPorts);

// Names, pictures and colours.
std::string GetPortSizeName(int size);
std::string GetPortSizeName(const _PORTDB* port);
std::string GetSizeLevelName(int size);
std::string GetPortIconName(int size, bool big);
std::string GetPortIconName(const _PORTDB* port, bool big);
MColor3B GetSizeLevelColor(int size);
const char* GetCategoryString(int category);
const char* GetCategoryLocalName(int category);

// Start ports.
void LoadStartPortData();
int GetStartPortCount();
__STARTPORT* GetStartPortByIndex(int i);
__STARTPORT* GetStartPortByIndex(const char* region, int n);

// Distances.
void LoadPortDistData();
bool IsPortDistMile(int from, int to);
float GetPortDistMile(int from, int to);
float GetPortDistKm(int from, int to);
_PORTDB* GetPortDataByRandDist(int from);
_PORTDB* GetPortDataByShipDist(int from, int shipType);
