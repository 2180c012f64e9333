#pragma once
// The start-up's decision on the cloud copy of the save: it replaces the save on this
// computer only when it is really newer, and a save on this computer that the cloud copy
// lacks is uploaded once the game is loaded.
#include <cstdint>

#include "save/save_document.h"

enum class CloudChoice {
  kKeepLocal,           // nothing to do
  kKeepLocalAndUpload,  // the cloud copy is older or missing: send this computer's save
  kTakeCloud,           // the cloud copy is newer: it replaces this computer's save
};

// What the download brought: valid when a whole save document came with it.
struct CloudCopyFacts {
  bool valid = false;
  bool deleted = false;  // the cloud copy marks a deleted save
  int32_t version = 0;   // the version the server keeps it under
  int32_t saveTime = 0;
};

// local: the save on this computer as it is on disk; floor: the version floor a deleted or
// restored save left (ReadSaveVersionFloor).
CloudChoice DecideCloudSave(const SaveSetSummary& local, int32_t floor, const CloudCopyFacts& cloud);

// What the cloud step did, for telling the player.
struct CloudStepResult {
  CloudChoice choice = CloudChoice::kKeepLocal;
  bool taken = false;          // the cloud copy is now the save, and loaded
  SaveSetSummary replaced;     // the save it replaced (kept as the newest backup)
  SaveSetSummary cloud;        // the cloud copy as taken
};

// Once the download has answered (downloadReplied) or failed: decides from the client and
// the save on disk, and when the cloud copy is taken keeps the local save as a backup,
// writes the cloud copy as the local save and loads it, the version never going down.
CloudStepResult ApplyCloudStep(bool downloadReplied);
// Undoes a taken cloud copy: the replaced save (the newest backup) comes back, loaded, with
// a version above the cloud copy's. False when it could not be brought back.
bool UndoCloudCopy();

// Binds the save document's server calls to the game server client.
void BindSaveServerLink();
