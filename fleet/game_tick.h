#pragma once
// The once-a-second game tick, and the binding of the fleet and staff into the economy and
// world model's hooks.

// Stamps the current second into the play record and, while a game runs, advances voyages,
// news, salaries, the world-item countdown and VIP orders.
void UpdatePlayDataSec();

// Binds the goods orders, the fleet, the voyages, the cargo and the staff into the hooks the
// economy and world model call (new-game resets, starting ships, order refills, skill
// totals). Called once when the game starts, and by tests after a reset.
void BindFleetHooks();
