/*
 * Turns script text into a list of ScriptCommand values and plays them against the Director
 * singleton. parse() cuts each line into a name and arguments, checks them on the spot and stores
 * them in the fields that runOne() later reads for that kind. Tag paths are checked only for their
 * form while parsing and are looked up when the command runs, since the node may not exist until
 * earlier commands have brought it up. load() feeds a file through parse(), and run() then walks
 * the stored list. Bad lines and failing commands both go through fail(), which leaves the message
 * in error_.
 */
#include "engine/script.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/clock.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/edit_box.h"
#include "engine/testing.h"

namespace engine::testing {

namespace {

// The key names of the key command; -1 for an unknown one.
int scriptKeyCode(const std::string& name) {
  static const struct {
    const char* name;
    KeyCode key;
  } kNames[] = {{"enter", KeyCode::Enter}, {"esc", KeyCode::Back},   {"tab", KeyCode::Tab},
                {"space", KeyCode::Space}, {"up", KeyCode::Up},      {"down", KeyCode::Down},
                {"left", KeyCode::Left},   {"right", KeyCode::Right}, {"pageup", KeyCode::PageUp},
                {"pagedown", KeyCode::PageDown}, {"?", KeyCode::Question}};
  for (const auto& k : kNames)
    if (name == k.name) return int(k.key);
  // Letters and digits are reached by offset, so this relies on KeyCode keeping A to Z and Num0 to
  // Num9 consecutive: "c" gives KeyCode::A + 2.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return int(KeyCode::A) + (name[0] - 'a');
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return int(KeyCode::Num0) + (name[0] - '0');
  // A lone "f" has already been returned as a letter. atoi stops at the first non-digit and
  // ignores leading zeros, so the number is written back and compared: "f12" passes, while "f01"
  // and "f1x" are refused.
  if (name.size() >= 2 && name[0] == 'f') {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12 && name.compare(1, std::string::npos, std::to_string(n)) == 0) return int(KeyCode::F1) + n - 1;
  }
  return -1;
}

}  // namespace

namespace {

// Coordinates and amounts beyond this are typing mistakes, not positions.
constexpr float kMaxCoordinate = 1e6f;
// Keeps the conversion to milliseconds far inside int64_t: 1e10 seconds become 1e13 ms.
constexpr double kMaxClockSeconds = 1e10;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Strips '\r' as well as blanks, so scripts with CRLF line ends parse like the others. It runs
// before unescape(), so a tab written as "\t" at the end of a text survives while a real one is
// dropped.
std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (isSpace(s[b]) || s[b] == '\r')) ++b;
  while (e > b && (isSpace(s[e - 1]) || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Splits off the first word; `rest` is what follows it, leading blanks removed.
std::string firstWord(const std::string& s, std::string* rest) {
  // Expects text without leading blanks; with one, the word comes back empty. When `s` is a single
  // word, `rest` becomes empty, which is what ends the loop in words().
  size_t i = 0;
  while (i < s.size() && !isSpace(s[i])) ++i;
  std::string word = s.substr(0, i);
  while (i < s.size() && isSpace(s[i])) ++i;
  *rest = s.substr(i);
  return word;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string rest = s;
  while (!rest.empty()) {
    std::string r;
    out.push_back(firstWord(rest, &r));
    rest = r;
  }
  return out;
}

// Accepts the whole string or nothing, and leaves `out` alone on failure. from_chars takes no
// leading plus, so that is skipped first for input such as "+3600". The test p != e refuses
// "12px", and isfinite refuses "inf" and "nan", which from_chars would accept.
bool parseDouble(const std::string& s, double* out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (b == e || ec != std::errc() || p != e || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The range is tested on the double, before narrowing, so a huge value is refused and not turned
// into a float that cannot hold it.
bool parseFloat(const std::string& s, float* out) {
  double v = 0;
  if (!parseDouble(s, &v) || std::fabs(v) > kMaxCoordinate) return false;
  *out = float(v);
  return true;
}

// Whole numbers only: "2.5" stops at the dot and fails on p != e, and a value too big for int
// comes back as an error in ec. Unlike parseDouble(), it takes no leading plus.
bool parseInt(const std::string& s, int* out) {
  const char* b = s.data();
  const char* e = b + s.size();
  int v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (b == e || ec != std::errc() || p != e) return false;
  *out = v;
  return true;
}

// "\n" stands for a line break and "\\" for a backslash, so label texts with several lines
// fit on one script line.
// A whole number as labels show it: an optional minus, digits, thousands commas allowed.
bool parseWholeNumber(const std::string& s, int64_t* out) {
  // Commas are skipped wherever a digit came before them and their spacing is not checked.
  // "-1,250" starts at index 1, builds 1, 12, 125, 1250 and ends as -1250.
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  int64_t v = 0;
  bool digits = false;
  for (; i < s.size(); ++i) {
    if (s[i] == ',' && digits) continue;
    // Tests v before it is multiplied: at or below this limit, v * 10 + 9 still fits in int64_t,
    // so longer numbers are refused instead of overflowing.
    if (s[i] < '0' || s[i] > '9' || v > (INT64_MAX - 9) / 10) return false;
    v = v * 10 + (s[i] - '0');
    digits = true;
  }
  // Refuses "" and "-". It also guarantees that s[0] exists on the next line.
  if (!digits) return false;
  *out = s[0] == '-' ? -v : v;
  return true;
}

// Reads left to right and consumes both characters of a known escape, so two backslashes followed
// by n give one backslash and the letter n, not a line break. An unknown escape or a backslash at
// the very end is kept as written.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == 'n') { out.push_back('\n'); ++i; continue; }
      if (n == 't') { out.push_back('\t'); ++i; continue; }
      if (n == '\\') { out.push_back('\\'); ++i; continue; }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Quotes a text for an error message and writes line breaks as "\n", so the message stays on one
// line and blanks at the ends of the text can be seen.
std::string shown(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

// The result is false in every case, so callers can record the error and leave with one `return
// fail(...)`.
bool Script::fail(int line, const std::string& message) {
  std::ostringstream o;
  o << source_ << ":" << line << ": " << message;
  error_ = o.str();
  return false;
}

// The old commands are dropped before the file is opened, so a failed load leaves an empty script
// and not the previous one.
bool Script::load(const std::string& file) {
  source_ = file;
  commands_.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error_ = file + ": cannot read the script";
    return false;
  }
  std::string text;
  char buf[65536];
  // The last block is usually shorter than the buffer, which makes read() fail although bytes
  // arrived; gcount() lets that tail in. The next read then delivers nothing and ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, size_t(in.gcount()));
    // Checked after each block, so an oversized file is given up at most one buffer past the limit
    // and never read in full.
    if (text.size() > kMaxBytes) {
      error_ = file + ": script larger than 4 MB";
      return false;
    }
  }
  return parse(text, file);
}

bool Script::parse(const std::string& text, const std::string& sourceName) {
  source_ = sourceName;
  commands_.clear();
  error_.clear();
  // Commands collect here and reach commands_ only after the last line has passed. An early return
  // therefore leaves commands_ empty, as cleared above.
  std::vector<ScriptCommand> parsed;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = trim(raw);
    // Only a '#' at the start of a line makes a comment; further along it belongs to the
    // arguments, so typed or expected text may contain it. Skipped lines still count in lineNo.
    if (line.empty() || line[0] == '#') continue;
    std::string rest;
    std::string name = firstWord(line, &rest);
    // Numeric commands use `args`. Text commands use `rest`, which keeps the blanks between words
    // as they were written.
    std::vector<std::string> args = words(rest);
    ScriptCommand c;
    c.line = lineNo;

    // Checks the argument count and fills c.args in order. It has already reported the error when
    // it returns false, so the caller just returns false too.
    auto needNumbers = [&](size_t minCount, size_t maxCount, const char* usage) {
      if (args.size() < minCount || args.size() > maxCount)
        return fail(lineNo, std::string("usage: ") + usage);
      for (size_t i = 0; i < args.size() && i < 5; ++i) {
        if (!parseFloat(args[i], &c.args[i]))
          return fail(lineNo, "not a number: '" + args[i] + "' (usage: " + usage + ")");
      }
      return true;
    };

    if (name == "frames") {
      if (args.size() != 1 || !parseInt(args[0], &c.frames) || c.frames < 0 ||
          c.frames > kMaxFrames)
        return fail(lineNo, "usage: frames N (a whole number from 0 to 1000000)");
      c.kind = ScriptCommand::Kind::Frames;
    } else if (name == "tap") {
      if (!needNumbers(2, 2, "tap X Y")) return false;
      c.kind = ScriptCommand::Kind::Tap;
    } else if (name == "tap-node") {
      // `tags` is thrown away: parsing it here only proves the path is well formed, and runOne()
      // looks the node up from the text.
      std::vector<int> tags;
      if (args.size() != 1 || !parseTagPath(args[0], &tags) || tags.empty())
        return fail(lineNo, "usage: tap-node TAG/TAG/... (whole numbers separated by '/')");
      c.kind = ScriptCommand::Kind::TapNode;
      c.text = args[0];
    } else if (name == "tap-button") {
      if (args.size() != 1) return fail(lineNo, "usage: tap-button CALLBACK_NAME");
      c.kind = ScriptCommand::Kind::TapButton;
      c.text = args[0];
    } else if (name == "tap-button-if") {
      if (args.size() != 1) return fail(lineNo, "usage: tap-button-if CALLBACK_NAME");
      c.kind = ScriptCommand::Kind::TapButtonIf;
      c.text = args[0];
    } else if (name == "drag") {
      if (!needNumbers(4, 5, "drag X1 Y1 X2 Y2 [FRAMES]")) return false;
      c.frames = 10;
      // needNumbers() has already read this argument as a float, which would let "2.5" through.
      // Reading it again as an int enforces whole frames.
      if (args.size() == 5) {
        if (!parseInt(args[4], &c.frames) || c.frames < 1 || c.frames > 10000)
          return fail(lineNo, "drag frames must be a whole number from 1 to 10000");
      }
      c.kind = ScriptCommand::Kind::Drag;
    } else if (name == "pinch") {
      if (!needNumbers(3, 3, "pinch CX CY SCALE")) return false;
      // The lower bound is exclusive and the upper one inclusive: 0.01 is refused and 100 is
      // accepted.
      if (!(c.args[2] > 0.01f && c.args[2] <= 100))
        return fail(lineNo, "pinch scale must lie between 0.01 and 100");
      c.kind = ScriptCommand::Kind::Pinch;
    } else if (name == "type") {
      if (rest.empty()) return fail(lineNo, "usage: type TEXT");
      c.kind = ScriptCommand::Kind::Type;
      c.text = unescape(rest);
    } else if (name == "back") {
      if (!args.empty()) return fail(lineNo, "usage: back");
      c.kind = ScriptCommand::Kind::Back;
    } else if (name == "key") {
      int code = args.size() == 1 ? scriptKeyCode(args[0]) : -1;
      if (code < 0)
        return fail(lineNo, "usage: key NAME (enter, esc, tab, up, down, left, right, pageup, "
                            "pagedown, f1..f12, a..z, 0..9, ?)");
      c.kind = ScriptCommand::Kind::Key;
      // The key code travels in `frames`; runOne() casts it back to KeyCode.
      c.frames = code;
    } else if (name == "wheel") {
      if (!needNumbers(3, 3, "wheel X Y STEPS")) return false;
      if (std::fabs(c.args[2]) > 1000) return fail(lineNo, "wheel steps must lie within +-1000");
      c.kind = ScriptCommand::Kind::Wheel;
    } else if (name == "clock") {
      // Parsed as a double, not with parseFloat(), because clock jumps may exceed the coordinate
      // limit and a float would lose milliseconds.
      double seconds = 0;
      if (args.size() != 1 || !parseDouble(args[0], &seconds))
        return fail(lineNo, "usage: clock +SECONDS (or -SECONDS)");
      if (std::fabs(seconds) > kMaxClockSeconds)
        return fail(lineNo, "clock moves by at most 1e10 seconds");
      c.kind = ScriptCommand::Kind::Clock;
      // Rounds to the nearest millisecond: "+1.5" gives 1500 and "-0.0004" gives 0.
      c.clockMs = int64_t(std::llround(seconds * 1000.0));
    } else if (name == "expect-label") {
      // The text may be left out, in which case the label is expected to be empty.
      std::string text;
      std::string path = firstWord(rest, &text);
      std::vector<int> tags;
      if (path.empty() || !parseTagPath(path, &tags))
        return fail(lineNo, "usage: expect-label TAG/TAG/... TEXT");
      c.kind = ScriptCommand::Kind::ExpectLabel;
      c.path = path;
      c.text = unescape(text);
    } else if (name == "expect-above") {
      std::vector<int> tags;
      if (args.size() != 2 || !parseTagPath(args[0], &tags) || !parseWholeNumber(args[1], &c.least))
        return fail(lineNo, "usage: expect-above TAG/TAG/... NUMBER");
      c.kind = ScriptCommand::Kind::ExpectAbove;
      c.path = args[0];
    } else if (name == "echo-label") {
      std::vector<int> tags;
      if (args.size() != 1 || !parseTagPath(args[0], &tags))
        return fail(lineNo, "usage: echo-label TAG/TAG/...");
      c.kind = ScriptCommand::Kind::EchoLabel;
      c.path = args[0];
    } else if (name == "screenshot") {
      if (rest.empty()) return fail(lineNo, "usage: screenshot FILE.png");
      c.kind = ScriptCommand::Kind::Screenshot;
      c.text = rest;
    } else {
      return fail(lineNo, "unknown command '" + name + "'");
    }
    parsed.push_back(std::move(c));
  }
  commands_ = std::move(parsed);
  return true;
}

bool Script::run() {
  error_.clear();
  Director& d = Director::instance();
  uint64_t startFrames = d.getTotalFrames();
  bool ok = true;
  for (const ScriptCommand& c : commands_) {
    // Asked before each command, because the one before may have ended the game. If the last
    // command ends it, the run still succeeds.
    if (!d.isInitialized()) {
      ok = fail(c.line, "the game has ended");
      break;
    }
    if (!runOne(c)) {
      ok = false;
      break;
    }
  }
  // Taken from the director's own counter, so frames stepped inside taps, drags and the like count
  // too. It is set after a failed run as well.
  framesStepped_ = int64_t(d.getTotalFrames() - startFrames);
  return ok;
}

bool Script::runOne(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  switch (c.kind) {
    case K::Frames:
      stepFrames(c.frames);
      return true;
    case K::Tap:
      tap(Vec2(c.args[0], c.args[1]));
      return true;
    case K::TapNode: {
      // Looked up afresh for each command, so the pointer is not kept across frames in which the
      // scene may change.
      Node* n = findByTagPath(c.text);
      if (!n) return fail(c.line, "no node at " + c.text);
      if (!n->isVisibleInTree()) return fail(c.line, "node " + c.text + " is hidden");
      tapNode(n);
      return true;
    }
    case K::TapButton: {
      ControlButton* b = findButton(c.text);
      if (!b) return fail(c.line, "no button with the callback " + c.text);
      if (!b->isVisibleInTree()) return fail(c.line, "button " + c.text + " is hidden");
      tapNode(b);
      return true;
    }
    case K::TapButtonIf: {
      // For what may or may not be up (a notice that comes at its own time): taps the button
      // when it shows, and takes the same two frames either way.
      ControlButton* b = findButton(c.text);
      if (b && b->isVisibleInTree()) tapNode(b);
      else stepFrames(2);
      return true;
    }
    case K::Drag:
      drag(Vec2(c.args[0], c.args[1]), Vec2(c.args[2], c.args[3]), c.frames);
      return true;
    case K::Pinch:
      pinch(Vec2(c.args[0], c.args[1]), c.args[2]);
      return true;
    case K::Type:
      if (!typeText(c.text)) return fail(c.line, "no edit box is being edited (tap one first)");
      return true;
    case K::Back:
      pressBack();
      return true;
    case K::Key:
      pressKey(KeyCode(c.frames));
      return true;
    case K::Wheel:
      wheel(Vec2(c.args[0], c.args[1]), c.args[2]);
      return true;
    case K::Clock:
      advanceClockMs(c.clockMs);
      return true;
    case K::ExpectLabel: {
      Node* n = findByTagPath(c.path);
      if (!n) return fail(c.line, "no node at " + c.path);
      std::string text;
      if (!readText(n, &text)) return fail(c.line, "node " + c.path + " shows no text");
      // An exact comparison of the whole text, including case, blanks and line breaks.
      if (text != c.text)
        return fail(c.line, "label " + c.path + " shows " + shown(text) + ", expected " +
                                shown(c.text));
      return true;
    }
    case K::ExpectAbove: {
      Node* n = findByTagPath(c.path);
      if (!n) return fail(c.line, "no node at " + c.path);
      std::string text;
      if (!readText(n, &text)) return fail(c.line, "node " + c.path + " shows no text");
      int64_t value = 0;
      // The entire label must be a number: "1,250" passes, "1,250 pts" does not.
      if (!parseWholeNumber(text, &value))
        return fail(c.line, "label " + c.path + " shows " + shown(text) + ", not a number");
      // Equal is not enough: with 1000 as the bound, "1,000" fails and "1,001" passes.
      if (value <= c.least)
        return fail(c.line, "label " + c.path + " shows " + shown(text) + ", expected more than " +
                                std::to_string(c.least));
      return true;
    }
    case K::EchoLabel: {
      Node* n = findByTagPath(c.path);
      if (!n) return fail(c.line, "no node at " + c.path);
      std::string text;
      if (!readText(n, &text)) return fail(c.line, "node " + c.path + " shows no text");
      std::printf("label %s: %s\n", c.path.c_str(), text.c_str());
      // Flushed at once, so the line gets out even when stdout is a pipe or the process dies later
      // in the script.
      std::fflush(stdout);
      return true;
    }
    case K::Screenshot:
      if (!saveScreenshot(c.text)) return fail(c.line, "cannot save the screenshot " + c.text);
      return true;
  }
  // Reached only by a kind that the switch does not list, so a newly added kind fails loudly until
  // it has a case here.
  return fail(c.line, "unknown command");
}

}  // namespace engine::testing
