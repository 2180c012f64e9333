/*
 * Defines the play record and the system flags, and lets saved bytes into the record after
 * checking their length.
 */
#include "economy/play_record.h"

#include <cstring>

#include "foundation/host_bridge.h"
#include "foundation/sound.h"

_PLAYRECORD rm;
_SYSTEMFLAGS sys;

void ClearPlayRecord() {
  std::memset(&rm, 0, sizeof rm);
  sys = _SYSTEMFLAGS{};
}

namespace {

// A zero in the last byte makes string functions such as atoi stop inside the field, whatever the
// save held.
void Terminate(char (&text)[kRecordTextSize]) { text[kRecordTextSize - 1] = 0; }

// Any nonzero byte counts as set, so 255 becomes 1.
uint8_t AsFlag(uint8_t v) { return v != 0 ? 1 : 0; }

}  // namespace

bool SetPlayRecordBytes(const void* data, int32_t length) {
  if (!data || length != kPlayRecordSize) return false;
  std::memcpy(&rm, data, sizeof rm);
  Terminate(rm.sailTotal);
  Terminate(rm.oldCristal);
  Terminate(rm.heart);
  Terminate(rm.oldCoin);
  Terminate(rm.shSlotC);
  rm.isReview = AsFlag(rm.isReview);
  rm.isPushOn = AsFlag(rm.isPushOn);
  rm.isMuteSound = AsFlag(rm.isMuteSound);
  rm.isNewNews = AsFlag(rm.isNewNews);
  rm.portListFlag1 = AsFlag(rm.portListFlag1);
  rm.portListFlag2 = AsFlag(rm.portListFlag2);
  return true;
}

void BindPlayRecordHooks() {
  // The lambdas capture nothing and reach the global rm when called, so clearing or reloading the
  // record does not break them.
  M_SetSoundRecordHooks([](float volume) { rm.musicVolume = volume; },
                        [](bool mute) { rm.isMuteSound = mute ? 1 : 0; });
  M_SetPushFlagAccessor([] { return rm.isPushOn != 0; },
                        [](bool on) { rm.isPushOn = on ? 1 : 0; });
}
