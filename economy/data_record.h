#pragma once
// Daily finance records: one record per UTC day with the voyage income, the miles and the
// player's gold. They feed the finance charts, the grade and the world ranking score.
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

constexpr int kDataRecordSize = 28;
constexpr int kSecondsPerDay = 86400;
constexpr const char* kDataRecordFile = "com.quorvix.harbovale.record";

// Seven int32 in this order; also the record of the record file.
struct _DATARECORD {
  int32_t incomeGold = 0;   // "c"
  int32_t incomeStars = 0;  // "s"
  int32_t miles = 0;        // "l"
  int32_t time = 0;         // "t": when the record was created
  int32_t day = 0;          // "d": time / 86400
  int32_t finance = 0;      // "f": gold at the last update of the day
  int32_t maxGold = 0;      // "m": highest gold seen at an update that day
};
static_assert(sizeof(_DATARECORD) == kDataRecordSize);

extern std::vector<_DATARECORD> __dataRecordList;

void InitDataRecord();
void RemoveDataRecord();
int GetDataRecordTotalCount();
int AddDataRecord(int gold, int stars, int miles);

_DATARECORD* GetDataRecord(int32_t t);
_DATARECORD* GetDataRecordLast(int32_t t);
int GetDataRecord_IncomeCoin(int32_t t);
int GetDataRecord_MyFinance(int32_t t);

int64_t GetDataRecord_TotalIncomeCoin();
int64_t GetDataRecord_TotalIncomeStar();
int64_t GetDataRecord_TotalIncomeCoin(int32_t t);

int GetDataRecord_MaxCoin();
int GetDataRecord_MaxIncomeStar();
int GetDataRecord_MinIncomeStar();
int GetDataRecord_MaxIncomeDist();
int GetDataRecord_MinIncomeDist();
int GetDataRecord_MaxCoin(int32_t t);
int GetDataRecord_MaxFinance(int32_t t);
int GetDataRecord_MinFinance(int32_t t);
int GetDataRecord_MaxIncomeCoin(int32_t t);
int GetDataRecord_MinIncomeCoin(int32_t t);

// Income gold per 100 miles of a record; 0 when it has less than 100 miles.
int GetDataRecordIncomeDist(const _DATARECORD& r);

// Record file. LoadDataRecord answers false when the file was damaged; the records read
// before the damage are kept.
bool SaveDataRecord();
bool LoadDataRecord();
// Same formats over bytes in memory (the file body without the scramble), for the file
// readers above and the fuzz target.
std::vector<uint8_t> WriteDataRecordBytes(const std::vector<_DATARECORD>& records);
bool ReadDataRecordBytes(const uint8_t* data, size_t size, std::vector<_DATARECORD>* out);

// Save document section "Records".
void SaveDataRecordJson(rapidjson::Document& document);
void LoadSaveDataRecordJson(const rapidjson::Document& document);
