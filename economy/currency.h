#pragma once
// The player's counters. Every change with a non-empty reason is reported to the server's
// currency log ("Gold", "Star", "Express", "Token"); an empty reason sends nothing.
// Results are kept inside the int32 range: an addition that would leave it saturates.
#include <cstdint>

extern char _passToken[32];  // pass tokens as decimal text (only the save document keeps it)

int GetGold();
void SetGold(int value);
void AddGold(int amount, const char* reason);  // may go below 0

int GetCristal();  // stars
void SetCristal(int value);
void AddCristal(int amount, const char* reason);  // never below 0

int GetPassToken();
void SetPassToken(int value);
void AddPassToken(int amount, const char* reason);  // logged for gains only

int GetExpressPass();
void SetExpressPass(int value);
void AddExpressPass(int amount, const char* reason);  // never below 0, logged for gains only

int GetHeart();
void AddHeart(int amount);  // never below 0, never logged

int GetShipSlotCount();
void SetShipSlotCount(int n);
void AddShipSlotCount(int n);
int GetShipSlotMaxCount();  // 30
int GetShipSlotAddCost();   // gold for the next slot

int GetEmployeeMaxCont();  // min(level, 100)

// Saturating int32 sum, shared by the model's counters.
int32_t AddClamped(int64_t a, int64_t b);
