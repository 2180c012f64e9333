#include "engine/plist.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

const PlistValue* PlistValue::get(const std::string& name) const {
  if (type != Type::Dict) return nullptr;
  for (const PlistValue& member : dict)
    if (member.key == name) return &member;
  return nullptr;
}

std::string PlistValue::getString(const std::string& key, const std::string& fallback) const {
  const PlistValue* v = get(key);
  return v && v->type != Type::Dict && v->type != Type::Array ? v->text : fallback;
}

// Strings are accepted by their numeric start, so "12px" gives 12 and "px" gives the fallback.
double PlistValue::getNumber(const std::string& key, double fallback) const {
  const PlistValue* v = get(key);
  if (!v) return fallback;
  if (v->type == Type::Integer || v->type == Type::Real || v->type == Type::Bool) return v->number;
  if (v->type == Type::String) {
    char* end = nullptr;
    double d = std::strtod(v->text.c_str(), &end);
    return end && end != v->text.c_str() ? d : fallback;
  }
  return fallback;
}

bool PlistValue::getBool(const std::string& key, bool fallback) const {
  const PlistValue* v = get(key);
  if (!v) return fallback;
  if (v->type == Type::Bool || v->type == Type::Integer) return v->number != 0;
  return fallback;
}

namespace {

// Bounds the recursion of value, and so the stack a nested document can use; the root is depth 0.
constexpr int kMaxDepth = 64;

class Reader {
 public:
  Reader(const std::string& s, std::string* err) : s_(s), err_(err) {}

  bool document(PlistValue* out) {
    skipMisc();
    std::string tag;
    bool selfClose = false;
    size_t save = pos_;
    if (!openTag(&tag, &selfClose)) return false;
    if (tag == "plist") {
      if (selfClose) return fail("empty plist");
      skipMisc();
      if (!value(out, 0)) return false;
      skipMisc();
      if (!closeTag("plist")) return false;
    } else {
      pos_ = save;  // a bare value without the plist wrapper
      if (!value(out, 0)) return false;
    }
    skipMisc();
    return true;
  }

 private:
  // Returns false so that callers can fail in one statement. The line comes from the newlines
  // before pos_, so pos_ should still be at the trouble spot when this is called.
  bool fail(const std::string& what) {
    if (err_) {
      int line = 1;
      for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
        if (s_[i] == '\n') ++line;
      *err_ = "line " + std::to_string(line) + ": " + what;
    }
    return false;
  }

  // pos_ never passes s_.size(), beyond which compare would throw; at the very end of the text the
  // match simply fails.
  bool starts(const char* p) const { return s_.compare(pos_, std::strlen(p), p) == 0; }

  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  // Whitespace, comments, the XML declaration and the doctype.
  void skipMisc() {
    // Comments are tested before the doctype case, because that one stops at the first '>' and a
    // comment may contain one. Anything unterminated moves pos_ to the end of the text, where a
    // following openTag fails.
    for (;;) {
      skipSpace();
      if (starts("<?")) {
        size_t e = s_.find("?>", pos_);
        pos_ = e == std::string::npos ? s_.size() : e + 2;
      } else if (starts("<!--")) {
        size_t e = s_.find("-->", pos_);
        pos_ = e == std::string::npos ? s_.size() : e + 3;
      } else if (starts("<!")) {
        size_t e = s_.find('>', pos_);
        pos_ = e == std::string::npos ? s_.size() : e + 1;
      } else {
        return;
      }
    }
  }

  bool openTag(std::string* name, bool* selfClose) {
    if (pos_ >= s_.size() || s_[pos_] != '<') return fail("expected a tag");
    size_t e = s_.find('>', pos_);
    if (e == std::string::npos) return fail("unterminated tag");
    std::string inner = s_.substr(pos_ + 1, e - pos_ - 1);
    if (inner.empty() || inner[0] == '/') return fail("unexpected closing tag");
    *selfClose = inner.back() == '/';
    if (*selfClose) inner.pop_back();
    // Attributes are cut off: plist version="1.0" is read as plist. Without a blank, substr takes
    // the whole name.
    size_t sp = inner.find_first_of(" \t\r\n");
    *name = inner.substr(0, sp);
    pos_ = e + 1;
    return true;
  }

  bool closeTag(const std::string& name) {
    skipMisc();
    std::string want = "</" + name;
    // The name is matched only as a prefix; the check for '>' further down is what refuses a
    // longer name.
    if (!starts(want.c_str())) return fail("expected </" + name + ">");
    pos_ += want.size();
    skipSpace();
    if (pos_ >= s_.size() || s_[pos_] != '>') return fail("bad closing tag");
    ++pos_;
    return true;
  }

  bool text(const std::string& tag, std::string* out) {
    size_t e = s_.find('<', pos_);
    if (e == std::string::npos) return fail("unterminated <" + tag + ">");
    // pos_ moves only after decoding, so a bad reference is reported at the line where the text
    // starts. Blanks in the text are kept.
    if (!decode(s_.substr(pos_, e - pos_), out)) return fail("bad character reference");
    pos_ = e;
    return closeTag(tag);
  }

  // For example, U+20AC takes the three-byte branch and gives E2 82 AC.
  static void appendUtf8(std::string* out, unsigned long c) {
    if (c < 0x80) {
      out->push_back(char(c));
    } else if (c < 0x800) {
      out->push_back(char(0xC0 | (c >> 6)));
      out->push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(char(0xE0 | (c >> 12)));
      out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(char(0x80 | (c & 0x3F)));
    } else {
      out->push_back(char(0xF0 | (c >> 18)));
      out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(char(0x80 | (c & 0x3F)));
    }
  }

  static bool decode(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] != '&') {
        out->push_back(in[i]);
        continue;
      }
      size_t semi = in.find(';', i);
      // The highest code point, written &#x10FFFF; or &#1114111;, has its semicolon 9 places after
      // the ampersand, so it fits the limit, while a stray ampersand cannot pair with a semicolon
      // far away.
      if (semi == std::string::npos || semi - i > 10) return false;
      std::string ent = in.substr(i + 1, semi - i - 1);
      if (ent == "lt") out->push_back('<');
      else if (ent == "gt") out->push_back('>');
      else if (ent == "amp") out->push_back('&');
      else if (ent == "quot") out->push_back('"');
      else if (ent == "apos") out->push_back('\'');
      else if (ent.size() > 1 && ent[0] == '#') {
        bool hex = ent[1] == 'x' || ent[1] == 'X';
        const char* digits = ent.c_str() + (hex ? 2 : 1);
        char* end = nullptr;
        unsigned long c = std::strtoul(digits, &end, hex ? 16 : 10);
        if (!end || *end || end == digits || c == 0 || c > 0x10FFFF) return false;
        appendUtf8(out, c);
      } else {
        return false;
      }
      i = semi;
    }
    return true;
  }

  bool value(PlistValue* out, int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    skipMisc();
    std::string tag;
    bool selfClose = false;
    if (!openTag(&tag, &selfClose)) return false;
    using T = PlistValue::Type;
    if (tag == "true" || tag == "false") {
      out->type = T::Bool;
      out->number = tag == "true" ? 1 : 0;
      out->text = tag;
      return selfClose || closeTag(tag);
    }
    if (tag == "string" || tag == "date" || tag == "data") {
      out->type = T::String;
      return selfClose || text(tag, &out->text);
    }
    if (tag == "integer" || tag == "real") {
      out->type = tag == "integer" ? T::Integer : T::Real;
      if (selfClose) return fail("empty <" + tag + ">");
      if (!text(tag, &out->text)) return false;
      char* end = nullptr;
      out->number = std::strtod(out->text.c_str(), &end);
      while (end && (*end == ' ' || *end == '\n' || *end == '\r' || *end == '\t')) ++end;
      if (!end || end == out->text.c_str() || *end) return fail("bad number '" + out->text + "'");
      return true;
    }
    if (tag == "array") {
      out->type = T::Array;
      if (selfClose) return true;
      for (;;) {
        skipMisc();
        if (starts("</")) return closeTag("array");
        if (pos_ >= s_.size()) return fail("unterminated <array>");
        out->array.emplace_back();
        if (!value(&out->array.back(), depth + 1)) return false;
      }
    }
    if (tag == "dict") {
      out->type = T::Dict;
      if (selfClose) return true;
      for (;;) {
        skipMisc();
        if (starts("</")) return closeTag("dict");
        if (pos_ >= s_.size()) return fail("unterminated <dict>");
        std::string ktag;
        bool kself = false;
        if (!openTag(&ktag, &kself)) return false;
        if (ktag != "key") return fail("expected <key> in <dict>, found <" + ktag + ">");
        std::string key;
        if (!kself && !text("key", &key)) return false;
        PlistValue v;
        if (!value(&v, depth + 1)) return false;
        v.key = std::move(key);
        out->dict.push_back(std::move(v));
      }
    }
    return fail("unknown element <" + tag + ">");
  }

  const std::string& s_;
  std::string* err_;
  size_t pos_ = 0;
};

// Reads the numbers of "{{1,2},{3,4}}" / "{1,2}" in order; false when the count differs.
bool numbers(const std::string& s, float* out, int want) {
  int n = 0;
  const char* p = s.c_str();
  while (*p) {
    if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    char* end = nullptr;
    float v = std::strtof(p, &end);
    // The count is tested before the write, which keeps a longer list from running past out. On
    // false, out may already hold the first values.
    if (!end || end == p || n >= want || !std::isfinite(v)) return false;
    out[n++] = v;
    p = end;
  }
  return n == want;
}

}  // namespace

bool parsePlist(const std::string& text, PlistValue* out, std::string* error) {
  *out = PlistValue();
  Reader r(text, error);
  return r.document(out);
}

// Braces act only as separators, so nesting is not checked: 1,2,3,4 reads the same as
// {{1,2},{3,4}}.
bool parsePlistRect(const std::string& s, float out[4]) { return numbers(s, out, 4); }
bool parsePlistPoint(const std::string& s, float out[2]) { return numbers(s, out, 2); }

}  // namespace engine
