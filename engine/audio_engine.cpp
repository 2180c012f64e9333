/*
 * Keeps the game's view of music and sound effects on top of a backend that does the actual
 * playing. Asset names are resolved to full paths, which then key loading, unloading and the
 * slots. Each backend channel has one slot holding the id handed to the game, and later calls by
 * id go through findSlot, which checks the slot against the channel. Volumes are kept here, so
 * they outlast the backend and are applied again on open.
 */
#include "engine/audio_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/audio_backend.h"
#include "engine/file_utils.h"

namespace engine {
namespace {

// NaN needs its own test because std::clamp would pass it through: every comparison with NaN is
// false.
float clampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

AudioEngine& AudioEngine::instance() {
  static AudioEngine audio;
  return audio;
}

AudioEngine::AudioEngine() : slots_(AudioBackend::kChannels) {}

AudioEngine::~AudioEngine() { close(); }

void AudioEngine::open(Backend backend) {
  close();
  if (backend == Backend::Auto) {
    std::string error;
    backend_ = openMixerBackend(error);
    if (!backend_) std::fprintf(stderr, "audio: no sound device (%s); playing silently\n", error.c_str());
  }
  if (!backend_) backend_ = openSilentBackend();
  backend_->setMusicVolume(musicVolume_);
  backend_->setEffectsVolume(effectsVolume_);
}

// nextId_ is not reset, so an id from before the close does not match an effect started right
// after reopening.
void AudioEngine::close() {
  backend_.reset();
  slots_.assign(AudioBackend::kChannels, Slot{});
  loadedEffects_.clear();
  reported_.clear();  // a reopened engine reports a still missing file again, once
  musicPaused_ = false;
}

AudioBackend& AudioEngine::backend() {
  if (!backend_) open(Backend::Auto);
  return *backend_;
}

bool AudioEngine::isSilent() { return backend().silent(); }

void AudioEngine::reportOnce(const std::string& key, const std::string& message) {
  if (reported_.insert(key).second) std::fprintf(stderr, "audio: %s\n", message.c_str());
}

std::string AudioEngine::resolve(const std::string& path) {
  std::string full = FileUtils::instance().fullPathFor(path);
  if (full.empty()) reportOnce(path, "sound file not found: " + path);
  return full;
}

// --- music ---

bool AudioEngine::loadMusic(const std::string& full) {
  std::string error;
  if (backend().loadMusic(full, error)) return true;
  reportOnce(full, "cannot load " + full + ": " + error);
  return false;
}

bool AudioEngine::preloadMusic(const std::string& path) {
  std::string full = resolve(path);
  return !full.empty() && loadMusic(full);
}

// The old music stops before the new file is looked up, so a missing or unreadable file leaves
// silence. stopMusic also opens the backend, which is why backend_ can be used directly below.
bool AudioEngine::playMusic(const std::string& path, bool loop) {
  stopMusic();
  std::string full = resolve(path);
  return !full.empty() && loadMusic(full) && backend_->playMusic(full, loop);
}

void AudioEngine::stopMusic() {
  backend().stopMusic();
  musicPaused_ = false;
}

void AudioEngine::pauseMusic() {
  if (!backend().musicActive()) return;
  backend_->pauseMusic();
  // The backend counts paused music as active, so this flag is what tells paused from playing.
  musicPaused_ = true;
}

void AudioEngine::resumeMusic() {
  if (!musicPaused_) return;
  backend().resumeMusic();
  musicPaused_ = false;
}

bool AudioEngine::isMusicPlaying() { return backend().musicActive() && !musicPaused_; }

void AudioEngine::setMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  // A closed engine is not opened just for this; open applies the stored value.
  if (backend_) backend_->setMusicVolume(musicVolume_);
}

// --- effects ---

bool AudioEngine::loadEffect(const std::string& full) {
  if (loadedEffects_.count(full)) return true;
  std::string error;
  if (!backend().loadEffect(full, error)) {
    reportOnce(full, "cannot load " + full + ": " + error);
    return false;
  }
  loadedEffects_.insert(full);
  return true;
}

// Only finds the file: an effect is decoded when it is first played, so the start-up does not
// pay (in time and memory) for effects the player may never hear.
bool AudioEngine::preloadEffect(const std::string& path) { return !resolve(path).empty(); }

void AudioEngine::unloadEffect(const std::string& path) {
  std::string full = FileUtils::instance().fullPathFor(path);
  // A path that was never loaded, or did not resolve, erases nothing and ends here. The lookup
  // above bypasses resolve, so a missing file is not reported.
  if (!backend_ || !loadedEffects_.erase(full)) return;
  for (int ch = 0; ch < AudioBackend::kChannels; ++ch) {
    if (slots_[ch].id != 0 && slots_[ch].path == full) {
      backend_->stopChannel(ch);
      slots_[ch] = Slot{};
    }
  }
  backend_->unloadEffect(full);
}

void AudioEngine::unloadAllEffects() {
  if (!backend_) return;
  // Channels stop first, so none is still playing a sound when it is unloaded.
  stopAllEffects();
  for (const auto& full : loadedEffects_) backend_->unloadEffect(full);
  loadedEffects_.clear();
}

// With every channel taken, the oldest effect that is not paused gives way; a paused one
// is waiting to be resumed by the game and keeps its place.
int AudioEngine::stealChannel() {
  int victim = -1;
  for (int ch = 0; ch < AudioBackend::kChannels; ++ch) {
    const Slot& s = slots_[ch];
    // Ids are handed out in rising order, so the lowest is taken as the oldest: with 5 paused, 7
    // and 9 playing, 7 gives way.
    if (s.id != 0 && !s.paused && (victim < 0 || s.id < slots_[victim].id)) victim = ch;
  }
  if (victim >= 0) {
    backend_->stopChannel(victim);
    slots_[victim] = Slot{};
  }
  return victim;
}

int AudioEngine::playEffect(const std::string& path, bool loop) {
  std::string full = resolve(path);
  if (full.empty() || !loadEffect(full)) return -1;
  int ch = backend_->playEffect(full, loop);
  // One retry after freeing a channel. If every effect is paused, nothing is freed and the call
  // returns -1.
  if (ch < 0 && stealChannel() >= 0) ch = backend_->playEffect(full, loop);
  if (ch < 0 || ch >= AudioBackend::kChannels) return -1;

  int id = nextId_;
  // Wraps to 1, which avoids signed overflow and keeps ids above 0.
  nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
  slots_[ch] = Slot{id, false, full};
  return id;
}

AudioEngine::Slot* AudioEngine::findSlot(int id) {
  // Free slots carry id 0, so 0 must be refused or it would match one; the -1 of a failed play
  // ends here too.
  if (id <= 0 || !backend_) return nullptr;
  for (int ch = 0; ch < AudioBackend::kChannels; ++ch) {
    if (slots_[ch].id != id) continue;
    if (backend_->channelActive(ch)) return &slots_[ch];
    slots_[ch] = Slot{};  // it ran out by itself
    return nullptr;
  }
  return nullptr;
}

void AudioEngine::pauseEffect(int id) {
  if (Slot* s = findSlot(id); s && !s->paused) {
    // With one slot per channel, the slot's offset in the vector is the channel number.
    backend_->pauseChannel(int(s - slots_.data()));
    s->paused = true;
  }
}

void AudioEngine::resumeEffect(int id) {
  if (Slot* s = findSlot(id); s && s->paused) {
    backend_->resumeChannel(int(s - slots_.data()));
    s->paused = false;
  }
}

void AudioEngine::stopEffect(int id) {
  if (Slot* s = findSlot(id)) {
    backend_->stopChannel(int(s - slots_.data()));
    *s = Slot{};
  }
}

void AudioEngine::pauseAllEffects() {
  // Free slots pass id 0 and are ignored. findSlot may clear a slot during the loop but never
  // resizes the vector, so the iteration stays valid.
  for (const Slot& s : slots_) pauseEffect(s.id);
}

void AudioEngine::resumeAllEffects() {
  for (const Slot& s : slots_) resumeEffect(s.id);
}

void AudioEngine::stopAllEffects() {
  for (const Slot& s : slots_) stopEffect(s.id);
}

bool AudioEngine::isEffectPlaying(int id) {
  Slot* s = findSlot(id);
  return s && !s->paused;
}

bool AudioEngine::isEffectPaused(int id) {
  Slot* s = findSlot(id);
  return s && s->paused;
}

void AudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  if (backend_) backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace engine
