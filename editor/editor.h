#pragma once
// The world editor is a designer's tool: it opens only when the game was started with it
// switched on (--editor), and then writes the edited world into the writable folder.

void SetEditorEnabled(bool enabled);
bool IsEditorEnabled();

// Registers "GameWorldEditScene" with the screen table, only while the editor is enabled, so
// that screens can offer the editor by asking IsScreenRegistered("GameWorldEditScene").
void RegisterEditorScreens();

// Writes the world-port file and the sail-path file (version code first, then the bodies)
// into the writable folder. False when a file could not be written; the save stops there.
bool SaveEdit();
