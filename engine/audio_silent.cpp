#include <array>

#include "engine/audio_backend.h"

namespace engine {
namespace {

// Decodes nothing and plays nothing; effects and music simply stay started until stopped,
// so ids, pause and resume behave for the game as with a device.
class SilentBackend final : public AudioBackend {
 public:
  bool silent() const override { return true; }

  bool loadEffect(const std::string&, std::string&) override { return true; }
  void unloadEffect(const std::string&) override {}
  int playEffect(const std::string&, bool) override {
    for (int ch = 0; ch < kChannels; ++ch) {
      if (!busy_[ch]) {
        busy_[ch] = true;
        return ch;
      }
    }
    return -1;
  }
  void pauseChannel(int) override {}
  void resumeChannel(int) override {}
  void stopChannel(int channel) override { busy_[channel] = false; }
  bool channelActive(int channel) const override { return busy_[channel]; }
  void setEffectsVolume(float) override {}

  bool loadMusic(const std::string&, std::string&) override { return true; }
  bool playMusic(const std::string&, bool) override { return music_ = true; }
  void stopMusic() override { music_ = false; }
  void pauseMusic() override {}
  void resumeMusic() override {}
  bool musicActive() const override { return music_; }
  void setMusicVolume(float) override {}

 private:
  std::array<bool, kChannels> busy_{};
  bool music_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> openSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace engine
