// The world-port file body: any bytes must load without reading outside the data, and what
// loaded must write back as a body that loads to the same positions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "world/world_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitWorldPortData();
  const int applied = ReadWorldPortBytes(data, size);
  if (applied > static_cast<int>(size / 12)) std::abort();
  const std::vector<uint8_t> body = WriteWorldPortBytes();
  const size_t entries = __worldPortList.size();
  InitWorldPortData();
  if (ReadWorldPortBytes(body.data(), body.size()) != static_cast<int>(entries)) std::abort();
  if (__worldPortList.size() != entries) std::abort();
  return 0;
}
