// Music, effects, muting and the ambient loop effects, on the silent audio backend.
#include <string>

#include "engine/audio_engine.h"
#include "foundation/sound.h"
#include "foundation_test_util.h"

namespace {

// Checks music, single effects, muting and repeating ambient effects on the engine's silent
// backend, where playback state can be queried without a sound device. The fixture supplies
// placeholder assets, opens the backend and returns the global flags, the loop list, the hooks and
// the volumes to known values around each test. Ambient effects are entries in __loopEffectList
// that count calls and not elapsed time: PlayBGM and PlayLoopEffectAll advance the active ones,
// and an entry that reaches its interval is played again under a new sound id. The tests therefore
// pass time by calling these functions in loops.
engine::AudioEngine& Audio() { return engine::AudioEngine::instance(); }

class SoundTest : public found_test::FoundationTest {
 protected:
  void SetUp() override {
    FoundationTest::SetUp();
    // The content does not matter to these tests, but the files must exist, since M_PlayBGM
    // returns false for a missing one.
    for (const char* f : {"sound/effect/button.ogg", "sound/effect/Port05.ogg", "sound/effect/Port06.ogg",
                          "sound/effect/ship_sail.ogg", "sound/music/Atlantis.mp3", "sound/music/jazz_01_ost.mp3"})
      writeAsset(f, "x");
    // Opened before Reset, which sets volumes on the engine.
    Audio().open(engine::AudioEngine::Backend::Silent);
    Reset();
  }
  void TearDown() override {
    // Runs while the engine is still open, and drops record hooks that may refer to locals of the
    // finished test.
    Reset();
    Audio().close();
    FoundationTest::TearDown();
  }
  static void Reset() {
    _debug_no_sound = 0;
    __isMuteSound = false;
    __isPauseEffect = false;
    __PlayBGMName[0] = '\0';
    __loopEffectList.clear();
    __bgmDelaySec = 0;
    M_SetSoundRecordHooks(nullptr, nullptr);
    Audio().setEffectsVolume(1);
    Audio().setMusicVolume(1);
  }
  // Returns a reference into the loop list, so hold it only while no entries are added or cleared.
  // An unknown stem gives a shared blank entry, which lets the expectation fail instead of the
  // lookup.
  static _LOOPEFFECT& Entry(const char* stem) {
    for (auto& e : __loopEffectList)
      if (e.stem == stem) return e;
    static _LOOPEFFECT none;
    return none;
  }
};

TEST_F(SoundTest, MusicRestartsOnlyWhenAsked) {
  EXPECT_TRUE(M_PlayBGM("sound/music/Atlantis", true));
  EXPECT_STREQ(__PlayBGMName, "sound/music/Atlantis");
  EXPECT_TRUE(M_IsPlayBGM());
  // False here means that nothing was started, not that music stopped.
  EXPECT_FALSE(M_PlayBGM("sound/music/Atlantis", true));  // already playing: kept
  EXPECT_TRUE(M_IsPlayBGM());
  EXPECT_TRUE(M_PlayBGM("sound/music/Atlantis", false));  // without loop it starts over
  EXPECT_TRUE(M_PlayBGM("sound/music/jazz_01_ost", true));
  EXPECT_STREQ(__PlayBGMName, "sound/music/jazz_01_ost");

  M_PauseSound();
  EXPECT_TRUE(M_IsPauseSound());
  M_ResumeSound();
  EXPECT_FALSE(M_IsPauseSound());

  M_StopBGM();
  EXPECT_FALSE(M_IsPlayBGM());
  EXPECT_STREQ(__PlayBGMName, "");
  EXPECT_FALSE(M_PlayBGM("sound/music/none", true));  // a missing file does not start
}

TEST_F(SoundTest, MutedEffectsAreNotPlayed) {
  // The starting value -1 cannot come from a hook call here, so it would reveal a hook that was
  // never called. The mute flag is kept as an int for the same reason.
  float recordedVolume = -1;
  int recordedMute = -1;
  M_SetSoundRecordHooks([&](float v) { recordedVolume = v; }, [&](bool m) { recordedMute = m; });

  const int playing = M_PlayEffect("sound/effect/button");
  ASSERT_GT(playing, 0);
  EXPECT_TRUE(Audio().isEffectPlaying(playing));

  M_MuteSound(true);
  EXPECT_TRUE(M_IsMuteSound());
  EXPECT_EQ(recordedMute, 1);
  // Muting shows as an effect volume of 0, and unmuting below brings back 1.
  EXPECT_FLOAT_EQ(M_GetEffectVolume(), 0.0f);
  EXPECT_FALSE(Audio().isEffectPlaying(playing));  // muting stops what plays
  EXPECT_EQ(M_PlayEffect("sound/effect/button"), -1);
  EXPECT_EQ(M_PlayEffect("sound/effect/button", true), -1);

  M_MuteSound(false);
  EXPECT_EQ(recordedMute, 0);
  EXPECT_FLOAT_EQ(M_GetEffectVolume(), 1.0f);
  EXPECT_GT(M_PlayEffect("sound/effect/button"), 0);

  M_SetBGMVolume(0.25f);
  EXPECT_FLOAT_EQ(recordedVolume, 0.25f);
  EXPECT_FLOAT_EQ(M_GetBGMVolume(), 0.25f);
}

TEST_F(SoundTest, DebugSwitchSilencesAllButTheMusicVolume) {
  _debug_no_sound = 1;
  EXPECT_EQ(M_PlayEffect("sound/effect/button"), -1);
  EXPECT_FALSE(M_PlayBGM("sound/music/Atlantis", true));
  EXPECT_FALSE(M_IsPlayBGM());
  // Under the switch a new effect volume is ignored and stays 1, while the music volume is still
  // taken.
  M_SetEffectVolume(0.5f);
  EXPECT_FLOAT_EQ(M_GetEffectVolume(), 1.0f);
  M_SetBGMVolume(0.5f);
  EXPECT_FLOAT_EQ(M_GetBGMVolume(), 0.5f);
}

TEST_F(SoundTest, LoopEffectsReplayAtTheirInterval) {
  InitLoopEffect();
  ASSERT_EQ(__loopEffectList.size(), 3u);
  EXPECT_EQ(Entry("sound/effect/Port05").interval, 16);
  EXPECT_EQ(Entry("sound/effect/Port06").interval, 30);
  EXPECT_EQ(Entry("sound/effect/ship_sail").interval, 9);
  for (const auto& e : __loopEffectList) {
    EXPECT_FALSE(e.active);
    EXPECT_TRUE(Audio().isEffectPaused(e.soundId));  // played once and paused for its id
  }

  PlayLoopEffect("sound/effect/ship_sail");
  _LOOPEFFECT& sail = Entry("sound/effect/ship_sail");
  // The id identifies one playback, so a changed id is the sign of a replay.
  const int firstId = sail.soundId;
  EXPECT_TRUE(Audio().isEffectPlaying(firstId));
  // Calls 1 to 8 raise the counter to 8, one short of the interval of 9, so the first playback
  // stays.
  for (int call = 1; call <= 8; ++call) {
    PlayBGM();
    EXPECT_EQ(sail.soundId, firstId) << "call " << call;
  }
  PlayLoopEffect("sound/effect/ship_sail");  // already active: not restarted, not recounted
  EXPECT_EQ(sail.counter, 8);
  PlayBGM();  // the ninth call plays it again
  EXPECT_NE(sail.soundId, firstId);
  EXPECT_TRUE(Audio().isEffectPlaying(sail.soundId));
  EXPECT_EQ(sail.counter, 0);
  EXPECT_EQ(Entry("sound/effect/Port05").counter, 0);  // inactive entries do not count
  // Counts every PlayBGM call, eight in the loop and one after it, whether or not an effect was
  // replayed.
  EXPECT_EQ(__bgmDelaySec, 9);

  const int secondId = sail.soundId;
  // Nine more calls are needed because the replay set the counter back to 0.
  for (int call = 1; call <= 9; ++call) PlayBGM();
  EXPECT_NE(sail.soundId, secondId);

  StopLoopEffect("sound/effect/ship_sail");
  EXPECT_FALSE(sail.active);
  EXPECT_TRUE(Audio().isEffectPaused(sail.soundId));
  const int stoppedId = sail.soundId;
  // Twenty calls would cover two intervals of 9, so an entry still active would have changed its
  // id.
  for (int call = 1; call <= 20; ++call) PlayBGM();
  EXPECT_EQ(sail.soundId, stoppedId);
}

TEST_F(SoundTest, MutedLoopEffectsAreNotReplayed) {
  AddLoopEffect("sound/effect/Port05", 2);
  PlayLoopEffect("sound/effect/Port05");
  M_MuteSound(true);
  // Two calls match the interval of 2, which would bring a replay if sound were on. The entry ends
  // with id -1, the value M_PlayEffect returns for a sound it did not start.
  PlayLoopEffectAll();
  PlayLoopEffectAll();
  EXPECT_EQ(Entry("sound/effect/Port05").soundId, -1);
  EXPECT_EQ(Entry("sound/effect/Port05").counter, 0);
}

TEST_F(SoundTest, SuspendedLoopEffectsWait) {
  AddLoopEffect("sound/effect/Port05", 3);
  AddLoopEffect("sound/effect/Port06", 3);
  PlayLoopEffect("sound/effect/Port05");
  PauseEffectAll();
  EXPECT_TRUE(__isPauseEffect);
  PlayLoopEffect("sound/effect/Port06");  // refused while suspended
  EXPECT_FALSE(Entry("sound/effect/Port06").active);
  // Five calls exceed the interval of 3, yet the counter does not move while effects are
  // suspended. The first call after resuming counts as 1.
  for (int i = 0; i < 5; ++i) PlayLoopEffectAll();
  EXPECT_EQ(Entry("sound/effect/Port05").counter, 0);
  ResumeEffectAll();
  EXPECT_FALSE(__isPauseEffect);
  PlayLoopEffectAll();
  EXPECT_EQ(Entry("sound/effect/Port05").counter, 1);

  StopLoopEffectAll();
  for (const auto& e : __loopEffectList) EXPECT_FALSE(e.active);
}

}  // namespace
