#pragma once
// The save backups, opened from the settings page of the community screen: a row per backup
// with its date, level, gold, ports and ships and a Restore button. A restore asks first;
// once confirmed the chosen backup becomes the save (the current one kept as a backup) and the
// start-up runs again with it.
#include <string>
#include <vector>

#include "screens/online/online_dialog.h"

constexpr const char* kBackupListFile = "scenes/LayerBackupList.ccbi";

class GameBackupList : public OnlineDialog {
 public:
  static engine::RefPtr<GameBackupList> create();
  // Opens the list over parent (the community screen); false when the layout is missing.
  static bool open(engine::Node* parent);
  bool init() override;
  void onEnter() override;

  // Asks about backup n (1 = newest), then restores it on press_BackupRestoreOK.
  void askRestore(int n);
  void press_BackupRestoreOK(engine::Node* sender, int event);
  void press_BackupClose(engine::Node* sender, int event);
  int asking() const { return asking_; }

 protected:
  GameBackupList() = default;
  void onBack() override;

 private:
  void showRows();
  int asking_ = 0;
};

// Adds the button that opens the backups to the settings page (once).
void AddBackupButton(engine::Node* settingsPage);
