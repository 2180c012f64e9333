/*
 * Words the popups about cloud, damaged and unsaved games, and finds the newest usable backup to
 * offer or restore.
 */
#include "screens/start/save_choice.h"

#include <ctime>

#include "economy/text_format.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "online/cloud_decision.h"
#include "save/save_files.h"
#include "screens/common/popup.h"

std::string DescribeSave(const SaveSetSummary& save) {
  char when[32] = "-";
  const std::time_t t = save.saveTime;
  // An unset or unconvertible time leaves the "-" in place; level and gold are still shown.
  std::tm tm{};
  if (save.saveTime > 0 && localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
  return FormatText(GetLocalString("%s, level %d, %s gold"), {when, save.level, M_ItoCost(save.gold)});
}

void ShowCloudTakenPopup(engine::Node* screen, const CloudStepResult& result, int type) {
  const std::string text = FormatText(GetLocalString("CLOUD SAVE TAKEN"),
                                      {DescribeSave(result.cloud), DescribeSave(result.replaced)});
  OpenPopup("Cloud save", text.c_str(), screen, type, -1);
}

// Returns a number counted from 1, so 0 can mean none: if the third set is the first whole,
// undeleted one, the answer is 3. The first match wins, so "newest" rests on the order of
// ListSaveBackups.
int NewestWholeBackup(SaveSetSummary* summary) {
  const std::vector<std::string> sets = ListSaveBackups();
  for (size_t i = 0; i < sets.size(); ++i) {
    SaveSetSummary s = ReadSaveSetSummary(SaveBackupFolder(sets[i]));
    if (s.whole && !s.deleted) {
      // Filled only on success; a null pointer asks for the number alone.
      if (summary) *summary = s;
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool RestoreNewestWholeBackup() {
  const int n = NewestWholeBackup(nullptr);
  return n > 0 && RestoreSaveBackupAndLoad(n);
}

void ShowDamagedSavePopup(engine::Node* screen, int restoreType, int newType) {
  const DamagedSave& damaged = GetDamagedSave();
  const std::string kept = damaged.keptIn.empty() ? std::string("-") : damaged.keptIn;
  std::string text = FormatText(GetLocalString("SAVE DAMAGED"), {damaged.file, kept});
  SaveSetSummary backup;
  if (NewestWholeBackup(&backup) > 0) {
    text += "\n" + FormatText(GetLocalString("SAVE DAMAGED RESTORE"), {DescribeSave(backup)});
    // The type passed tells the screen what OK means: restore this backup, or start anew when none
    // was found.
    OpenPopup("Damaged save", text.c_str(), screen, restoreType, -1);
  } else {
    text += "\n" + std::string(GetLocalString("SAVE DAMAGED NO BACKUP"));
    OpenPopup("Damaged save", text.c_str(), screen, newType, -1);
  }
}

void BindSaveFailureNotice() {
  // The reason serves as a text key, so it is translated before being placed in the message.
  SaveFailureNotice() = [](const std::string& reason) {
    const std::string text = FormatText(GetLocalString("SAVE FAILED"), {GetLocalString(reason.c_str())});
    OpenPopup("Saving failed", text.c_str(), nullptr, 0, -1);
  };
}
