#pragma once
// Voyages: ships travelling in real time through their ports of call, the player's and the
// rival ships alike. Each voyage keeps its start time and the arrival second of every port of
// call, so any clock reading tells how far it has come. Also departure, shortening, and the
// voyages' save section "sail" and record files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

struct _SHIPDATA;

constexpr int kVoyageKindPlayer = 0;
constexpr int kVoyageKindRival = 1;
constexpr int kVoyageMaxSeconds = 43200;
constexpr int kRivalVoyageLimit = 10;
constexpr const char* kSailingShipFile = "com.quorvix.harbovale.sailshipdata";
constexpr const char* kOldSailingShipFile = "com.quorvix.harbovale.sailship";

// A voyage, shared by reference count; the voyage list holds one reference to each.
class clSailingShipData {
 public:
  // A new empty voyage with one reference, owned by the caller.
  static clSailingShipData* create();
  // A new voyage filled by set(); nullptr (nothing created) when set() refuses.
  static clSailingShipData* create(int kind, int shipKey, int startPort, int finishPort, std::vector<int32_t>& ports,
                                   int64_t startTime);
  void retain();
  void release();
  int referenceCount() const { return refs_; }

  // Fills the record; false when the route is refused (see SetSailingShipData). The list of
  // ports gets the final port appended when it does not end with it.
  bool set(int kind, int shipKey, int startPort, int finishPort, std::vector<int32_t>& ports, int64_t startTime);
  void updateSec();
  void finishList(int index);

  int32_t kind = 0;       // 0 player's ship, 1 rival
  int32_t shipKey = 0;    // ship uid, or catalogue id for a rival
  int32_t startTime = 0;
  int32_t totalSeconds = 0;
  const _SHIPDATA* catalogueShip = nullptr;  // rival only
  int32_t startPortId = 0;
  int32_t finishPortId = 0;
  int32_t currentPortId = 0;
  float miles = 0;
  float km = 0;
  float pathLength = 0;
  std::vector<int32_t> ports;
  std::vector<int32_t> arriveSeconds;
  std::vector<int32_t> cumPathLength;
  std::vector<int32_t> cumMiles;
  std::vector<int32_t> reached;

 private:
  clSailingShipData() = default;
  ~clSailingShipData() = default;
  int refs_ = 1;
};

extern std::vector<clSailingShipData*> __sailingShipList;  // one reference each
extern int32_t __nextEnemySec;

// True when a ship can sail the route leg by leg: a sail path leads from startPort to the first
// port of call, from each port of call to the next, and on to finishPort when the list does not
// end with it. No direct path from startPort to finishPort is needed.
bool IsSailableVoyageRoute(int startPort, int finishPort, const std::vector<int32_t>& route);

// Creates a voyage and appends it, unless: the kind is not 0 or 1, a port is 0, the list is
// empty, some leg of the route has no sail path (IsSailableVoyageRoute), the ship (or rival
// model) does not exist, or a voyage with the same identity exists.
clSailingShipData* SetSailingShipData(int kind, int shipKey, int startPort, int finishPort,
                                      std::vector<int32_t>& ports, int64_t startTime);
clSailingShipData* GetSailingShipData(int kind, int shipKey);
clSailingShipData* GetSailingShipData(int kind, int shipKey, int startPort, int finishPort);
int GetSailingShipCount(int kind);
int GetSailingShipCountToFinishPort(int kind, int port);
clSailingShipData* GetSailingShipDataByIndex(int kind, int n);
bool IsSailingShipData(int startPort, int finishPort);

void UpdateSailingShipDatasSec();
void FinishSailingShipData(int kind, int shipKey);
void RemoveSailingShipData(int kind);
void RemoveSailingShipData(int kind, int shipKey);
void RemoveSailingShipDataAll();
void InitSailingShipData();

// Seconds from the start to the end of a leg: the running total plus the leg's miles at the
// speed, at most 43,200.
int32_t VoyageLegSecondsFor(int32_t totalSoFar, float legMiles, float speed);
// A player's ship's voyage speed: its speed raised by the crew's "항해 속도" totals (captain,
// officer, engineer in turn) and lowered by its damage.
float VoyageSpeedFor(float speed, const float crewSkill[3], float damage, float durability);

// Miles as every screen and record shows them: whole miles, the fraction dropped, so the route
// screen, the arrival result and the finance records agree.
int32_t WholeMiles(float miles);

// Departure of the player's ship from startPort along the route (ports of call, the last one
// final), with the result the route screen worked out. False when the voyage is refused: the
// ship then stays in port with its cargo.
bool DepartMyShip(int shipUid, int startPort, std::vector<int32_t> route, int voyageGold, int voyageStar,
                  float voyageMiles);
// Lowers a voyage's total time (pass tokens, rewarded videos); answers the seconds left.
int ShortenSailingShipData(int kind, int shipKey, int seconds);
// Seconds until the voyage's end; 0 for no voyage.
int GetSailingShipRemainSec(const clSailingShipData* voyage);

// Save document section and record files.
void SaveSailingShipDatasJson(rapidjson::Document& doc);
void LoadSailingShipDatasJson(const rapidjson::Document& doc);
bool SaveSailingShipDatas();
bool LoadSailingShipDatas();
std::vector<uint8_t> WriteSailingShipBytes();
// Re-creates the voyages of a file body; false when it was damaged (those read stay).
bool ReadSailingShipBytes(const uint8_t* data, size_t size, bool old);
