#pragma once
// Hands the save document and the game server client to the scene framework's hooks.
// Call once at launch (before an --offline run drops the online hooks again), after
// SetOnlineServerOverride / SetOnlineOffline (online/online_settings.h) took the flags.
void BindOnlineUnits();
// The reports of the running game to the server: world scores, announcements (part of
// BindOnlineUnits).
void BindOnlinePlay();
