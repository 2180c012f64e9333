#pragma once
// What AudioEngine needs of a sound device: SDL2_mixer, or a silent stand-in that keeps
// the same channel bookkeeping when no device can be opened.
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
 public:
  static constexpr int kChannels = 32;

  virtual ~AudioBackend() = default;
  virtual bool silent() const = 0;

  // Paths are full file paths. A load reports its reason in error.
  virtual bool loadEffect(const std::string& path, std::string& error) = 0;
  virtual void unloadEffect(const std::string& path) = 0;
  virtual int playEffect(const std::string& path, bool loop) = 0;  // channel, or -1 when none is free
  virtual void pauseChannel(int channel) = 0;
  virtual void resumeChannel(int channel) = 0;
  virtual void stopChannel(int channel) = 0;
  virtual bool channelActive(int channel) const = 0;  // playing or paused
  virtual void setEffectsVolume(float volume) = 0;

  virtual bool loadMusic(const std::string& path, std::string& error) = 0;
  virtual bool playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual bool musicActive() const = 0;  // playing or paused
  virtual void setMusicVolume(float volume) = 0;
};

// nullptr with the reason in error when no device opens.
std::unique_ptr<AudioBackend> openMixerBackend(std::string& error);
std::unique_ptr<AudioBackend> openSilentBackend();

}  // namespace engine
