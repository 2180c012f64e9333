// Music, effects and the ambient loop effects, over the engine's audio service.
#include "foundation/sound.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "engine/audio_engine.h"

// Stem of the track M_PlayBGM last asked for, without extension; empty until the first play and
// again after M_StopBGM.
char __PlayBGMName[128];
bool __isMuteSound = false;
int _debug_no_sound = 0;
std::vector<_LOOPEFFECT> __loopEffectList;
bool __isPauseEffect = false;
int32_t __bgmDelaySec = 0;

namespace {

std::function<void(float)> s_musicVolumeChanged;
std::function<void(bool)> s_muteChanged;

engine::AudioEngine& Audio() { return engine::AudioEngine::instance(); }

std::string WithExtension(const char* stem, const char* extension) {
  return std::string(stem ? stem : "") + extension;
}

// Read again on each call, so changing _debug_no_sound takes effect at the next call.
bool SoundOff() { return _debug_no_sound != 0; }

}  // namespace

void M_SetSoundRecordHooks(std::function<void(float)> musicVolumeChanged,
                           std::function<void(bool)> muteChanged) {
  s_musicVolumeChanged = std::move(musicVolumeChanged);
  s_muteChanged = std::move(muteChanged);
}

// ---- music ----

bool M_PlayBGM(const char* stem, bool loop) {
  if (SoundOff() || !stem || !*stem) return false;
  // Asking again for the remembered track with loop set leaves the music running instead of
  // starting it over, so false here does not mean a failure. Without loop the same track starts
  // from its beginning.
  if (loop && std::strcmp(stem, __PlayBGMName) == 0) return false;
  Audio().stopMusic();
  std::snprintf(__PlayBGMName, sizeof __PlayBGMName, "%s", stem);
  return Audio().playMusic(WithExtension(stem, ".mp3"), loop);
}

void M_StopBGM() {
  if (SoundOff()) return;
  Audio().stopMusic();
  // Without this, a looping request for the track just stopped would match the remembered name and
  // be dropped.
  __PlayBGMName[0] = '\0';
}

void M_PauseBGM() {
  if (!SoundOff()) Audio().pauseMusic();
}

void M_ResumeBGM() {
  if (!SoundOff()) Audio().resumeMusic();
}

bool M_IsPlayBGM() { return !SoundOff() && Audio().isMusicPlaying(); }

void M_PreloadBGM(const char* path) {
  if (!SoundOff() && path && *path) Audio().preloadMusic(path);
}

// The one volume call that works even with sound switched off, so the option stays right.
void M_SetBGMVolume(float volume) {
  Audio().setMusicVolume(volume);
  // The hook is handed the volume read back from the service, not the argument, so the record gets
  // the value in use.
  if (s_musicVolumeChanged) s_musicVolumeChanged(Audio().musicVolume());
}

float M_GetBGMVolume() { return Audio().musicVolume(); }

// ---- effects ----

void M_PreloadEffect(const char* stem) {
  if (!SoundOff() && stem && *stem) Audio().preloadEffect(WithExtension(stem, ".ogg"));
}

int M_PlayEffect(const char* stem, bool loop) {
  // A refused play gives -1, the same value a new _LOOPEFFECT starts with.
  if (SoundOff() || __isMuteSound || !stem || !*stem) return -1;
  return Audio().playEffect(WithExtension(stem, ".ogg"), loop);
}

int M_PlayEffect(const char* stem) { return M_PlayEffect(stem, false); }

void M_PauseEffect(int id) {
  if (!SoundOff()) Audio().pauseEffect(id);
}

void M_ResumeEffect(int id) {
  if (!SoundOff()) Audio().resumeEffect(id);
}

void M_PauseEffect() {
  if (!SoundOff()) Audio().pauseAllEffects();
}

void M_ResumeEffect() {
  if (!SoundOff()) Audio().resumeAllEffects();
}

// The next play opens the audio service again.
void M_StopEffect() {
  if (SoundOff()) return;
  Audio().stopAllEffects();
  Audio().close();
}

void M_SetEffectVolume(float volume) {
  if (!SoundOff()) Audio().setEffectsVolume(volume);
}

float M_GetEffectVolume() { return Audio().effectsVolume(); }

namespace {
float s_effectLevel = 1.0f;
}

void M_SetEffectLevel(float level) {
  // The level is stored even while muted, and M_MuteSound(false) applies it later: 0.4 set during
  // mute is heard after unmuting, and 1.7 is held as 1.0. M_SetEffectVolume changes the service
  // alone and leaves this level as it was.
  s_effectLevel = std::clamp(level, 0.0f, 1.0f);
  if (!__isMuteSound) M_SetEffectVolume(s_effectLevel);
}

float M_GetEffectLevel() { return s_effectLevel; }

void M_MuteSound(bool mute) {
  __isMuteSound = mute;
  if (s_muteChanged) s_muteChanged(mute);
  // The level itself is not overwritten by the 0, which is what lets unmuting restore it. Effects
  // already running are then stopped, but unlike M_StopEffect the audio service stays open.
  M_SetEffectVolume(mute ? 0.0f : s_effectLevel);
  if (mute && !SoundOff()) Audio().stopAllEffects();
}

bool M_IsMuteSound() { return __isMuteSound; }

void M_PauseSound() {
  M_PauseEffect();
  M_PauseBGM();
}

void M_ResumeSound() {
  M_ResumeEffect();
  M_ResumeBGM();
}

// Also true when sound is switched off, because M_IsPlayBGM is false then.
bool M_IsPauseSound() { return !M_IsPlayBGM(); }

void M_StopSoundAll() {
  M_StopEffect();
  M_StopBGM();
}

// ---- ambient loop effects ----

void InitLoopEffect() {
  // Emptied first so that a second call does not double the entries. The new ones start inactive,
  // with their counter at 0.
  __loopEffectList.clear();
  AddLoopEffect("sound/effect/Port05", 16);
  AddLoopEffect("sound/effect/Port06", 30);
  AddLoopEffect("sound/effect/ship_sail", 9);
}

// Played and paused at once: the entry needs a sound id to resume later.
void AddLoopEffect(const char* stem, int interval) {
  _LOOPEFFECT entry;
  entry.stem = stem ? stem : "";
  entry.interval = interval;
  entry.soundId = M_PlayEffect(stem);
  M_PauseEffect(entry.soundId);
  __loopEffectList.push_back(std::move(entry));
}

void PlayLoopEffect(const char* stem) {
  // A request made while effects are paused is dropped, not remembered for ResumeEffectAll.
  if (__isPauseEffect || !stem) return;
  for (auto& e : __loopEffectList) {
    if (e.active || e.stem != stem) continue;
    // The counter is left as it stands: an entry with interval 9 stopped at 5 plays afresh on the
    // fourth step after this.
    e.active = true;
    M_ResumeEffect(e.soundId);
  }
}

void StopLoopEffect(const char* stem) {
  // No check of __isPauseEffect here, so a loop can be switched off during a pause and stays off
  // afterwards.
  if (!stem) return;
  for (auto& e : __loopEffectList) {
    if (!e.active || e.stem != stem) continue;
    e.active = false;
    M_PauseEffect(e.soundId);
  }
}

void StopLoopEffectAll() {
  for (auto& e : __loopEffectList) {
    e.active = false;
    M_PauseEffect(e.soundId);
  }
}

void PlayLoopEffectAll() {
  if (__isPauseEffect) return;
  for (auto& e : __loopEffectList) {
    if (!e.active) continue;
    // Counted before comparing, so interval 9 plays on the ninth step and then starts from 0
    // again. Steps taken while the entry is inactive or effects are paused do not count.
    if (++e.counter >= e.interval) {
      e.counter = 0;
      // The new id replaces the old one, so a later StopLoopEffect pauses the latest play.
      e.soundId = M_PlayEffect(e.stem.c_str());
    }
  }
}

void PlayBGM() {
  PlayLoopEffectAll();
  // Rises during an effects pause too, since only PlayLoopEffectAll returns early.
  ++__bgmDelaySec;
}

void PauseEffectAll() {
  M_PauseEffect();
  // The flag holds back PlayLoopEffect and PlayLoopEffectAll, while active marks and counters
  // stay, so the loops carry on from their count after ResumeEffectAll.
  __isPauseEffect = true;
}

void ResumeEffectAll() {
  M_ResumeEffect();
  __isPauseEffect = false;
}
