/*
 * Reads JSON with limits on depth, type and size, and writes replies as compact text.
 * ParseJsonObject checks nesting before it parses; Fields then reads members of the result,
 * keeping only the first failure, so a caller can chain its reads and ask ok() once. Put builds
 * replies and JsonText renders them.
 */
#include "server/json_io.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace hvserver {

// Brackets inside strings do not count, which is why quotes and backslash escapes are tracked.
// With maxDepth 1, "[[1]]" fails at the second bracket. Unbalanced text can pass here; the parser
// rejects it.
bool JsonDepthWithin(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') inString = false;
      continue;
    }
    if (ch == '"') inString = true;
    else if (ch == '[' || ch == '{') {
      if (++depth > maxDepth) return false;
    } else if ((ch == ']' || ch == '}') && depth > 0) --depth;
  }
  return true;
}

bool ParseJsonObject(std::string_view text, rapidjson::Document& doc, size_t maxDepth) {
  if (!JsonDepthWithin(text, maxDepth)) return false;
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
  doc.Parse<kFlags>(text.data(), text.size());
  return !doc.HasParseError() && doc.IsObject();
}

void Fields::fail(const char* key) {
  if (bad_.empty()) bad_ = key;
}

bool Fields::has(const char* key) const { return object_.FindMember(key) != object_.MemberEnd(); }

Fields& Fields::str(const char* key, std::string& out, size_t maxBytes, bool required) {
  auto it = object_.FindMember(key);
  if (it == object_.MemberEnd()) {
    if (required) fail(key);
    return *this;
  }
  const rapidjson::Value& v = it->value;
  if (!v.IsString() || v.GetStringLength() > maxBytes) {
    fail(key);
    return *this;
  }
  out.assign(v.GetString(), v.GetStringLength());
  return *this;
}

Fields& Fields::integer(const char* key, int64_t& out, int64_t lo, int64_t hi, bool required) {
  auto it = object_.FindMember(key);
  if (it == object_.MemberEnd()) {
    if (required) fail(key);
    return *this;
  }
  const rapidjson::Value& v = it->value;
  // A number written as 3.0 does not count as an integer; lo and hi themselves are accepted.
  if (!v.IsInt64() || v.GetInt64() < lo || v.GetInt64() > hi) {
    fail(key);
    return *this;
  }
  out = v.GetInt64();
  return *this;
}

// Only a pointer to key is stored, so key must outlive the object, as a string literal does.
void Put(rapidjson::Value& object, const char* key, int64_t v, JsonAlloc& a) {
  object.AddMember(rapidjson::StringRef(key), rapidjson::Value(v), a);
}

void Put(rapidjson::Value& object, const char* key, const std::string& v, JsonAlloc& a) {
  object.AddMember(rapidjson::StringRef(key),
                   rapidjson::Value(v.data(), rapidjson::SizeType(v.size()), a), a);
}

std::string JsonText(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  std::string_view raw(buffer.GetString(), buffer.GetSize());
  std::string text;
  text.reserve(raw.size());
  for (char ch : raw) {
    if (ch == '@') text += "\\u0040";
    else text += ch;
  }
  return text;
}

}  // namespace hvserver
