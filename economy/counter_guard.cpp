#include "economy/counter_guard.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr int kKeyAt = 0;
constexpr int kTextAt = 4;
constexpr int kTextSize = 12;
constexpr int kCheckAt = kTextAt + kTextSize;

int g_faults = 0;

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A fresh key per write: the masked bytes change even when the value does not, so a
// "changed / unchanged" memory scan cannot home in on the area either.
uint32_t NextKey() {
  static uint64_t seed = [] {
    std::random_device rd;
    uint64_t s = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    return s ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  static uint64_t counter = 0;
  uint32_t key = 0;
  while (key == 0) key = static_cast<uint32_t>(SplitMix(seed + ++counter));
  return key;
}

uint32_t CheckMask(uint32_t key) {
  uint32_t h = key ^ 0x5BD1E995u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

void MaskText(uint8_t* text, uint32_t key) {
  uint32_t state = key;
  for (int i = 0; i < kTextSize; ++i) {
    state = state * 1664525u + 1013904223u;
    text[i] ^= static_cast<uint8_t>(state >> 24);
  }
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Strict decimal parse of a zero-terminated text: optional '-', 1..10 digits, in int32.
bool ParseDecimal(const uint8_t* text, int32_t* out) {
  int i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  }
  int64_t v = 0;
  int digits = 0;
  for (; i < kTextSize && text[i] != 0; ++i) {
    if (text[i] < '0' || text[i] > '9' || ++digits > 10) return false;
    v = v * 10 + (text[i] - '0');
  }
  if (i >= kTextSize || digits == 0) return false;
  // Everything after the terminator is zero in an area we wrote.
  for (int k = i; k < kTextSize; ++k) {
    if (text[k] != 0) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

void GuardStore(uint8_t* area, int32_t value) {
  std::memset(area, 0, kGuardAreaSize);
  const uint32_t key = NextKey();
  char text[kTextSize + 4] = {};
  std::snprintf(text, sizeof text, "%d", value);
  std::memcpy(area + kTextAt, text, kTextSize);
  MaskText(area + kTextAt, key);
  PutU32(area + kKeyAt, key);
  PutU32(area + kCheckAt, static_cast<uint32_t>(value) ^ CheckMask(key));
}

bool GuardLoad(const uint8_t* area, int32_t* value) {
  *value = 0;
  const uint32_t key = GetU32(area + kKeyAt);
  if (key == 0) {
    // A zeroed record (new game) holds 0; anything else without a key was not written here.
    for (int i = 0; i < kGuardAreaSize; ++i) {
      if (area[i] != 0) {
        ++g_faults;
        return false;
      }
    }
    return true;
  }
  uint8_t text[kTextSize];
  std::memcpy(text, area + kTextAt, kTextSize);
  MaskText(text, key);
  bool tail = true;
  for (int i = kCheckAt + 4; i < kGuardAreaSize; ++i) tail = tail && area[i] == 0;
  int32_t parsed = 0;
  if (!tail || !ParseDecimal(text, &parsed) ||
      (static_cast<uint32_t>(parsed) ^ CheckMask(key)) != GetU32(area + kCheckAt)) {
    ++g_faults;
    return false;
  }
  *value = parsed;
  return true;
}

int GetGuardFaultCount() { return g_faults; }
