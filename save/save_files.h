#pragma once
// The save files as one set: every save writes the whole set into a staging folder and moves
// it over the live files only once it is complete, so a crash at any moment leaves either the
// previous set or the new one. Backup sets keep copies of the live set before it is replaced
// from outside (a cloud copy, a deleted save).
#include <cstdint>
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

// Keeps a copy of the live save files as the newest backup set. Sets are kept by age: the
// newest three, and the newest of each day for a week.
// True when a set was written, or when there was no save to keep.
bool MakeSaveBackup();
// Backup sets, newest first (folder names under "backups/").
std::vector<std::string> ListSaveBackups();
// Brings back backup set n (1 = newest) as the live save; the save it replaces is kept as a
// backup first, and the version floor is raised past it. False (nothing changed) for an
// unknown n or a set that does not load whole. The files change on disk only: call Load()
// afterwards to play it.
bool RestoreSaveBackup(int n);

constexpr int kSaveBackupSetsKept = 3;
constexpr int kSaveBackupDaysKept = 7;
// Of backup set names, newest first, those the keeping rule drops at time now (seconds).
std::vector<std::string> SaveBackupsToDrop(const std::vector<std::string>& newestFirst, int64_t now);
// The time a backup set was made (seconds), from its name; 0 for a name of another form.
int64_t SaveBackupTime(const std::string& name);
// The folder of backup set name, ending in '/'.
std::string SaveBackupFolder(const std::string& name);

// Moves the live save files into a folder of their own under "damaged/", so that nothing
// overwrites them; the folder's name under the writable folder, or "" when they could not
// be moved.
std::string KeepDamagedSaveAside();
