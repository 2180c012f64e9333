#pragma once
// Music and effects over the engine's audio service, by file stem: music plays "<stem>.mp3",
// effects "<stem>.ogg". Also the ambient loop effects replayed by the once-a-second timer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _LOOPEFFECT {
  std::string stem;
  int32_t soundId = -1;  // id of the last play
  int32_t interval = 0;  // seconds between plays
  int32_t counter = 0;
  bool active = false;
};

extern char __PlayBGMName[128];
extern bool __isMuteSound;
extern int _debug_no_sound;  // not 0: every play/stop/pause/resume/volume call does nothing
extern std::vector<_LOOPEFFECT> __loopEffectList;
extern bool __isPauseEffect;
extern int32_t __bgmDelaySec;

// The play record keeps the music volume and the effects mute; the model binds these so
// that changes made here reach the record. Either may be empty.
void M_SetSoundRecordHooks(std::function<void(float)> musicVolumeChanged,
                           std::function<void(bool)> muteChanged);

// ---- music ----
bool M_PlayBGM(const char* stem, bool loop);
void M_StopBGM();
void M_PauseBGM();
void M_ResumeBGM();
bool M_IsPlayBGM();
void M_PreloadBGM(const char* path);  // path with extension
void M_SetBGMVolume(float volume);
float M_GetBGMVolume();

// ---- effects ----
void M_PreloadEffect(const char* stem);
int M_PlayEffect(const char* stem);  // sound id, -1 when muted or not played
int M_PlayEffect(const char* stem, bool loop);
void M_PauseEffect(int id);
void M_ResumeEffect(int id);
void M_PauseEffect();
void M_ResumeEffect();
void M_StopEffect();  // stops every effect and shuts the audio service down
void M_SetEffectVolume(float volume);
float M_GetEffectVolume();
void M_MuteSound(bool mute);  // unmuting returns the effects to their level
// The effects volume while they are not muted (0 to 1, default 1); applied at once unless muted.
void M_SetEffectLevel(float level);
float M_GetEffectLevel();
bool M_IsMuteSound();
void M_PauseSound();
void M_ResumeSound();
bool M_IsPauseSound();  // the music is not playing
void M_StopSoundAll();

// ---- ambient loop effects ----
void InitLoopEffect();
void AddLoopEffect(const char* stem, int interval);
void PlayLoopEffect(const char* stem);
void StopLoopEffect(const char* stem);
void StopLoopEffectAll();
void PlayLoopEffectAll();
void PlayBGM();  // the once-a-second step of the loop effects; does not touch the music
void PauseEffectAll();
void ResumeEffectAll();
