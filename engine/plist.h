#pragma once
// A reader for XML property lists (the format atlas packers write sprite sheets in). Only what
// sheets use: dict, array, key, string, integer, real, true, false, date/data as strings.
// Outside input: bounded nesting, every error reported with its line.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct PlistValue {
  enum class Type { String, Integer, Real, Bool, Array, Dict };
  Type type = Type::String;
  std::string text;   // strings; also the literal of numbers
  double number = 0;  // integer, real, bool (0/1)
  std::vector<PlistValue> array;
  // Members in file order, each with its key. (A vector of the type itself, as array is:
  // the standard allows that while the type is incomplete, but not a vector of pairs.)
  std::vector<PlistValue> dict;
  std::string key;  // of a dict member

  const PlistValue* get(const std::string& key) const;  // dict member or null
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  double getNumber(const std::string& key, double fallback = 0) const;
  bool getBool(const std::string& key, bool fallback = false) const;
};

// Parses the document's top value. False with "line N: what" in *error on bad input.
bool parsePlist(const std::string& text, PlistValue* out, std::string* error);

// "{{x,y},{w,h}}" and "{x,y}" as sheets write them. False when malformed.
bool parsePlistRect(const std::string& s, float out[4]);
bool parsePlistPoint(const std::string& s, float out[2]);

}  // namespace engine
