/*
 * Writes the game to disk and reads it back, as a JSON document, a checksummed binary play record
 * and the files of other units. Save stages these files as one set and completes it when every
 * part was written. Load starts from the play record and the unit files and lays the JSON document
 * over them, so where both hold a value the document's wins. For the cloud copy the document is
 * read back from disk, compressed and passed to the callbacks of SaveServerLink, any of which may
 * be unbound.
 */
#include "economy/save_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/model_hooks.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/save_files.h"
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

// Makes Save return at once while another Save is writing or Load is reading its files.
bool __isSavingToFile = false;
// The document's version, stored as "ver" and raised by UploadSaveFile.
int32_t __saveDataIndex = 0;
// Clock second before which an unforced upload is refused; __saveDataSaveSec does the same for the
// player card.
int32_t __uploadSaveDataSec = 0;
int32_t __saveDataSaveSec = 0;
// The "savetime" of the document loaded last, 0 before that.
int32_t __loadJsonSaveTime = 0;

namespace {

// A document this short cannot hold the player members; it counts as absent.
constexpr int32_t kShortestDocument = 15;
// Larger than any save the game writes; a length above it is damage, not a save.
constexpr int32_t kLargestDocument = 64 << 20;
// Version, length, record and checksum: 4 + 4 + 2432 + 4 = 2444 bytes.
constexpr int32_t kPlayRecordFileSize = 4 + 4 + kPlayRecordSize + 4;

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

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
  // Reached by values above INT64_MAX alone, as IsInt64 took the smaller ones.
  if (v->IsUint64()) return std::numeric_limits<int64_t>::max();
  if (v->IsDouble()) {
    const double d = v->GetDouble();
    if (!std::isfinite(d)) return 0;
    return static_cast<int64_t>(std::clamp(d, -9.2e18, 9.2e18));
  }
  if (v->IsBool()) return v->GetBool() ? 1 : 0;
  // Strings, arrays, objects and null end here, so a number stored as text needs its own parsing,
  // as LoadJson does for "passtoken".
  return 0;
}

void AddInt(rapidjson::Document& doc, const char* key, int64_t value) {
  // StringRef keeps the pointer without copying, so a key must outlive the document; the callers
  // pass literals.
  doc.AddMember(rapidjson::StringRef(key), rapidjson::Value(static_cast<int64_t>(value)), doc.GetAllocator());
}

void AddString(rapidjson::Document& doc, const char* key, const std::string& value) {
  // Unlike the key, the value is copied into the document, so temporaries may be passed.
  doc.AddMember(rapidjson::StringRef(key),
                rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), doc.GetAllocator()),
                doc.GetAllocator());
}

void AddNumber(rapidjson::Document& doc, const char* key, double value) {
  // JSON has no infinity or NaN; a damaged value is written as 0 rather than breaking the text.
  doc.AddMember(rapidjson::StringRef(key), rapidjson::Value(std::isfinite(value) ? value : 0.0),
                doc.GetAllocator());
}

std::string CompactText(const rapidjson::Document& doc) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void ReportSaveFailure(const char* what) { std::fprintf(stderr, "save: %s\n", what); }

}  // namespace

SaveServerLink& GetSaveServerLink() {
  static SaveServerLink link;
  return link;
}

void BindSaveDocument() {
  // From here on CallSave and CallSaveUserData in the lower layer reach this unit; before this
  // they do nothing.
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
  // A number too wide for 32 bits is clamped instead of wrapping: 5000000000 reads as 2147483647.
  return ClampToInt32(NumberOf(Member(document, key)));
}

int64_t getJsonLong(const rapidjson::Value& document, const char* key) {
  return NumberOf(Member(document, key));
}

double getJsonDouble(const rapidjson::Value& document, const char* key) {
  const rapidjson::Value* v = Member(document, key);
  if (!v || !v->IsNumber()) return 0.0;
  const double d = v->GetDouble();
  return std::isfinite(d) ? d : 0.0;
}

float getJsonFloat(const rapidjson::Value& document, const char* key) {
  const double d = getJsonDouble(document, key);
  // Converting a double beyond float's range is undefined, hence the clamp before the cast.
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
  for (int32_t i = 0; i < length; ++i) sum += static_cast<int8_t>(record[i]);
  return sum;
}

std::vector<uint8_t> PlayRecordFileBytes() {
  std::vector<uint8_t> out(kPlayRecordFileSize);
  auto put = [&out](size_t at, int32_t v) {
    // Lowest byte first: 2432 is stored as 128, 9, 0, 0.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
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
bool ReadPlayRecordFile(bool* missing) {
  // Tells the caller whether a false result means no file or a damaged one, which Load treats
  // differently.
  if (missing) *missing = false;
  QuorFile* file = M_OpenFile(kPlayRecordFile, "rb", true);
  if (!file) {
    if (missing) *missing = true;
    return false;
  }
  const int32_t size = __fileSize;
  if (size < kPlayRecordFileSize) {
    M_CloseFile(file);
    return false;
  }
  M_ReadFileInt(file);  // the version that wrote it; any version's record reads the same
  const int32_t length = M_ReadFileInt(file);
  if (length != kPlayRecordSize) {
    M_CloseFile(file);
    return false;
  }
  // The bytes go into a buffer first, and rm is replaced only after length and checksum agree, so
  // a damaged file leaves rm as it was.
  std::vector<uint8_t> record(kPlayRecordSize, 0);
  const bool read = M_ReadFile(file, record.data(), kPlayRecordSize) == kPlayRecordSize;
  const int32_t stored = M_ReadFileInt(file);
  M_CloseFile(file);
  if (!read || stored != PlayRecordChecksum(record.data(), kPlayRecordSize)) return false;
  return SetPlayRecordBytes(record.data(), kPlayRecordSize);
}

namespace {

bool WritePlayRecordFile() {
  QuorFile* file = M_OpenFile(kPlayRecordFile, "w+", true);
  if (!file) return false;
  const std::vector<uint8_t> bytes = PlayRecordFileBytes();
  const bool written = M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // The close stands first so that it also runs after a failed write, and a failing close counts
  // as a failed save.
  return M_CloseFile(file) && written;
}

}  // namespace

// ---- the save document ----

void BuildSaveDocument(rapidjson::Document& doc) {
  // Drops whatever the document held before. LoadJson looks up these same key names, so a key
  // renamed on one side only would read as 0 or empty.
  doc.SetObject();
  const SaveServerLink& link = GetSaveServerLink();
  AddString(doc, "key", "save data");
  AddInt(doc, "ver", __saveDataIndex);
  AddString(doc, "id", link.uniqueID ? link.uniqueID() : std::string());
  AddInt(doc, "level", rm.level);
  AddInt(doc, "EXP", rm.exp);
  AddInt(doc, "grade", rm.grade);
  AddInt(doc, "lastGrade", rm.lastGrade);
  // Written as decimal text, which LoadJson parses back.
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
  rapidjson::Value tuto(rapidjson::kArrayType);
  // Stores the indices of the set flags instead of all 512 values: with steps 0, 3 and 7 done the
  // array is [0,3,7].
  for (int i = 0; i < kTutorialFlagCount; ++i) {
    if (rm.tuto[i]) tuto.PushBack(i, doc.GetAllocator());
  }
  doc.AddMember("tuto", tuto, doc.GetAllocator());

  // Each unit adds its own members to the same document; LoadJson calls the matching readers in
  // the same order.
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

bool SaveJson(const rapidjson::Document& document) {
  const std::string text = CompactText(document);
  QuorFile* file = M_OpenFile(kSaveDocumentFile, "w+", true);
  if (!file) {
    __isSavingToFile = false;
    return false;
  }
  // The length goes in front of the text, which has no terminator, and ReadSaveDocumentText checks
  // it against the file size.
  M_WriteFileInt(file, static_cast<int32_t>(text.size()));
  const bool written = M_WriteFile(file, text.data(), static_cast<int32_t>(text.size())) ==
                       static_cast<int32_t>(text.size());
  return M_CloseFile(file) && written;
}

namespace {

// The save document's text; false when it is missing or its length is not believable.
bool ReadSaveDocumentText(std::string* text) {
  QuorFile* file = M_OpenFile(kSaveDocumentFile, "rb", true);
  if (!file) return false;
  const int32_t size = __fileSize;
  const int32_t length = size >= 4 ? M_ReadFileInt(file) : 0;
  // The text has to fit behind the 4-byte length: a file of 104 bytes can hold at most 100. A file
  // too short for the length itself got 0 above and fails here too.
  bool ok = length > 0 && length <= kLargestDocument && length <= size - 4;
  if (ok) {
    text->assign(static_cast<size_t>(length), '\0');
    ok = M_ReadFile(file, text->data(), length) == length;
  }
  M_CloseFile(file);
  // Leaves the caller no partly read text.
  if (!ok) text->clear();
  return ok;
}

}  // namespace

bool LoadJsonFile() {
  std::string text;
  if (!ReadSaveDocumentText(&text)) return false;
  // 15 bytes are still refused; 16 is the shortest length that goes on to the parser.
  if (static_cast<int32_t>(text.size()) <= kShortestDocument) return false;
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  if (!doc.HasParseError() && doc.IsObject()) {
    LoadJson(doc);
  } else {
    ReportSaveFailure("the save document does not parse; it is ignored");
  }
  sys.gameLoaded = true;
  return true;
}

void LoadJson(const rapidjson::Document& doc) {
  if (!doc.IsObject()) return;
  __saveDataIndex = getJsonInt(doc, "ver");
  const std::string id = getJsonString(doc, "id");
  const SaveServerLink& link = GetSaveServerLink();
  // An empty id is not passed on, so a document without one leaves the current id in place.
  if (!id.empty() && link.setUniqueIDAndSave) link.setUniqueIDAndSave(id);
  rm.level = getJsonInt(doc, "level");
  rm.exp = getJsonInt(doc, "EXP");
  rm.grade = getJsonInt(doc, "grade");
  rm.lastGrade = getJsonInt(doc, "lastGrade");
  // Parsed in 64 bits and then clamped, so "3000000000" becomes 2147483647; a missing member is
  // empty text and gives 0.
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

  // Volume and mute are not taken from the document. They are what the play record or the new-game
  // defaults put into rm, and this passes them on to the sound module.
  M_SetBGMVolume(rm.musicVolume);
  M_MuteSound(rm.isMuteSound != 0);

  // Indices outside the flag table are ignored, whichever side they fall on.
  if (const rapidjson::Value* tuto = Member(doc, "tuto"); tuto && tuto->IsArray()) {
    for (const auto& v : tuto->GetArray()) {
      if (!v.IsInt()) continue;
      const int i = v.GetInt();
      // Flags are set here but never cleared, so a step that the play record already marks as done
      // stays done.
      if (i >= 0 && i < kTutorialFlagCount) rm.tuto[i] = 1;
    }
  }

  LoadMyShipJson(doc);
  LoadMyPortListJson(doc);
  LoadMyGoodsLoadJson(doc);
  LoadSailingShipDatasJson(doc);
  clEmployeeManager::share()->loadJson(doc);
  LoadGoodsOrderListJson(doc);
  LoadSaveDataRecordJson(doc);
}

// ---- Save and Load ----

void Save(bool upload) {
  // Also ends a Save that is triggered from inside a running Save or Load.
  if (__isSavingToFile) return;
  __isSavingToFile = true;
  // Without the staging folder the files are still replaced one by one, each whole.
  const bool asSet = BeginSaveSet();

  bool ok = SaveJsonFile();
  if (!ok) ReportSaveFailure("the save document could not be written");
  if (!WritePlayRecordFile()) {
    ReportSaveFailure("the play record could not be written; the previous save is kept");
    // Gives up the staged set, so the document written above does not replace the old one without
    // its play record. The unit files and the upload are skipped as well.
    if (asSet) EndSaveSet(false);
    __isSavingToFile = false;
    return;
  }
  // The call stands left of && so that it runs even when an earlier file failed; with ok in front,
  // the first failure would skip the remaining files.
  ok = SaveMyShip() && ok;
  ok = SaveMyGoodsLoad() && ok;
  ok = SaveSailingShipDatas() && ok;
  ok = clEmployeeManager::share()->save() && ok;
  ok = SaveMyNews() && ok;
  ok = SaveGoodsOrderList() && ok;
  ok = SaveDataRecord() && ok;
  if (asSet && !EndSaveSet(ok)) {
    ReportSaveFailure("the save could not be completed; the previous save is kept");
  }
  __isSavingToFile = false;

  if (upload) {
    const SaveServerLink& link = GetSaveServerLink();
    if (link.saveUserAppInfo) {
      link.saveUserAppInfo(rm.level, GetCristal(), GetGold(), GetMyPortCount(), GetMyShipCount());
    }
    // The card goes out at most once in 180 seconds here, while the upload below is forced. Both
    // come after the set is closed, because the upload reads the document back from disk.
    SaveUserData(false);
    UploadSaveFile(true);
  }
}

bool Load() {
  RecoverSaveSet();
  // Gives everything the files do not fill its new-game value instead of the previous game's.
  InitPlayData();
  // Holds off Save while the state is half filled; a save triggered by one of the loaders would
  // overwrite files that are still to be read.
  __isSavingToFile = true;
  sys.gameLoaded = false;

  bool missing = false;
  if (!ReadPlayRecordFile(&missing)) {
    // No play record is not damage: the document alone then supplies the game, and its result is
    // Load's result.
    if (missing) {
      __isSavingToFile = false;
      return LoadJsonFile();
    }
    InitPlayData();
    // With the damaged file gone, the next Load takes the branch for a missing record.
    M_DeleteFile(kPlayRecordFile);
    // Has to follow InitPlayData, which clears sys and would wipe the flag.
    sys.saveDamaged = true;
    __isSavingToFile = false;
    ReportSaveFailure("the play record is damaged and was removed");
    return false;
  }

  // Starting values from the record's text fields; a document that parses replaces them below.
  // SetPlayRecordBytes terminated the fields, so atoi cannot run past them.
  SetCristal(std::atoi(rm.oldCristal));
  SetGold(std::atoi(rm.oldCoin));
  LoadMyShip();
  LoadMyPortList();
  LoadMyGoodsLoad();
  LoadMyNews();
  LoadSailingShipDatas();
  LoadGoodsOrderList();
  clEmployeeManager::share()->load();
  LoadDataRecord();
  LoadMyPortRank();

  // Comes after the other files so that its values win. The result is ignored because the play
  // record is enough for a loaded game.
  LoadJsonFile();
  sys.gameLoaded = true;
  UpdatePlayDataSec();
  // Needs the final ship, slot and token counts, so it runs after every loader.
  AdjustPlayDataAfterLoad();
  __isSavingToFile = false;
  return true;
}

// ---- cloud copy and player card ----

bool UploadSaveFile(bool force) {
  const int32_t now = M_GetCurrentTimeSec();
  if (!force && now < __uploadSaveDataSec) return false;
  // Set before the work is tried, so a failed attempt also uses up the 15 seconds: after a call at
  // 1000 the next unforced one passes at 1015.
  __uploadSaveDataSec = now + 15;

  std::string text;
  if (!ReadSaveDocumentText(&text)) return false;
  rapidjson::Document payload;
  if (!BuildCloudPayload(text, &payload)) return false;

  // Raised only once a payload exists. The document is then rewritten so that the copy on disk
  // carries the number sent with the upload.
  __saveDataIndex = AddClamped(__saveDataIndex, 1);
  SaveJsonFile();
  const SaveServerLink& link = GetSaveServerLink();
  if (link.uploadSaveFile) {
    link.uploadSaveFile("save", link.cloudID ? link.cloudID() : std::string(), __saveDataIndex, payload);
  }
  return true;
}

void SaveUserData(bool force) {
  const int32_t now = M_GetCurrentTimeSec();
  if (!force && now < __saveDataSaveSec) return;
  __saveDataSaveSec = now + 180;

  clEmployeeManager* staff = clEmployeeManager::share();
  // The second lookup is a fallback. If neither finds a secretary, rm.mySecret keeps its value and
  // the card shows that model.
  const _EMPLOYEE* secretary = staff->getByWork(kWorkSecretary, 1);
  if (!secretary) secretary = staff->getByWork(kWorkSecretary, 0);
  if (secretary) rm.mySecret = static_cast<uint32_t>(secretary->modelType);

  const SaveServerLink& link = GetSaveServerLink();
  const std::string uniqueId = link.uniqueID ? link.uniqueID() : std::string();
  rapidjson::Document card;
  card.SetObject();
  auto& a = card.GetAllocator();
  AddString(card, "uniqid", uniqueId);
  AddInt(card, "level", rm.level);
  AddInt(card, "gold", GetGold());
  AddInt(card, "modelType", ClampToInt32(rm.mySecret));
  rapidjson::Value ports(rapidjson::kArrayType);
  for (int i = 0; i < GetMyPortCount(); ++i) {
    // A null entry is skipped, so the array can be shorter than the port count.
    if (const _MYPORT* p = GetMyPortByIndex(i)) ports.PushBack(p->id, a);
  }
  card.AddMember("port_array", ports, a);
  rapidjson::Value ships(rapidjson::kArrayType);
  for (const _SHIPDATA& s : _myShipList) ships.PushBack(s.shipId, a);
  card.AddMember("ship_array", ships, a);
  const std::string picture = link.pictureURL ? link.pictureURL() : std::string();
  if (!picture.empty()) AddString(card, "pictureURL", picture);
  if (link.saveUserData) link.saveUserData("port_ship", uniqueId, card);
}

void SetSaveDataVersion(int version) { __saveDataIndex = version; }

int GetSaveDataVersion() { return __saveDataIndex; }

// A save cut short after it was complete is finished first, so a first save is never
// mistaken for none.
bool IsSaveFile() {
  RecoverSaveSet();
  // The play record decides: an empty one, or a JSON document on its own, does not count as a
  // save.
  return M_GetFileSize(kPlayRecordFile) > 0;
}

void DeleteJson() { M_DeleteFile(kSaveDocumentFile); }

void DelSaveFile() {
  // The player chose to delete, but a slip should not cost the company for good.
  if (!MakeSaveBackup()) ReportSaveFailure("no backup could be made before deleting the save");
  clEmployeeManager::share()->deleteSaveFile();
  M_DeleteFile(kPlayRecordFile);
  // Clears sys too, so gameLoaded becomes false along with the record.
  ClearPlayRecord();
  InitSailingShipData();
  InitGoodsOrderList();
  DelMyGoodsLoad();
  InitDataRecord();
  RemoveMyPortRank();
  RemoveMyPortList();
  DeleteJson();
}

void DownloadSaveFile() {
  const SaveServerLink& link = GetSaveServerLink();
  if (link.downloadSaveFile) link.downloadSaveFile("save", link.cloudID ? link.cloudID() : std::string(), 0);
}

int GetLoadJsonSaveTimeSec() { return __loadJsonSaveTime; }
