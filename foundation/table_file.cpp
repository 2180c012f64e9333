// The data table grid and the JSON file helpers.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/file_utils.h"
#include "foundation/data_file.h"
#include "foundation/table_grid.h"

namespace {

clTableGrid& Grid() {
  static clTableGrid grid(kTableMaxLines, kTableMaxFields, false);
  return grid;
}

}  // namespace

void M_ParseTableData(const uint8_t* data, size_t size) { Grid().parse(data, size); }

// The grid is only touched once a file was found and read, so a missing table leaves the
// previous one in place.
bool M_LoadTableFile(const char* name, int /*flag*/) {
  if (!name || !*name) return false;
  const std::string stem = std::string("data/") + name;
  auto& files = engine::FileUtils::instance();
  std::vector<uint8_t> bytes;
  if (files.isFileExist(stem + ".ssv")) {
    if (!files.getData(stem + ".ssv", bytes)) return false;
    M_ScrambleBytes(bytes.data(), bytes.size(), 0);
  } else if (files.isFileExist(stem + ".tsv")) {
    if (!files.getData(stem + ".tsv", bytes)) return false;
  } else {
    return false;
  }
  Grid().parse(bytes.data(), bytes.size());
  return true;
}

int M_GetTableCol() { return Grid().lineCount(); }
int M_GetTableRow() { return Grid().highestField(); }
const char* M_GetTableStr(int line, int field) { return Grid().cell(line, field); }

int M_GetTableInt(int line, int field) {
  long v = std::strtol(Grid().cell(line, field), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

float M_GetTableFloat(int line, int field) { return std::strtof(Grid().cell(line, field), nullptr); }

// ---- JSON files ----

bool M_SaveJsonFile(const char* name, const rapidjson::Document& document) {
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  if (!document.Accept(writer)) return false;
  if (text.GetSize() > static_cast<size_t>(INT32_MAX) - 4) return false;
  QuorFile* file = M_OpenFile(name, "w+", true);
  if (!file) return false;
  const auto len = static_cast<int32_t>(text.GetSize());
  M_WriteFileInt(file, len);
  M_WriteFile(file, text.GetString(), len);
  return M_CloseFile(file);
}

bool M_LoadJsonFile(const char* name, rapidjson::Document& document) {
  QuorFile* file = M_OpenFile(name, "r", true);
  if (!file) return false;
  bool ok = false;
  uint8_t head[4];
  if (M_ReadFile(file, head, 4) == 4) {
    const int32_t len = static_cast<int32_t>(static_cast<uint32_t>(head[0]) |
                                             static_cast<uint32_t>(head[1]) << 8 |
                                             static_cast<uint32_t>(head[2]) << 16 |
                                             static_cast<uint32_t>(head[3]) << 24);
    // A damaged length must not make us allocate or read beyond the file.
    if (len >= 0 && len <= __fileSize - 4) {
      std::string text(static_cast<size_t>(len), '\0');
      if (len == 0 || M_ReadFile(file, text.data(), len) == len) {
        // Iterative: a deeply nested damaged file cannot exhaust the stack. Full precision:
        // numbers read back exactly what was written, so loading and saving never drifts.
        document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(
            text.data(), text.size());
        ok = !document.HasParseError();
      }
    }
  }
  M_CloseFile(file);
  return ok;
}
