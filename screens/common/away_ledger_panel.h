#pragma once
// The "while you were away" panel: the ledger of the catch-up at start (fleet/away_ledger.h)
// shown over the port screen or the world map when the player comes back after a long
// absence. Closed with its OK button (press_AwayClose), Esc or Enter.
#include <string>

#include "engine/node.h"

struct AwayLedger;

constexpr int kAwayLedgerPanelTag = 7410;

// Once a second: when a ledger waits to be shown and the port screen or the world map runs
// with no tutorial step, opens the panel over it. Answers the panel while it is shown.
engine::Node* UpdateAwayLedgerPanel();
// Opens the panel for this ledger over the running scene (also for the screen checks).
engine::Node* OpenAwayLedgerPanel(const AwayLedger& ledger);
engine::Node* GetAwayLedgerPanel();

// The texts of the panel, in the current language.
std::string AwayDurationText(long long seconds);
std::string AwaySignedText(long long amount);
