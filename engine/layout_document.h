#pragma once
// The parsed form of a layout file (docs/layout-format.md): a checked tree of node descriptions
// and the file's named animation sequences. It knows no game class or callback: the reader
// builds nodes from it, and the contract checker and tools read it as it stands.
//
// Layout files are outside input. Parsing stops at the first fault with one message naming the
// file and the JSON path ("scenes/X.ccbi: /children/2/type: unknown node type 'sprit'").
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/geometry.h"
#include "engine/renderer.h"

namespace engine {

enum class LayoutNodeType : uint8_t {
  Node, Layer, Sprite, Scale9, Label, Digits, ColorLayer, Button, ScrollView, EditBox,
  Clipping, Particles, Skeleton, SubLayout,
};
// The name a layout file uses for the type ("sprite", "scale9", "layout", ...).
const char* layoutNodeTypeName(LayoutNodeType type);

// A length along one axis: design units plus a fraction of the parent's size on that axis.
struct LayoutLength {
  float units = 0;
  float fraction = 0;
  float resolve(float parentLength) const { return units + fraction * parentLength; }
  bool isRelative() const { return fraction != 0; }
};

struct LayoutPoint {
  LayoutLength x, y;
  Vec2 resolve(Size parent) const { return Vec2(x.resolve(parent.width), y.resolve(parent.height)); }
};

struct LayoutSize {
  LayoutLength width, height;
  bool screen = false;  // the design size of the screen
  Size resolve(Size parent, Size screenSize) const {
    if (screen) return screenSize;
    return Size(width.resolve(parent.width), height.resolve(parent.height));
  }
};

// What a sequence can animate on a node.
enum class LayoutProperty : uint8_t { Position, Scale, Rotation, Opacity, Visible, Color, Frame };
const char* layoutPropertyName(LayoutProperty p);

struct LayoutKeyframe {
  float time = 0;
  // The tween that leaves this key: eased, or none (the value holds until the next key).
  bool instant = false;
  EaseType ease = EaseType::Linear;
  float easeParam = 0;
  LayoutPoint position;  // Position
  Vec2 vec;              // Scale (x, y); Rotation and Opacity in x
  bool flag = false;     // Visible
  Color3B color;         // Color
  std::string frame;     // Frame
};

struct LayoutTrack {
  int sequence = -1;  // index into LayoutDocument::sequences
  LayoutProperty property = LayoutProperty::Position;
  std::vector<LayoutKeyframe> keys;  // ascending times
  std::string pointer;
};

struct LayoutCallbackKey {
  float time = 0;
  std::string name;
  std::string pointer;
};

struct LayoutSequence {
  std::string name;
  float duration = 0;
  int next = -1;       // the sequence that follows, or -1
  bool autoplay = false;
  std::vector<LayoutCallbackKey> callbacks;  // ascending times
  std::string pointer;
};

struct LayoutButtonState {
  std::optional<std::string> title;
  std::optional<Color3B> titleColor;
  std::string background;  // sprite frame name or image asset; "" for none
  std::optional<Color3B> backgroundColor;  // tint of this state's background
};

struct LayoutParticleSettings {
  std::optional<int> total;
  std::optional<float> rate, duration;
  std::optional<std::array<float, 2>> life, speed, angle, startSize, endSize, spin;
  std::optional<Vec2> gravity, positionVariance;
  std::optional<std::array<float, 4>> startColor, startColorVariance, endColor, endColorVariance;
  std::optional<bool> relative, autoRemove;
  std::optional<uint32_t> seed;
};

struct LayoutNodeSpec {
  LayoutNodeType type = LayoutNodeType::Node;
  std::string pointer;    // JSON path of this node in its file ("" for the root)
  std::string className;  // custom class made by a registered loader; "" for the plain type
  std::string assign;     // member of the owner this node is bound to

  // Common properties; unset ones keep what the engine gives a new node.
  int tag = -1;
  std::string name;
  std::optional<LayoutPoint> position;
  std::optional<Vec2> anchor;
  std::optional<bool> ignoreAnchor;
  std::optional<LayoutSize> size;
  std::optional<Vec2> scale;
  std::optional<float> rotation;
  std::optional<int> z;
  std::optional<bool> visible;
  std::optional<uint8_t> opacity;
  std::optional<Color3B> color;
  std::optional<bool> cascadeOpacity, cascadeColor;

  // Pictures: sprite, nine-slice, particles.
  std::string frame;  // sprite frame name
  std::string file;   // image asset (or, for "layout", the included layout file)
  std::optional<bool> flipX, flipY, alias;
  std::optional<BlendMode> blend;
  // Nine-slice pictures (also of buttons and edit boxes).
  std::optional<Rect> capInsets;               // the centre, pixels from the top-left
  std::optional<std::array<float, 4>> insets;  // borders: left, top, right, bottom

  // Texts: label, digits, button titles, edit box.
  std::optional<std::string> text;  // a text key, translated by the screen
  std::string font;
  std::optional<float> fontSize;
  std::optional<LayoutSize> dimensions;
  std::optional<uint8_t> hAlign, vAlign;  // TextHAlignment / TextVAlignment values
  std::optional<Color4B> textColor;
  std::optional<Color4B> shadowColor;
  std::optional<Vec2> shadowOffset;
  bool shadow = false;
  std::optional<Color4B> outlineColor;
  int outlineWidth = 0;
  std::optional<uint8_t> fit;  // TextFit value
  std::optional<LayoutLength> maxWidth, maxHeight;
  std::string pattern;  // digits: frame pattern with one %d
  std::optional<float> spacing;

  // Buttons.
  std::array<LayoutButtonState, 4> states;  // normal, highlighted, disabled, selected
  std::string callback;
  std::optional<bool> enabled, selected, zoomOnTouch, darkenOnTouch;
  std::optional<float> zoomScale;

  // Scroll views.
  std::optional<uint8_t> direction;  // ScrollDirection value
  std::optional<LayoutSize> containerSize;
  std::optional<bool> bounce, inertia, clipping, touchEnabled;

  // Edit boxes.
  std::string placeholder;
  std::optional<Color3B> fontColor, placeholderColor;
  std::optional<int> maxLength;

  // Clipping nodes.
  std::unique_ptr<LayoutNodeSpec> stencil;
  std::optional<float> alphaThreshold;
  std::optional<bool> inverted;

  // Particles and skeletons.
  LayoutParticleSettings particles;
  std::string skeleton;   // skeleton name ("spine/water")
  std::string animation;  // skeleton animation started on track 0
  std::optional<bool> loop;
  std::optional<float> timeScale;

  std::vector<LayoutTrack> tracks;
  std::vector<LayoutNodeSpec> children;
};

struct LayoutDocument {
  std::string source;  // the file name as the caller gave it
  LayoutNodeSpec root;
  std::vector<LayoutSequence> sequences;
  int autoplay = -1;   // sequence started on load
  size_t nodeCount = 0;

  int findSequence(const std::string& name) const;
};

// Limits that keep a damaged or hostile file from costing unbounded memory or stack.
constexpr size_t kLayoutMaxFileBytes = 4u << 20;
constexpr int kLayoutMaxDepth = 64;
constexpr size_t kLayoutMaxNodes = 20000;
constexpr int kLayoutMaxIncludeDepth = 16;
constexpr int kLayoutMaxParticles = 20000;  // summed over a file's particle systems

// Parses layout text. Null with "source: /json/path: what" in *error on any fault.
std::shared_ptr<const LayoutDocument> parseLayoutDocument(const std::string& text,
                                                          const std::string& source,
                                                          std::string* error);

// Process-wide cache of parsed files, keyed by the asset's full path: a layout used for every
// row of a list is read and parsed once. A file that failed keeps its message and is not read
// again. Null with the message in *error for a missing or damaged file.
std::shared_ptr<const LayoutDocument> loadLayoutDocument(const std::string& file,
                                                         std::string* error);
// Forgets every parsed file and every reported message (tests, the world editor).
void purgeLayoutDocumentCache();

// Writes `message` to stderr unless the same message was written before.
void reportLayoutErrorOnce(const std::string& message);

}  // namespace engine
