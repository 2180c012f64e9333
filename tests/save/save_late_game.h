#pragma once
// A late-game company on the shipped tables, for the save tests and benchmarks.
#include <string>

struct LateGameSize {
  int ports = 100;
  int ships = 30;
  int orders = 1500;
  int records = 365;
  int employees = 50;
};

// Points the game at the shipped assets and a writable folder, resets every model global,
// loads the tables the save touches and binds the model's hooks. False when the assets lack
// a table.
bool PrepareSaveWorld(const std::string& assetsDir, const std::string& writableDir);

// Builds the company in memory (nothing is saved). Returns how many voyages are under way.
int BuildLateGameState(const LateGameSize& size = LateGameSize());

// Everything a save keeps, as text: two equal snapshots mean equal saved state. The clock
// stamps ("savetime", the record's current second) are left out.
std::string SaveStateSnapshot();
