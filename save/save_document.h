#pragma once
// The player's save: the binary play record, the entity record files and the JSON save
// document, written together as one set; the cloud copy and the public player card.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

constexpr const char* kPlayRecordFile = "com.quorvix.harbovale.rdt";
constexpr const char* kSaveDocumentFile = "com.quorvix.harbovale.e00";
// The lowest save version the next save may carry, left by a deleted or restored save so that
// the version keeps growing across them. Outside the save set.
constexpr const char* kSaveVersionFloorFile = "com.quorvix.harbovale.ver";

extern bool __isSavingToFile;
extern int32_t __saveDataIndex;
extern int32_t __uploadSaveDataSec;
extern int32_t __saveDataSaveSec;
extern int32_t __loadJsonSaveTime;

// What the save asks of the server client, which is built above it. Unbound, nothing is
// sent and the account fields read empty.
struct SaveServerLink {
  std::function<std::string()> uniqueID;
  std::function<void(const std::string&)> setUniqueIDAndSave;  // then the account file is saved
  std::function<std::string()> cloudID;
  std::function<std::string()> pictureURL;
  std::function<void(int level, int stars, int gold, int ports, int ships)> saveUserAppInfo;
  // keyword, cloud id, version, payload document.
  std::function<void(const std::string&, const std::string&, int, const rapidjson::Document&)>
      uploadSaveFile;
  // keyword, unique id, player card.
  std::function<void(const std::string&, const std::string&, const rapidjson::Document&)>
      saveUserData;
  std::function<void(const std::string& keyword, const std::string& cloudID, int version)>
      downloadSaveFile;
};
SaveServerLink& GetSaveServerLink();

// How the player is told that a save did not reach the disk (the previous save is kept).
// Unbound, standard error alone says so.
std::function<void(const std::string& reason)>& SaveFailureNotice();
// Why the last save failed; empty after a save that worked.
const std::string& GetLastSaveFailure();

// What one save set holds, read without loading it: for the cloud decision at start, the
// damaged-save choice and the backup list.
struct SaveSetSummary {
  bool present = false;      // a play record or a save document is there
  bool whole = false;        // present, and every file that is there reads whole
  std::string damagedFile;   // the first file that does not, and why
  std::string damage;
  bool deleted = false;      // the document marks a save the player deleted
  int32_t version = 0;
  int32_t saveTime = 0;
  int32_t level = 0;
  int32_t gold = 0;
  int32_t stars = 0;
  int32_t ports = 0;
  int32_t ships = 0;
};
// folder: a save folder's path ending in '/' (the writable folder, a backup set).
SaveSetSummary ReadSaveSetSummary(const std::string& folder);
// The live save in the writable folder.
SaveSetSummary ReadLiveSaveSummary();
// The version floor left by a deleted or restored save; 0 when there is none.
int32_t ReadSaveVersionFloor();
bool WriteSaveVersionFloor(int32_t version);

// The live set that Load last found damaged, and the folder it was moved into.
struct DamagedSave {
  std::string file;
  std::string damage;
  std::string keptIn;
};
const DamagedSave& GetDamagedSave();

// Binds Save and SaveUserData into the economy model's hooks.
void BindSaveDocument();
// Clears the save state (tests).
void InitSaveDocument();

void Save(bool upload);
bool Load();
bool SaveJsonFile();
bool SaveJson(const rapidjson::Document& document);
bool LoadJsonFile();
void LoadJson(const rapidjson::Document& document);
// Builds the save document from memory.
void BuildSaveDocument(rapidjson::Document& document);

int getJsonInt(const rapidjson::Value& document, const char* key);
float getJsonFloat(const rapidjson::Value& document, const char* key);
double getJsonDouble(const rapidjson::Value& document, const char* key);
int64_t getJsonLong(const rapidjson::Value& document, const char* key);
std::string getJsonString(const rapidjson::Value& document, const char* key);

bool UploadSaveFile(bool force);
void SaveUserData(bool force);
void SetSaveDataVersion(int version);
int GetSaveDataVersion();
bool IsSaveFile();
void DelSaveFile();
void DeleteJson();
void DownloadSaveFile();
int GetLoadJsonSaveTimeSec();
// Brings back backup n (1 = newest) and plays it: the save it replaces is kept as a backup,
// the version goes on growing, and the game is loaded. False (nothing changed) when the set
// is unknown or does not load whole.
bool RestoreSaveBackupAndLoad(int n);

// Makes a downloaded save document the save: the live save is kept as a backup, the device's
// own fields of the play record stay, the document's sections replace the company, and the
// whole set is written with at least that version. False (the live save as it was) when the
// backup or the set could not be written.
bool TakeSaveDocument(const rapidjson::Document& document, int32_t version);

// A save document text that marks a deleted save, and whether a document is one.
std::string DeletedSaveDocumentText(int32_t version);
bool IsDeletedSaveDocument(const rapidjson::Value& document);

// Reads the binary play record file into `rm`. The byte sum is checked; false (and `rm`
// untouched) for a missing, short, wrongly sized or damaged file. *missing tells the cases
// apart.
bool ReadPlayRecordFile(bool* missing);
// The save document file's bytes for a document text: its length, the text and a checksum.
std::vector<uint8_t> SaveDocumentFileBytes(const std::string& text);
// The text of save document file bytes; false, with why, when they do not read whole: cut,
// garbled, or not a JSON object. A file without the checksum (older saves) reads by its length.
bool ParseSaveDocumentBytes(const std::vector<uint8_t>& bytes, std::string* text, std::string* why);
// The binary play record file's bytes for the current `rm`.
std::vector<uint8_t> PlayRecordFileBytes();
// Signed byte sum of a play record.
int32_t PlayRecordChecksum(const uint8_t* record, int32_t length);

// The cloud payload {"maxSize", "desSize", "data"} of a save document text: zlib, then
// standard Base64. False when the text is empty or cannot be compressed.
bool BuildCloudPayload(const std::string& text, rapidjson::Document* payload);
// The save document text of a cloud payload text. Refuses (false, *text untouched) payloads
// that do not parse, Base64 that does not decode, data that inflates to more than "maxSize"
// bytes or to more than kCloudSaveHardCap, and text that is not a JSON object.
bool DecodeCloudPayload(const std::string& payloadText, std::string* text);
constexpr int32_t kCloudSaveHardCap = 4 << 20;
