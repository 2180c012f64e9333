#pragma once
// Shared by the save's own units: the document's member writers, the files' byte forms and
// the live folder. Not for callers outside the save.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "economy/play_record.h"

constexpr int32_t kPlayRecordFileSize = 4 + 4 + kPlayRecordSize + 4;

int32_t ClampToInt32(int64_t v);
void AddInt(rapidjson::Document& doc, const char* key, int64_t value);
void AddString(rapidjson::Document& doc, const char* key, const std::string& value);
std::string CompactText(const rapidjson::Document& doc);
void ReportSaveFailure(const char* what);

// The play record's 2432 bytes out of its file's bytes; false, with why, when they do not
// read whole.
bool ParsePlayRecordBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* record, std::string* why);
bool WritePlayRecordFile();
bool ReadSaveDocumentText(std::string* text);

// The live save folder (also while a set is being staged), ending in '/'.
std::string LiveSaveFolder();
// A save file's plain bytes (unscrambled) from a folder; false when it is not there.
bool ReadSaveFileBytes(const std::string& folder, const std::string& name, std::vector<uint8_t>* bytes);
