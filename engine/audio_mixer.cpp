/*
 * Plays sound through SDL2_mixer behind the AudioBackend interface. openMixerBackend starts SDL
 * audio, the decoders and the device in that order, and the destructor of the MixerBackend it
 * returns shuts them down again. Loaded sounds and music sit in two maps keyed by path; playing
 * only looks a path up, so a load has to come first.
 */
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>

#include "engine/audio_backend.h"

namespace engine {
namespace {

// Scales 0..1 to the mixer's integer range, rounding to nearest: 0.5 gives 64 of 128. The input
// must not be negative, as the mixer treats a volume below 0 as a query and changes nothing.
int toMixVolume(float volume) { return int(std::lround(volume * MIX_MAX_VOLUME)); }

class MixerBackend final : public AudioBackend {
 public:
  ~MixerBackend() override {
    // Playback halts first, then the sounds are freed, and only then does the device close,
    // because chunks must not be freed after Mix_CloseAudio.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    for (auto& [path, music] : music_) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool silent() const override { return false; }

  bool loadEffect(const std::string& path, std::string& error) override {
    // Loading a path twice would overwrite the only pointer to the first chunk and leak it.
    if (chunks_.count(path)) return true;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
      error = Mix_GetError();
      return false;
    }
    chunks_[path] = chunk;
    return true;
  }

  void unloadEffect(const std::string& path) override {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    Mix_FreeChunk(it->second);  // also halts the channels that play it
    chunks_.erase(it);
  }

  int playEffect(const std::string& path, bool loop) override {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return -1;
    // The first -1 asks for any free channel, the second loops without end; the mixer itself
    // returns -1 when no channel is free.
    return Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
  }

  void pauseChannel(int channel) override { Mix_Pause(channel); }
  void resumeChannel(int channel) override { Mix_Resume(channel); }
  void stopChannel(int channel) override { Mix_HaltChannel(channel); }
  // Mix_Playing also counts paused channels, which is what the interface asks for.
  bool channelActive(int channel) const override { return Mix_Playing(channel) != 0; }
  void setEffectsVolume(float volume) override { Mix_Volume(-1, toMixVolume(volume)); }

  bool loadMusic(const std::string& path, std::string& error) override {
    // Music has no unload, so each piece stays in the map until the destructor frees it.
    if (music_.count(path)) return true;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
      error = Mix_GetError();
      return false;
    }
    music_[path] = music;
    return true;
  }

  bool playMusic(const std::string& path, bool loop) override {
    auto it = music_.find(path);
    return it != music_.end() && Mix_PlayMusic(it->second, loop ? -1 : 0) == 0;
  }

  void stopMusic() override { Mix_HaltMusic(); }
  void pauseMusic() override { Mix_PauseMusic(); }
  void resumeMusic() override { Mix_ResumeMusic(); }
  bool musicActive() const override { return Mix_PlayingMusic() != 0; }
  void setMusicVolume(float volume) override { Mix_VolumeMusic(toMixVolume(volume)); }

 private:
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::string, Mix_Music*> music_;
};

}  // namespace

std::unique_ptr<AudioBackend> openMixerBackend(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // a missing decoder shows up as a load error later
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // The error is copied before the teardown calls, which could replace it. No MixerBackend
    // exists yet, so its destructor cannot undo the earlier steps.
    error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The mixer starts with fewer channels; this makes its numbers run 0..31, matching the engine's
  // slots.
  Mix_AllocateChannels(AudioBackend::kChannels);
  return std::make_unique<MixerBackend>();
}

}  // namespace engine
