#pragma once
// The animation manager of one loaded layout: its named sequences, each a set of keyframed
// tracks (position, scale, rotation, opacity, visibility, colour, sprite frame) on nodes of the
// layout, callback keys that fire named callbacks at their times, and the sequence that follows
// it. The layout's root holds the manager as its user object.
//
// Running a sequence first puts every animated node into its state at the sequence's time 0
// (a node animated only by other sequences goes back to the state the layout gave it), then
// plays it on the root's timers: it pauses with the root and stops when the root is cleaned up.
// Running the sequence that is already running starts it again; callers that must not restart
// it check runningSequenceName() first.
//
// Until its first key a track leaves its node as the layout made it; after its last key it
// holds that key's value; in between, the ease of a key shapes the tween that leaves it. Visibility and frames switch at
// their keys. Once a track has passed its last key it no longer touches its node, so code may
// change the node while a longer sequence goes on.
#include <functional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/geometry.h"
#include "engine/layout_document.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/sprite_frame.h"

namespace engine {

// Told when a sequence has played to its end (not when it is stopped or replaced).
class LayoutAnimationListener {
 public:
  virtual ~LayoutAnimationListener() = default;
  virtual void completedAnimationSequenceNamed(const std::string& name) = 0;
};

// One key of a track, with its value resolved to design units.
struct LayoutAnimKey {
  float time = 0;
  bool instant = false;
  EaseType ease = EaseType::Linear;
  float easeParam = 0;
  Vec2 vec;            // position, scale; rotation and opacity in x
  bool flag = false;   // visible
  Color3B color;
  std::string frame;                // looked up when applied
  RefPtr<SpriteFrame> frameObject;  // a frame captured from the node itself
};

class LayoutAnimationManager : public Ref {
 public:
  using Callback = std::function<void(Node* sender, int event)>;

  // A manager for the layout rooted at `root` (it does not own the root).
  static RefPtr<LayoutAnimationManager> create(Node* root);
  // The manager a layout root holds, or null for a node that was not loaded from a layout.
  static LayoutAnimationManager* of(const Node* node);
  ~LayoutAnimationManager() override;

  Node* getRootNode() const { return root_; }

  // --- definition (the reader fills these in) ----------------------------------------------
  int addSequence(const std::string& name, float duration);  // returns its index
  void setNextSequence(int sequence, int next);
  // Keys in ascending time. The node's current value of the property is what it returns to
  // when a sequence that does not animate it runs.
  void addTrack(int sequence, Node* node, LayoutProperty property, std::vector<LayoutAnimKey> keys);
  void addCallbackKey(int sequence, float time, const std::string& name, Callback fn);

  // --- playing -----------------------------------------------------------------------------
  // False, and nothing changes, for an unknown name.
  bool runSequence(const std::string& name);
  // Stops where it is; the nodes keep their current state and no completion is reported.
  void stopSequence();
  // The sequence playing now ("" when none).
  const std::string& runningSequenceName() const;
  bool isRunning() const { return !runningSequenceName().empty(); }
  const std::string& lastCompletedSequenceName() const { return lastCompleted_; }
  float getElapsed() const { return float(elapsed_); }

  bool hasSequence(const std::string& name) const { return find(name) >= 0; }
  float getSequenceDuration(const std::string& name) const;  // -1 for an unknown name
  std::vector<std::string> getSequenceNames() const;
  const std::string& getAutoplaySequence() const { return autoplay_; }
  void setAutoplaySequence(const std::string& name) { autoplay_ = name; }

  // Null detaches. The listener must outlive the manager or detach itself first (screens do
  // so when they leave the scene).
  void setListener(LayoutAnimationListener* listener) { listener_ = listener; }
  LayoutAnimationListener* getListener() const { return listener_; }

  // Steps the running sequence by dt seconds. The root's timer calls it every frame.
  void update(float dt);

 private:
  struct Track {
    Node* node = nullptr;
    RefPtr<Node> hold;  // keeps a node other than the root alive while it is animated
    LayoutProperty property = LayoutProperty::Position;
    std::vector<LayoutAnimKey> keys;
    int base = -1;      // index into bases_
    int applied = -2;   // key index applied last (-1: before the first key)
  };
  struct Base {
    Node* node = nullptr;
    LayoutProperty property = LayoutProperty::Position;
    LayoutAnimKey value;
  };
  struct CallbackKey {
    float time = 0;
    std::string name;
    Callback fn;
  };
  struct Sequence {
    std::string name;
    float duration = 0;
    int next = -1;
    std::vector<Track> tracks;
    std::vector<CallbackKey> callbacks;
  };

  explicit LayoutAnimationManager(Node* root) : root_(root) {}
  int find(const std::string& name) const;
  void start(int sequence);
  void applyTrack(Track& track, double t);
  void finish();
  static void apply(Node* node, LayoutProperty property, const LayoutAnimKey& key);
  static LayoutAnimKey capture(const Node* node, LayoutProperty property);

  Node* root_;
  std::vector<Sequence> sequences_;
  std::vector<Base> bases_;
  std::string autoplay_;
  int running_ = -1;
  double elapsed_ = 0;
  size_t nextCallback_ = 0;
  uint64_t generation_ = 0;  // grows whenever a sequence starts or stops
  std::string lastCompleted_;
  LayoutAnimationListener* listener_ = nullptr;
};

}  // namespace engine
