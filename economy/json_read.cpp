/*
 * Looks up one member of a JSON object and turns it into an integer or a flag. The lookup returns
 * a null pointer both for a value that is no object and for an absent key, and the readers test
 * that pointer before they look at the type.
 */
#include "economy/json_read.h"

#include <algorithm>
#include <cmath>

namespace {

const rapidjson::Value* Member(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  auto it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

bool JsonHas(const rapidjson::Value& object, const char* key) { return Member(object, key) != nullptr; }

int64_t JsonInt64(const rapidjson::Value& object, const char* key, int64_t fallback) {
  const rapidjson::Value* v = Member(object, key);
  if (!v) return fallback;
  if (v->IsInt64()) return v->GetInt64();
  // Values up to INT64_MAX were taken by IsInt64 above, so what arrives here is larger and becomes
  // INT64_MAX.
  if (v->IsUint64()) return static_cast<int64_t>(std::min<uint64_t>(v->GetUint64(), INT64_MAX));
  if (v->IsDouble()) {
    const double d = v->GetDouble();
    if (!std::isfinite(d)) return fallback;
    // Casting a double outside the int64 range is undefined, so 1e30 is first pulled down to
    // 9.2e18.
    return static_cast<int64_t>(std::clamp(d, -9.2e18, 9.2e18));
  }
  if (v->IsBool()) return v->GetBool() ? 1 : 0;
  return fallback;
}

int32_t JsonInt(const rapidjson::Value& object, const char* key, int32_t fallback) {
  // 32-bit members hold 32-bit values; a wider number is a damaged document, clamp it.
  return static_cast<int32_t>(std::clamp<int64_t>(JsonInt64(object, key, fallback), INT32_MIN, INT32_MAX));
}

bool JsonBool(const rapidjson::Value& object, const char* key, bool fallback) {
  const rapidjson::Value* v = Member(object, key);
  if (!v) return fallback;
  if (v->IsBool()) return v->GetBool();
  if (v->IsNumber()) return v->GetDouble() != 0;
  return fallback;
}
