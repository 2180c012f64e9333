#pragma once
// JSON in and out of the command handlers: typed member reads that remember the first bad
// member, and replies written the way the game's client can read them.
#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace hvserver {

// True when no array or object in text nests deeper than maxDepth. Runs before any parse so
// that a hostile body cannot exhaust the stack of code that walks documents.
bool JsonDepthWithin(std::string_view text, size_t maxDepth);

// True for well-formed UTF-8 (shortest forms, no surrogate halves, nothing above U+10FFFF)
// without NUL characters: text every client can draw and store.
bool ValidText(std::string_view text);
// Characters (code points) of valid UTF-8 text.
size_t CharacterCount(std::string_view text);

// Parses text (nothing after the value) into doc; false when it is not a JSON object, nests too
// deep, does not parse, or any name or string in it is not ValidText (an escaped lone
// surrogate such as \udc00 included).
bool ParseJsonObject(std::string_view text, rapidjson::Document& doc, size_t maxDepth = 16);

// Typed reads of an object's members. A missing member leaves the output as it was and is
// fine unless required; a member of another type, out of range or too long is not.
class Fields {
 public:
  explicit Fields(const rapidjson::Value& object) : object_(object) {}

  Fields& str(const char* key, std::string& out, size_t maxBytes, bool required = false);
  // Text the game shows in a box of maxChars characters.
  Fields& text(const char* key, std::string& out, size_t maxChars, bool required = false);
  Fields& integer(const char* key, int64_t& out, int64_t lo, int64_t hi, bool required = false);
  bool has(const char* key) const;

  bool ok() const { return bad_.empty(); }
  const std::string& bad() const { return bad_; }  // the first bad member's name

 private:
  void fail(const char* key);

  const rapidjson::Value& object_;
  std::string bad_;
};

using JsonAlloc = rapidjson::Document::AllocatorType;

void Put(rapidjson::Value& object, const char* key, int64_t v, JsonAlloc& a);
void Put(rapidjson::Value& object, const char* key, const std::string& v, JsonAlloc& a);

// Compact JSON text. The client turns every '@' of a reply into a quote before it parses,
// so '@' is always written as the escape \u0040, which means the same to any JSON reader.
std::string JsonText(const rapidjson::Value& value);

}  // namespace hvserver
