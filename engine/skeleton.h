#pragma once
// Skeleton-animation stand-in: a node made of parts (sprite frames) whose position, rotation,
// scale, opacity and frame follow keyframed tracks of named animations, played on tracks with
// loop, time scale and start/end/complete/event listeners. The file format is our own small
// JSON, described in docs/skeleton-format.md. Loaded data is shared through a cache by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"

namespace engine {

struct SkeletonEvent {
  std::string name;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct SkeletonKey {
  float time = 0;
  float v[2] = {0, 0};   // x,y / degrees / sx,sy / opacity 0..1
  std::string frame;     // frame tracks only
};

struct SkeletonPartTrack {
  std::vector<SkeletonKey> position, rotation, scale, opacity, frame;
};

struct SkeletonAnimationData {
  std::string name;
  float duration = 0;
  std::map<int, SkeletonPartTrack> parts;  // by part index
  std::vector<SkeletonEvent> events;       // sorted by time
};

struct SkeletonPart {
  std::string name;
  std::string frame;       // setup frame
  Vec2 position;
  float rotation = 0;      // degrees clockwise
  Vec2 scale{1, 1};
  float opacity = 1;
  Vec2 anchor{0.5f, 0.5f};
};

class SkeletonData : public Ref {
 public:
  // Parses our skeleton JSON. `atlas` names a property-list sprite sheet holding the frames (or
  // "" to use frames already in the frame cache). Null with a message in *error when damaged.
  static RefPtr<SkeletonData> createFromText(const std::string& json, const std::string& atlas,
                                             std::string* error);
  static RefPtr<SkeletonData> createFromFile(const std::string& jsonFile,
                                             const std::string& atlasFile, std::string* error);

  const std::vector<SkeletonPart>& parts() const { return parts_; }
  const SkeletonAnimationData* findAnimation(const std::string& name) const;
  std::vector<std::string> animationNames() const;
  const std::string& atlas() const { return atlas_; }

 private:
  SkeletonData() = default;
  std::vector<SkeletonPart> parts_;
  std::unordered_map<std::string, SkeletonAnimationData> animations_;
  std::string atlas_;
};

// Process-wide cache of skeleton data by name ("spine/water" -> "spine/water.json" and
// "spine/water.atlas"); every node of the same name shares one data object.
class SkeletonDataCache {
 public:
  static SkeletonDataCache& instance();
  // Loads once; a missing or damaged file is reported once and gives null.
  RefPtr<SkeletonData> get(const std::string& name);
  RefPtr<SkeletonData> get(const std::string& jsonFile, const std::string& atlasFile);
  size_t loadCount() const { return loads_; }  // files actually parsed
  void clear();

 private:
  std::unordered_map<std::string, RefPtr<SkeletonData>> cache_;
  std::unordered_map<std::string, bool> failed_;
  size_t loads_ = 0;
};

// One animation playing on a track. Owned by the node; valid until the track changes.
struct TrackEntry {
  int trackIndex = 0;
  std::string animation;
  bool loop = false;
  float timeScale = 1;
  float time = 0;         // seconds into the animation
  float delay = 0;        // seconds before a queued entry starts
  int loopCount = 0;      // completed loops
  bool completed = false; // a non-looping entry reached its end
  void setTimeScale(float s) { timeScale = s; }
};

class SkeletonAnimation : public Node {
 public:
  static RefPtr<SkeletonAnimation> createWithData(RefPtr<SkeletonData> data);
  static RefPtr<SkeletonAnimation> createWithFile(const std::string& jsonFile,
                                                  const std::string& atlasFile);
  SkeletonData* getData() const { return data_.get(); }

  // Replaces what the track plays; null (and nothing changes) for an unknown animation.
  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  // Queues after the current entry of the track (delay seconds after it completes).
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  TrackEntry* getCurrent(int track = 0);
  void clearTracks();
  void clearTrack(int track);
  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();
  void setTimeScale(float s) { timeScale_ = s; }  // for every track
  float getTimeScale() const { return timeScale_; }
  void setBlendMode(BlendMode b) { blend_ = b; }

  using TrackListener = std::function<void(int track, const std::string& animation)>;
  void setStartListener(TrackListener fn) { onStart_ = std::move(fn); }
  void setEndListener(TrackListener fn) { onEnd_ = std::move(fn); }
  void setCompleteListener(std::function<void(int track, const std::string& animation, int loopCount)> fn) { onComplete_ = std::move(fn); }
  void setEventListener(std::function<void(int track, const SkeletonEvent& event)> fn) { onEvent_ = std::move(fn); }

  // Steps the tracks by dt (scheduled every frame while running).
  void update(float dt) override;
  void onEnter() override;
  void draw(Renderer& renderer, const AffineTransform& world) override;

  // The current pose of a part (for tests and hit boxes).
  struct Pose {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
    float opacity = 1;
    SpriteFrame* frame = nullptr;
  };
  const Pose* partPose(const std::string& partName) const;

 protected:
  SkeletonAnimation() = default;

 private:
  struct Track {
    std::unique_ptr<TrackEntry> current;
    std::vector<std::unique_ptr<TrackEntry>> queue;
    bool started = false;
  };
  void applyPose();
  void advance(int index, float dt);
  void retire(std::unique_ptr<TrackEntry>& e);
  SpriteFrame* frameFor(const std::string& name);

  RefPtr<SkeletonData> data_;
  std::map<int, Track> tracks_;
  // Entries replaced while listeners run are kept until the step ends, so the stepping code
  // never touches a freed entry.
  std::vector<std::unique_ptr<TrackEntry>> retired_;
  std::vector<Pose> poses_;
  std::unordered_map<std::string, RefPtr<SpriteFrame>> frameCache_;
  float timeScale_ = 1;
  BlendMode blend_ = BlendMode::Normal;
  TrackListener onStart_, onEnd_;
  std::function<void(int, const std::string&, int)> onComplete_;
  std::function<void(int, const SkeletonEvent&)> onEvent_;
};

}  // namespace engine
