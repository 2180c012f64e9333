/*
 * Guards both directions of the server's JSON. Incoming text passes a depth scan, a parse that
 * does not recurse and a check of the decoded strings before ParseJsonObject accepts it. Fields
 * then copies members out, and its chained calls share one failure mark, so a caller can test ok()
 * once at the end. Outgoing values are filled in with Put and written by JsonText.
 */
#include "server/json_io.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <vector>

namespace hvserver {

bool JsonDepthWithin(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    // Brackets inside a string don't count, and a backslash hides the next character, so an
    // escaped quote doesn't end the string.
    if (inString) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') inString = false;
      continue;
    }
    if (ch == '"') inString = true;
    else if (ch == '[' || ch == '{') {
      // With maxDepth 1, {"a":[1]} fails at the '[' because depth becomes 2.
      if (++depth > maxDepth) return false;
    } else if ((ch == ']' || ch == '}') && depth > 0) --depth;
  }
  return true;
}

bool ValidText(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p++;
    if (c < 0x80) {
      if (c == 0) return false;
      continue;
    }
    int more;
    unsigned cp, least;
    if (c >= 0xC2 && c <= 0xDF) more = 1, cp = c & 0x1F, least = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) more = 2, cp = c & 0x0F, least = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) more = 3, cp = c & 0x07, least = 0x10000;
    else return false;
    // Checked before the loop reads p[i], so a sequence cut off at the end of the text fails
    // instead of reading past it.
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += more;
    // least catches overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to
    // 0xD800, a surrogate half.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  }
  return true;
}

size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  for (char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

namespace {

// Walks the document without recursion: a deep one must not exhaust the stack.
bool TextsValid(const rapidjson::Value& root) {
  std::vector<const rapidjson::Value*> todo{&root};
  while (!todo.empty()) {
    const rapidjson::Value* v = todo.back();
    todo.pop_back();
    if (v->IsString()) {
      if (!ValidText(std::string_view(v->GetString(), v->GetStringLength()))) return false;
    } else if (v->IsObject()) {
      for (const auto& m : v->GetObject()) {
        if (!ValidText(std::string_view(m.name.GetString(), m.name.GetStringLength()))) return false;
        todo.push_back(&m.value);
      }
    } else if (v->IsArray()) {
      for (const auto& e : v->GetArray()) todo.push_back(&e);
    }
  }
  return true;
}

}  // namespace

bool ParseJsonObject(std::string_view text, rapidjson::Document& doc, size_t maxDepth) {
  if (!JsonDepthWithin(text, maxDepth)) return false;
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
  doc.Parse<kFlags>(text.data(), text.size());
  return !doc.HasParseError() && doc.IsObject() && TextsValid(doc);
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
  if (!v.IsString() || v.GetStringLength() > maxBytes ||
      !ValidText(std::string_view(v.GetString(), v.GetStringLength()))) {
    fail(key);
    return *this;
  }
  out.assign(v.GetString(), v.GetStringLength());
  return *this;
}

Fields& Fields::text(const char* key, std::string& out, size_t maxChars, bool required) {
  std::string value = out;
  // UTF-8 needs at most 4 bytes a character, so this byte limit can't refuse a text that fits: for
  // maxChars 10 it allows 40 bytes, and 40 ASCII letters are then refused by the count below.
  str(key, value, maxChars * 4, required);
  if (ok() && CharacterCount(value) > maxChars) fail(key);
  else if (ok()) out = std::move(value);
  return *this;
}

Fields& Fields::integer(const char* key, int64_t& out, int64_t lo, int64_t hi, bool required) {
  auto it = object_.FindMember(key);
  if (it == object_.MemberEnd()) {
    if (required) fail(key);
    return *this;
  }
  const rapidjson::Value& v = it->value;
  if (!v.IsInt64() || v.GetInt64() < lo || v.GetInt64() > hi) {
    fail(key);
    return *this;
  }
  out = v.GetInt64();
  return *this;
}

// StringRef keeps only the pointer, so key must outlive object; a string literal does.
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
    // '@' can only occur inside a JSON string, never in the syntax around it, so the escape is
    // valid wherever it lands.
    if (ch == '@') text += "\\u0040";
    else text += ch;
  }
  return text;
}

}  // namespace hvserver
