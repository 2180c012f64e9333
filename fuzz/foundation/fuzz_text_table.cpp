// The localized text table: any bytes load within the grid, and lookups give what a plain
// scan of the grid gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/local_text.h"

namespace {

// The first entry whose key or Korean text equals key, in the language's column.
const char* ScanGrid(const char* key, int language) {
  for (int line = 1; line <= __localTextNum; ++line)
    if (std::strcmp(key, GetTableStr(line, 0)) == 0 || std::strcmp(key, GetTableStr(line, 1)) == 0)
      return GetTableStr(line, GetLocalLanguageColumn(language));
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadLocalTextData(data, size);
  if (__localTextNum < 0 || __localTextNum >= kLocalTextMaxLines) std::abort();
  std::string probe(reinterpret_cast<const char*>(data), size < 24 ? size : 24);
  probe = probe.substr(0, probe.find_first_of(std::string("\t\n\0", 3)));
  const int languages[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, -1};
  for (int language : languages) {
    std::string keys[] = {probe, GetTableStr(1, 0), GetTableStr(2, 1), GetTableStr(3, 0)};
    for (const std::string& key : keys) {
      const char* text = GetLocalStringIn(key.c_str(), language);
      const char* expected = key.empty() || key[0] == ' ' ? "" : ScanGrid(key.c_str(), language);
      if (!text || std::strcmp(text, expected) != 0) std::abort();
    }
  }
  return 0;
}
