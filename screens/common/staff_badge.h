#pragma once
// The staff button's badge on the world map and the port screen: something in the staff wants
// the player's attention.

// True when a new employee has come in, when some secretaries are idle while fewer than the
// unlocked slots are idle, or when an idle captain, navigator or engineer could serve a ship
// that has none of that kind.
bool StaffNeedsAttention();
