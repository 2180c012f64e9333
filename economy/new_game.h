#pragma once
// New-game set-up and the play-record adjustments that follow a load.

// Zeroes the play record and the system flags, resets the entity lists and sets the
// new-game values (level 1, 6000 gold, 20 stars, 20 hearts, 300 pass tokens, 3 ship slots).
void InitPlayData();

// A new game at startPort with the chosen secretary's look: ports, two starting ships, saves.
void StartGame(int secretaryModel, int startPort);

// After a save was read: at least 4 ship slots and one per owned ship, a game start time,
// and express passes turned into pass tokens (10 each) when there are no pass tokens.
void AdjustPlayDataAfterLoad();

// One second (or more) of play time, from the in-game screens' once-a-second timers.
void AddPlaySeconds(double seconds = 1.0);
