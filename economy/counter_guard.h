#pragma once
// Guard for the three counter areas of the play record (gold, stars, express passes).
//
// An area holds its value as decimal text, masked with a key that changes on every write and
// followed by a masked check copy, so that scanning memory for the number shown on screen
// finds nothing and editing the masked bytes is noticed on the next read. The key travels
// inside the area, so a record saved by one run reads back in the next.
#include <cstdint>

constexpr int kGuardAreaSize = 120;

// Writes value into the area (kGuardAreaSize bytes).
void GuardStore(uint8_t* area, int32_t value);

// Reads the area. An all-zero area reads 0. False, with *value = 0, when the area does not
// hold a value written by GuardStore (edited or damaged).
bool GuardLoad(const uint8_t* area, int32_t* value);

// Number of reads that found an edited or damaged area since the process started.
int GetGuardFaultCount();
