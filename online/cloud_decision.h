#pragma once
// The start-up's decision on a downloaded cloud save.

// D: the cloud copy's version, L: the local save version, lv: the level in memory, dl: the
// cloud copy's level, hasSaveFile: a binary play record exists. True: take the cloud copy.
bool ShouldTakeCloudSave(int D, int L, int lv, int dl, bool hasSaveFile);

// Once the download has answered: decides from the client and the local save, and when the
// cloud copy is taken writes it as the local save document (the local files are kept as a
// backup set first) and loads it. True when the cloud copy was taken and loaded.
bool ApplyDownloadedCloudSave();

// Binds the save document's server calls to the game server client.
void BindSaveServerLink();
