/*
 * Draws a player's picture from nothing but a 64-bit hash of the id, so the same id and size give
 * the same pixels each time and nothing has to be stored. AvatarPng takes two colours and a cell
 * pattern from the hash bits, writes the rows as raw RGB, compresses them with zlib and wraps the
 * result in PNG chunks.
 */
#include "server/avatar.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hvserver {
namespace {

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// PNG stores its numbers with the highest byte first: 258 becomes 0, 0, 1, 2.
void PutBE(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out += char((v >> (8 * i)) & 0xff);
}

// The length counts the data alone, while the checksum covers the type and the data. Readers
// reject a chunk that mixes these up.
void Chunk(std::string& png, const char* type, const std::string& data) {
  PutBE(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBE(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string AvatarPng(const std::string& id, int size) {
  size = std::clamp(size, 16, 256);
  const uint64_t h = Fnv1a(id);
  // A sea-blue disc on a light ground, with a mirrored 5 x 5 pattern like a signal flag.
  const uint8_t ground[3] = {uint8_t(200 + (h & 31)), uint8_t(210 + ((h >> 5) & 31)), uint8_t(220 + ((h >> 10) & 31))};
  // The bases leave room for the masks: the largest sum is 120 + 127 = 247, so no channel wraps
  // around.
  const uint8_t ink[3] = {uint8_t(20 + ((h >> 15) & 127)), uint8_t(60 + ((h >> 22) & 127)), uint8_t(120 + ((h >> 29) & 127))};
  std::string raw;
  raw.reserve(size_t(size) * (size_t(size) * 3 + 1));
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y) {
    raw += char(0);  // no filter
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      bool on = false;
      // Pixels are measured from their centres. The factor 0.9 applies to the squared radius, so
      // the disc reaches about 95% of the way to the edge.
      if (dx * dx + dy * dy <= r * r * 0.9) {
        const int cx = std::min(4, x * 5 / size), cy = std::min(4, y * 5 / size);
        // Columns 3 and 4 repeat 1 and 0, so 15 hash bits, 34 to 48, fill all 25 cells.
        const int col = cx < 3 ? cx : 4 - cx;  // mirrored
        on = ((h >> (34 + cy * 3 + col)) & 1) != 0;
      }
      const uint8_t* c = on ? ink : ground;
      raw.append(reinterpret_cast<const char*>(c), 3);
    }
  }
  // compressBound gives the worst case; compress then sets zsize to the length really used, and
  // the buffer is cut to it. If compression fails the caller gets an empty string.
  uLongf zsize = compressBound(uLong(raw.size()));
  std::string z(zsize, '\0');
  if (compress(reinterpret_cast<Bytef*>(z.data()), &zsize, reinterpret_cast<const Bytef*>(raw.data()),
               uLong(raw.size())) != Z_OK)
    return {};
  z.resize(zsize);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutBE(ihdr, uint32_t(size));
  PutBE(ihdr, uint32_t(size));
  ihdr += char(8);  // bits per channel
  ihdr += char(2);  // RGB
  ihdr += std::string(3, '\0');
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace hvserver
