/*
 * Loads skeletons from JSON and plays them. A SkeletonData holds a flat list of parts with their
 * setup pose, plus named animations made of key lists and events; SkeletonDataCache shares it
 * between nodes. In SkeletonAnimation, update() advances each track, calling listeners and moving
 * on to queued entries, then applyPose() rebuilds poses_ from the setup pose and lays the tracks
 * over it, and draw() turns the poses into textured quads. Listeners may change tracks while they
 * run, so replaced entries wait in retired_ until update() ends. poses_ runs parallel to the
 * data's parts.
 */
#include "engine/skeleton.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/file_utils.h"
#include "engine/renderer.h"

namespace engine {

// --- data ------------------------------------------------------------------------------------

namespace {

constexpr size_t kMaxParts = 1000;
// Summed float frame times fall a hair short of key times; within this, the key is reached.
constexpr float kTimeEpsilon = 1e-5f;
// Counted over the whole document, all animations together, not for each list.
constexpr size_t kMaxKeys = 100000;

using Json = rapidjson::Value;

// Uses FindMember() because operator[] asserts when the key is missing. A value that is missing,
// not a number or not finite gives the fallback.
float num(const Json& o, const char* key, float fallback) {
  auto it = o.FindMember(key);
  if (it == o.MemberEnd() || !it->value.IsNumber()) return fallback;
  double d = it->value.GetDouble();
  return std::isfinite(d) ? float(d) : fallback;
}

std::string str(const Json& o, const char* key) {
  auto it = o.FindMember(key);
  return it != o.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

// One keyframe list; `fields` names the numbers of each key ("x","y" / "angle" / "value").
bool readKeys(const Json& list, const char* f0, const char* f1, std::vector<SkeletonKey>* out,
              size_t* total, std::string* err) {
  // The comma form stores the message and then returns false; the same idiom is used by the loader
  // below.
  if (!list.IsArray()) return *err = "a keyframe list is not an array", false;
  for (const auto& k : list.GetArray()) {
    if (!k.IsObject()) return *err = "a keyframe is not an object", false;
    if (++*total > kMaxKeys) return *err = "too many keyframes", false;
    SkeletonKey key;
    key.time = std::max(0.0f, num(k, "time", 0));
    // A null f0 marks a frame list, whose keys carry a name instead of numbers; a null f1 marks a
    // single number. A missing second number repeats the first, so a scale key with just "x": 2
    // doubles both ways.
    if (f0) key.v[0] = num(k, f0, 0);
    if (f1) key.v[1] = num(k, f1, key.v[0]);
    if (!f0) key.frame = str(k, "name");
    out->push_back(key);
  }
  // sample() and lastTime() need the keys in time order. The stable sort keeps keys of equal time
  // in file order, so the later one wins from that moment on, which allows a sudden jump.
  std::stable_sort(out->begin(), out->end(),
                   [](const SkeletonKey& a, const SkeletonKey& b) { return a.time < b.time; });
  return true;
}

float lastTime(const std::vector<SkeletonKey>& k) { return k.empty() ? 0 : k.back().time; }

// Linear between keys, held before the first and after the last.
void sample(const std::vector<SkeletonKey>& keys, float t, float* out, int n) {
  // An empty list leaves `out` unset, so callers test for that first.
  if (keys.empty()) return;
  if (t <= keys.front().time) {
    for (int i = 0; i < n; ++i) out[i] = keys.front().v[i];
    return;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    // The first key later than t ends the segment. With value 10 at time 1 and 30 at time 3, t =
    // 1.5 gives u = 0.25 and the value 15.
    if (t < keys[i].time) {
      const SkeletonKey& a = keys[i - 1];
      const SkeletonKey& b = keys[i];
      float u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1;
      for (int j = 0; j < n; ++j) out[j] = a.v[j] + (b.v[j] - a.v[j]) * u;
      return;
    }
  }
  for (int i = 0; i < n; ++i) out[i] = keys.back().v[i];
}

const std::string* sampleFrame(const std::vector<SkeletonKey>& keys, float t) {
  const std::string* f = nullptr;
  for (const auto& k : keys) {
    // Frames switch without blending. The test on f makes the first key hold before its own time
    // too: with keys at 0.5 and 1, t = 0.2 gives the first. An empty list gives null, meaning the
    // track leaves the frame alone.
    if (k.time > t + kTimeEpsilon && f) break;
    f = &k.frame;
  }
  return f;
}

}  // namespace

RefPtr<SkeletonData> SkeletonData::createFromText(const std::string& text, const std::string& atlas,
                                                  std::string* error) {
  std::string dummy;
  std::string& err = error ? *error : dummy;
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError()) {
    err = std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
          rapidjson::GetParseError_En(doc.GetParseError());
    return nullptr;
  }
  if (!doc.IsObject()) return err = "the document is not an object", nullptr;
  auto partsIt = doc.FindMember("parts");
  if (partsIt == doc.MemberEnd() || !partsIt->value.IsArray())
    return err = "no \"parts\" array", nullptr;

  // From here on, an early return drops the half-built data along with its RefPtr.
  RefPtr<SkeletonData> d(new SkeletonData());
  d->atlas_ = atlas;
  for (const auto& p : partsIt->value.GetArray()) {
    if (!p.IsObject()) return err = "a part is not an object", nullptr;
    if (d->parts_.size() >= kMaxParts) return err = "too many parts", nullptr;
    SkeletonPart part;
    part.name = str(p, "name");
    // Animations refer to parts by name. If two parts share one, the search below finds the first.
    if (part.name.empty()) return err = "a part has no name", nullptr;
    part.frame = str(p, "frame");
    part.position = Vec2(num(p, "x", 0), num(p, "y", 0));
    part.rotation = num(p, "rotation", 0);
    // "scale" stands in for whichever axis is not given: "scale": 2 with "scaleY": 3 gives (2, 3).
    part.scale = Vec2(num(p, "scaleX", num(p, "scale", 1)), num(p, "scaleY", num(p, "scale", 1)));
    part.opacity = std::clamp(num(p, "opacity", 1), 0.0f, 1.0f);
    auto an = p.FindMember("anchor");
    if (an != p.MemberEnd() && an->value.IsArray() && an->value.Size() == 2 &&
        an->value[0].IsNumber() && an->value[1].IsNumber())
      part.anchor = Vec2(an->value[0].GetFloat(), an->value[1].GetFloat());
    d->parts_.push_back(part);
  }

  auto animsIt = doc.FindMember("animations");
  if (animsIt != doc.MemberEnd()) {
    if (!animsIt->value.IsObject()) return err = "\"animations\" is not an object", nullptr;
    size_t total = 0;
    for (const auto& a : animsIt->value.GetObject()) {
      if (!a.value.IsObject()) return err = "animation is not an object", nullptr;
      SkeletonAnimationData anim;
      anim.name = a.name.GetString();
      float longest = 0;
      auto tracks = a.value.FindMember("parts");
      if (tracks != a.value.MemberEnd()) {
        if (!tracks->value.IsObject()) return err = "animation '" + anim.name + "': \"parts\" is not an object", nullptr;
        for (const auto& t : tracks->value.GetObject()) {
          std::string partName = t.name.GetString();
          // The parts have to be read before the animations, since each track is checked against
          // them and stored under the part's index.
          auto pit = std::find_if(d->parts_.begin(), d->parts_.end(),
                                  [&](const SkeletonPart& sp) { return sp.name == partName; });
          if (pit == d->parts_.end())
            return err = "animation '" + anim.name + "' names an unknown part '" + partName + "'", nullptr;
          if (!t.value.IsObject()) return err = "animation '" + anim.name + "': bad part track", nullptr;
          SkeletonPartTrack tr;
          // One row for each kind of track: its JSON key, the names of its numbers and the list to
          // fill. The pointers lead into `tr`, so it can be moved away only after the loop.
          struct Field { const char* name; const char* f0; const char* f1; std::vector<SkeletonKey>* out; };
          Field fields[] = {{"position", "x", "y", &tr.position}, {"rotation", "angle", nullptr, &tr.rotation},
                            {"scale", "x", "y", &tr.scale}, {"opacity", "value", nullptr, &tr.opacity},
                            {"frame", nullptr, nullptr, &tr.frame}};
          for (const Field& f : fields) {
            auto it = t.value.FindMember(f.name);
            if (it == t.value.MemberEnd()) continue;
            if (!readKeys(it->value, f.f0, f.f1, f.out, &total, &err)) {
              err = "animation '" + anim.name + "', part '" + partName + "': " + err;
              return nullptr;
            }
            // The latest key or event time becomes the default duration.
            longest = std::max(longest, lastTime(*f.out));
          }
          anim.parts[int(pit - d->parts_.begin())] = std::move(tr);
        }
      }
      auto evs = a.value.FindMember("events");
      // Events are read leniently: a list that is not an array is ignored and an entry that is not
      // an object is skipped, whereas a bad part track rejects the document.
      if (evs != a.value.MemberEnd() && evs->value.IsArray()) {
        for (const auto& e : evs->value.GetArray()) {
          if (!e.IsObject()) continue;
          SkeletonEvent ev;
          ev.name = str(e, "name");
          ev.time = std::max(0.0f, num(e, "time", 0));
          ev.intValue = int(num(e, "int", 0));
          ev.floatValue = num(e, "float", 0);
          ev.stringValue = str(e, "string");
          anim.events.push_back(ev);
          longest = std::max(longest, ev.time);
        }
        // Events of equal time keep their file order and fire in it.
        std::stable_sort(anim.events.begin(), anim.events.end(),
                         [](const SkeletonEvent& x, const SkeletonEvent& y) { return x.time < y.time; });
      }
      // An explicit duration wins even when it is shorter: with an event at 2 and a duration of
      // 1.5, that event does not fire.
      anim.duration = std::max(0.0f, num(a.value, "duration", longest));
      d->animations_[anim.name] = std::move(anim);
    }
  }
  // Left to the end so that a rejected document adds no frames to the shared cache.
  if (!atlas.empty()) SpriteFrameCache::instance().addSpriteFramesWithFile(atlas);
  return d;
}

RefPtr<SkeletonData> SkeletonData::createFromFile(const std::string& jsonFile,
                                                  const std::string& atlasFile, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!FileUtils::instance().getData(jsonFile, bytes)) {
    if (error) *error = "missing file";
    return nullptr;
  }
  std::string atlas = atlasFile;
  // An atlas that does not exist is not an error: the skeleton loads without it and looks its
  // frames up among those already in the sprite frame cache.
  if (!atlas.empty() && !FileUtils::instance().isFileExist(atlas)) atlas.clear();
  return createFromText(std::string(bytes.begin(), bytes.end()), atlas, error);
}

// The result points into this object, so it must not be kept longer than the data.
const SkeletonAnimationData* SkeletonData::findAnimation(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : &it->second;
}

std::vector<std::string> SkeletonData::animationNames() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : animations_) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

SkeletonDataCache& SkeletonDataCache::instance() {
  // Never deleted, so no destructor runs at exit while other static objects may still be using the
  // cache.
  static auto* c = new SkeletonDataCache();
  return *c;
}

RefPtr<SkeletonData> SkeletonDataCache::get(const std::string& name) {
  return get(name + ".json", name + ".atlas");
}

RefPtr<SkeletonData> SkeletonDataCache::get(const std::string& jsonFile, const std::string& atlasFile) {
  // Both names form the key, so one JSON file used with two atlases is loaded as two skeletons.
  std::string key = jsonFile + "|" + atlasFile;
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  // Failures are remembered, so a bad file is read and reported once, until clear().
  if (failed_.count(key)) return nullptr;
  std::string err;
  // Counts attempts, including those that fail.
  ++loads_;
  RefPtr<SkeletonData> d = SkeletonData::createFromFile(jsonFile, atlasFile, &err);
  if (!d) {
    failed_[key] = true;
    std::fprintf(stderr, "engine: skeleton '%s': %s\n", jsonFile.c_str(), err.c_str());
    return nullptr;
  }
  cache_[key] = d;
  return d;
}

// Nodes holding a RefPtr keep their data; the next get() reads the files again, including those
// that had failed.
void SkeletonDataCache::clear() {
  cache_.clear();
  failed_.clear();
  loads_ = 0;
}

// --- node ------------------------------------------------------------------------------------

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithData(RefPtr<SkeletonData> data) {
  RefPtr<SkeletonAnimation> s(new SkeletonAnimation());
  // Null data is accepted: the node then draws nothing and setAnimation() returns null, so a
  // failed load in createWithFile() still gives a usable node.
  if (!s->init()) return nullptr;
  s->data_ = std::move(data);
  s->setToSetupPose();
  return s;
}

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                            const std::string& atlasFile) {
  return createWithData(SkeletonDataCache::instance().get(jsonFile, atlasFile));
}

void SkeletonAnimation::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

// Takes the entry over and leaves the caller's pointer null. Destruction waits for the end of
// update(), because advance() may still hold a bare pointer to the entry.
void SkeletonAnimation::retire(std::unique_ptr<TrackEntry>& e) {
  if (e) retired_.push_back(std::move(e));
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
  // An unknown name changes nothing, so the running animation carries on.
  if (!data_ || !data_->findAnimation(name)) return nullptr;
  Track& t = tracks_[track];
  if (t.current && onEnd_) {
    // The entry is retired before the call, so the listener finds the track without a current
    // entry and may set one itself.
    std::string old = t.current->animation;
    retire(t.current);
    onEnd_(track, old);
  }
  // Covers both the case without a listener and an entry the listener has just set; either way the
  // requested animation replaces it.
  retire(t.current);
  for (auto& q : t.queue) retire(q);
  Track& fresh = tracks_[track];  // the listener may have touched the tracks
  fresh.queue.clear();
  fresh.current = std::make_unique<TrackEntry>();
  fresh.current->trackIndex = track;
  fresh.current->animation = name;
  fresh.current->loop = loop;
  // onStart_ is called from the first advance() that reaches time 0, not from here.
  fresh.started = false;
  // Shows the new animation at once, without waiting for the next update().
  applyPose();
  return fresh.current.get();
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
  if (!data_ || !data_->findAnimation(name)) return nullptr;
  Track& t = tracks_[track];
  if (!t.current) {
    TrackEntry* e = setAnimation(track, name, loop);
    // Negative time is the delay still to run: a delay of 0.5 starts at -0.5, and advance() counts
    // it up. Until then applyPose() clamps the time to 0 and shows the first pose.
    if (e) e->time = -std::max(0.0f, delay);
    return e;
  }
  auto e = std::make_unique<TrackEntry>();
  e->trackIndex = track;
  e->animation = name;
  e->loop = loop;
  e->delay = std::max(0.0f, delay);
  t.queue.push_back(std::move(e));
  return t.queue.back().get();
}

TrackEntry* SkeletonAnimation::getCurrent(int track) {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? nullptr : it->second.current.get();
}

void SkeletonAnimation::clearTrack(int track) {
  auto it = tracks_.find(track);
  if (it == tracks_.end()) return;
  std::string name = it->second.current ? it->second.current->animation : "";
  // Queued entries are dropped without an onEnd_ call, as they never became current. The listener
  // is called last and sees an empty track. The last pose stays until the next applyPose().
  bool had = it->second.current != nullptr;
  retire(it->second.current);
  for (auto& q : it->second.queue) retire(q);
  it->second.queue.clear();
  if (had && onEnd_) onEnd_(track, name);
}

void SkeletonAnimation::clearTracks() {
  // The indices are copied first because an onEnd_ listener may add tracks during the loop.
  std::vector<int> ids;
  for (const auto& [k, v] : tracks_) ids.push_back(k);
  for (int id : ids) clearTrack(id);
}

void SkeletonAnimation::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
  if (!data_) return;
  // Sized here and in setSlotsToSetupPose(), so either can be called first.
  poses_.resize(data_->parts().size());
  for (size_t i = 0; i < poses_.size(); ++i) {
    const SkeletonPart& p = data_->parts()[i];
    poses_[i].position = p.position;
    poses_[i].rotation = p.rotation;
    poses_[i].scale = p.scale;
  }
}

void SkeletonAnimation::setSlotsToSetupPose() {
  if (!data_) return;
  poses_.resize(data_->parts().size());
  for (size_t i = 0; i < poses_.size(); ++i) {
    const SkeletonPart& p = data_->parts()[i];
    poses_[i].opacity = p.opacity;
    poses_[i].frame = p.frame.empty() ? nullptr : frameFor(p.frame);
  }
}

SpriteFrame* SkeletonAnimation::frameFor(const std::string& name) {
  auto it = frameCache_.find(name);
  if (it != frameCache_.end()) return it->second.get();
  SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(name);
  // A null result is stored too, so a missing name is looked up once by this node. The stored
  // reference also keeps the frame alive for the bare pointers in poses_.
  frameCache_[name] = f;
  return f;
}

void SkeletonAnimation::advance(int index, float dt) {
  Track* t = &tracks_[index];
  TrackEntry* e = t->current.get();
  if (!e || !data_) return;
  const SkeletonAnimationData* anim = data_->findAnimation(e->animation);
  if (!anim) return;
  // Asked after each listener call, since the listener may have replaced or cleared the entry.
  // Comparing addresses works because retired entries are not freed before update() ends, so a new
  // entry cannot get the old address.
  auto stillCurrent = [&] { return tracks_[index].current.get() == e; };
  if (e->completed) return;
  const bool first = !t->started;
  float prev = e->time;
  e->time += dt * timeScale_ * e->timeScale;
  if (e->time < 0) return;  // a queued entry still waiting out its delay
  if (first) {
    t->started = true;
    // Time spent in the delay is cut off: going from -0.01 to 0.01 gives the range 0 to 0.01, and
    // as the first range includes its start, an event at time 0 fires.
    prev = std::max(prev, 0.0f);
    if (onStart_) onStart_(index, e->animation);
    if (!stillCurrent()) return;
  }
  const float dur = anim->duration;
  // Fires the events after `from` and up to `to`, so neighbouring frames do not repeat one: an
  // event at 0.5 fires in the step from 0.4 to 0.5 and not in the step from 0.5 to 0.6. Returns
  // false once a listener has replaced the entry, whose remaining events are then dropped.
  auto fire = [&](float from, float to, bool inclusiveFrom) {
    for (const auto& ev : anim->events) {
      bool after = inclusiveFrom ? ev.time + kTimeEpsilon >= from : ev.time > from + kTimeEpsilon;
      if (after && ev.time <= to + kTimeEpsilon && onEvent_) {
        onEvent_(index, ev);
        if (!stillCurrent()) return false;
      }
    }
    return true;
  };
  // An animation of duration 0 skips this and completes the first time it is advanced.
  if (dur > 0 && e->time + kTimeEpsilon < dur) {
    fire(prev, e->time, first);
    return;
  }
  // Reached the end: events up to it, then completion, then loop or the next queued entry.
  if (!fire(prev, dur, first)) return;
  ++e->loopCount;
  if (onComplete_) {
    onComplete_(index, e->animation, e->loopCount);
    if (!stillCurrent()) return;
  }
  // Looked up again because the listener may have changed the tracks.
  t = &tracks_[index];
  // The queue is checked before the loop flag, so a looping animation gives way at the end of its
  // current pass.
  if (!t->queue.empty()) {
    float over = dur > 0 ? std::max(0.0f, e->time - dur) : 0;
    std::string old = e->animation;
    std::unique_ptr<TrackEntry> next = std::move(t->queue.front());
    t->queue.erase(t->queue.begin());
    retire(t->current);
    t->current = std::move(next);
    // Time past the end carries over, less the delay: 0.25 s over with a delay of 0.1 starts at
    // 0.15, and with a delay of 0.5 at -0.25, still waiting.
    t->current->time = over - t->current->delay;
    t->started = false;
    // Called after the switch, so the listener sees the next entry as current and may replace it.
    if (onEnd_) onEnd_(index, old);
    return;
  }
  if (e->loop && dur > 0) {
    // With duration 1, time 2.75 wraps to 0.75. The end counts as reached slightly early, within
    // kTimeEpsilon, so the difference can be just below zero; the max turns that into 0.
    e->time = std::max(0.0f, std::fmod(e->time - dur, dur));
    fire(0, e->time, true);
  } else {
    // The entry stays current with its time at the end, so applyPose() goes on holding the last
    // pose while advance() returns early.
    e->time = dur;
    e->completed = true;
  }
}

void SkeletonAnimation::update(float dt) {
  // Copied because listeners may add tracks while the loop runs.
  std::vector<int> ids;
  for (const auto& [k, v] : tracks_) ids.push_back(k);
  for (int id : ids) advance(id, dt);
  applyPose();
  // Must stay last: the advance() calls above may still refer to entries they have retired.
  retired_.clear();
}

void SkeletonAnimation::applyPose() {
  if (!data_) return;
  // Starting from the setup pose each time means nothing adds up between frames, and parts no
  // track touches go back to their setup values. Where tracks share a property, the one visited
  // later overwrites it; there is no blending.
  setToSetupPose();
  for (const auto& [index, track] : tracks_) {
    const TrackEntry* e = track.current.get();
    if (!e) continue;
    const SkeletonAnimationData* anim = data_->findAnimation(e->animation);
    if (!anim) continue;
    float t = std::clamp(e->time, 0.0f, anim->duration);
    for (const auto& [part, tr] : anim->parts) {
      if (part < 0 || size_t(part) >= poses_.size()) continue;
      Pose& p = poses_[size_t(part)];
      float v[2];
      if (!tr.position.empty()) { sample(tr.position, t, v, 2); p.position = Vec2(v[0], v[1]); }
      if (!tr.rotation.empty()) { sample(tr.rotation, t, v, 1); p.rotation = v[0]; }
      if (!tr.scale.empty()) { sample(tr.scale, t, v, 2); p.scale = Vec2(v[0], v[1]); }
      if (!tr.opacity.empty()) { sample(tr.opacity, t, v, 1); p.opacity = std::clamp(v[0], 0.0f, 1.0f); }
      // An empty frame name hides the part, whereas a null result keeps the setup frame.
      if (const std::string* f = sampleFrame(tr.frame, t)) p.frame = f->empty() ? nullptr : frameFor(*f);
    }
  }
}

// Gives the pose of the first part of that name, or null. It points into poses_, whose values
// change with each applyPose().
const SkeletonAnimation::Pose* SkeletonAnimation::partPose(const std::string& name) const {
  if (!data_) return nullptr;
  for (size_t i = 0; i < data_->parts().size() && i < poses_.size(); ++i)
    if (data_->parts()[i].name == name) return &poses_[i];
  return nullptr;
}

void SkeletonAnimation::draw(Renderer& r, const AffineTransform& world) {
  if (!data_) return;
  const Color3B c = displayedColor_;
  // Parts are drawn in file order, so later ones cover earlier ones.
  for (size_t i = 0; i < poses_.size(); ++i) {
    const Pose& p = poses_[i];
    if (!p.frame || p.opacity <= 0) continue;
    const SkeletonPart& part = data_->parts()[i];
    float s = std::sin(p.rotation * kDegToRad), co = std::cos(p.rotation * kDegToRad);
    AffineTransform t{co * p.scale.x, -s * p.scale.x, s * p.scale.y, co * p.scale.y, p.position.x, p.position.y};
    const SpriteFrame* f = p.frame;
    Size os = f->getOriginalSize();
    const Rect& rect = f->getRect();
    Vec2 off = f->getOffset();
    // The anchor refers to the untrimmed size, so frames trimmed differently stay in place. With
    // an original width of 100, a trimmed width of 60, anchor 0.5 and offset 5, the left edge is
    // -50 + 20 + 5 = -25.
    Rect quad(-part.anchor.x * os.width + (os.width - rect.size.width) * 0.5f + off.x,
              -part.anchor.y * os.height + (os.height - rect.size.height) * 0.5f + off.y,
              rect.size.width, rect.size.height);
    // Pose opacity is kept within 0 to 1, so the product fits a byte: 200 at 0.5 gives 100.
    uint8_t a = uint8_t(std::lround(float(displayedOpacity_) * p.opacity));
    r.drawTexture(f->getTexture(), rect, f->isRotated(), t.concat(world), quad, Color4B(c, a), blend_);
  }
}

}  // namespace engine
