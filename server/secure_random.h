#pragma once
// Random bytes from the kernel (/dev/urandom) for account ids and secrets.
#include <cstddef>
#include <string>

namespace hvserver {

// False when the kernel source cannot be read in full; out is unchanged then.
bool SecureRandomBytes(void* out, size_t size);
// size random bytes as lower-case hex (2 * size characters); empty on failure.
std::string SecureRandomHex(size_t size);

}  // namespace hvserver
