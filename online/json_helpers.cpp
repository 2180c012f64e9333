/*
 * Reads single members out of RapidJSON values and turns values back into text. The readers share
 * one lookup that gives null for a missing member, and the int reader narrows the 64-bit one, so a
 * wrong type or an oversized number ends as a default or a limit.
 */
#include "online/json_helpers.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

const rapidjson::Value* Member(const rapidjson::Value& doc, const char* key) {
  // FindMember requires an object, so the type is tested first.
  if (!doc.IsObject() || !key) return nullptr;
  auto it = doc.FindMember(key);
  return it == doc.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

int64_t GetJsonLong(const rapidjson::Value& doc, const char* key) {
  const rapidjson::Value* v = Member(doc, key);
  if (!v) return 0;
  if (v->IsInt64()) return v->GetInt64();
  // IsInt64 has already failed, so this value is above INT64_MAX and is held at that limit.
  if (v->IsUint64()) return INT64_MAX;
  if (v->IsDouble() && std::isfinite(v->GetDouble())) {
    // 9.2e18 lies just under 2^63, which keeps the cast defined. Fractions are dropped: 2.9 gives
    // 2.
    return static_cast<int64_t>(std::clamp(v->GetDouble(), -9.2e18, 9.2e18));
  }
  return 0;
}

int GetJsonInt(const rapidjson::Value& doc, const char* key) {
  // Clamped, not wrapped: 3000000000 reads as 2147483647.
  return static_cast<int>(std::clamp<int64_t>(GetJsonLong(doc, key), INT32_MIN, INT32_MAX));
}

int GetJsonValueInt(const rapidjson::Value& value, const char* key) { return GetJsonInt(value, key); }

float GetJsonFloat(const rapidjson::Value& doc, const char* key) {
  const rapidjson::Value* v = Member(doc, key);
  if (!v || !v->IsNumber() || !std::isfinite(v->GetDouble())) return 0.0f;
  return static_cast<float>(std::clamp(v->GetDouble(), -3.4e38, 3.4e38));
}

std::string GetJsonString(const rapidjson::Value& doc, const char* key) {
  const rapidjson::Value* v = Member(doc, key);
  if (!v || !v->IsString()) return std::string();
  return std::string(v->GetString(), v->GetStringLength());
}

rapidjson::Value ConvertToJsonString(const std::string& text, rapidjson::Document::AllocatorType& allocator) {
  // Passing the allocator copies the text, so the value does not depend on the string afterwards.
  return rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

std::string GetRapidJsonToString(const rapidjson::Value& doc) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

size_t GetRapidJsonSize(const rapidjson::Value& doc) { return GetRapidJsonToString(doc).size(); }
