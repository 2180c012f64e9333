#pragma once
// SHA-256 (FIPS 180-4). Our own small implementation: the server only hashes short account
// secrets, so speed does not matter and no crypto library is needed for it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hvserver {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void update(const void* data, size_t size);
  Sha256Digest finish();  // the object is spent afterwards

  static Sha256Digest hash(std::string_view bytes);
  static std::string hex(const Sha256Digest& digest);

 private:
  void block(const uint8_t* p);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes seen
};

// Compares without an early exit, so the time taken does not tell how much matched.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace hvserver
