#pragma once
// Background music (one stream) and sound effects (ids), over SDL2_mixer. When no audio
// device opens, a silent backend hands out the same ids and keeps the same states, so the
// game and its tests behave alike with or without sound. Game thread only.
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;

class AudioEngine {
 public:
  enum class Backend { Auto, Silent };

  static AudioEngine& instance();
  ~AudioEngine();

  // Every call below opens with Auto when the engine is closed.
  void open(Backend backend = Backend::Auto);
  // Stops everything and frees what was loaded; call before SDL_Quit.
  void close();
  bool isOpen() const { return backend_ != nullptr; }
  bool isSilent();

  // Paths are asset names resolved through FileUtils, with their extension.
  bool preloadMusic(const std::string& path);
  bool playMusic(const std::string& path, bool loop);
  void stopMusic();
  void pauseMusic();
  void resumeMusic();
  bool isMusicPlaying();  // started, not paused and not run out
  void setMusicVolume(float volume);  // clamped to 0..1
  float musicVolume() const { return musicVolume_; }

  // True when the file is there; it is decoded on its first play.
  bool preloadEffect(const std::string& path);
  void unloadEffect(const std::string& path);  // stops the effects that play it
  void unloadAllEffects();
  // An id above 0, or -1 when the file is missing or cannot be decoded.
  int playEffect(const std::string& path, bool loop = false);
  void pauseEffect(int id);
  void resumeEffect(int id);
  void stopEffect(int id);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  bool isEffectPlaying(int id);  // playing and not paused
  bool isEffectPaused(int id);
  void setEffectsVolume(float volume);  // clamped to 0..1
  float effectsVolume() const { return effectsVolume_; }

 private:
  struct Slot {
    int id = 0;  // 0: free
    bool paused = false;
    std::string path;
  };

  AudioEngine();
  AudioBackend& backend();
  std::string resolve(const std::string& path);
  bool loadMusic(const std::string& fullPath);
  bool loadEffect(const std::string& fullPath);
  Slot* findSlot(int id);
  int stealChannel();
  void reportOnce(const std::string& key, const std::string& message);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Slot> slots_;  // one per channel
  std::set<std::string> loadedEffects_;
  std::set<std::string> reported_;
  int nextId_ = 1;
  bool musicPaused_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
};

}  // namespace engine
