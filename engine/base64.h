#pragma once
// Standard Base64 (the alphabet with '+' and '/', '=' padding) for binary payloads in text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Base64 {
 public:
  static std::string encode(const uint8_t* data, size_t size);
  static std::string encode(std::string_view bytes);

  // Strict: false for any character outside the alphabet, wrong padding or a length that
  // is not a multiple of four; out is left untouched then.
  static bool decode(std::string_view text, std::vector<uint8_t>& out);
};

}  // namespace engine
