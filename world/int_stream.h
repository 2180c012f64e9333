#pragma once
// Little-endian int32 streams over bytes in memory, bounded by their size: reading past the
// end answers false and never touches memory outside the data.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class IntReader {
 public:
  IntReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool read(int32_t* v) {
    if (size_ - at_ < 4) return false;
    const uint8_t* p = data_ + at_;
    *v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    at_ += 4;
    return true;
  }
  bool skip(size_t bytes) {
    if (size_ - at_ < bytes) return false;
    at_ += bytes;
    return true;
  }
  size_t remaining() const { return size_ - at_; }
  size_t position() const { return at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

inline void PutInt(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Truncation toward zero that stays defined for any float (NaN reads 0).
inline int32_t TruncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// One step each way into 0..3796, as the world files store x.
inline float WrapMapX(float x) {
  if (x > 3796.0f) x -= 3796.0f;
  if (x < 0.0f) x += 3796.0f;
  return x;
}
