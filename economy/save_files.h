#pragma once
// The save files as one set: every save writes the whole set into a staging folder and moves
// it over the live files only once it is complete, so a crash at any moment leaves either the
// previous set or the new one. Backup sets keep copies of the live set before it is replaced
// from outside (a cloud copy, a deleted save).
#include <string>
#include <vector>

// The files that make up one save, in the order Save writes them.
const std::vector<std::string>& SaveSetFileNames();

// Finishes or drops a set left behind by an interrupted save. Load and Save call it first.
void RecoverSaveSet();

// Starts a set: the files written until EndSaveSet go to the staging folder. False when the
// staging folder cannot be used (nothing is redirected then).
bool BeginSaveSet();
// Ends a set. complete: the set replaces the live files; otherwise it is thrown away and the
// live files stay as they were. True when the new set is live.
bool EndSaveSet(bool complete);

// Keeps a copy of the live save files as the newest backup set (the newest three are kept).
// True when a set was written, or when there was no save to keep.
bool MakeSaveBackup();
// Backup sets, newest first (folder names under "backups/").
std::vector<std::string> ListSaveBackups();
// Brings back backup set n (1 = newest) as the live save; the save it replaces is kept as a
// backup first. False (nothing changed) for an unknown n or an unreadable set. The files
// change on disk only: call Load() afterwards to play it.
bool RestoreSaveBackup(int n);

constexpr int kSaveBackupSetsKept = 3;
