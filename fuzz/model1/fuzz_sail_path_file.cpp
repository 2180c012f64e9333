// The sail path file: any bytes through the staged loader (with stage bounds taken from the
// input), then the editor's whole-store operations and the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "world/sail_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int first = size > 0 ? data[0] % 4 : 0;
  const int last = size > 1 ? first + data[1] % 8 : 10000;
  InitSailPath();
  LoadSailPathsFromBytes(data, size, 0, 10000);
  LoadSailPathsFromBytes(data, size, first, last);
  // Whatever loaded must survive the editor's operations and write back readably.
  if (GetSailPathCountAll() > 0 && GetSailPathCountAll() < 2000) {
    for (int from = 1; from < kPortSlots; ++from) {
      if (clSailPath* p = GetSailPathByIndex(from, 0)) {
        p->insertPoint(MPoint{static_cast<float>(size % 3796), 1250});
        CopySailPath(p->from, p->to, p->to, p->from);
        break;
      }
    }
    UpdateReverseSailPathAll();
  }
  const std::vector<uint8_t> body = WriteSailPathBytes();
  std::vector<uint8_t> file(4, 0);
  file.insert(file.end(), body.begin(), body.end());
  const int count = GetSailPathCountAll();
  if (!LoadSailPathsFromBytes(file.data(), file.size(), 0, 1 << 30)) std::abort();
  if (GetSailPathCountAll() > count) std::abort();
  InitSailPath();
  return 0;
}
