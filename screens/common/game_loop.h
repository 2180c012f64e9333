#pragma once
// The frame hooks of the main screens and the table loading of the start-up.

// Every data table, in the order the start-up needs them.
void LoadGameDataAll();

// Per frame on a main screen; changes no game state.
void M_Update();
// Once a second on a main screen: the game tick.
void M_UpdateSec();
// Stamps the current time into the play record, and once a game is running advances voyages,
// news, the staff's salaries, the world-item countdown and the VIP goods.
void UpdatePlayDataSec();
