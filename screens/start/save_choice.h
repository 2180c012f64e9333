#pragma once
// What the start-up tells the player about the save, and the choices it offers: a cloud copy
// that replaced the save on this computer, a damaged save and its backups, a save that could
// not be written.
#include <string>

#include "save/save_document.h"

namespace engine {
class Node;
}
struct CloudStepResult;

// "2027-01-01 09:30, level 12, 6,443 gold" for a save.
std::string DescribeSave(const SaveSetSummary& save);
// Asks whether the cloud copy stays (OK, type okType) or the replaced save comes back (NO).
void ShowCloudTakenPopup(engine::Node* screen, const CloudStepResult& result, int type);
// Names the damaged file and where it was kept, and offers the newest backup that loads
// (type restoreType: OK restores, NO starts a new company) or, without one, a new company
// (type newType: OK starts it, NO quits).
void ShowDamagedSavePopup(engine::Node* screen, int restoreType, int newType);
// The newest backup set that loads whole (1 = newest), 0 for none; *summary gets what it holds.
int NewestWholeBackup(SaveSetSummary* summary);
// Brings that backup back and loads it; false when there is none or it failed.
bool RestoreNewestWholeBackup();
// Binds the save's failure notice to a popup over the running screen.
void BindSaveFailureNotice();
