#pragma once
// Checked readers for members of save-document objects: a missing member or one of another
// type reads as the fallback instead of tripping the JSON library's assertions.
#include <cstdint>

#include <rapidjson/document.h>

int64_t JsonInt64(const rapidjson::Value& object, const char* key, int64_t fallback = 0);
int32_t JsonInt(const rapidjson::Value& object, const char* key, int32_t fallback = 0);
bool JsonBool(const rapidjson::Value& object, const char* key, bool fallback = false);
bool JsonHas(const rapidjson::Value& object, const char* key);
