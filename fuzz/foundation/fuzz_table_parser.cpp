// The data table parser: any bytes give a grid within its limits and cells that read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  M_ParseTableData(data, size);
  const int lines = M_GetTableCol();
  const int highest = M_GetTableRow();
  if (lines < 1 || lines > kTableMaxLines || highest < 0 || highest >= kTableMaxFields) std::abort();
  size_t textBytes = 0;
  for (int line = 0; line < lines && line < 256; ++line)
    for (int field = 0; field <= highest && field < 64; ++field) {
      textBytes += std::strlen(M_GetTableStr(line, field));
      (void)M_GetTableInt(line, field);
      (void)M_GetTableFloat(line, field);
    }
  if (textBytes > size) std::abort();  // cells never hold more than the input
  if (*M_GetTableStr(lines, 0) || *M_GetTableStr(0, highest + 1) || *M_GetTableStr(-1, -1)) std::abort();
  return 0;
}
