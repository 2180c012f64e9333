/*
 * Keeps settings as strings in a sorted map and converts them to and from typed values at the
 * edges. Setters go through store, which marks the map dirty only on a real change, and flush
 * writes the whole map out as escaped lines. Loading reverses this and sets aside files with lines
 * it cannot parse. One mutex guards path, map and dirty flag; it is not recursive, so load and
 * flushLocked take no lock themselves and rely on the caller.
 */
#include "engine/user_default.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/file_utils.h"

namespace engine {
namespace {

// Raw tabs and newlines separate fields and lines in the file, so they may not appear inside a key
// or value. The backslash is doubled so that a literal backslash followed by t does not come back
// as a tab.
std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so the text is rejected.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// Parses one line; false for anything this writer never produces.
bool parseLine(std::string_view line, std::string& key, std::string& value) {
  size_t tab = line.find('\t');
  // Exactly one raw tab is allowed, since escape never leaves one inside a field.
  if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos) return false;
  return unescape(line.substr(0, tab), key) && !key.empty() && unescape(line.substr(tab + 1), value);
}

template <typename T>
bool parseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up: "12" is an int, but "12.5" stops at the dot and fails, so
  // getInt falls back to its default.
  return ec == std::errc() && ptr == end && !text.empty();
}

template <typename T>
std::string formatNumber(T value) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same value, and
  // it ignores the locale, so the decimal sign stays a dot.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, ptr) : "0";
}

}  // namespace

UserDefault& UserDefault::instance() {
  static UserDefault settings("");
  // Checked on each call, which is how a changed writable folder takes effect; an unchanged path
  // returns early.
  settings.rebind(FileUtils::instance().writableFullPath(kFileName));
  return settings;
}

UserDefault::UserDefault(std::string path) : path_(std::move(path)) { load(); }

void UserDefault::rebind(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (path == path_) return;
  // This has to happen before path_ changes, because flushLocked writes to path_ and load clears
  // the map.
  if (dirty_) flushLocked();
  path_ = path;
  load();
}

// Runs without locking: the constructor has no other users yet, and rebind already holds the
// mutex.
void UserDefault::load() {
  values_.clear();
  dirty_ = false;
  std::vector<uint8_t> data;
  if (path_.empty() || !FileUtils::readFile(path_, data)) return;

  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  size_t damaged = 0;
  std::string key, value;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without a newline is still parsed, and the empty view then ends the loop.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (line.empty()) continue;
    // If a key occurs twice, the later line wins.
    if (parseLine(line, key, value)) values_[key] = value;
    else ++damaged;
  }
  if (damaged > 0) {
    // The next flush rewrites the file without these lines; keep the original beside it.
    std::fprintf(stderr, "settings: %zu damaged line(s) ignored in %s\n", damaged, path_.c_str());
    FileUtils::writeFileAtomic(path_ + ".damaged", data.data(), data.size());
    // Without this mark a flush with no other change would return early and leave the damaged
    // lines in place.
    dirty_ = true;
  }
}

bool UserDefault::lookup(const std::string& key, std::string& value) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  // The value is copied out under the lock, so the getters can parse it after the lock is
  // released.
  value = it->second;
  return true;
}

void UserDefault::store(const std::string& key, std::string value) {
  if (key.empty()) return;
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // Storing an equal value keeps dirty_ as it is, which spares the next flush a file write.
  if (it != values_.end() && it->second == value) return;
  values_[key] = std::move(value);
  dirty_ = true;
}

bool UserDefault::getBool(const std::string& key, bool def) const {
  std::string v;
  if (!lookup(key, v)) return def;
  // The digits are accepted too, so a value stored by setInt(key, 1) reads as true.
  if (v == "true" || v == "1") return true;
  if (v == "false" || v == "0") return false;
  return def;
}

int UserDefault::getInt(const std::string& key, int def) const {
  std::string v;
  int n = 0;
  return lookup(key, v) && parseNumber(v, n) ? n : def;
}

float UserDefault::getFloat(const std::string& key, float def) const {
  std::string v;
  float f = 0;
  return lookup(key, v) && parseNumber(v, f) ? f : def;
}

double UserDefault::getDouble(const std::string& key, double def) const {
  std::string v;
  double d = 0;
  return lookup(key, v) && parseNumber(v, d) ? d : def;
}

std::string UserDefault::getString(const std::string& key, const std::string& def) const {
  std::string v;
  return lookup(key, v) ? v : def;
}

void UserDefault::setBool(const std::string& key, bool value) { store(key, value ? "true" : "false"); }
void UserDefault::setInt(const std::string& key, int value) { store(key, formatNumber(value)); }
void UserDefault::setFloat(const std::string& key, float value) { store(key, formatNumber(value)); }
void UserDefault::setDouble(const std::string& key, double value) { store(key, formatNumber(value)); }
void UserDefault::setString(const std::string& key, const std::string& value) { store(key, value); }

bool UserDefault::hasKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.count(key) > 0;
}

void UserDefault::removeKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) > 0) dirty_ = true;
}

bool UserDefault::flush() {
  std::lock_guard lock(mutex_);
  return flushLocked();
}

bool UserDefault::flushLocked() {
  if (!dirty_) return true;
  if (path_.empty()) return false;
  std::string text;
  // The map iterates in key order, so equal settings give identical files whatever order they were
  // set in.
  for (const auto& [key, value] : values_) text += escape(key) + '\t' + escape(value) + '\n';
  if (!FileUtils::writeFileAtomic(path_, text.data(), text.size())) return false;
  // Cleared only after a successful write, so a failed flush is tried again by the next one.
  dirty_ = false;
  return true;
}

std::string UserDefault::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

}  // namespace engine
