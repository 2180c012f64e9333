#pragma once
// Small readers and writers for the server's JSON documents. A missing member, or one of
// another type, reads as 0 or the empty text.
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

int GetJsonInt(const rapidjson::Value& doc, const char* key);
int GetJsonValueInt(const rapidjson::Value& value, const char* key);
float GetJsonFloat(const rapidjson::Value& doc, const char* key);
int64_t GetJsonLong(const rapidjson::Value& doc, const char* key);
std::string GetJsonString(const rapidjson::Value& doc, const char* key);
rapidjson::Value ConvertToJsonString(const std::string& text, rapidjson::Document::AllocatorType& allocator);
std::string GetRapidJsonToString(const rapidjson::Value& doc);
size_t GetRapidJsonSize(const rapidjson::Value& doc);
