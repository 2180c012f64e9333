/*
 * Keeps the game in two files: a JSON document gathered from the play record rm and from the ship,
 * port, goods and staff modules, and a binary copy of rm. Saving goes through BuildSaveDocument,
 * CompactText and SaveDocumentFileBytes to a single write. Loading checks length, checksum and
 * JSON syntax first, and only then does LoadJson write into live state. The account id passes
 * through the optional callbacks of GetSaveServerLink.
 */
#include "save/save_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "save/save_files.h"
#include "save/save_internal.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/sound.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"

bool __isSavingToFile = false;
// The "ver" member of the document: BuildSaveDocument writes it and LoadJson replaces it with the
// loaded one.
int32_t __saveDataIndex = 0;
int32_t __uploadSaveDataSec = 0;
int32_t __saveDataSaveSec = 0;
int32_t __loadJsonSaveTime = 0;

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

namespace {

// A document this short cannot hold the player members.
constexpr int32_t kShortestDocument = 15;
// Larger than any save the game writes; a length above it is damage, not a save.
constexpr int32_t kLargestDocument = 64 << 20;

// RapidJSON's FindMember may be used only on an object, hence the type test first. The returned
// pointer leads into doc and is valid only while doc lives unchanged.
const rapidjson::Value* Member(const rapidjson::Value& doc, const char* key) {
  if (!doc.IsObject() || !key) return nullptr;
  auto it = doc.FindMember(key);
  return it == doc.MemberEnd() ? nullptr : &it->value;
}

// The whole number a member holds, also when it was written as a fraction or as decimal
// text; 0 otherwise.
int64_t NumberOf(const rapidjson::Value* v) {
  if (!v) return 0;
  if (v->IsInt64()) return v->GetInt64();
  // Reached only by values above the int64 maximum, since smaller ones already passed IsInt64.
  if (v->IsUint64()) return std::numeric_limits<int64_t>::max();
  if (v->IsDouble()) {
    const double d = v->GetDouble();
    if (!std::isfinite(d)) return 0;
    // Converting a double outside the int64 range is undefined, so it is clamped just inside. The
    // fraction is dropped toward zero: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int64_t>(std::clamp(d, -9.2e18, 9.2e18));
  }
  if (v->IsBool()) return v->GetBool() ? 1 : 0;
  return 0;
}

}  // namespace

// StringRef does not copy the key, so pass a literal or a text that outlives the document.
// AddMember does not look for duplicates: adding a key twice leaves two members.
void AddInt(rapidjson::Document& doc, const char* key, int64_t value) {
  doc.AddMember(rapidjson::StringRef(key), rapidjson::Value(static_cast<int64_t>(value)), doc.GetAllocator());
}

void AddString(rapidjson::Document& doc, const char* key, const std::string& value) {
  doc.AddMember(rapidjson::StringRef(key),
                rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), doc.GetAllocator()),
                doc.GetAllocator());
}

void AddNumber(rapidjson::Document& doc, const char* key, double value) {
  // JSON has no infinity or NaN; a damaged value is written as 0 rather than breaking the text.
  doc.AddMember(rapidjson::StringRef(key), rapidjson::Value(std::isfinite(value) ? value : 0.0),
                doc.GetAllocator());
}

namespace {

// zlib's CRC-32 of the text: a flipped bit anywhere in it changes the sum.
uint32_t DocumentChecksum(const char* text, size_t length) {
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(length)));
}

}  // namespace

std::string CompactText(const rapidjson::Document& doc) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void ReportSaveFailure(const char* what) { std::fprintf(stderr, "save: %s\n", what); }

// One link for the process. Its callbacks may be empty, so test each before calling it.
SaveServerLink& GetSaveServerLink() {
  static SaveServerLink link;
  return link;
}

// Lets code that knows only the model hooks trigger a save. The lambdas capture nothing, so the
// hooks depend on no object's lifetime.
void BindSaveDocument() {
  ModelHooks& hooks = GetModelHooks();
  hooks.save = [](bool upload) { Save(upload); };
  hooks.saveUserData = [](bool force) { SaveUserData(force); };
}

void InitSaveDocument() {
  __isSavingToFile = false;
  __saveDataIndex = 0;
  __uploadSaveDataSec = 0;
  __saveDataSaveSec = 0;
  __loadJsonSaveTime = 0;
}

// ---- JSON member readers: a missing key, or a member of another type, reads as 0 ----

int getJsonInt(const rapidjson::Value& document, const char* key) {
  return ClampToInt32(NumberOf(Member(document, key)));
}

int64_t getJsonLong(const rapidjson::Value& document, const char* key) {
  return NumberOf(Member(document, key));
}

double getJsonDouble(const rapidjson::Value& document, const char* key) {
  const rapidjson::Value* v = Member(document, key);
  // Booleans are not numbers to RapidJSON, so unlike in getJsonInt a true reads as 0 here.
  if (!v || !v->IsNumber()) return 0.0;
  const double d = v->GetDouble();
  return std::isfinite(d) ? d : 0.0;
}

float getJsonFloat(const rapidjson::Value& document, const char* key) {
  const double d = getJsonDouble(document, key);
  // The limits lie just inside the float range, because narrowing a double beyond it is undefined.
  return static_cast<float>(std::clamp(d, -3.4e38, 3.4e38));
}

std::string getJsonString(const rapidjson::Value& document, const char* key) {
  const rapidjson::Value* v = Member(document, key);
  if (!v || !v->IsString()) return std::string();
  return std::string(v->GetString(), v->GetStringLength());
}

// ---- the binary play record ----

int32_t PlayRecordChecksum(const uint8_t* record, int32_t length) {
  int32_t sum = 0;
  // Bytes are added as signed values: 0x01, 0xFF and 0x80 give 1 - 1 - 128 = -128. Adding them
  // unsigned would give 384, and stored records with such bytes would no longer match.
  for (int32_t i = 0; i < length; ++i) sum += static_cast<int8_t>(record[i]);
  return sum;
}

// Layout: version at 0, record size at 4, the record at 8, then its checksum. Numbers are stored
// low byte first whatever the machine, so 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> PlayRecordFileBytes() {
  std::vector<uint8_t> out(kPlayRecordFileSize);
  auto put = [&out](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  // The record is copied exactly as it lies in memory, so moving or resizing a field of rm changes
  // the file format.
  const auto* record = reinterpret_cast<const uint8_t*>(&rm);
  put(0, M_GetVersionCode());
  put(4, kPlayRecordSize);
  std::memcpy(out.data() + 8, record, kPlayRecordSize);
  put(8 + kPlayRecordSize, PlayRecordChecksum(record, kPlayRecordSize));
  return out;
}

// A record whose stored length is not the record's size, or a file too short for header,
// record and checksum, is damage like a wrong checksum: the game cannot tell which bytes
// would be the record.
bool ParsePlayRecordBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* record, std::string* why) {
  auto at = [&bytes](size_t i) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(bytes[i + k]) << (8 * k);
    return static_cast<int32_t>(v);
  };
  // at() checks no bounds, so this test has to come before the first use of it.
  if (bytes.size() < static_cast<size_t>(kPlayRecordFileSize)) {
    if (why) *why = bytes.empty() ? "empty" : "cut short";
    return false;
  }
  // at(0) is the version that wrote it; any version's record reads the same.
  if (at(4) != kPlayRecordSize) {
    if (why) *why = "garbled";
    return false;
  }
  const uint8_t* body = bytes.data() + 8;
  if (at(8 + kPlayRecordSize) != PlayRecordChecksum(body, kPlayRecordSize)) {
    if (why) *why = "garbled";
    return false;
  }
  if (record) record->assign(body, body + kPlayRecordSize);
  return true;
}

// missing is set only when the file could not be read at all. A damaged file also returns false
// but leaves missing false, so the caller can tell the two apart. rm is not touched before the
// bytes have passed ParsePlayRecordBytes.
bool ReadPlayRecordFile(bool* missing) {
  if (missing) *missing = false;
  std::vector<uint8_t> bytes;
  if (!ReadSaveFileBytes(LiveSaveFolder(), kPlayRecordFile, &bytes)) {
    if (missing) *missing = true;
    return false;
  }
  std::vector<uint8_t> record;
  if (!ParsePlayRecordBytes(bytes, &record, nullptr)) return false;
  return SetPlayRecordBytes(record.data(), kPlayRecordSize);
}

bool WritePlayRecordFile() {
  QuorFile* file = M_OpenFile(kPlayRecordFile, "w+", true);
  if (!file) return false;
  const std::vector<uint8_t> bytes = PlayRecordFileBytes();
  const bool written = M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // M_CloseFile stands first so that it runs after a failed write too; with the operands swapped,
  // && would skip it and leave the file open.
  return M_CloseFile(file) && written;
}

// ---- the save document ----

void BuildSaveDocument(rapidjson::Document& doc) {
  doc.SetObject();
  const SaveServerLink& link = GetSaveServerLink();
  AddString(doc, "key", "save data");
  AddInt(doc, "ver", __saveDataIndex);
  AddString(doc, "id", link.uniqueID ? link.uniqueID() : std::string());
  AddInt(doc, "level", rm.level);
  AddInt(doc, "EXP", rm.exp);
  AddInt(doc, "grade", rm.grade);
  AddInt(doc, "lastGrade", rm.lastGrade);
  // Written as decimal text, which LoadJson turns back with strtoll.
  AddString(doc, "passtoken", std::to_string(GetPassToken()));
  AddInt(doc, "portRank", rm.portRank);
  AddInt(doc, "myShipID", rm.myShipID);
  AddInt(doc, "mySecret", ClampToInt32(rm.mySecret));
  AddNumber(doc, "pARTSec", rm.playSec);
  AddInt(doc, "nFrCoSc", rm.freeRewardSec);
  AddInt(doc, "reviewSec", rm.reviewSec);
  AddInt(doc, "cristal", GetCristal());
  AddInt(doc, "coin", GetGold());
  AddInt(doc, "shSlotC", GetShipSlotCount());
  AddInt(doc, "isReview", rm.isReview ? 1 : 0);
  AddInt(doc, "isPushOn", rm.isPushOn ? 1 : 0);
  AddNumber(doc, "musicVolume", rm.musicVolume);
  AddInt(doc, "isMuteSound", rm.isMuteSound ? 1 : 0);
  AddInt(doc, "portLoadSortType", rm.portLoadSortType);
  AddInt(doc, "savetime", M_GetCurrentTimeSec());
  // Stores the indices of the set flags rather than the whole table: with flags 0 and 3 set the
  // array is [0,3].
  rapidjson::Value tuto(rapidjson::kArrayType);
  for (int i = 0; i < kTutorialFlagCount; ++i) {
    if (rm.tuto[i]) tuto.PushBack(i, doc.GetAllocator());
  }
  doc.AddMember("tuto", tuto, doc.GetAllocator());

  SaveMyShipJson(doc);
  SaveMyPortListJson(doc);
  SaveMyGoodsLoadJson(doc);
  SaveSailingShipDatasJson(doc);
  clEmployeeManager::share()->saveJson(doc);
  SaveGoodsOrderListJson(doc);
  SaveDataRecordJson(doc);
}

bool SaveJsonFile() {
  rapidjson::Document doc;
  BuildSaveDocument(doc);
  return SaveJson(doc);
}

// Layout: text length, text, CRC-32 of the text alone, both numbers low byte first. A 100-byte
// text makes a 108-byte file that starts 64 00 00 00.
std::vector<uint8_t> SaveDocumentFileBytes(const std::string& text) {
  std::vector<uint8_t> out(4 + text.size() + 4);
  auto put = [&out](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, static_cast<uint32_t>(text.size()));
  std::memcpy(out.data() + 4, text.data(), text.size());
  put(4 + text.size(), DocumentChecksum(text.data(), text.size()));
  return out;
}

// On failure why receives "empty", "cut short" or "garbled", and text is left alone. Both pointers
// may be null.
bool ParseSaveDocumentBytes(const std::vector<uint8_t>& bytes, std::string* text, std::string* why) {
  auto fail = [why](const char* what) {
    if (why) *why = what;
    return false;
  };
  auto at = [&bytes](size_t i) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(bytes[i + k]) << (8 * k);
    return v;
  };
  if (bytes.empty()) return fail("empty");
  if (bytes.size() < 4) return fail("cut short");
  const uint32_t length = at(0);
  // Too short to hold the player members: nothing a save writes, so an emptied document.
  if (length <= static_cast<uint32_t>(kShortestDocument)) return fail("empty");
  // The limit also keeps 4 + length below from wrapping around in 32 bits.
  if (length > static_cast<uint32_t>(kLargestDocument)) return fail("garbled");
  if (bytes.size() < 4 + static_cast<size_t>(length)) return fail("cut short");
  const char* body = reinterpret_cast<const char*>(bytes.data()) + 4;
  // With length 100, a file of 108 bytes has its checksum tested, 104 is taken as an older save,
  // 103 was already refused as cut short, and 106 is garbled.
  if (bytes.size() == 4 + static_cast<size_t>(length) + 4) {
    if (at(4 + length) != DocumentChecksum(body, length)) return fail("garbled");
  } else if (bytes.size() != 4 + static_cast<size_t>(length)) {
    // Older saves end with the text; anything else after it is damage.
    return fail("garbled");
  }
  // The parsed document is thrown away; it only proves that the text is one whole JSON object. For
  // an older save without a checksum this is the only test of the content.
  rapidjson::Document doc;
  doc.Parse(body, length);
  if (doc.HasParseError() || !doc.IsObject()) return fail("garbled");
  if (text) text->assign(body, length);
  return true;
}

bool SaveJson(const rapidjson::Document& document) {
  const std::vector<uint8_t> bytes = SaveDocumentFileBytes(CompactText(document));
  QuorFile* file = M_OpenFile(kSaveDocumentFile, "w+", true);
  if (!file) {
    __isSavingToFile = false;
    return false;
  }
  const bool written = M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  return M_CloseFile(file) && written;
}

// The live save document's text; false when it is missing or does not read whole.
bool ReadSaveDocumentText(std::string* text) {
  std::vector<uint8_t> bytes;
  if (!ReadSaveFileBytes(LiveSaveFolder(), kSaveDocumentFile, &bytes)) return false;
  return ParseSaveDocumentBytes(bytes, text, nullptr);
}

bool LoadJsonFile() {
  std::string text;
  if (!ReadSaveDocumentText(&text)) return false;
  rapidjson::Document doc;
  // Needs no error check, because ReadSaveDocumentText has just parsed the same text successfully.
  doc.Parse(text.data(), text.size());
  LoadJson(doc);
  sys.gameLoaded = true;
  return true;
}

// Overwrites live state member by member, and a missing number is assigned as 0 rather than
// skipped. A document from DeletedSaveDocumentText would therefore set the level to 0, so sort
// those out with IsDeletedSaveDocument before calling this.
void LoadJson(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return;
  __saveDataIndex = getJsonInt(doc, "ver");
  const std::string id = getJsonString(doc, "id");
  const SaveServerLink& link = GetSaveServerLink();
  // An empty id keeps the current account instead of erasing it.
  if (!id.empty() && link.setUniqueIDAndSave) link.setUniqueIDAndSave(id);
  rm.level = getJsonInt(doc, "level");
  rm.exp = getJsonInt(doc, "EXP");
  rm.grade = getJsonInt(doc, "grade");
  rm.lastGrade = getJsonInt(doc, "lastGrade");
  // Empty text gives 0, and strtoll saturates on overflow, so the clamp sees a defined value in
  // either case.
  SetPassToken(ClampToInt32(std::strtoll(getJsonString(doc, "passtoken").c_str(), nullptr, 10)));
  rm.portRank = getJsonInt(doc, "portRank");
  rm.myShipID = getJsonInt(doc, "myShipID");
  rm.mySecret = static_cast<uint32_t>(getJsonInt(doc, "mySecret"));
  rm.playSec = getJsonDouble(doc, "pARTSec");
  rm.freeRewardSec = ClampToInt32(getJsonLong(doc, "nFrCoSc"));
  rm.reviewSec = ClampToInt32(getJsonLong(doc, "reviewSec"));
  SetCristal(getJsonInt(doc, "cristal"));
  SetGold(ClampToInt32(getJsonLong(doc, "coin")));
  SetShipSlotCount(getJsonInt(doc, "shSlotC"));
  rm.isReview = getJsonInt(doc, "isReview") != 0 ? 1 : 0;
  rm.portLoadSortType = getJsonInt(doc, "portLoadSortType");
  __loadJsonSaveTime = ClampToInt32(getJsonLong(doc, "savetime"));

  M_SetBGMVolume(rm.musicVolume);
  M_MuteSound(rm.isMuteSound != 0);

  // Indices outside the flag table are ignored, whichever side they fall on.
  if (const rapidjson::Value* tuto = Member(doc, "tuto"); tuto && tuto->IsArray()) {
    for (const auto& v : tuto->GetArray()) {
      if (!v.IsInt()) continue;
      const int i = v.GetInt();
      if (i >= 0 && i < kTutorialFlagCount) rm.tuto[i] = 1;
    }
  }

  LoadMyShipJson(doc);
  LoadMyPortListJson(doc);
  LoadMyGoodsLoadJson(doc);
  // The staff comes before the voyages and the orders: a voyage's speed and an order's fee
  // both depend on the crew's and the port managers' skills.
  clEmployeeManager::share()->loadJson(doc);
  LoadSailingShipDatasJson(doc);
  LoadGoodsOrderListJson(doc);
  LoadSaveDataRecordJson(doc);
}

// Builds a marker that stands in for a deleted save. It carries a version and a time but no player
// members, yet it is a valid object and long enough to pass ParseSaveDocumentBytes, so reading one
// successfully does not mean there is a game in it.
std::string DeletedSaveDocumentText(int32_t version) {
  rapidjson::Document doc;
  doc.SetObject();
  AddString(doc, "key", "save data");
  AddInt(doc, "ver", version);
  AddInt(doc, "deleted", 1);
  AddInt(doc, "savetime", M_GetCurrentTimeSec());
  return CompactText(doc);
}

// An absent member reads as 0, so a document without "deleted" counts as a live save.
bool IsDeletedSaveDocument(const rapidjson::Value& document) { return getJsonInt(document, "deleted") != 0; }
