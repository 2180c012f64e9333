/*
 * Runs the audio engine through effects, music and volume control, on a mixer backend and on a
 * silent one, and expects the same answers from both except where a decoder or a device matters.
 * The fixture writes generated tones into a temporary folder, points the file search path there
 * and opens the shared engine with the backend under test. Closing the engine and clearing the
 * search path afterwards matters, because both are process-wide singletons. Two separate tests at
 * the end manage the engine themselves, since they depend on how and when the device is opened.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio_engine.h"
#include "engine/file_utils.h"
#include "services_test_util.h"

using engine::AudioEngine;
using engine::FileUtils;
using svc_test::ScopedEnv;
using svc_test::TempDir;
using svc_test::writeText;

namespace {

// Appends the value low byte first, the order WAV uses, whatever the host's own order is: 22050 is
// 0x5622 and becomes 22 56 00 00.
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char(v >> (8 * i) & 0xff);
}
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xff);
  s += char(v >> 8);
}

// A mono 16-bit WAV tone, which SDL_mixer reads both as an effect and as music.
std::string makeWav(double seconds) {
  // The cast drops a fraction of a sample: 2.0 seconds give 44100 samples, 0.05 seconds give 1102.
  const uint32_t rate = 22050, samples = uint32_t(rate * seconds);
  std::string wav = "RIFF";
  // The RIFF size leaves out its own first 8 bytes. The header is 44 bytes, so 36 remain, plus two
  // per sample: 36 + 88200 = 88236 for a two-second tone.
  put32(wav, 36 + samples * 2);
  wav += "WAVEfmt ";
  put32(wav, 16);
  put16(wav, 1);  // PCM
  put16(wav, 1);
  put32(wav, rate);
  // Bytes per second, 44100 here. It has to agree with the two fields after it, 2 bytes per frame
  // and 16 bits per sample.
  put32(wav, rate * 2);
  put16(wav, 2);
  put16(wav, 16);
  wav += "data";
  put32(wav, samples * 2);
  // The value goes through int16_t first because converting a negative double straight to an
  // unsigned type is undefined. The peak of 3000 stays far inside the 16-bit range.
  for (uint32_t i = 0; i < samples; ++i) put16(wav, uint16_t(int16_t(3000 * std::sin(i * 0.05))));
  return wav;
}

// Every case runs on the mixer (over SDL's dummy driver in tests) and on the silent
// backend, since the game must not notice which one it got.
class AudioTest : public ::testing::TestWithParam<AudioEngine::Backend> {
 protected:
  // As a member it is set before SetUp opens the engine and outlives the close in TearDown.
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};  // never a real speaker, whatever the machine has
  TempDir dir;
  AudioEngine& audio = AudioEngine::instance();

  void SetUp() override {
    writeText(dir / "sound/effect/button.wav", makeWav(2.0));
    writeText(dir / "sound/music/theme.wav", makeWav(2.0));
    writeText(dir / "sound/effect/broken.wav", "RIFF, but not really a sound");
    FileUtils::instance().setSearchPaths({dir.path()});
    audio.open(GetParam());
    // Volumes outlast a close, so without this reset a test would start with whatever the previous
    // one left, such as 0.25 from the reopening test.
    audio.setMusicVolume(1.0f);
    audio.setEffectsVolume(1.0f);
  }
  void TearDown() override {
    audio.close();
    FileUtils::instance().setSearchPaths({});
  }
};

// With the dummy driver in place, Auto must find a device. If it fell back, the Device cases would
// quietly test the silent backend twice.
TEST_P(AudioTest, DummyDriverCountsAsADevice) {
  EXPECT_EQ(audio.isSilent(), GetParam() == AudioEngine::Backend::Silent);
}

// The effects loop, so neither can run out between two checks. Two plays of one file must stay
// independent: pausing the first leaves the second playing.
TEST_P(AudioTest, EffectsGetDistinctIdsAndKeepTheirState) {
  int a = audio.playEffect("sound/effect/button.wav", true);
  int b = audio.playEffect("sound/effect/button.wav", true);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_TRUE(audio.isEffectPlaying(a));

  audio.pauseEffect(a);
  EXPECT_FALSE(audio.isEffectPlaying(a));
  EXPECT_TRUE(audio.isEffectPaused(a));
  EXPECT_TRUE(audio.isEffectPlaying(b));
  audio.resumeEffect(a);
  EXPECT_TRUE(audio.isEffectPlaying(a));
  EXPECT_FALSE(audio.isEffectPaused(a));

  audio.pauseAllEffects();
  EXPECT_TRUE(audio.isEffectPaused(a));
  EXPECT_TRUE(audio.isEffectPaused(b));
  audio.resumeAllEffects();
  EXPECT_TRUE(audio.isEffectPlaying(a));
  EXPECT_TRUE(audio.isEffectPlaying(b));

  audio.stopEffect(a);
  EXPECT_FALSE(audio.isEffectPlaying(a));
  EXPECT_FALSE(audio.isEffectPaused(a));
  audio.resumeEffect(a);  // a stopped id stays stopped
  EXPECT_FALSE(audio.isEffectPlaying(a));
  audio.stopAllEffects();
  EXPECT_FALSE(audio.isEffectPlaying(b));

  // None of these ids was handed out here, so the calls must do nothing and must not fail.
  for (int unknown : {0, -1, 999999}) {
    audio.pauseEffect(unknown);
    audio.resumeEffect(unknown);
    audio.stopEffect(unknown);
    EXPECT_FALSE(audio.isEffectPlaying(unknown));
  }
}

// Together with the paused one, 41 effects are started. The check on the first of the 40 holds
// only if the engine has fewer channels than that and reuses the oldest playing one. The paused
// effect is older still, yet must be passed over.
TEST_P(AudioTest, PausedEffectKeepsItsChannelWhenAllAreBusy) {
  int paused = audio.playEffect("sound/effect/button.wav", true);
  audio.pauseEffect(paused);
  std::vector<int> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(audio.playEffect("sound/effect/button.wav", true));
  for (int id : ids) EXPECT_GT(id, 0);
  EXPECT_TRUE(audio.isEffectPaused(paused));
  EXPECT_FALSE(audio.isEffectPlaying(ids.front()));  // the oldest playing one gave way
  EXPECT_TRUE(audio.isEffectPlaying(ids.back()));
}

TEST_P(AudioTest, MissingOrBrokenFileIsReportedOnce) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(audio.playEffect("sound/effect/nothing.ogg"), -1);
  EXPECT_EQ(audio.playEffect("sound/effect/nothing.ogg"), -1);
  EXPECT_FALSE(audio.preloadEffect("sound/effect/nothing.ogg"));
  EXPECT_FALSE(audio.playMusic("sound/music/nothing.mp3", true));
  EXPECT_FALSE(audio.isMusicPlaying());
  std::string log = testing::internal::GetCapturedStderr();

  // Three calls named this file, two plays and a preload. Searching again from one past the first
  // hit shows that the name was logged a single time.
  size_t first = log.find("sound/effect/nothing.ogg");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("sound/effect/nothing.ogg", first + 1), std::string::npos) << log;
  EXPECT_NE(log.find("sound/music/nothing.mp3"), std::string::npos) << log;

  if (!audio.isSilent()) {  // only a real decoder can tell the file is broken
    EXPECT_EQ(audio.playEffect("sound/effect/broken.wav"), -1);
  }
  EXPECT_GT(audio.playEffect("sound/effect/button.wav", true), 0);  // others still play
}

TEST_P(AudioTest, PreloadAndUnload) {
  EXPECT_TRUE(audio.preloadEffect("sound/effect/button.wav"));
  int id = audio.playEffect("sound/effect/button.wav", true);
  ASSERT_GT(id, 0);
  audio.unloadEffect("sound/effect/button.wav");
  EXPECT_FALSE(audio.isEffectPlaying(id));  // unloading stops what played it
  // A greater id shows that unloading does not restart the numbering, so an old id cannot come to
  // mean a new sound.
  EXPECT_GT(audio.playEffect("sound/effect/button.wav", true), id);  // and loads again on use
  audio.unloadAllEffects();
  audio.unloadEffect("sound/effect/never_loaded.wav");
}

TEST_P(AudioTest, MusicPlaysPausesResumesAndStops) {
  EXPECT_TRUE(audio.preloadMusic("sound/music/theme.wav"));
  EXPECT_FALSE(audio.isMusicPlaying());
  ASSERT_TRUE(audio.playMusic("sound/music/theme.wav", true));
  EXPECT_TRUE(audio.isMusicPlaying());
  audio.pauseMusic();
  EXPECT_FALSE(audio.isMusicPlaying());
  audio.resumeMusic();
  EXPECT_TRUE(audio.isMusicPlaying());
  ASSERT_TRUE(audio.playMusic("sound/music/theme.wav", false));  // restart replaces the stream
  EXPECT_TRUE(audio.isMusicPlaying());
  audio.stopMusic();
  EXPECT_FALSE(audio.isMusicPlaying());
  audio.resumeMusic();  // nothing to resume after a stop
  EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_P(AudioTest, VolumesAreClampedAndSurviveReopening) {
  // NaN compares false with everything, so a plain pair of range checks could let it through. It
  // has to end up as 0.
  const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}};
  for (auto [given, kept] : cases) {
    audio.setMusicVolume(given);
    audio.setEffectsVolume(given);
    EXPECT_EQ(audio.musicVolume(), kept) << given;
    EXPECT_EQ(audio.effectsVolume(), kept) << given;
  }
  audio.setMusicVolume(0.25f);
  audio.close();
  audio.open(GetParam());
  EXPECT_EQ(audio.musicVolume(), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioTest,
                         ::testing::Values(AudioEngine::Backend::Auto, AudioEngine::Backend::Silent),
                         [](const auto& info) {
                           // The result becomes the last part of the test name, as in
                           // Backends/AudioTest.PreloadAndUnload/Device.
                           return info.param == AudioEngine::Backend::Auto ? "Device" : "Silent";
                         });

// On a device a one-shot effect runs out by itself; its id then reads as stopped. (The
// silent backend keeps it until it is stopped or its channel is needed.)
TEST(AudioDevice, OneShotEffectRunsOut) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  TempDir dir;
  writeText(dir / "short.wav", makeWav(0.05));
  FileUtils::instance().setSearchPaths({dir.path()});
  AudioEngine& audio = AudioEngine::instance();
  audio.open(AudioEngine::Backend::Auto);
  ASSERT_FALSE(audio.isSilent());

  int id = audio.playEffect("short.wav");
  ASSERT_GT(id, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The tone lasts about 50 ms, but playback runs on its own time, so this polls. The five-second
  // limit turns a sound that never ends into a failed check instead of a hang.
  while (audio.isEffectPlaying(id) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(audio.isEffectPlaying(id));
  audio.pauseEffect(id);
  EXPECT_FALSE(audio.isEffectPaused(id));

  audio.close();
  FileUtils::instance().setSearchPaths({});
}

// With a driver that cannot open, the engine falls back to the silent backend by itself.
TEST(AudioFallback, NoDeviceGivesTheSilentBackend) {
  TempDir dir;
  writeText(dir / "fx.wav", makeWav(0.5));
  FileUtils::instance().setSearchPaths({dir.path()});
  ScopedEnv driver("SDL_AUDIODRIVER", "hv-no-such-driver");

  AudioEngine& audio = AudioEngine::instance();
  // An engine left open would not open again on the next play, and the driver name set above would
  // go unnoticed.
  audio.close();
  testing::internal::CaptureStderr();
  int id = audio.playEffect("fx.wav", true);  // opens on first use
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(audio.isSilent());
  EXPECT_NE(log.find("silently"), std::string::npos) << log;
  EXPECT_GT(id, 0);
  audio.pauseEffect(id);
  EXPECT_TRUE(audio.isEffectPaused(id));

  audio.close();
  FileUtils::instance().setSearchPaths({});
}

}  // namespace
