/*
 * Converts bytes to padded Base64 text and back. Both directions work on a 24-bit group, three
 * bytes on one side and four six-bit digits on the other. The decoding table is built at compile
 * time from the encoding alphabet, so the two cannot drift apart.
 */
#include "engine/base64.h"

#include <array>

namespace engine {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> makeReverse() {
  std::array<int8_t, 256> table{};
  // Zero is the digit value of 'A', so unused entries need a marker of their own.
  for (auto& v : table) v = kInvalid;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kReverse = makeReverse();

}  // namespace

std::string Base64::encode(const uint8_t* data, size_t size) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  text.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    text += kAlphabet[v >> 18 & 63];
    text += kAlphabet[v >> 12 & 63];
    text += kAlphabet[v >> 6 & 63];
    text += kAlphabet[v & 63];
  }
  size_t rest = size - i;
  if (rest > 0) {
    // One leftover byte makes two digits and "==", two make three digits and "=": "M" becomes
    // "TQ==".
    uint32_t v = uint32_t(data[i]) << 16;
    if (rest == 2) v |= uint32_t(data[i + 1]) << 8;
    text += kAlphabet[v >> 18 & 63];
    text += kAlphabet[v >> 12 & 63];
    text += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

std::string Base64::encode(std::string_view bytes) {
  return encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool Base64::decode(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  // The length is a nonzero multiple of 4 here, so size() - 2 is a valid index.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    size_t digits = last ? 4 - padding : 4;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int8_t d = 0;
      if (k < digits) {
        // The cast matters where char is signed: a byte above 127 would give a negative index.
        d = kReverse[static_cast<uint8_t>(text[i + k])];
        if (d == kInvalid) return false;  // '=' in the middle lands here too
      }
      // Padding places shift in zeros, so v always holds a full 24 bits.
      v = v << 6 | uint32_t(d);
    }
    // Bits below the last whole byte must be zero, or two texts would decode alike.
    if (digits == 2 && (v & 0xFFFF) != 0) return false;
    // Three digits carry 18 bits for two bytes: "TWE=" passes, while "TWF=" sets a spare bit and
    // is refused.
    if (digits == 3 && (v & 0xFF) != 0) return false;
    bytes.push_back(uint8_t(v >> 16));
    if (digits > 2) bytes.push_back(uint8_t(v >> 8));
    if (digits > 3) bytes.push_back(uint8_t(v));
  }
  // Swapped in only at the end, so a failed decode leaves out untouched.
  out.swap(bytes);
  return true;
}

}  // namespace engine
