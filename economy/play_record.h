#pragma once
// The play record `rm` and the system flags `sys`.
//
// `rm` is written byte for byte into the binary save, so its layout is a file format: every
// byte is a named member (reserved areas included) and every offset is pinned below. Flags
// are single bytes (uint8_t, 0 or 1) rather than bool, so that a damaged record read from
// disk can never hold an invalid bool.
#include <bit>
#include <cstddef>
#include <cstdint>

constexpr int kPlayRecordSize = 2432;
constexpr int kCounterAreaSize = 120;
constexpr int kTutorialFlagCount = 512;
constexpr int kRecordTextSize = 12;  // decimal text fields: "-2147483648" and its zero

struct _PLAYRECORD {
  uint8_t reserved0[1152];
  int32_t level;                        // 1152 "level", 1..100
  uint8_t reserved1156[24];
  int32_t exp;                          // 1180 "EXP", towards the next level
  uint8_t reserved1184[4];
  int32_t portRank;                     // 1188 "portRank": the current port
  int32_t myShipID;                     // 1192 "myShipID": the current ship
  int32_t worldItemSec;                 // 1196 world-item countdown
  uint8_t reserved1200[4];
  int32_t newsSec;                      // 1204 news countdown
  uint32_t newsID;                      // 1208 current news id
  uint8_t reserved1212[3];
  uint8_t isReview;                     // 1215 "isReview"
  int32_t reviewCount;                  // 1216 review prompt counter
  uint8_t reserved1220[4];
  double launchCount;                   // 1224 +1 per logo screen
  double playSec;                       // 1232 "pARTSec"
  uint8_t reserved1240[8];
  char sailTotal[kRecordTextSize];      // 1248 voyage settlement running total
  int32_t lastGrade;                    // 1260 "lastGrade"
  uint8_t reserved1264[12];
  int32_t grade;                        // 1276 "grade", 0..4
  char oldCristal[kRecordTextSize];     // 1280 older stars copy, read only by Load
  char heart[kRecordTextSize];          // 1292 hearts
  char oldCoin[kRecordTextSize];        // 1304 older gold copy, read only by Load
  uint8_t reserved1316[12];
  char shSlotC[kRecordTextSize];        // 1328 "shSlotC": ship slots owned
  uint8_t reserved1340[120];
  uint32_t mySecret;                    // 1460 "mySecret": secretary model
  uint8_t reserved1464[32];
  uint8_t tuto[kTutorialFlagCount];     // 1496 "tuto": 1 = step done
  int32_t curTimeSec;                   // 2008 stamped by every game tick
  int32_t vipGoodsSec;                  // 2012 VIP goods timer
  uint8_t reserved2016[20];
  uint8_t isPushOn;                     // 2036 "isPushOn"
  uint8_t reserved2037[3];
  int32_t freeRewardSec;                // 2040 "nFrCoSc"
  float musicVolume;                    // 2044 "musicVolume"
  uint8_t isMuteSound;                  // 2048 "isMuteSound"
  uint8_t isNewNews;                    // 2049 news notice pending
  uint8_t reserved2050[2];
  int32_t gameStartSec;                 // 2052 game start time
  int32_t sailItemCount;                // 2056 sailing screen item counter
  uint8_t portListFlag1;                // 2060
  uint8_t portListFlag2;                // 2061
  uint8_t reserved2062[2];
  int32_t reviewSec;                    // 2064 "reviewSec"
  uint8_t coinArea[kCounterAreaSize];     // 2068 "coin" (guarded)
  uint8_t cristalArea[kCounterAreaSize];  // 2188 "cristal" (guarded)
  uint8_t expressArea[kCounterAreaSize];  // 2308 express passes (guarded)
  int32_t portLoadSortType;             // 2428 "portLoadSortType"
};

// The save stores the record as it lies in memory; only a little-endian machine with IEEE
// floats writes the format the save expects.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(_PLAYRECORD) == kPlayRecordSize);
static_assert(offsetof(_PLAYRECORD, level) == 1152);
static_assert(offsetof(_PLAYRECORD, reserved1156) == 1156);
static_assert(offsetof(_PLAYRECORD, exp) == 1180);
static_assert(offsetof(_PLAYRECORD, reserved1184) == 1184);
static_assert(offsetof(_PLAYRECORD, portRank) == 1188);
static_assert(offsetof(_PLAYRECORD, myShipID) == 1192);
static_assert(offsetof(_PLAYRECORD, worldItemSec) == 1196);
static_assert(offsetof(_PLAYRECORD, reserved1200) == 1200);
static_assert(offsetof(_PLAYRECORD, newsSec) == 1204);
static_assert(offsetof(_PLAYRECORD, newsID) == 1208);
static_assert(offsetof(_PLAYRECORD, reserved1212) == 1212);
static_assert(offsetof(_PLAYRECORD, isReview) == 1215);
static_assert(offsetof(_PLAYRECORD, reviewCount) == 1216);
static_assert(offsetof(_PLAYRECORD, reserved1220) == 1220);
static_assert(offsetof(_PLAYRECORD, launchCount) == 1224);
static_assert(offsetof(_PLAYRECORD, playSec) == 1232);
static_assert(offsetof(_PLAYRECORD, reserved1240) == 1240);
static_assert(offsetof(_PLAYRECORD, sailTotal) == 1248);
static_assert(offsetof(_PLAYRECORD, lastGrade) == 1260);
static_assert(offsetof(_PLAYRECORD, reserved1264) == 1264);
static_assert(offsetof(_PLAYRECORD, grade) == 1276);
static_assert(offsetof(_PLAYRECORD, oldCristal) == 1280);
static_assert(offsetof(_PLAYRECORD, heart) == 1292);
static_assert(offsetof(_PLAYRECORD, oldCoin) == 1304);
static_assert(offsetof(_PLAYRECORD, reserved1316) == 1316);
static_assert(offsetof(_PLAYRECORD, shSlotC) == 1328);
static_assert(offsetof(_PLAYRECORD, reserved1340) == 1340);
static_assert(offsetof(_PLAYRECORD, mySecret) == 1460);
static_assert(offsetof(_PLAYRECORD, reserved1464) == 1464);
static_assert(offsetof(_PLAYRECORD, tuto) == 1496);
static_assert(offsetof(_PLAYRECORD, curTimeSec) == 2008);
static_assert(offsetof(_PLAYRECORD, vipGoodsSec) == 2012);
static_assert(offsetof(_PLAYRECORD, reserved2016) == 2016);
static_assert(offsetof(_PLAYRECORD, isPushOn) == 2036);
static_assert(offsetof(_PLAYRECORD, freeRewardSec) == 2040);
static_assert(offsetof(_PLAYRECORD, musicVolume) == 2044);
static_assert(offsetof(_PLAYRECORD, isMuteSound) == 2048);
static_assert(offsetof(_PLAYRECORD, isNewNews) == 2049);
static_assert(offsetof(_PLAYRECORD, gameStartSec) == 2052);
static_assert(offsetof(_PLAYRECORD, sailItemCount) == 2056);
static_assert(offsetof(_PLAYRECORD, portListFlag1) == 2060);
static_assert(offsetof(_PLAYRECORD, portListFlag2) == 2061);
static_assert(offsetof(_PLAYRECORD, reviewSec) == 2064);
static_assert(offsetof(_PLAYRECORD, coinArea) == 2068);
static_assert(offsetof(_PLAYRECORD, cristalArea) == 2188);
static_assert(offsetof(_PLAYRECORD, expressArea) == 2308);
static_assert(offsetof(_PLAYRECORD, portLoadSortType) == 2428);

// System flags: not saved, zeroed by InitPlayData.
struct _SYSTEMFLAGS {
  bool simulationRunning = false;  // gates the game tick
  bool gameLoaded = false;         // a save or a new game is in memory
  bool updateAvailable = false;    // the server knows a newer version
  bool saveDamaged = false;        // the binary save failed its checksum
  bool levelUpPending = false;     // a level-up waits for its celebration
  int32_t lastUnloadA = 0;         // left by the cargo settlement for the voyage settlement
  int32_t lastUnloadB = 0;
};

extern _PLAYRECORD rm;
extern _SYSTEMFLAGS sys;

// Zeroes `rm` and `sys` (nothing else; InitPlayData does the new-game defaults).
void ClearPlayRecord();

// Copies a record read from a save into `rm`. False (and `rm` untouched) unless exactly
// kPlayRecordSize bytes are given. Text fields are re-terminated and flags brought to 0/1.
bool SetPlayRecordBytes(const void* data, int32_t length);

// Lets the foundation's sound and push switches read and write their fields of `rm`.
void BindPlayRecordHooks();
