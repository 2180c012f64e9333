// The JSON file reader. The input is the file before scrambling: a little-endian int32
// length, then the text. Accepted documents must save and load back unchanged.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/file_utils.h"
#include "foundation/data_file.h"

namespace {

// Compared as text: == on objects looks members up by name, which duplicate names defeat.
std::string Compact(const rapidjson::Document& doc) {
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  doc.Accept(writer);
  return std::string(text.GetString(), text.GetSize());
}

void UseTemporaryWritableFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string pattern = (std::filesystem::temp_directory_path() / "hv-fuzz-json-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  engine::FileUtils::instance().setWritablePath(pattern);
  static std::string folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseTemporaryWritableFolder();
  std::vector<uint8_t> bytes(data, data + size);
  M_ScrambleBytes(bytes.data(), bytes.size(), 0);
  const std::string path = M_GetWritablePath("fuzz.json");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  } else {
    std::abort();
  }
  rapidjson::Document doc;
  const bool loaded = M_LoadJsonFile("fuzz.json", doc);
  // Writing and comparing recurse; the game's own documents are shallow.
  if (loaded && size < 2048) {
    if (!M_SaveJsonFile("fuzz.json", doc)) std::abort();
    rapidjson::Document back;
    if (!M_LoadJsonFile("fuzz.json", back) || Compact(back) != Compact(doc)) std::abort();
  }
  return 0;
}
