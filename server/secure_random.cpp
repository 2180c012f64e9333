/*
 * Reads random bytes from /dev/urandom into a temporary vector and copies them out only once the
 * full count has arrived; the hex form is built on that same read.
 */
#include "server/secure_random.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hvserver {

bool SecureRandomBytes(void* out, size_t size) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, bytes.data() + got, size - got);
    // A signal can interrupt the read before data arrives, so that case tries again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (got != size) return false;
  std::memcpy(out, bytes.data(), size);
  return true;
}

std::string SecureRandomHex(size_t size) {
  std::vector<uint8_t> bytes(size);
  if (!SecureRandomBytes(bytes.data(), size)) return {};
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(2 * size);
  for (uint8_t b : bytes) {
    // High half first: 0x2f gives "2", then "f".
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

}  // namespace hvserver
