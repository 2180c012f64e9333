/*
 * Collects voyage results into a running record per day in __dataRecordList and answers totals,
 * extremes and per-day queries by scanning that list. AddDataRecord updates the current day's
 * record or appends one, taking the gold from GetGold, so income shows in finance and maxGold only
 * if it was booked before the call. Saving and loading move the whole list through the byte format
 * of WriteDataRecordBytes and ReadDataRecordBytes.
 */
#include "economy/data_record.h"

#include <algorithm>
#include <cstring>

#include "economy/currency.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"

std::vector<_DATARECORD> __dataRecordList;

namespace {

// Second 86399 still belongs to day 0 and 86400 starts day 1.
int32_t DayOf(int32_t t) { return t / kSecondsPerDay; }

// "Day is t's day or later"; a t below 1 takes every record.
bool FromDay(const _DATARECORD& r, int32_t t) { return t < 1 || r.day >= DayOf(t); }

// The running maximum of the gold and finance extremes: a result of 0 is replaced by the
// next value even when that value is smaller.
void TakeZeroOrLarger(int& result, int value) {
  // Lets a list of debts have a maximum: from 0, the values -50, -20 and -80 give -20, where a
  // plain maximum would stay at 0.
  if (result == 0 || result < value) result = value;
}

// Shifts fix the byte order to lowest byte first, whatever the host uses; GetI32 is the inverse.
void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void EncodeRecord(const _DATARECORD& r, uint8_t* p) {
  // This order is the file layout. DecodeRecord reads the same offsets, so both have to change
  // together, and existing files would then read differently.
  const int32_t fields[7] = {r.incomeGold, r.incomeStars, r.miles, r.time, r.day, r.finance, r.maxGold};
  for (int i = 0; i < 7; ++i) PutI32(p + 4 * i, fields[i]);
}

_DATARECORD DecodeRecord(const uint8_t* p) {
  _DATARECORD r;
  r.incomeGold = GetI32(p);
  r.incomeStars = GetI32(p + 4);
  r.miles = GetI32(p + 8);
  r.time = GetI32(p + 12);
  r.day = GetI32(p + 16);
  r.finance = GetI32(p + 20);
  r.maxGold = GetI32(p + 24);
  return r;
}

}  // namespace

void InitDataRecord() { __dataRecordList.clear(); }

void RemoveDataRecord() {
  M_DeleteFile(kDataRecordFile);
  __dataRecordList.clear();
}

int GetDataRecordTotalCount() { return static_cast<int>(__dataRecordList.size()); }

int AddDataRecord(int gold, int stars, int miles) {
  const int32_t now = M_GetCurrentTimeSec();
  const int current = GetGold();
  if (_DATARECORD* r = GetDataRecord(now)) {
    r->finance = current;
    if (current > r->maxGold) r->maxGold = current;
    r->incomeGold = AddClamped(r->incomeGold, gold);
    r->incomeStars = AddClamped(r->incomeStars, stars);
    r->miles = AddClamped(r->miles, miles);
    return 1;
  }
  _DATARECORD r;
  r.incomeGold = gold;
  r.incomeStars = stars;
  r.miles = miles;
  r.time = now;
  r.day = DayOf(now);
  r.finance = current;
  r.maxGold = current;
  __dataRecordList.push_back(r);
  return 1;
}

// Compares the day of the creation time, not the stored day field. The pointer leads into the
// vector, so an append or a clear can invalidate it.
_DATARECORD* GetDataRecord(int32_t t) {
  for (auto& r : __dataRecordList) {
    if (DayOf(r.time) == DayOf(t)) return &r;
  }
  return nullptr;
}

// Takes the last record in list order that is not after t's day, which is the nearest earlier one
// as long as records were appended in time order. If none qualifies the first record stands in:
// with days 10, 12 and 15, day 13 gives 12 and day 5 gives 10. Null means an empty list.
_DATARECORD* GetDataRecordLast(int32_t t) {
  _DATARECORD* choice = nullptr;
  for (auto& r : __dataRecordList) {
    if (!choice || r.day <= DayOf(t)) choice = &r;
  }
  return choice;
}

int GetDataRecord_IncomeCoin(int32_t t) {
  const _DATARECORD* r = GetDataRecord(t);
  return r ? r->incomeGold : 0;
}

int GetDataRecord_MyFinance(int32_t t) {
  if (const _DATARECORD* r = GetDataRecord(t)) return r->finance;
  if (const _DATARECORD* r = GetDataRecordLast(t)) return r->finance;
  return 0;
}

// The sum is 64-bit because several int32 incomes together can exceed the int32 range.
int64_t GetDataRecord_TotalIncomeCoin() {
  int64_t sum = 0;
  for (const auto& r : __dataRecordList) sum += r.incomeGold;
  return sum;
}

int64_t GetDataRecord_TotalIncomeStar() {
  int64_t sum = 0;
  for (const auto& r : __dataRecordList) sum += r.incomeStars;
  return sum;
}

int64_t GetDataRecord_TotalIncomeCoin(int32_t t) {
  int64_t sum = 0;
  for (const auto& r : __dataRecordList) {
    if (r.day <= DayOf(t)) sum += r.incomeGold;
  }
  return sum;
}

int GetDataRecordIncomeDist(const _DATARECORD& r) {
  // Fewer than 100 miles would divide by zero; such a day has no per-100-mile figure.
  const int64_t hundreds = r.miles / 100;
  if (hundreds == 0) return 0;
  // 900 gold over 250 miles gives hundreds = 2 and a result of 450; the odd 50 miles are dropped.
  return static_cast<int>(std::clamp<int64_t>(r.incomeGold / hundreds, INT32_MIN, INT32_MAX));
}

int GetDataRecord_MaxCoin() { return GetDataRecord_MaxCoin(0); }

int GetDataRecord_MaxIncomeStar() {
  int result = 0;
  for (const auto& r : __dataRecordList) result = std::max(result, r.incomeStars);
  return result;
}

// -1 marks an empty list. Starting from the maximum instead of 0 lets the result stay above 0:
// stars of 4 and 9 start at 9 and end at 4.
int GetDataRecord_MinIncomeStar() {
  if (__dataRecordList.empty()) return -1;
  int result = GetDataRecord_MaxIncomeStar();
  for (const auto& r : __dataRecordList) result = std::min(result, r.incomeStars);
  return result;
}

int GetDataRecord_MaxIncomeDist() {
  int result = 0;
  for (const auto& r : __dataRecordList) result = std::max(result, GetDataRecordIncomeDist(r));
  return result;
}

int GetDataRecord_MinIncomeDist() {
  if (__dataRecordList.empty()) return -1;
  int result = GetDataRecord_MaxIncomeDist();
  for (const auto& r : __dataRecordList) result = std::min(result, GetDataRecordIncomeDist(r));
  return result;
}

int GetDataRecord_MaxCoin(int32_t t) {
  int result = 0;
  for (const auto& r : __dataRecordList) {
    if (FromDay(r, t)) TakeZeroOrLarger(result, r.maxGold);
  }
  return result;
}

int GetDataRecord_MaxFinance(int32_t t) {
  int result = 0;
  for (const auto& r : __dataRecordList) {
    if (FromDay(r, t)) TakeZeroOrLarger(result, r.finance);
  }
  return result;
}

// The maximum is taken over the same days, so it is a valid start for the minimum. With no
// matching record the result is 0, not the -1 of the star and distance minimums.
int GetDataRecord_MinFinance(int32_t t) {
  int result = GetDataRecord_MaxFinance(t);
  for (const auto& r : __dataRecordList) {
    if (FromDay(r, t)) result = std::min(result, r.finance);
  }
  return result;
}

int GetDataRecord_MaxIncomeCoin(int32_t t) {
  int result = 0;
  for (const auto& r : __dataRecordList) {
    if (FromDay(r, t)) result = std::max(result, r.incomeGold);
  }
  return result;
}

int GetDataRecord_MinIncomeCoin(int32_t t) {
  int result = GetDataRecord_MaxIncomeCoin(t);
  for (const auto& r : __dataRecordList) {
    if (FromDay(r, t)) result = std::min(result, r.incomeGold);
  }
  return result;
}

std::vector<uint8_t> WriteDataRecordBytes(const std::vector<_DATARECORD>& records) {
  // A 4-byte count comes first, then a 4-byte length and 28 bytes per record, so two records take
  // 4 + 2 * 32 = 68 bytes.
  std::vector<uint8_t> bytes(4 + records.size() * (4 + kDataRecordSize));
  PutI32(bytes.data(), static_cast<int32_t>(records.size()));
  uint8_t* p = bytes.data() + 4;
  for (const auto& r : records) {
    PutI32(p, kDataRecordSize);
    EncodeRecord(r, p + 4);
    p += 4 + kDataRecordSize;
  }
  return bytes;
}

bool ReadDataRecordBytes(const uint8_t* data, size_t size, std::vector<_DATARECORD>* out) {
  out->clear();
  if (size < 4) return false;
  const int32_t count = GetI32(data);
  if (count < 0) return false;
  size_t at = 4;
  bool intact = true;
  for (int32_t i = 0; i < count; ++i) {
    // at stays at or below size throughout the loop, so this unsigned subtraction cannot wrap.
    if (size - at < 4) return false;  // fewer entries than the count says
    const int32_t length = GetI32(data + at);
    at += 4;
    // Has to come before the decoding and the step forward, as both trust length to lie inside the
    // buffer. The negative test comes first because the cast would turn such a length into a huge
    // one.
    if (length < 0 || static_cast<size_t>(length) > size - at) return false;
    if (length >= kDataRecordSize) {
      // A longer entry keeps its first 28 bytes; a shorter one cannot fill a record.
      out->push_back(DecodeRecord(data + at));
      if (length > kDataRecordSize) intact = false;
    } else {
      // The short entry is skipped by its own length, so later entries are still read although the
      // result becomes false.
      intact = false;
    }
    at += static_cast<size_t>(length);
  }
  return intact;
}

bool SaveDataRecord() {
  QuorFile* file = M_OpenFile(kDataRecordFile, "w+", true);
  if (!file) return false;
  const std::vector<uint8_t> bytes = WriteDataRecordBytes(__dataRecordList);
  const bool written = M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // M_CloseFile stands first so that the file is closed even after a failed write; with the
  // operands swapped, && would skip it.
  return M_CloseFile(file) && written;
}

bool LoadDataRecord() {
  __dataRecordList.clear();
  QuorFile* file = M_OpenFile(kDataRecordFile, "r", true);
  if (!file) return true;  // no records yet
  const int32_t size = __fileSize;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  // A saved empty list still has its 4 count bytes, so a size of 0 is reported as damage, unlike a
  // file that does not open.
  const bool read = size > 0 && M_ReadFile(file, bytes.data(), size) == size;
  M_CloseFile(file);
  if (!read) return false;
  return ReadDataRecordBytes(bytes.data(), bytes.size(), &__dataRecordList);
}
