#pragma once
// The "while you were away" ledger: what the catch-up at start did to the company, recorded
// as it happens. Loading a saved game opens it with the company as it was left; the first
// running game tick (which ends the voyages that arrived meanwhile, pays a salary that fell
// due, starts and ends news) is recorded through it and closes it with the company as it is
// now. Nothing is simulated twice: the figures are the changes the tick made, so the gold
// lines add up to the change in gold exactly.
#include <cstdint>
#include <string>
#include <vector>

struct clSailingShipData;

// Away at least this long, the game shows the ledger when the player comes back.
constexpr int kAwayLedgerMinSeconds = 600;

struct AwayCargo {
  int goodsId = 0;
  int quantity = 0;
};

struct AwayVoyage {
  int shipUid = 0;
  std::string shipName;   // text key or the player's own name
  int startPort = 0;
  std::vector<int32_t> ports;  // ports of call, the final one last
  std::vector<AwayCargo> cargo;  // delivered on the way
  int gold = 0;   // the voyage's gold, waiting to be collected at the port
  int stars = 0;
  int exp = 0;    // company experience the deliveries brought
  float damage = 0;  // damage points the voyage added
};

// Where a ship stands when the ledger closes.
struct AwayShip {
  int shipUid = 0;
  std::string shipName;
  int portId = 0;        // in this port; 0 while at sea
  int toPort = 0;        // at sea: the final port
  int secondsLeft = 0;   // at sea: until the arrival
  bool resultWaiting = false;  // in port with a voyage result to collect
};

struct AwayPort {
  int portId = 0;
  int orders = 0;          // orders the port offers now
  bool refillDue = false;  // fresh orders are ready (given when its cargo screen opens)
};

struct AwayAmount {
  std::string reason;  // the counter's change reason ("Salary", "Level Up", ...)
  int64_t amount = 0;
};

struct AwayNews {
  int id = 0;
  std::string title;  // text key, with a %s for each port
  std::vector<int32_t> ports;
};

struct AwayLedger {
  int64_t leftAt = 0;
  int64_t cameAt = 0;
  int goldLeft = 0, starsLeft = 0, levelLeft = 0, expLeft = 0;
  int goldNow = 0, starsNow = 0, levelNow = 0, expNow = 0;
  std::vector<AwayVoyage> voyages;
  std::vector<AwayShip> ships;
  std::vector<AwayPort> ports;
  std::vector<AwayAmount> gold;   // by reason, in the order first seen
  std::vector<AwayAmount> stars;
  int64_t expGained = 0;
  int64_t salaryPaid = 0;  // gold the payday took (also a "Salary" gold line)
  int salaryStaff = 0;     // employees on the payroll when it was paid
  std::vector<AwayNews> newsStarted;
  std::vector<AwayNews> newsEnded;
  bool complete = false;

  int64_t awaySeconds() const { return cameAt > leftAt ? cameAt - leftAt : 0; }
  int64_t goldTotal() const;
  int64_t starsTotal() const;
};

// Opens the ledger when a saved game is loaded, before its first tick: leftAt is the second
// the save was last stamped; the company as it stands now is the company as it was left.
void BeginAwayLedger(int64_t leftAt);
// Around each voyage's update in the tick, while the ledger records.
void AwayLedgerBeforeVoyage(const clSailingShipData& voyage);
void AwayLedgerAfterVoyage(const clSailingShipData& voyage);
// The end of a running game tick: the first one closes the ledger.
void AwayLedgerTickDone();
// The closed ledger; nullptr while it records or when there is none.
const AwayLedger* GetAwayLedger();
// The closed ledger, when the absence was long enough to show it and it was not shown yet.
const AwayLedger* GetAwayLedgerToShow();
void MarkAwayLedgerShown();
// Drops the ledger (a new game, another save loaded).
void ResetAwayLedger();
