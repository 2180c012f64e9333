/*
 * Turns the JSON text of a layout into a LayoutDocument, or into one message that names the
 * source, the place and the fault. A table says which property names exist and which node types
 * take them. The parser then walks the tree from the root, reading each node's type before its
 * other properties and the root's sequences before any node, because later checks depend on both.
 * A reader that meets a fault records the first message and returns false, which unwinds the whole
 * parse. Loading by file name puts a mutex-guarded cache in front, keyed by resolved path, that
 * keeps failures as well as documents until it is purged.
 */
#include "engine/layout_document.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/file_utils.h"

namespace engine {

namespace {

using Json = rapidjson::Value;

// Any coordinate, size or speed beyond this is a damaged file, not a layout.
constexpr float kMaxMagnitude = 1e6f;
// In seconds. It bounds sequence durations, key times and the duration of a particle system.
constexpr float kMaxDuration = 3600;

// Indexed by the value of LayoutNodeType: node() casts the index of the matching name to the enum,
// and messages index the table with the enum. The order must therefore follow the enum, and a new
// type needs its name at the same position.
const char* const kTypeNames[] = {
    "node",  "layer",  "sprite", "scale9", "label",     "digits",   "color",
    "button", "scroll", "edit",  "clip",   "particles", "skeleton", "layout",
};

// Indexed by the value of LayoutProperty in the same way; animations() casts the index found here
// to the enum.
const char* const kPropertyNames[] = {"position", "scale", "rotation", "opacity",
                                      "visible",  "color", "frame"};

// One bit per node type, so that a set of types fits in an integer: the type with value 3 gives 8.
constexpr uint32_t bit(LayoutNodeType t) { return 1u << unsigned(t); }
// Fourteen low bits, one for each name in kTypeNames. A fifteenth type would need a wider mask, or
// node() would refuse even its "type" property.
constexpr uint32_t kAll = 0x3fff;
// Sprites, labels, digits and particles take no "size"; a label is given "dimensions" instead.
constexpr uint32_t kSized = kAll & ~(bit(LayoutNodeType::Sprite) | bit(LayoutNodeType::Label) |
                                     bit(LayoutNodeType::Digits) |
                                     bit(LayoutNodeType::Particles));
constexpr uint32_t kPictured = bit(LayoutNodeType::Sprite) | bit(LayoutNodeType::Scale9) |
                               bit(LayoutNodeType::Particles);
// Buttons are left out because their caption is "title", which can differ for each button state.
constexpr uint32_t kTexts = bit(LayoutNodeType::Label) | bit(LayoutNodeType::Digits) |
                            bit(LayoutNodeType::EditBox);
constexpr uint32_t kFonts = bit(LayoutNodeType::Label) | bit(LayoutNodeType::Button) |
                            bit(LayoutNodeType::EditBox);
constexpr uint32_t kP = bit(LayoutNodeType::Particles);

// One value per property name. It selects the case in Parser::property() and also indexes the
// array with which node() detects repeated properties, so Count must stay last: it is the size of
// that array, not a property.
enum class Key {
  Type, Class, Assign, Tag, Name, Position, Anchor, IgnoreAnchor, Size, Scale, Rotation, Z,
  Visible, Opacity, Color, CascadeOpacity, CascadeColor, Children, Animations, Version, Sequences,
  Frame, File, FlipX, FlipY, Alias, Blend, CapInsets, Insets,
  Text, Font, FontSize, Dimensions, HAlign, VAlign, TextColor, Shadow, Outline, Fit, MaxWidth, MaxHeight, Pattern, Spacing,
  Title, TitleColor, Background, BackgroundColor, States, Callback, Enabled, Selected, ZoomOnTouch, ZoomScale,
  DarkenOnTouch,
  Direction, ContainerSize, Bounce, Inertia, Clipping, TouchEnabled,
  Placeholder, FontColor, PlaceholderColor, MaxLength,
  Stencil, AlphaThreshold, Inverted,
  Total, Rate, Duration, Life, Speed, Angle, Gravity, PositionVariance, StartColor,
  StartColorVariance, EndColor, EndColorVariance, StartSize, EndSize, Spin, PositionType,
  AutoRemove, Seed,
  Skeleton, Animation, Loop, TimeScale,
  Count,
};

// What a property name stands for, with the mask of node types that accept it.
struct KeyRule {
  Key key;
  uint32_t types;
};

// Looks up a property name. A new property needs a value in Key, a row here and a case in
// Parser::property(); without the row the name is refused as unknown. The keys are views of string
// literals, which live as long as the program, so the map needs no copies of them.
const std::unordered_map<std::string_view, KeyRule>& keyRules() {
  using T = LayoutNodeType;
  static const std::unordered_map<std::string_view, KeyRule> rules = {
      {"type", {Key::Type, kAll}},
      {"class", {Key::Class, kAll & ~(bit(T::SubLayout) | bit(T::Skeleton))}},
      {"assign", {Key::Assign, kAll}},
      {"tag", {Key::Tag, kAll}},
      {"name", {Key::Name, kAll}},
      {"position", {Key::Position, kAll}},
      {"anchor", {Key::Anchor, kAll}},
      {"ignoreAnchor", {Key::IgnoreAnchor, kAll}},
      {"size", {Key::Size, kSized}},
      {"scale", {Key::Scale, kAll}},
      {"rotation", {Key::Rotation, kAll}},
      {"z", {Key::Z, kAll}},
      {"visible", {Key::Visible, kAll}},
      {"opacity", {Key::Opacity, kAll}},
      {"color", {Key::Color, kAll}},
      {"cascadeOpacity", {Key::CascadeOpacity, kAll}},
      {"cascadeColor", {Key::CascadeColor, kAll}},
      {"children", {Key::Children, kAll & ~bit(T::SubLayout)}},
      {"animations", {Key::Animations, kAll}},
      {"version", {Key::Version, kAll}},
      {"sequences", {Key::Sequences, kAll}},
      {"frame", {Key::Frame, kPictured}},
      {"file", {Key::File, kPictured | bit(T::SubLayout)}},
      {"flipX", {Key::FlipX, bit(T::Sprite)}},
      {"flipY", {Key::FlipY, bit(T::Sprite)}},
      {"alias", {Key::Alias, bit(T::Sprite) | bit(T::Digits)}},
      {"blend", {Key::Blend, kPictured | bit(T::ColorLayer)}},
      {"capInsets", {Key::CapInsets, bit(T::Scale9) | bit(T::Button) | bit(T::EditBox)}},
      {"insets", {Key::Insets, bit(T::Scale9) | bit(T::Button) | bit(T::EditBox)}},
      {"text", {Key::Text, kTexts}},
      {"font", {Key::Font, kFonts}},
      {"fontSize", {Key::FontSize, kFonts}},
      {"dimensions", {Key::Dimensions, bit(T::Label)}},
      {"hAlign", {Key::HAlign, bit(T::Label)}},
      {"vAlign", {Key::VAlign, bit(T::Label)}},
      {"textColor", {Key::TextColor, bit(T::Label)}},
      {"shadow", {Key::Shadow, bit(T::Label)}},
      {"outline", {Key::Outline, bit(T::Label)}},
      {"fit", {Key::Fit, bit(T::Label)}},
      {"maxWidth", {Key::MaxWidth, bit(T::Label)}},
      {"maxHeight", {Key::MaxHeight, bit(T::Label)}},
      {"pattern", {Key::Pattern, bit(T::Digits)}},
      {"spacing", {Key::Spacing, bit(T::Digits)}},
      {"title", {Key::Title, bit(T::Button)}},
      {"titleColor", {Key::TitleColor, bit(T::Button)}},
      {"background", {Key::Background, bit(T::Button) | bit(T::EditBox)}},
      {"backgroundColor", {Key::BackgroundColor, bit(T::Button)}},
      {"states", {Key::States, bit(T::Button)}},
      {"callback", {Key::Callback, bit(T::Button)}},
      {"enabled", {Key::Enabled, bit(T::Button) | bit(T::EditBox)}},
      {"selected", {Key::Selected, bit(T::Button)}},
      {"zoomOnTouch", {Key::ZoomOnTouch, bit(T::Button)}},
      {"zoomScale", {Key::ZoomScale, bit(T::Button)}},
      {"darkenOnTouch", {Key::DarkenOnTouch, bit(T::Button)}},
      {"direction", {Key::Direction, bit(T::ScrollView)}},
      {"containerSize", {Key::ContainerSize, bit(T::ScrollView)}},
      {"bounce", {Key::Bounce, bit(T::ScrollView)}},
      {"inertia", {Key::Inertia, bit(T::ScrollView)}},
      {"clipping", {Key::Clipping, bit(T::ScrollView)}},
      {"touchEnabled", {Key::TouchEnabled, bit(T::ScrollView)}},
      {"placeholder", {Key::Placeholder, bit(T::EditBox)}},
      {"fontColor", {Key::FontColor, bit(T::EditBox)}},
      {"placeholderColor", {Key::PlaceholderColor, bit(T::EditBox)}},
      {"maxLength", {Key::MaxLength, bit(T::EditBox)}},
      {"stencil", {Key::Stencil, bit(T::Clipping)}},
      {"alphaThreshold", {Key::AlphaThreshold, bit(T::Clipping)}},
      {"inverted", {Key::Inverted, bit(T::Clipping)}},
      {"total", {Key::Total, kP}},
      {"rate", {Key::Rate, kP}},
      {"duration", {Key::Duration, kP}},
      {"life", {Key::Life, kP}},
      {"speed", {Key::Speed, kP}},
      {"angle", {Key::Angle, kP}},
      {"gravity", {Key::Gravity, kP}},
      {"positionVariance", {Key::PositionVariance, kP}},
      {"startColor", {Key::StartColor, kP}},
      {"startColorVariance", {Key::StartColorVariance, kP}},
      {"endColor", {Key::EndColor, kP}},
      {"endColorVariance", {Key::EndColorVariance, kP}},
      {"startSize", {Key::StartSize, kP}},
      {"endSize", {Key::EndSize, kP}},
      {"spin", {Key::Spin, kP}},
      {"positionType", {Key::PositionType, kP}},
      {"autoRemove", {Key::AutoRemove, kP}},
      {"seed", {Key::Seed, kP}},
      {"skeleton", {Key::Skeleton, bit(T::Skeleton)}},
      {"animation", {Key::Animation, bit(T::Skeleton)}},
      {"loop", {Key::Loop, bit(T::Skeleton)}},
      {"timeScale", {Key::TimeScale, bit(T::Skeleton)}},
  };
  return rules;
}

struct EaseName {
  const char* name;
  EaseType type;
};
// "instant" is missing here on purpose of structure: it is a flag on the key and not an ease type,
// so ease() tests for it before it searches this table.
const EaseName kEases[] = {
    {"linear", EaseType::Linear},         {"in", EaseType::In},
    {"out", EaseType::Out},               {"inOut", EaseType::InOut},
    {"sineIn", EaseType::SineIn},         {"sineOut", EaseType::SineOut},
    {"sineInOut", EaseType::SineInOut},   {"quadIn", EaseType::QuadIn},
    {"quadOut", EaseType::QuadOut},       {"quadInOut", EaseType::QuadInOut},
    {"backIn", EaseType::BackIn},         {"backOut", EaseType::BackOut},
    {"backInOut", EaseType::BackInOut},   {"elasticIn", EaseType::ElasticIn},
    {"elasticOut", EaseType::ElasticOut}, {"elasticInOut", EaseType::ElasticInOut},
    {"bounceIn", EaseType::BounceIn},     {"bounceOut", EaseType::BounceOut},
    {"bounceInOut", EaseType::BounceInOut},
};

// A JSON path (with JSON pointer escapes), spelt out only when a message or a node needs it.
class Path {
 public:
  Path() = default;  // the top level
  // Keeps a pointer to the parent and a view of the key, copying neither, so both must outlive
  // this object. That holds because each Path lives on the stack of the function that hands it
  // down, and the keys view the JSON tree or a local string of the same function.
  Path(const Path& parent, std::string_view key) : parent_(&parent), key_(key) {}
  Path(const Path& parent, size_t index) : parent_(&parent), index_(index), isIndex_(true) {}
  // Walks up to the top level first and appends on the way back, so the parts come out in order:
  // the "scale" of the fourth child gives "/children/3/scale". The top level itself gives an empty
  // string.
  std::string str() const {
    std::string s;
    s.reserve(48);
    appendTo(s);
    return s;
  }

 private:
  void appendTo(std::string& out) const {
    if (!parent_) return;
    parent_->appendTo(out);
    out += '/';
    if (isIndex_) {
      out += std::to_string(index_);
      return;
    }
    // A slash inside a key would look like a separator, and a tilde like the start of an escape.
    // The key "a/b" is written "a~1b".
    for (char c : key_) {
      if (c == '~') out += "~0";
      else if (c == '/') out += "~1";
      else out += c;
    }
  }

  // Null only for the top level, which ends the recursion in appendTo().
  const Path* parent_ = nullptr;
  std::string_view key_;
  size_t index_ = 0;
  bool isIndex_ = false;
};

std::string inQuotes(std::string_view s) {
  // Keep messages one short line even for a damaged file.
  std::string out = "'";
  // Control characters become '?', so a line break inside a name cannot split the message. Of a
  // name of 70 bytes the first 64 are shown, followed by "...".
  for (char c : s.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  if (s.size() > 64) out += "...";
  return out + "'";
}

// Reads one text. Each reader returns true on success, or records a fault and returns false, and
// its caller must then return false at once. Outputs may be half filled after a failure, which
// does no harm because parse() gives the document out only when everything succeeded. Use a new
// Parser for each text: the error and the particle count are not reset.
class Parser {
 public:
  explicit Parser(const std::string& source) : source_(source) {}

  std::shared_ptr<LayoutDocument> parse(const std::string& text, std::string* error);

 private:
  // Keeps only the first message; the false it returns lets a reader write "return fail(...)". An
  // empty pointer means the top level and is shown as "/".
  bool fail(const std::string& pointer, const std::string& what) {
    if (error_.empty()) error_ = source_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + what;
    return false;
  }
  bool fail(const Path& p, const std::string& what) { return error_.empty() ? fail(p.str(), what) : false; }

  // --- values ------------------------------------------------------------------------------
  bool number(const Json& v, const Path& p, float lo, float hi, float* out) {
    if (!v.IsNumber()) return fail(p, "expected a number");
    double d = v.GetDouble();
    // The range is checked on the double, before narrowing, so 1e300 is refused instead of
    // becoming infinity in the float. Both bounds are themselves allowed.
    if (!std::isfinite(d) || d < lo || d > hi) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "expected a number from %g to %g", double(lo), double(hi));
      return fail(p, buf);
    }
    *out = float(d);
    return true;
  }
  bool integer(const Json& v, const Path& p, int64_t lo, int64_t hi, int64_t* out) {
    // The JSON library stores 3.0 as a floating-point value, so it is refused here although it is
    // whole; the file must say 3.
    if (!v.IsInt64()) return fail(p, "expected a whole number");
    int64_t i = v.GetInt64();
    if (i < lo || i > hi) {
      return fail(p, "expected a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    }
    *out = i;
    return true;
  }
  bool boolean(const Json& v, const Path& p, bool* out) {
    if (!v.IsBool()) return fail(p, "expected true or false");
    *out = v.GetBool();
    return true;
  }
  bool string(const Json& v, const Path& p, std::string* out) {
    if (!v.IsString()) return fail(p, "expected a string");
    // The length is passed along, so a string with an escaped zero character in it is not cut
    // short at that point.
    out->assign(v.GetString(), v.GetStringLength());
    return true;
  }
  // Writes up to maxCount values, so out must have room for that many. Elements the file leaves
  // out keep what the caller put there, which is how color4() supplies its default alpha. count
  // may be null.
  bool numbers(const Json& v, const Path& p, size_t minCount, size_t maxCount, float lo,
               float hi, float* out, size_t* count) {
    if (!v.IsArray() || v.Size() < minCount || v.Size() > maxCount) {
      return fail(p, minCount == maxCount
                         ? "expected an array of " + std::to_string(minCount) + " numbers"
                         : "expected an array of " + std::to_string(minCount) + " to " +
                               std::to_string(maxCount) + " numbers");
    }
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
      if (!number(v[i], Path(p, size_t(i)), lo, hi, &out[i])) return false;
    if (count) *count = v.Size();
    return true;
  }
  bool vec2(const Json& v, const Path& p, Vec2* out) {
    float f[2] = {0, 0};
    if (!numbers(v, p, 2, 2, -kMaxMagnitude, kMaxMagnitude, f, nullptr)) return false;
    *out = Vec2(f[0], f[1]);
    return true;
  }
  // Reads two numbers, or a bare number as the first with 0 for the second: 30 gives {30, 0}.
  bool pair(const Json& v, const Path& p, float lo, float hi, std::array<float, 2>* out) {
    if (v.IsNumber()) {
      float f = 0;
      if (!number(v, p, lo, hi, &f)) return false;
      *out = {f, 0};
      return true;
    }
    return numbers(v, p, 2, 2, lo, hi, out->data(), nullptr);
  }
  bool color3(const Json& v, const Path& p, Color3B* out) {
    float f[3] = {0, 0, 0};
    if (!numbers(v, p, 3, 3, 0, 255, f, nullptr)) return false;
    *out = Color3B(uint8_t(f[0]), uint8_t(f[1]), uint8_t(f[2]));
    return true;
  }
  bool color4(const Json& v, const Path& p, Color4B* out) {
    // The fourth element is the alpha used when the file gives only three channels: [10, 20, 30]
    // reads as opaque.
    float f[4] = {0, 0, 0, 255};
    if (!numbers(v, p, 3, 4, 0, 255, f, nullptr)) return false;
    *out = Color4B(uint8_t(f[0]), uint8_t(f[1]), uint8_t(f[2]), uint8_t(f[3]));
    return true;
  }
  // Unlike a colour channel, opacity must be a whole number, so 127.5 is refused and not cut to
  // 127.
  bool opacity(const Json& v, const Path& p, uint8_t* out) {
    int64_t i;
    if (!integer(v, p, 0, 255, &i)) return false;
    *out = uint8_t(i);
    return true;
  }
  bool scale(const Json& v, const Path& p, Vec2* out) {
    // A single number scales both axes alike: 2 is the same as [2, 2].
    if (v.IsNumber()) {
      float s;
      if (!number(v, p, -kMaxMagnitude, kMaxMagnitude, &s)) return false;
      *out = Vec2(s, s);
      return true;
    }
    return vec2(v, p, out);
  }
  bool length(const Json& v, const Path& p, LayoutLength* out);
  bool point(const Json& v, const Path& p, LayoutPoint* out) {
    if (!v.IsArray() || v.Size() != 2) return fail(p, "expected [x, y]");
    return length(v[0], Path(p, size_t(0)), &out->x) && length(v[1], Path(p, size_t(1)), &out->y);
  }
  bool size(const Json& v, const Path& p, LayoutSize* out) {
    // "screen" only sets a flag and leaves width and height as they were. Whether a node may have
    // that for its own size is decided in node(), which knows if it is the root.
    if (v.IsString() && std::string_view(v.GetString(), v.GetStringLength()) == "screen") {
      out->screen = true;
      return true;
    }
    if (!v.IsArray() || v.Size() != 2) return fail(p, "expected [width, height] or \"screen\"");
    return length(v[0], Path(p, size_t(0)), &out->width) && length(v[1], Path(p, size_t(1)), &out->height);
  }
  bool blend(const Json& v, const Path& p, BlendMode* out) {
    static const std::pair<const char*, BlendMode> names[] = {
        {"normal", BlendMode::Normal},     {"premultiplied", BlendMode::Premultiplied},
        {"additive", BlendMode::Additive}, {"multiply", BlendMode::Multiply},
        {"opaque", BlendMode::Opaque}};
    std::string s;
    if (!string(v, p, &s)) return false;
    for (auto& [n, b] : names)
      if (s == n) { *out = b; return true; }
    return fail(p, "unknown blend mode " + inQuotes(s));
  }
  // Stores the position of the matching name as a byte: with the names left, center and right,
  // "center" gives 1. Callers that store the result in a document field rely on their list being
  // in the order in which that field is numbered.
  template <size_t N>
  bool choice(const Json& v, const Path& p, const char* const (&names)[N], uint8_t* out,
              const char* what) {
    std::string s;
    if (!string(v, p, &s)) return false;
    for (size_t i = 0; i < N; ++i)
      if (s == names[i]) { *out = uint8_t(i); return true; }
    return fail(p, std::string("unknown ") + what + " " + inQuotes(s));
  }
  // Either sets the instant flag and leaves the ease type at its default, or sets the ease type
  // and leaves the flag alone.
  bool ease(const std::string& s, const Path& p, LayoutKeyframe* key) {
    if (s == "instant") { key->instant = true; return true; }
    for (auto& e : kEases)
      if (s == e.name) { key->ease = e.type; return true; }
    return fail(p, "unknown ease " + inQuotes(s));
  }

  // --- structure ---------------------------------------------------------------------------
  bool sequences(const Json& v, const Path& p);
  bool node(const Json& v, const Path& p, int depth, bool isRoot, LayoutNodeSpec* out);
  bool property(Key key, const Json& v, const Path& p, LayoutNodeSpec* n, int depth);
  bool buttonState(const Json& v, const Path& p, LayoutButtonState* out);
  bool animations(const Json& v, const Path& p, LayoutNodeSpec* n);
  bool track(const Json& v, const Path& p, const LayoutSequence& seq, LayoutTrack* t,
             LayoutNodeType type);

  // A reference, so the caller's string must outlive the parser.
  const std::string& source_;
  // Empty until the first fault; fail() will not overwrite it.
  std::string error_;
  std::shared_ptr<LayoutDocument> doc_;
  // Particle capacity of the nodes read so far, summed over the whole document. A layout that this
  // one includes is only named here, not parsed, so its particles do not count.
  int particles_ = 0;
};

// 120 | "50%" | "100%-40" | "50%+12.5" | {"fraction": 0.5, "offset": -40}
bool Parser::length(const Json& v, const Path& p, LayoutLength* out) {
  // A bare number sets only the units; the fraction keeps its default.
  if (v.IsNumber()) return number(v, p, -kMaxMagnitude, kMaxMagnitude, &out->units);
  // Both members are optional, and {} leaves the length at its defaults. The fraction is a plain
  // factor, so 0.5 here means the same as "50%" in the string form.
  if (v.IsObject()) {
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
      std::string_view k(m->name.GetString(), m->name.GetStringLength());
      Path mp(p, k);
      if (k == "fraction") {
        // The same limit as in the string form, where 100000 percent is a fraction of 1000.
        if (!number(m->value, mp, -1000, 1000, &out->fraction)) return false;
      } else if (k == "offset") {
        if (!number(m->value, mp, -kMaxMagnitude, kMaxMagnitude, &out->units)) return false;
      } else {
        return fail(mp, "unknown property " + inQuotes(k) + " (a length takes fraction and offset)");
      }
    }
    return true;
  }
  if (!v.IsString()) return fail(p, "expected a number, a percentage such as \"50%\" or {\"fraction\": f}");
  std::string_view s(v.GetString(), v.GetStringLength());
  auto bad = [&] {
    return fail(p, "expected a percentage such as \"50%\" or \"100%-40\", not " + inQuotes(s));
  };
  // Returns the index of the next character that is not a space, or the length of the string. Tabs
  // are not skipped and so make the text invalid.
  auto skipSpaces = [&](size_t i) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i;
  };
  size_t i = skipSpaces(0);
  float percent = 0;
  // from_chars ignores the locale, so the decimal separator is a point on every system. It skips
  // no spaces itself, which is why skipSpaces() runs first, and it takes no leading plus, so
  // "+50%" is refused. It does accept words such as "inf", hence the test for a finite value.
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), percent);
  if (r.ec != std::errc() || !std::isfinite(percent)) return bad();
  i = skipSpaces(size_t(r.ptr - s.data()));
  if (i >= s.size() || s[i] != '%') return bad();
  i = skipSpaces(i + 1);
  float offset = 0;
  // The offset is optional. For "100%-40" the percentage is 100, the sign is '-' and the number
  // read after it is 40, which gives a fraction of 1 and -40 units.
  if (i < s.size()) {
    char sign = s[i];
    if (sign != '+' && sign != '-') return bad();
    i = skipSpaces(i + 1);
    auto r2 = std::from_chars(s.data() + i, s.data() + s.size(), offset);
    if (r2.ec != std::errc() || !std::isfinite(offset)) return bad();
    // Only spaces may follow the offset, so "50%+12px" is refused instead of being read as 12.
    if (skipSpaces(size_t(r2.ptr - s.data())) != s.size()) return bad();
    if (sign == '-') offset = -offset;
  }
  if (std::fabs(percent) > 100000 || std::fabs(offset) > kMaxMagnitude) return bad();
  // Nothing is written to the output until the whole string has been accepted.
  out->fraction = percent / 100;
  out->units = offset;
  return true;
}

// Reads the root's sequences in two passes: the first checks and stores them, the second turns
// each "next" name into an index, so a sequence may name one that stands later in the file. Tracks
// refer to sequences by their position in this list, so it must be complete before any node's
// animations are read.
bool Parser::sequences(const Json& v, const Path& p) {
  if (!v.IsArray()) return fail(p, "expected an array of sequences");
  std::vector<std::string> nextNames;
  for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
    const Json& s = v[i];
    Path sp(p, size_t(i));
    if (!s.IsObject()) return fail(sp, "expected a sequence object");
    LayoutSequence seq;
    // Stored as a string because a Path refers to objects on the stack and cannot be kept in the
    // document.
    seq.pointer = sp.str();
    std::string next;
    // Zero is a valid duration, so whether it was given has to be remembered apart from its value.
    bool hasDuration = false;
    for (auto m = s.MemberBegin(); m != s.MemberEnd(); ++m) {
      std::string_view k(m->name.GetString(), m->name.GetStringLength());
      Path mp(sp, k);
      if (k == "name") {
        if (!string(m->value, mp, &seq.name)) return false;
      } else if (k == "duration") {
        if (!number(m->value, mp, 0, kMaxDuration, &seq.duration)) return false;
        hasDuration = true;
      } else if (k == "next") {
        if (!string(m->value, mp, &next)) return false;
      } else if (k == "autoplay") {
        if (!boolean(m->value, mp, &seq.autoplay)) return false;
      } else if (k == "callbacks") {
        if (!m->value.IsArray()) return fail(mp, "expected an array of callback keys");
        for (rapidjson::SizeType c = 0; c < m->value.Size(); ++c) {
          const Json& cv = m->value[c];
          Path cp(mp, size_t(c));
          if (!cv.IsObject()) return fail(cp, "expected {\"time\": t, \"name\": callback}");
          LayoutCallbackKey key;
          key.pointer = cp.str();
          bool hasTime = false;
          for (auto cm = cv.MemberBegin(); cm != cv.MemberEnd(); ++cm) {
            std::string_view ck(cm->name.GetString(), cm->name.GetStringLength());
            Path cmp(cp, ck);
            if (ck == "time") {
              if (!number(cm->value, cmp, 0, kMaxDuration, &key.time)) return false;
              hasTime = true;
            } else if (ck == "name") {
              if (!string(cm->value, cmp, &key.name)) return false;
            } else {
              return fail(cmp, "unknown property " + inQuotes(ck));
            }
          }
          if (!hasTime) return fail(cp, "a callback key needs a time");
          if (key.name.empty()) return fail(cp, "a callback key needs a name");
          seq.callbacks.push_back(std::move(key));
        }
      } else {
        return fail(mp, "unknown property " + inQuotes(k));
      }
    }
    // These checks wait until all members have been read, because a file may list callbacks before
    // the duration they are compared with.
    if (seq.name.empty()) return fail(sp, "a sequence needs a name");
    if (!hasDuration) return fail(sp, "sequence " + inQuotes(seq.name) + " needs a duration");
    // The current sequence has not been stored yet, so it cannot match itself; of two with the
    // same name, the second is reported.
    if (doc_->findSequence(seq.name) >= 0)
      return fail(Path(sp, "name"), "sequence " + inQuotes(seq.name) + " is defined twice");
    for (size_t c = 0; c < seq.callbacks.size(); ++c) {
      const LayoutCallbackKey& key = seq.callbacks[c];
      // A small slack absorbs rounding in written times: in a sequence of 1 second a callback at
      // 1.00005 passes and one at 1.001 does not.
      if (key.time > seq.duration + 1e-4f)
        return fail(key.pointer + "/time", "callback key after the end of the sequence");
      // Keys are not sorted but must already be in order; equal times are allowed.
      if (c > 0 && key.time < seq.callbacks[c - 1].time)
        return fail(key.pointer + "/time", "callback key times must not decrease");
    }
    if (seq.autoplay) {
      if (doc_->autoplay >= 0)
        return fail(Path(sp, "autoplay"), "only one sequence can play on load");
      // The sequence is pushed just below, so the size before the push is its index.
      doc_->autoplay = int(doc_->sequences.size());
    }
    doc_->sequences.push_back(std::move(seq));
    // Pushed in step with the sequences, an empty name included, because the second pass uses one
    // index for both lists.
    nextNames.push_back(std::move(next));
  }
  // An empty name means that no sequence follows, and next keeps its default.
  for (size_t i = 0; i < nextNames.size(); ++i) {
    if (nextNames[i].empty()) continue;
    int n = doc_->findSequence(nextNames[i]);
    if (n < 0) return fail(doc_->sequences[i].pointer + "/next", "unknown sequence " + inQuotes(nextNames[i]));
    doc_->sequences[i].next = n;
  }
  return true;
}

// Each member is optional, and one that is missing leaves the field untouched. The rule that a
// background colour needs a background is left to node(), since the two may come from different
// places in the file.
bool Parser::buttonState(const Json& v, const Path& p, LayoutButtonState* out) {
  if (!v.IsObject()) return fail(p, "expected a button state object");
  for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
    std::string_view k(m->name.GetString(), m->name.GetStringLength());
    Path mp(p, k);
    if (k == "title") {
      std::string s;
      if (!string(m->value, mp, &s)) return false;
      out->title = std::move(s);
    } else if (k == "titleColor") {
      Color3B c;
      if (!color3(m->value, mp, &c)) return false;
      out->titleColor = c;
    } else if (k == "background") {
      if (!string(m->value, mp, &out->background)) return false;
    } else if (k == "backgroundColor") {
      Color3B c;
      if (!color3(m->value, mp, &c)) return false;
      out->backgroundColor = c;
    } else {
      return fail(mp, "unknown property " + inQuotes(k) +
                          " (a state takes title, titleColor, background and backgroundColor)");
    }
  }
  return true;
}

// Reads the keys of one track. The caller must have set t->property, which decides how each value
// is read. On success the track has at least one key, the times never decrease and none lies past
// the end of the sequence beyond the slack.
bool Parser::track(const Json& v, const Path& p, const LayoutSequence& seq,
                   LayoutTrack* t, LayoutNodeType type) {
  if (!v.IsArray() || v.Empty()) return fail(p, "expected an array of keyframes");
  if (t->property == LayoutProperty::Frame && type != LayoutNodeType::Sprite)
    return fail(p, "only a sprite can animate its frame");
  for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
    const Json& kv = v[i];
    Path kp(p, size_t(i));
    if (!kv.IsObject()) return fail(kp, "expected {\"time\": t, \"value\": v}");
    LayoutKeyframe key;
    // A time of 0 and a value of false are both valid, so presence is tracked by flags.
    bool hasTime = false, hasValue = false;
    for (auto m = kv.MemberBegin(); m != kv.MemberEnd(); ++m) {
      std::string_view k(m->name.GetString(), m->name.GetStringLength());
      Path mp(kp, k);
      if (k == "time") {
        if (!number(m->value, mp, 0, kMaxDuration, &key.time)) return false;
        hasTime = true;
      } else if (k == "ease") {
        std::string s;
        if (!string(m->value, mp, &s) || !ease(s, mp, &key)) return false;
      } else if (k == "easeRate") {
        if (!number(m->value, mp, 0, 100, &key.easeParam)) return false;
      } else if (k == "value") {
        hasValue = true;
        const Json& val = m->value;
        switch (t->property) {
          case LayoutProperty::Position:
            // The percentage and the units of a position stay separate in the key; nothing is
            // resolved to design units here.
            if (!point(val, mp, &key.position)) return false;
            break;
          case LayoutProperty::Scale:
            if (!scale(val, mp, &key.vec)) return false;
            break;
          case LayoutProperty::Rotation:
            // Rotation and opacity are single numbers and share vec.x.
            if (!number(val, mp, -kMaxMagnitude, kMaxMagnitude, &key.vec.x)) return false;
            break;
          case LayoutProperty::Opacity: {
            uint8_t o;
            if (!opacity(val, mp, &o)) return false;
            key.vec.x = o;
            break;
          }
          case LayoutProperty::Visible:
            if (!boolean(val, mp, &key.flag)) return false;
            break;
          case LayoutProperty::Color:
            if (!color3(val, mp, &key.color)) return false;
            break;
          case LayoutProperty::Frame:
            if (!string(val, mp, &key.frame)) return false;
            break;
        }
      } else {
        return fail(mp, "unknown property " + inQuotes(k) + " (a keyframe takes time, value, ease and easeRate)");
      }
    }
    if (!hasTime) return fail(kp, "a keyframe needs a time");
    if (!hasValue) return fail(kp, "a keyframe needs a value");
    // The same slack as for callback keys.
    if (key.time > seq.duration + 1e-4f) {
      char buf[160];
      // inQuotes() shortens the name to about 70 characters, so the message fits; snprintf would
      // cut a longer one and not overrun the buffer.
      std::snprintf(buf, sizeof buf, "keyframe at %g s is after the end of %s (%g s)",
                    double(key.time), inQuotes(seq.name).c_str(), double(seq.duration));
      return fail(Path(kp, "time"), buf);
    }
    // Equal times are allowed, so a value can jump at one moment from the first key to the second.
    if (!t->keys.empty() && key.time < t->keys.back().time)
      return fail(Path(kp, "time"), "keyframe times must not decrease");
    // Switches have no in-between values.
    if (t->property == LayoutProperty::Visible || t->property == LayoutProperty::Frame)
      key.instant = true;
    t->keys.push_back(std::move(key));
  }
  return true;
}

// Reads an object of the form {sequence: {property: keys}} and adds one track per property:
// {"open": {"scale": [...]}} yields a single Scale track with the index of "open". Names can be
// resolved because node() has read the root's sequences before it reaches any node's animations.
bool Parser::animations(const Json& v, const Path& p, LayoutNodeSpec* n) {
  if (!v.IsObject()) return fail(p, "expected an object of sequence names");
  for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
    std::string seqName(m->name.GetString(), m->name.GetStringLength());
    // The path holds a view of seqName, so the string must stay alive for the rest of the
    // iteration.
    Path sp(p, seqName);
    int seq = doc_->findSequence(seqName);
    if (seq < 0) return fail(sp, "unknown sequence " + inQuotes(seqName));
    if (!m->value.IsObject()) return fail(sp, "expected an object of animated properties");
    for (auto pm = m->value.MemberBegin(); pm != m->value.MemberEnd(); ++pm) {
      std::string_view prop(pm->name.GetString(), pm->name.GetStringLength());
      Path pp(sp, prop);
      LayoutTrack t;
      t.sequence = seq;
      t.pointer = pp.str();
      bool known = false;
      for (size_t i = 0; i < std::size(kPropertyNames); ++i)
        if (prop == kPropertyNames[i]) { t.property = LayoutProperty(i); known = true; }
      if (!known) return fail(pp, "a sequence cannot animate " + inQuotes(prop));
      // A JSON object may hold the same sequence name twice, so the search covers all tracks of
      // the node and not just those of the current object. A node therefore has at most one track
      // for each pair of sequence and property.
      for (const LayoutTrack& other : n->tracks)
        if (other.sequence == seq && other.property == t.property)
          return fail(pp, "property animated twice in one sequence");
      if (!track(pm->value, pp, doc_->sequences[size_t(seq)], &t, n->type)) return false;
      n->tracks.push_back(std::move(t));
    }
  }
  return true;
}

// Reads one property into the spec. node() has already checked that the property fits the type and
// is not repeated. emplace() switches an optional field on and hands its storage to the reader, so
// a field still empty afterwards was not in the file; one half filled by a failed read is dropped
// with the document.
bool Parser::property(Key key, const Json& v, const Path& p, LayoutNodeSpec* n,
                      int depth) {
  int64_t i = 0;
  float f = 0;
  switch (key) {
    case Key::Type:
    case Key::Version:
    case Key::Sequences:
    case Key::Animations:
      return true;  // handled by node()
    case Key::Class:
      if (!string(v, p, &n->className)) return false;
      if (n->className.empty()) return fail(p, "empty class name");
      return true;
    case Key::Assign:
      if (!string(v, p, &n->assign)) return false;
      if (n->assign.empty()) return fail(p, "empty member name");
      return true;
    case Key::Tag:
      if (!integer(v, p, -1, std::numeric_limits<int32_t>::max(), &i)) return false;
      n->tag = int(i);
      return true;
    case Key::Name: return string(v, p, &n->name);
    case Key::Position: return point(v, p, &n->position.emplace());
    case Key::Anchor: {
      float a[2] = {0, 0};
      if (!numbers(v, p, 2, 2, -100, 100, a, nullptr)) return false;
      n->anchor = Vec2(a[0], a[1]);
      return true;
    }
    case Key::IgnoreAnchor: return boolean(v, p, &n->ignoreAnchor.emplace());
    case Key::Size: return size(v, p, &n->size.emplace());
    case Key::Scale: return scale(v, p, &n->scale.emplace());
    case Key::Rotation: return number(v, p, -kMaxMagnitude, kMaxMagnitude, &n->rotation.emplace());
    case Key::Z:
      if (!integer(v, p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &i))
        return false;
      n->z = int(i);
      return true;
    case Key::Visible: return boolean(v, p, &n->visible.emplace());
    case Key::Opacity: return opacity(v, p, &n->opacity.emplace());
    case Key::Color: {
      // Only a colour layer may carry its alpha in the colour: [0, 0, 0, 128] sets the colour to
      // black and the opacity to 128. With three channels the opacity is left alone.
      if (n->type == LayoutNodeType::ColorLayer) {
        Color4B c;
        if (!color4(v, p, &c)) return false;
        n->color = c.rgb();
        if (v.Size() == 4) {
          if (n->opacity) return fail(p, "the colour's alpha and opacity are both given");
          n->opacity = c.a;
        }
        return true;
      }
      return color3(v, p, &n->color.emplace());
    }
    case Key::CascadeOpacity: return boolean(v, p, &n->cascadeOpacity.emplace());
    case Key::CascadeColor: return boolean(v, p, &n->cascadeColor.emplace());
    case Key::Children: {
      if (!v.IsArray()) return fail(p, "expected an array of nodes");
      // Sized once before the loop, so the pointers passed to node() stay valid while the children
      // and their own children are read.
      n->children.resize(v.Size());
      for (rapidjson::SizeType c = 0; c < v.Size(); ++c)
        if (!node(v[c], Path(p, size_t(c)), depth + 1, false, &n->children[c])) return false;
      return true;
    }
    case Key::Frame:
      if (!string(v, p, &n->frame)) return false;
      // Members are read in file order, so either name can come first; this case and File each
      // look for the other.
      if (!n->file.empty()) return fail(p, "a picture takes a frame or a file, not both");
      return true;
    case Key::File:
      if (!string(v, p, &n->file)) return false;
      if (!n->frame.empty()) return fail(p, "a picture takes a frame or a file, not both");
      if (n->file.empty()) return fail(p, "empty file name");
      return true;
    case Key::FlipX: return boolean(v, p, &n->flipX.emplace());
    case Key::FlipY: return boolean(v, p, &n->flipY.emplace());
    case Key::Alias: return boolean(v, p, &n->alias.emplace());
    case Key::Blend: return blend(v, p, &n->blend.emplace());
    case Key::CapInsets: {
      float r[4] = {0, 0, 0, 0};
      // Checked here and again in the Insets case, as either can come first.
      if (n->insets) return fail(p, "give capInsets or insets, not both");
      if (!numbers(v, p, 4, 4, 0, 16384, r, nullptr)) return false;
      n->capInsets = Rect(r[0], r[1], r[2], r[3]);
      return true;
    }
    case Key::Insets: {
      if (n->capInsets) return fail(p, "give capInsets or insets, not both");
      return numbers(v, p, 4, 4, 0, 16384, n->insets.emplace().data(), nullptr);
    }
    case Key::Text: return string(v, p, &n->text.emplace());
    case Key::Font: return string(v, p, &n->font);
    case Key::FontSize: return number(v, p, 1, 512, &n->fontSize.emplace());
    case Key::Dimensions: return size(v, p, &n->dimensions.emplace());
    case Key::HAlign: {
      static const char* const names[] = {"left", "center", "right"};
      return choice(v, p, names, &n->hAlign.emplace(), "alignment");
    }
    case Key::VAlign: {
      static const char* const names[] = {"top", "center", "bottom"};
      return choice(v, p, names, &n->vAlign.emplace(), "alignment");
    }
    case Key::TextColor: return color4(v, p, &n->textColor.emplace());
    case Key::Shadow: {
      if (v.IsBool()) { n->shadow = v.GetBool(); return true; }
      if (!v.IsObject()) return fail(p, "expected true, false or {\"color\": c, \"offset\": [x, y]}");
      // An object turns the shadow on, even an empty one; a colour or offset it does not name
      // stays unset.
      n->shadow = true;
      for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        std::string_view k(m->name.GetString(), m->name.GetStringLength());
        Path mp(p, k);
        if (k == "color") { if (!color4(m->value, mp, &n->shadowColor.emplace())) return false; }
        else if (k == "offset") { if (!vec2(m->value, mp, &n->shadowOffset.emplace())) return false; }
        else return fail(mp, "unknown property " + inQuotes(k) + " (a shadow takes color and offset)");
      }
      return true;
    }
    case Key::Outline: {
      if (!v.IsObject()) return fail(p, "expected {\"color\": c, \"width\": w}");
      // Set before the members are read, so that a given width replaces it. An empty object yields
      // a black outline of width 1.
      n->outlineWidth = 1;
      for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        std::string_view k(m->name.GetString(), m->name.GetStringLength());
        Path mp(p, k);
        if (k == "color") { if (!color4(m->value, mp, &n->outlineColor.emplace())) return false; }
        else if (k == "width") {
          if (!integer(m->value, mp, 0, 16, &i)) return false;
          n->outlineWidth = int(i);
        } else return fail(mp, "unknown property " + inQuotes(k) + " (an outline takes color and width)");
      }
      if (!n->outlineColor) n->outlineColor = Color4B::BLACK;
      return true;
    }
    case Key::Fit: {
      static const char* const names[] = {"none", "shrink", "wrap"};
      return choice(v, p, names, &n->fit.emplace(), "fit");
    }
    case Key::MaxWidth: return length(v, p, &n->maxWidth.emplace());
    case Key::MaxHeight: return length(v, p, &n->maxHeight.emplace());
    case Key::Pattern: {
      if (!string(v, p, &n->pattern)) return false;
      // Exactly one %d and no other conversion: the pattern is handed to a formatter.
      size_t at = n->pattern.find('%');
      // "%d.png" passes. "%02d.png" fails because no 'd' directly follows the percent sign, "%d%%"
      // fails on the second percent sign, and a pattern that ends in a lone '%' fails the
      // comparison.
      if (at == std::string::npos || n->pattern.compare(at, 2, "%d") != 0 ||
          n->pattern.find('%', at + 2) != std::string::npos)
        return fail(p, "a digit pattern holds one %d and no other %");
      return true;
    }
    case Key::Spacing: return number(v, p, -1000, 1000, &n->spacing.emplace());
    // The title, title colour, background and background colour given directly on a button go into
    // states[0], the "normal" entry of "states". If both places set the same field, the one later
    // in the file wins.
    case Key::Title: {
      std::string s;
      if (!string(v, p, &s)) return false;
      n->states[0].title = std::move(s);
      return true;
    }
    case Key::TitleColor: {
      Color3B c;
      if (!color3(v, p, &c)) return false;
      n->states[0].titleColor = c;
      return true;
    }
    case Key::Background:
      // An edit box has no states, so its background is kept in the file field, where node() looks
      // for it when insets are given.
      if (n->type == LayoutNodeType::EditBox) return string(v, p, &n->file);
      return string(v, p, &n->states[0].background);
    case Key::BackgroundColor: {
      Color3B c;
      if (!color3(v, p, &c)) return false;
      n->states[0].backgroundColor = c;
      return true;
    }
    case Key::States: {
      // The position of a name is its index in the states array; index 0 is also what the
      // properties given directly on the button fill.
      static const char* const names[] = {"normal", "highlighted", "disabled", "selected"};
      if (!v.IsObject()) return fail(p, "expected an object of button states");
      for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        std::string_view k(m->name.GetString(), m->name.GetStringLength());
        Path mp(p, k);
        size_t s = 0;
        while (s < 4 && k != names[s]) ++s;
        if (s == 4) return fail(mp, "unknown button state " + inQuotes(k));
        if (!buttonState(m->value, mp, &n->states[s])) return false;
      }
      return true;
    }
    case Key::Callback:
      if (!string(v, p, &n->callback)) return false;
      if (n->callback.empty()) return fail(p, "empty callback name");
      return true;
    case Key::Enabled: return boolean(v, p, &n->enabled.emplace());
    case Key::Selected: return boolean(v, p, &n->selected.emplace());
    case Key::ZoomOnTouch: return boolean(v, p, &n->zoomOnTouch.emplace());
    case Key::ZoomScale: return number(v, p, 0.1f, 10, &n->zoomScale.emplace());
    case Key::DarkenOnTouch: return boolean(v, p, &n->darkenOnTouch.emplace());
    case Key::Direction: {
      // Same order as ScrollDirection.
      static const char* const names[] = {"horizontal", "vertical", "both"};
      return choice(v, p, names, &n->direction.emplace(), "direction");
    }
    case Key::ContainerSize: return size(v, p, &n->containerSize.emplace());
    case Key::Bounce: return boolean(v, p, &n->bounce.emplace());
    case Key::Inertia: return boolean(v, p, &n->inertia.emplace());
    case Key::Clipping: return boolean(v, p, &n->clipping.emplace());
    case Key::TouchEnabled: return boolean(v, p, &n->touchEnabled.emplace());
    case Key::Placeholder: return string(v, p, &n->placeholder);
    case Key::FontColor: return color3(v, p, &n->fontColor.emplace());
    case Key::PlaceholderColor: return color3(v, p, &n->placeholderColor.emplace());
    case Key::MaxLength:
      if (!integer(v, p, 0, 1 << 20, &i)) return false;
      n->maxLength = int(i);
      return true;
    case Key::Stencil:
      // The spec owns its stencil, which is a full node of any type. It passes through node() and
      // so counts towards the depth, node and particle limits like a child.
      n->stencil = std::make_unique<LayoutNodeSpec>();
      return node(v, p, depth + 1, false, n->stencil.get());
    case Key::AlphaThreshold: return number(v, p, 0, 1, &n->alphaThreshold.emplace());
    case Key::Inverted: return boolean(v, p, &n->inverted.emplace());
    case Key::Total:
      // The limit for one system; node() also limits the sum over the layout.
      if (!integer(v, p, 0, 5000, &i)) return false;
      n->particles.total = int(i);
      return true;
    case Key::Rate: return number(v, p, 0, 10000, &n->particles.rate.emplace());
    case Key::Duration:
      if (!number(v, p, -1, kMaxDuration, &f)) return false;
      // Any negative value is stored as exactly -1, so -0.5 and -1 mean the same and users of the
      // document meet one negative value only.
      n->particles.duration = f < 0 ? -1 : f;
      return true;
    case Key::Life: return pair(v, p, 0, 600, &n->particles.life.emplace());
    case Key::Speed: return pair(v, p, -kMaxMagnitude, kMaxMagnitude, &n->particles.speed.emplace());
    case Key::Angle: return pair(v, p, -kMaxMagnitude, kMaxMagnitude, &n->particles.angle.emplace());
    case Key::Gravity: return vec2(v, p, &n->particles.gravity.emplace());
    case Key::PositionVariance: return vec2(v, p, &n->particles.positionVariance.emplace());
    case Key::StartColor:
    case Key::StartColorVariance:
    case Key::EndColor:
    case Key::EndColorVariance: {
      // The fourth value is the alpha for when only three are given: opaque for a colour, but 0
      // for a variance, so that leaving it out adds no variation. Dividing by 255 then turns [255,
      // 51, 0] into {1, 0.2, 0, 1} as a colour and {1, 0.2, 0, 0} as a variance.
      std::array<float, 4> c = {255, 255, 255, 255};
      if (key == Key::StartColorVariance || key == Key::EndColorVariance) c[3] = 0;
      if (!numbers(v, p, 3, 4, 0, 255, c.data(), nullptr)) return false;
      for (float& x : c) x /= 255;
      if (key == Key::StartColor) n->particles.startColor = c;
      else if (key == Key::StartColorVariance) n->particles.startColorVariance = c;
      else if (key == Key::EndColor) n->particles.endColor = c;
      else n->particles.endColorVariance = c;
      return true;
    }
    case Key::StartSize: return pair(v, p, 0, 4096, &n->particles.startSize.emplace());
    case Key::EndSize: return pair(v, p, -1, 4096, &n->particles.endSize.emplace());
    case Key::Spin: return pair(v, p, -kMaxMagnitude, kMaxMagnitude, &n->particles.spin.emplace());
    case Key::PositionType: {
      static const char* const names[] = {"free", "relative"};
      uint8_t c = 0;
      if (!choice(v, p, names, &c, "position type")) return false;
      n->particles.relative = c == 1;
      return true;
    }
    case Key::AutoRemove: return boolean(v, p, &n->particles.autoRemove.emplace());
    case Key::Seed:
      // Read as a 64-bit number, so values up to 4294967295 are checked before they are narrowed.
      if (!integer(v, p, 0, std::numeric_limits<uint32_t>::max(), &i)) return false;
      n->particles.seed = uint32_t(i);
      return true;
    case Key::Skeleton:
      if (!string(v, p, &n->skeleton)) return false;
      if (n->skeleton.empty()) return fail(p, "empty skeleton name");
      return true;
    case Key::Animation: return string(v, p, &n->animation);
    case Key::Loop: return boolean(v, p, &n->loop.emplace());
    case Key::TimeScale: return number(v, p, 0, 100, &n->timeScale.emplace());
    // The switch has no default branch, so a compiler can warn when a new Key has no case. Count
    // falls through to the failure below.
    case Key::Count: break;
  }
  return fail(p, "unhandled property");
}

// Reads one node and, through property(), its children and stencil. The order matters: limits,
// type, the root's sequences, the other properties, the rules that span several properties, and
// animations last.
bool Parser::node(const Json& v, const Path& p, int depth, bool isRoot,
                  LayoutNodeSpec* out) {
  // Bounds the recursion and with it the use of the stack. The root has depth 0.
  if (depth > kLayoutMaxDepth) return fail(p, "nodes nested too deeply");
  // Counted before the test, so exactly kLayoutMaxNodes nodes are allowed, stencils included.
  if (++doc_->nodeCount > kLayoutMaxNodes) return fail(p, "too many nodes");
  if (!v.IsObject()) return fail(p, "expected a node object");
  out->pointer = p.str();

  // The type decides which properties apply, so it is read first.
  auto typeIt = v.FindMember("type");
  // Without a "type" the node keeps the default type of its spec.
  if (typeIt != v.MemberEnd()) {
    Path tp(p, "type");
    std::string t;
    if (!string(typeIt->value, tp, &t)) return false;
    size_t i = 0;
    while (i < std::size(kTypeNames) && t != kTypeNames[i]) ++i;
    if (i == std::size(kTypeNames)) return fail(tp, "unknown node type " + inQuotes(t));
    out->type = LayoutNodeType(i);
  }
  // Sequences are looked up by name and read first, wherever they stand in the file, because
  // children listed before them may already refer to them. The version may be left out; if given
  // it must be 1.
  if (isRoot) {
    auto ver = v.FindMember("version");
    if (ver != v.MemberEnd()) {
      int64_t n;
      if (!integer(ver->value, Path(p, "version"), 1, 1, &n)) return false;
    }
    auto seqs = v.FindMember("sequences");
    if (seqs != v.MemberEnd() && !sequences(seqs->value, Path(p, "sequences"))) return false;
  }

  const auto& rules = keyRules();
  // The JSON library keeps repeated names as separate members, so duplicates have to be found
  // here, with one flag per Key.
  std::array<bool, size_t(Key::Count)> seen{};
  const Json* anims = nullptr;
  for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
    std::string_view k(m->name.GetString(), m->name.GetStringLength());
    Path mp(p, k);
    auto rule = rules.find(k);
    if (rule == rules.end()) return fail(mp, "unknown property " + inQuotes(k));
    if (seen[size_t(rule->second.key)]) return fail(mp, "property given twice");
    seen[size_t(rule->second.key)] = true;
    if (!isRoot && (rule->second.key == Key::Version || rule->second.key == Key::Sequences))
      return fail(mp, "only the root node takes " + inQuotes(k));
    if (!(rule->second.types & bit(out->type))) {
      return fail(mp, "property " + inQuotes(k) + " does not apply to a " +
                          kTypeNames[size_t(out->type)] + " node");
    }
    if (rule->second.key == Key::Animations) {
      // Put aside until the rest of the node has been accepted. The pointer leads into the JSON
      // tree, which outlives this call.
      anims = &m->value;
      continue;
    }
    if (!property(rule->second.key, m->value, mp, out, depth)) return false;
  }
  if (out->type == LayoutNodeType::Particles) {
    // Particle systems set their whole store aside when they are made.
    particles_ += out->particles.total.value_or(100);
    // A system without a total counts as 100, so three systems with totals of 300, none and 50 add
    // up to 450.
    if (particles_ > kLayoutMaxParticles) return fail(p, "too many particles in one layout");
  }
  // What a type must have can be judged only now that all members have been read, whatever their
  // order.
  if (out->type == LayoutNodeType::SubLayout && out->file.empty())
    return fail(p, "a layout node needs the file it includes");
  if (out->type == LayoutNodeType::Skeleton && out->skeleton.empty())
    return fail(p, "a skeleton node needs a skeleton name");
  if (out->type == LayoutNodeType::EditBox && !out->size)
    return fail(p, "an edit box needs a size");
  if (out->type == LayoutNodeType::Button) {
    // By now the button's direct properties and its "states" have been merged, so a colour given
    // directly is satisfied by a background given under "normal". Each state is judged alone: a
    // background of the normal state does not serve the others.
    for (const LayoutButtonState& st : out->states)
      if (st.backgroundColor && st.background.empty())
        return fail(p, "a state's background colour needs a background of that state");
  }
  if (out->type == LayoutNodeType::EditBox && (out->insets || out->capInsets) && out->file.empty())
    return fail(p, "insets need a background");
  if (out->size && out->size->screen && !isRoot)
    return fail(Path(p, "size"), "only the root takes the screen size");
  if (anims && !animations(*anims, Path(p, "animations"), out)) return false;
  return true;
}

// Returns the document, or null with the message in error if that is not null. On success error is
// left untouched.
std::shared_ptr<LayoutDocument> Parser::parse(const std::string& text, std::string* error) {
  doc_ = std::make_shared<LayoutDocument>();
  doc_->source = source_;
  bool ok = false;
  // Tested before the text is parsed, so an oversized one never becomes a tree in memory.
  if (text.size() > kLayoutMaxFileBytes) {
    fail("", "file too large");
  } else {
    rapidjson::Document json;
    // Iterative parsing keeps nesting off the call stack; with recursive parsing, deeply nested
    // text could overflow it before node() gets to check the depth. Text that is not valid UTF-8
    // is refused, while comments in the JSON are allowed.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseCommentsFlag;
    json.Parse<kFlags>(text.data(), text.size());
    if (json.HasParseError()) {
      size_t offset = std::min(json.GetErrorOffset(), text.size());
      int line = 1, column = 1;
      for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') { ++line; column = 1; }
        else ++column;
      }
      // Set directly and not through fail(), because a syntax error has a position in the text but
      // no JSON path.
      error_ = source_ + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
               ": " + rapidjson::GetParseError_En(json.GetParseError());
    } else if (!json.IsObject()) {
      fail("", "the top level must be the root node object");
    } else {
      // The specs copy their strings, so the document does not depend on the JSON tree, which is
      // destroyed at the end of this block.
      ok = node(json, Path(), 0, true, &doc_->root);
    }
  }
  if (!ok) {
    if (error) *error = error_;
    return nullptr;
  }
  return doc_;
}

// The result of one load: a document, or null with the message. Failures are kept too, so a broken
// file is not read again on each request.
struct CacheEntry {
  std::shared_ptr<const LayoutDocument> doc;
  std::string error;
};

struct Cache {
  std::mutex mutex;  // the reader runs on the game thread; this only guards tools
  // Keyed by the full path, so different names that resolve to one file share an entry.
  std::unordered_map<std::string, CacheEntry> entries;
  // Messages already printed by reportLayoutErrorOnce().
  std::unordered_set<std::string> reported;
};

Cache& cache() {
  // Built on first use, so it is ready even if it is needed while other static objects are being
  // set up.
  static Cache c;
  return c;
}

}  // namespace

// Gives the name used in layout files, or "?" for a value outside the table. The string is static
// and must not be freed.
const char* layoutNodeTypeName(LayoutNodeType type) {
  size_t i = size_t(type);
  return i < std::size(kTypeNames) ? kTypeNames[i] : "?";
}

const char* layoutPropertyName(LayoutProperty p) {
  size_t i = size_t(p);
  return i < std::size(kPropertyNames) ? kPropertyNames[i] : "?";
}

// Returns the index that tracks, "next" and autoplay use, or -1 for an unknown name. While a file
// is being parsed it sees only the sequences stored so far.
int LayoutDocument::findSequence(const std::string& name) const {
  for (size_t i = 0; i < sequences.size(); ++i)
    if (sequences[i].name == name) return int(i);
  return -1;
}

// Parses without the cache; source appears in the messages and is stored in the document but is
// not opened.
std::shared_ptr<const LayoutDocument> parseLayoutDocument(const std::string& text,
                                                          const std::string& source,
                                                          std::string* error) {
  Parser parser(source);
  return parser.parse(text, error);
}

// Returns the cached or newly parsed document, or null with the message. The document is const
// because all callers that ask for the same file share it.
std::shared_ptr<const LayoutDocument> loadLayoutDocument(const std::string& file,
                                                         std::string* error) {
  // Returns nullptr so that each failure can be one return statement; error may be null.
  auto setError = [&](const std::string& e) {
    if (error) *error = e;
    return nullptr;
  };
  if (file.empty()) return setError("(no file name): no layout file named");
  std::string full = FileUtils::instance().fullPathFor(file);
  // A missing file is not remembered, so it can be found by a later call without a purge.
  if (full.empty()) return setError(file + ": file not found");

  Cache& c = cache();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.entries.find(full);
    if (it != c.entries.end()) {
      // The stored message contains the name used when the file was first loaded, which may differ
      // from the name asked for now.
      if (!it->second.doc) return setError(it->second.error);
      return it->second.doc;
    }
  }
  // The lock is not held while the file is read and parsed. Two threads may therefore load the
  // same file at once; the later result replaces the earlier, and a document already handed out
  // lives on through its shared pointer.
  CacheEntry entry;
  std::error_code ec;
  // The size is asked first so that a huge file is never read into memory. This overload reports
  // through ec instead of throwing; if the size cannot be found, the read goes ahead and parse()
  // checks the length.
  auto bytes = std::filesystem::file_size(full, ec);
  std::vector<uint8_t> data;
  if (!ec && bytes > kLayoutMaxFileBytes) {
    entry.error = file + ": file too large";
  } else if (!FileUtils::instance().getData(full, data)) {
    entry.error = file + ": file cannot be read";
  } else {
    std::string text(data.begin(), data.end());
    entry.doc = parseLayoutDocument(text, file, &entry.error);
  }
  std::lock_guard<std::mutex> lock(c.mutex);
  // Refers to the element inside the map, so the lock must be held until the result has been
  // copied out.
  auto& stored = c.entries[full] = std::move(entry);
  if (!stored.doc) return setError(stored.error);
  return stored.doc;
}

// The next request for each file reads it again. Documents that callers still hold remain valid,
// and since the printed messages are forgotten too, an error that persists is printed once more.
void purgeLayoutDocumentCache() {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.entries.clear();
  c.reported.clear();
}

// Prints a message the first time it is seen and ignores exact repeats until the cache is purged,
// so a fault met again and again does not flood the output.
void reportLayoutErrorOnce(const std::string& message) {
  Cache& c = cache();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    // insert() reports whether the message was new, so the test and the record are one step under
    // the lock, which is released before printing.
    if (!c.reported.insert(message).second) return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace engine
