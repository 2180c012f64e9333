// Save and Load of the whole set, the summary of a set read without loading it, damaged sets,
// the version floor, deleting and restoring, and the cloud copy and player card.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "economy/currency.h"
#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "fleet/away_ledger.h"
#include "fleet/cargo.h"
#include "fleet/game_tick.h"
#include "fleet/goods.h"
#include "fleet/ship.h"
#include "fleet/voyage.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "save/save_document.h"
#include "save/save_files.h"
#include "save/save_internal.h"
#include "staff/employee.h"
#include "world/my_port.h"
#include "world/news.h"

namespace {

std::string __lastSaveFailure;
DamagedSave __damagedSave;
// The live set was found damaged and could not be moved aside: no save may overwrite it.
bool __liveSetProtected = false;

void TellSaveFailed(const std::string& reason) {
  __lastSaveFailure = reason;
  ReportSaveFailure((reason + "; the previous save is kept").c_str());
  if (const auto& notice = SaveFailureNotice()) notice(reason);
}

// Why a write failed, in the words the player is shown.
std::string WriteFailureReason(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return "the disk is full";
  if (error == EACCES || error == EPERM || error == EROFS) return "the save folder cannot be written";
  return error ? std::strerror(error) : "a save file could not be written";
}

int ArrayLength(const rapidjson::Document& doc, const char* key) {
  auto it = doc.FindMember(key);
  return it != doc.MemberEnd() && it->value.IsArray() ? static_cast<int>(it->value.Size()) : 0;
}

// Reads a set's play record and document; their bytes are handed back for Load.
SaveSetSummary ReadSaveSet(const std::string& folder, std::vector<uint8_t>* recordOut, std::string* textOut) {
  SaveSetSummary s;
  std::vector<uint8_t> bytes, record;
  std::string text, why;
  const bool hasRecord = ReadSaveFileBytes(folder, kPlayRecordFile, &bytes);
  bool recordWhole = false;
  if (hasRecord) {
    s.present = true;
    recordWhole = ParsePlayRecordBytes(bytes, &record, &why);
    if (!recordWhole) {
      s.damagedFile = kPlayRecordFile;
      s.damage = why;
    }
  }
  const bool hasDocument = ReadSaveFileBytes(folder, kSaveDocumentFile, &bytes);
  bool documentWhole = false;
  if (hasDocument) {
    s.present = true;
    documentWhole = ParseSaveDocumentBytes(bytes, &text, &why);
    if (!documentWhole && s.damagedFile.empty()) {
      s.damagedFile = kSaveDocumentFile;
      s.damage = why;
    }
  }
  s.whole = s.present && (!hasRecord || recordWhole) && (!hasDocument || documentWhole);
  if (!s.whole) return s;

  if (recordWhole) {
    // The record's own numbers, read through the play record without keeping it.
    const _PLAYRECORD kept = rm;
    SetPlayRecordBytes(record.data(), kPlayRecordSize);
    s.level = rm.level;
    s.gold = rm.oldCoin[0] ? std::atoi(rm.oldCoin) : GetGold();
    s.stars = rm.oldCristal[0] ? std::atoi(rm.oldCristal) : GetCristal();
    rm = kept;
  }
  if (documentWhole) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    s.deleted = IsDeletedSaveDocument(doc);
    s.version = getJsonInt(doc, "ver");
    s.saveTime = ClampToInt32(getJsonLong(doc, "savetime"));
    s.level = getJsonInt(doc, "level");
    s.gold = ClampToInt32(getJsonLong(doc, "coin"));
    s.stars = getJsonInt(doc, "cristal");
    s.ports = ArrayLength(doc, "ports");
    s.ships = ArrayLength(doc, "Ships");
  }
  if (recordOut) *recordOut = std::move(record);
  if (textOut) *textOut = std::move(text);
  return s;
}

// Writes the whole set from memory, or nothing: a failed save leaves the previous set as it
// was on disk. The document's text is handed back for the upload.
bool WriteSaveSet(std::string* textOut) {
  if (__isSavingToFile) return false;
  if (__liveSetProtected) {
    TellSaveFailed("the damaged save could not be kept aside");
    return false;
  }
  __isSavingToFile = true;
  errno = 0;
  if (!BeginSaveSet()) {
    const int error = errno;
    __isSavingToFile = false;
    TellSaveFailed(WriteFailureReason(error));
    return false;
  }
  rapidjson::Document doc;
  BuildSaveDocument(doc);
  const std::string text = CompactText(doc);
  int error = 0;
  auto step = [&error](bool ok) {
    if (!ok && !error) error = errno ? errno : EIO;
    return ok;
  };
  bool ok = step(SaveJson(doc));
  ok = ok && step(WritePlayRecordFile());
  ok = ok && step(SaveMyShip());
  ok = ok && step(SaveMyGoodsLoad());
  ok = ok && step(SaveSailingShipDatas());
  ok = ok && step(clEmployeeManager::share()->save());
  ok = ok && step(SaveMyNews());
  ok = ok && step(SaveGoodsOrderList());
  ok = ok && step(SaveDataRecord());
  errno = 0;
  const bool committed = EndSaveSet(ok);
  if (ok && !committed && !error) error = errno ? errno : EIO;
  __isSavingToFile = false;
  if (!committed) {
    TellSaveFailed(WriteFailureReason(error));
    return false;
  }
  __lastSaveFailure.clear();
  if (textOut) *textOut = text;
  return true;
}

// The set written with the next version, which the cloud copy is then sent with, so that the
// copy on this computer and the cloud copy carry the same version and text. On failure the
// version stays as it was.
bool WriteNewVersion(std::string* text) {
  const int32_t before = __saveDataIndex;
  __saveDataIndex = AddClamped(__saveDataIndex, 1);
  if (WriteSaveSet(text)) return true;
  __saveDataIndex = before;
  return false;
}

bool SendCloudCopy(const std::string& text) {
  rapidjson::Document payload;
  if (!BuildCloudPayload(text, &payload)) return false;
  const SaveServerLink& link = GetSaveServerLink();
  if (link.uploadSaveFile) {
    link.uploadSaveFile("save", link.cloudID ? link.cloudID() : std::string(), __saveDataIndex, payload);
  }
  return true;
}

}  // namespace

std::function<void(const std::string& reason)>& SaveFailureNotice() {
  static std::function<void(const std::string&)> notice;
  return notice;
}

const std::string& GetLastSaveFailure() { return __lastSaveFailure; }

const DamagedSave& GetDamagedSave() { return __damagedSave; }

SaveSetSummary ReadSaveSetSummary(const std::string& folder) { return ReadSaveSet(folder, nullptr, nullptr); }

SaveSetSummary ReadLiveSaveSummary() {
  RecoverSaveSet();
  return ReadSaveSetSummary(LiveSaveFolder());
}

int32_t ReadSaveVersionFloor() {
  std::vector<uint8_t> bytes;
  if (!ReadSaveFileBytes(LiveSaveFolder(), kSaveVersionFloorFile, &bytes) || bytes.size() != 8) return 0;
  uint32_t v = 0, check = 0;
  for (int i = 0; i < 4; ++i) {
    v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    check |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
  }
  // A garbled floor is no floor; the saves themselves still carry their versions.
  return check == ~v ? std::max<int32_t>(0, static_cast<int32_t>(v)) : 0;
}

bool WriteSaveVersionFloor(int32_t version) {
  QuorFile* file = M_OpenFile(kSaveVersionFloorFile, "w+", true);
  if (!file) return false;
  M_WriteFileInt(file, version);
  M_WriteFileInt(file, static_cast<int32_t>(~static_cast<uint32_t>(version)));
  return M_CloseFile(file);
}

// ---- Save and Load ----

void Save(bool upload) {
  if (__isSavingToFile) return;
  if (!upload) {
    WriteSaveSet(nullptr);
    return;
  }
  // A set that did not reach the disk is neither reported nor sent.
  std::string text;
  if (!WriteNewVersion(&text)) return;
  __uploadSaveDataSec = M_GetCurrentTimeSec() + 15;
  const SaveServerLink& link = GetSaveServerLink();
  if (link.saveUserAppInfo) {
    link.saveUserAppInfo(rm.level, GetCristal(), GetGold(), GetMyPortCount(), GetMyShipCount());
  }
  SaveUserData(false);
  SendCloudCopy(text);
}

bool Load() {
  RecoverSaveSet();
  InitPlayData();
  __isSavingToFile = true;
  sys.gameLoaded = false;
  const int32_t floor = ReadSaveVersionFloor();

  std::vector<uint8_t> record;
  std::string text;
  const SaveSetSummary set = ReadSaveSet(LiveSaveFolder(), &record, &text);
  if (!set.present) {
    __saveDataIndex = std::max(__saveDataIndex, floor);
    __isSavingToFile = false;
    return false;
  }
  if (!set.whole) {
    // Half a company is worse than none: nothing of the set is used, and it is moved out of
    // the way so that no later save overwrites it.
    __damagedSave = {set.damagedFile, set.damage, KeepDamagedSaveAside()};
    __liveSetProtected = __damagedSave.keptIn.empty();
    InitPlayData();
    InitMyPortList();
    clEmployeeManager::share()->init();
    InitDataRecord();
    sys.saveDamaged = true;
    __isSavingToFile = false;
    ReportSaveFailure(("the save file " + set.damagedFile + " is " + set.damage +
                       (__liveSetProtected ? "" : "; it was kept in " + __damagedSave.keptIn))
                          .c_str());
    return false;
  }
  __liveSetProtected = false;

  rapidjson::Document doc;
  if (!text.empty()) doc.Parse(text.data(), text.size());
  if (record.empty()) {
    // A document without its play record: the document restores the player.
    LoadJson(doc);
  } else {
    SetPlayRecordBytes(record.data(), kPlayRecordSize);
    // Only records of older versions carry text copies of stars and gold.
    if (rm.oldCristal[0]) SetCristal(std::atoi(rm.oldCristal));
    if (rm.oldCoin[0]) SetGold(std::atoi(rm.oldCoin));
    LoadMyShip();
    LoadMyPortList();
    LoadMyGoodsLoad();
    LoadMyNews();
    // The staff before the voyages and orders, whose times and fees come from its skills.
    clEmployeeManager::share()->load();
    LoadSailingShipDatas();
    LoadGoodsOrderList();
    LoadDataRecord();
    LoadMyPortRank();
    if (!text.empty()) LoadJson(doc);
  }
  __saveDataIndex = std::max(__saveDataIndex, floor);
  sys.gameLoaded = true;
  if (!record.empty()) {
    // The stamp of the last tick before the game was left: the ledger of the absence starts.
    BeginAwayLedger(rm.curTimeSec);
    UpdatePlayDataSec();
    AdjustPlayDataAfterLoad();
  }
  __isSavingToFile = false;
  return true;
}

// ---- cloud copy and player card ----

bool UploadSaveFile(bool force) {
  const int32_t now = M_GetCurrentTimeSec();
  if (!force && now < __uploadSaveDataSec) return false;
  __uploadSaveDataSec = now + 15;
  std::string text;
  return WriteNewVersion(&text) && SendCloudCopy(text);
}

void SaveUserData(bool force) {
  const int32_t now = M_GetCurrentTimeSec();
  if (!force && now < __saveDataSaveSec) return;
  __saveDataSaveSec = now + 180;

  clEmployeeManager* staff = clEmployeeManager::share();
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
  return M_GetFileSize(kPlayRecordFile) > 0;
}

void DeleteJson() { M_DeleteFile(kSaveDocumentFile); }

void DelSaveFile() {
  // The player chose to delete, but a slip should not cost the company for good.
  if (!MakeSaveBackup()) ReportSaveFailure("no backup could be made before deleting the save");
  // The cloud copy is replaced by a mark of the deletion, one version on, and the next save
  // goes on from there: no start brings the deleted company back from the cloud.
  const int32_t version = std::max({__saveDataIndex, ReadLiveSaveSummary().version, ReadSaveVersionFloor()});
  const int32_t mark = AddClamped(version, 1);
  WriteSaveVersionFloor(AddClamped(mark, 1));
  // An empty set committed over the live one removes every save file at once: a crash part way
  // is finished by the next start instead of leaving half a company to load.
  if (BeginSaveSet()) EndSaveSet(true);
  clEmployeeManager::share()->deleteSaveFile();
  M_DeleteFile(kPlayRecordFile);
  ClearPlayRecord();
  InitSailingShipData();
  InitGoodsOrderList();
  DelMyGoodsLoad();
  InitDataRecord();
  RemoveMyPortRank();
  RemoveMyPortList();
  DeleteJson();
  __saveDataIndex = AddClamped(mark, 1);
  rapidjson::Document payload;
  const SaveServerLink& link = GetSaveServerLink();
  if (link.uploadSaveFile && BuildCloudPayload(DeletedSaveDocumentText(mark), &payload))
    link.uploadSaveFile("save", link.cloudID ? link.cloudID() : std::string(), mark, payload);
}

bool RestoreSaveBackupAndLoad(int n) {
  const std::vector<std::string> sets = ListSaveBackups();
  if (n < 1 || n > static_cast<int>(sets.size())) return false;
  if (!ReadSaveSetSummary(SaveBackupFolder(sets[static_cast<size_t>(n - 1)])).whole) return false;
  if (!RestoreSaveBackup(n)) return false;
  __liveSetProtected = false;
  Load();
  if (!sys.gameLoaded) return false;
  // The restored save carries the raised version from now on.
  return WriteSaveSet(nullptr);
}

bool TakeSaveDocument(const rapidjson::Document& document, int32_t version) {
  if (!document.IsObject() || IsDeletedSaveDocument(document)) return false;
  if (!MakeSaveBackup()) return false;
  Load();
  if (sys.saveDamaged) return false;
  __isSavingToFile = true;
  LoadJson(document);
  __isSavingToFile = false;
  sys.gameLoaded = true;
  __saveDataIndex = std::max({__saveDataIndex, version, ReadSaveVersionFloor()});
  if (WriteSaveSet(nullptr)) return true;
  Load();  // the save on disk is still the one it was
  return false;
}

void DownloadSaveFile() {
  const SaveServerLink& link = GetSaveServerLink();
  if (link.downloadSaveFile) link.downloadSaveFile("save", link.cloudID ? link.cloudID() : std::string(), 0);
}

int GetLoadJsonSaveTimeSec() { return __loadJsonSaveTime; }
