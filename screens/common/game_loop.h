#pragma once
// The frame hooks of the main screens and the table loading of the start-up.

// Every data table, in the order the start-up needs them.
void LoadGameDataAll();

// Per frame on a main screen; changes no game state.
void M_Update();
// Once a second on a main screen: the game tick (UpdatePlayDataSec, fleet/game_tick.h).
void M_UpdateSec();
